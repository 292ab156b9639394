// Opens a list of 100,000 rows x 10 columns in the grid the list windows use. Times its first
// screen (the first page read and drawn, the rest still on its way) against reading the same
// first page through a cursor with raw libpq, in turn in the same rounds; the time until every
// row is there against reading the whole result raw; a sort the user asks for while rows still
// arrive and a header sort of every row, with the longest the window's thread was kept from its
// events; a screen of it painted against Qt's general item painting; and type-ahead on the list:
// a jump to row 98,760 and a clerk typing.
// Run with scripts/bench.sh, which starts a throwaway cluster.
#include "benchmarks/Headless.h"
#include "benchmarks/Pairs.h"
#include "benchmarks/RawRead.h"
#include "benchmarks/StallMeter.h"
#include "dataserver/PgConnection.h"
#include "grid/GridView.h"
#include "grid/clsExtendedMatching.h"
#include "tests/fixtures/GeneralItemPainting.h"
#include "tests/fixtures/TestDatabase.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>

#include <memory>

namespace {

const char *kQuery = "SELECT * FROM tblBench ORDER BY BenchID";

struct Fixture
{
    Fixture()
    {
        db.data_db().execute(QStringLiteral(
            "CREATE TABLE tblBench AS SELECT g AS BenchID, g % 97 AS ProductID, "
            "'Product ' || g AS Name, (g % 13) * 1.25::numeric(19,4) AS Price, "
            "g * 0.5::double precision AS Weight, LOCALTIMESTAMP(3) AS Created, "
            "(g % 2)::smallint AS Flag, 'AB' || (g % 1000) AS Ref, g % 7 AS WarehouseID, "
            "md5(g::text) AS Memo FROM generate_series(1, 100000) g; "
            "ALTER TABLE tblBench ADD PRIMARY KEY (BenchID); ANALYZE tblBench"));
        list = quiv::PgConnection::connect(db.dataConnect());
        const QByteArray conninfo = "options='-c search_path=" + db.data().toUtf8() + ",public'";
        raw = PQconnectdb(conninfo.constData());
    }
    ~Fixture() { PQfinish(raw); }

    quiv::test::TestSchemas db;
    std::shared_ptr<quiv::PgConnection> list; // the list window's own connection
    PGconn *raw = nullptr;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The list shown in a window the size of a list window's grid, every row there and, when a
// column is given, sorted on it; false when it did not load whole.
bool showWholeList(quiv::grid::GridView &view, int sortColumn = -1)
{
    view.resize(1000, 700);
    view.show();
    view.setQuery(fixture().list, QString::fromLatin1(kQuery));
    if (sortColumn >= 0)
        view.sortByColumn(sortColumn, Qt::AscendingOrder);
    return view.waitForLoad() && view.totalRowCount() == 100000;
}

constexpr int kFirstPage = 200; // GridView::setQuery's first page

// The first page through a cursor with libpq, every value converted as a caller would: what the
// grid reads before it can draw its first screen.
void readFirstPageRaw(PGconn *conn)
{
    PQclear(PQexec(conn, "BEGIN"));
    PQclear(
        PQexec(conn, (QByteArray("DECLARE raw_first NO SCROLL CURSOR FOR ") + kQuery).constData()));
    quiv::bench::readWholeRaw(conn, QByteArray("FETCH FORWARD ")
                                        .append(QByteArray::number(kFirstPage))
                                        .append(" FROM raw_first")
                                        .constData());
    PQclear(PQexec(conn, "ROLLBACK"));
}

using quiv::bench::runUntil;
using quiv::bench::StallMeter;

void BM_ListFirstScreen(benchmark::State &state)
{
    auto &f = fixture();
    quiv::bench::Pairs pairs;
    for (auto _ : state) {
        quiv::grid::GridView view;
        view.resize(1000, 700);
        view.show();
        bool background = true;
        const double ms = pairs.round(
            [&] {
                view.setQuery(f.list, QString::fromLatin1(kQuery));
                const QPixmap screen = view.viewport()->grab(); // the first screen, drawn
                benchmark::DoNotOptimize(screen.cacheKey());
                background = view.rowCount() >= 30 && view.isLoading();
            },
            [&] { readFirstPageRaw(f.raw); });
        if (!background)
            state.SkipWithError("the first screen did not come from a background load");
        state.SetIterationTime(ms / 1000.0);
        view.cancelLoad(); // the window closes
    }
    pairs.report(state, "first_screen_ms", "raw_first_page_ms", "x_raw_first_page");
}

void BM_ListAllRows(benchmark::State &state)
{
    auto &f = fixture();
    quiv::bench::Pairs pairs;
    for (auto _ : state) {
        bool whole = true;
        const double ms = pairs.round(
            [&] {
                quiv::grid::GridView view;
                view.resize(1000, 700);
                view.show();
                view.setQuery(f.list, QString::fromLatin1(kQuery));
                whole = view.waitForLoad() && view.totalRowCount() == 100000;
            },
            [&] { quiv::bench::readWholeRaw(f.raw, kQuery); });
        if (!whole)
            state.SkipWithError("the list did not load whole");
        state.SetIterationTime(ms / 1000.0);
    }
    pairs.report(state, "all_rows_ms", "raw_libpq_whole_ms", "x_raw_libpq");
}

bool sortedOnMemo(const quiv::grid::GridView &view)
{
    for (int row = 1; row < view.rowCount(); ++row)
        if (view.cellText(row - 1, 9) > view.cellText(row, 9))
            return false;
    return true;
}

// The user sorts on a text column once half the rows have arrived: the rows there are ranked
// and the rest take their places as they come. Time from the sort until every row is there in
// order, and the longest the window's thread was kept from its events from the start of the
// load to its end.
void BM_ListSortedWhileLoading(benchmark::State &state)
{
    auto &f = fixture();
    double all = 0, call = 0;
    qint64 longestStall = 0;
    quiv::bench::Spread stalls;
    int arrivedAtSort = 0;
    for (auto _ : state) {
        quiv::grid::GridView view;
        view.resize(1000, 700);
        view.show();
        StallMeter stall;
        view.setQuery(f.list, QString::fromLatin1(kQuery));
        if (!runUntil([&] { return view.totalRowCount() >= 50000 || !view.isLoading(); })
            || !view.isLoading()) {
            state.SkipWithError("the list loaded before the user could sort");
            break;
        }
        arrivedAtSort = view.totalRowCount();
        QElapsedTimer clock;
        clock.start();
        view.sortByColumn(9, Qt::AscendingOrder); // Memo: no order the rows come in
        call += clock.nsecsElapsed() / 1e6;
        if (!view.waitForLoad() || view.rowCount() != 100000)
            state.SkipWithError("the list did not load whole");
        const double seconds = clock.nsecsElapsed() / 1e9;
        longestStall = qMax(longestStall, stall.longest());
        stalls.add(double(stall.longest()));
        all += seconds;
        state.SetIterationTime(seconds);
        if (!sortedOnMemo(view))
            state.SkipWithError("not sorted");
    }
    const double n = double(qMax<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["sorted_after_ms"] = all * 1000 / n;
    state.counters["sort_call_ms"] = call / n;
    state.counters["rows_at_sort"] = arrivedAtSort;
    state.counters["longest_stall_ms"] = double(longestStall);
    stalls.report(state, "stall_ms");
}

// A click on the header of a text column of a list whose 100,000 rows are all there.
void BM_ListHeaderSort(benchmark::State &state)
{
    quiv::grid::GridView view;
    if (!showWholeList(view)) {
        state.SkipWithError("the list did not load whole");
        return;
    }
    qint64 longestStall = 0;
    bool ascending = false;
    for (auto _ : state) {
        view.sortByColumn(-1, Qt::AscendingOrder);
        QCoreApplication::processEvents();
        StallMeter stall;
        QElapsedTimer clock;
        clock.start();
        ascending = !ascending;
        view.sortByColumn(9, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        if (!view.waitForLoad())
            state.SkipWithError("the sort did not settle");
        const QPixmap screen = view.viewport()->grab(); // the sorted screen, drawn
        benchmark::DoNotOptimize(screen.cacheKey());
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        longestStall = qMax(longestStall, stall.longest());
        if (ascending && !sortedOnMemo(view))
            state.SkipWithError("not sorted");
    }
    state.counters["longest_stall_ms"] = double(longestStall);
}

// A screen of the sorted 100,000-row list painted by the grid, in turn with the same screen
// painted by Qt's general item painting: a screen it showed before (a repaint while rows arrive
// or a key is typed), and a screen of rows it has not shown yet (the repaint after a sort or a
// jump).
void BM_ListRepaint(benchmark::State &state)
{
    const bool newRows = state.range(0) != 0;
    quiv::grid::GridView view;
    if (!showWholeList(view, 9)) {
        state.SkipWithError("the list did not load whole");
        return;
    }
    view.setActiveRow(3);
    QCoreApplication::processEvents();
    QAbstractItemDelegate *own = view.itemDelegate();
    quiv::test::GeneralItemPainting general;
    QPixmap screen(view.viewport()->size());
    QScrollBar *rows = view.verticalScrollBar();
    int top = 0;
    const auto paint = [&](QAbstractItemDelegate *delegate) {
        view.setItemDelegate(delegate);
        view.viewport()->render(&screen);
    };
    const auto nextScreen = [&] {
        if (newRows)
            rows->setValue(top += 40);
        QCoreApplication::processEvents();
    };
    quiv::bench::Pairs pairs;
    for (auto _ : state) {
        // The screen each paints: the same for both in a round.
        nextScreen();
        const double ms = pairs.round([&] { paint(own); }, [&] { paint(&general); });
        state.SetIterationTime(ms / 1000.0);
    }
    view.setItemDelegate(own);
    pairs.report(state, "grid_ms", "general_painting_ms", "x_general_painting");
}

// One key typed into the grid, with the repaint it asks for: milliseconds.
double keystroke(quiv::grid::clsExtendedMatching &m, quiv::grid::GridView &view, QChar key)
{
    QElapsedTimer t;
    t.start();
    m.ProcessKeypress(view, key.unicode());
    const QPixmap screen = view.viewport()->grab();
    benchmark::DoNotOptimize(screen.cacheKey());
    return t.nsecsElapsed() / 1e6;
}

// Type-ahead on the list in the order its rows came, every row arrived, the view holding only
// the first of them: a clerk types 98761 in the ID column, 120 ms a key; the last key jumps from
// row 9,875 to row 98,760. Reports that jump and the longest key.
void BM_TypeAheadJump(benchmark::State &state)
{
    auto &f = fixture();
    double jump = 0;
    double longestKey = 0;
    for (auto _ : state) {
        quiv::grid::GridView view;
        view.resize(1000, 700);
        view.show();
        view.setQuery(f.list, QString::fromLatin1(kQuery));
        if (!view.waitForLoad() || view.totalRowCount() != 100000)
            state.SkipWithError("the list did not load whole");
        QCoreApplication::processEvents();
        quiv::grid::clsExtendedMatching m(QStringLiteral("quivbench"));
        qint64 now = 0;
        m.setClock([&now] { return now; });
        const QString typed = QStringLiteral("98761");
        double last = 0;
        for (qsizetype k = 0; k < typed.size(); ++k) {
            now += 120;
            last = keystroke(m, view, typed.at(k));
            longestKey = qMax(longestKey, last);
        }
        state.SetIterationTime(last / 1000.0);
        jump += last;
        if (view.activeRow() != 98760)
            state.SkipWithError("the jump did not land on row 98,760");
    }
    const double n = double(qMax<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["jump_ms"] = jump / n;
    state.counters["longest_key_ms"] = longestKey;
}

// A clerk typing product names, 120 ms a key, into a list sorted on them, and into the same list
// in the order its rows came: the longest any key held the window.
void BM_TypeAheadTyping(benchmark::State &state)
{
    const bool sorted = state.range(0) != 0;
    quiv::grid::GridView view;
    if (!showWholeList(view, sorted ? 2 : -1)) {
        state.SkipWithError("the list did not load whole");
        return;
    }
    const int name = 2;
    if (!sorted)
        view.horizontalHeader()->moveSection(view.horizontalHeader()->visualIndex(name), 0);
    // The clerk starts typing a moment later, the grid's keys of the column made by then.
    runUntil([&] {
        return !view.recordsetModel()->isMakingMatchKeys(name)
               && view.recordsetModel()->matchKeysMade(name) == view.totalRowCount();
    });
    double longestKey = 0;
    qint64 now = 0;
    int word = 0;
    for (auto _ : state) {
        quiv::grid::clsExtendedMatching m(QStringLiteral("quivbench"));
        m.setClock([&now] { return now; });
        const QString typed = QStringLiteral("product %1").arg(99991 - (word++ * 7919) % 99990);
        double total = 0;
        for (const QChar key : typed) {
            now += 120;
            const double ms = keystroke(m, view, key);
            longestKey = qMax(longestKey, ms);
            total += ms;
        }
        now += 5000; // a pause: the next name starts afresh
        state.SetIterationTime(total / 1000.0 / double(typed.size()));
    }
    state.counters["longest_key_ms"] = longestKey;
}

} // namespace

BENCHMARK(BM_ListSortedWhileLoading)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_ListAllRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListHeaderSort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ListRepaint)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);
BENCHMARK(BM_TypeAheadJump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TypeAheadTyping)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

int main(int argc, char **argv) { return quiv::bench::runWindowBenchmarks(argc, argv); }
