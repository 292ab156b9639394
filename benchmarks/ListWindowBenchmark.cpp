// Opens a 100,000-row list in the client's standard list window and times its first screen
// (Setup_Grid until the rows of the window are drawn, the rest still arriving); a type-ahead
// jump right after the first screen (keys typed in quick succession until the matching row deep
// in the list is active), with the longest key; and the longest the window's thread is kept
// from its events while the rest of the rows arrive, with and without a sort asked for at the
// first screen. Every figure with its minimum, median and maximum over the rounds. The jump has
// a yardstick in the same rounds: the same statement read bare through a libpq cursor, in the
// window's page sizes, until the page holding the row has arrived; no window can show the row
// sooner after opening than that.
// Run with scripts/bench.sh, which starts a throwaway cluster and runs these offscreen and on an
// X server (Xvfb) too.
#include "benchmarks/Headless.h"
#include "benchmarks/Pairs.h"
#include "benchmarks/StallMeter.h"
#include "dataserver/PgConnection.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/frmSearch.h"
#include "grid/GridView.h"
#include "tests/fixtures/TestDatabase.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

using quiv::desk::lists::frmSearch;

struct Fixture
{
    Fixture()
    {
        db.data_db().execute(QStringLiteral(
            "CREATE TABLE tblBenchList AS SELECT g AS BenchID, 'Agency ' || lpad(g::text, 6, '0') "
            "AS AgencyName, (g % 13) * 1.25::numeric(19,4) AS Balance, "
            "LOCALTIMESTAMP(3) - g * interval '1 minute' AS OrderDate, 'R' || (g % 1000) AS Ref, "
            "md5(g::text) AS Memo FROM generate_series(1, 100000) g; "
            "ALTER TABLE tblBenchList ADD PRIMARY KEY (BenchID); ANALYZE tblBenchList"));
        const QByteArray conninfo = "options='-c search_path=" + db.data().toUtf8() + ",public'";
        raw = PQconnectdb(conninfo.constData());
    }
    ~Fixture() { PQfinish(raw); }

    static constexpr const char *kQuery = "SELECT AgencyName, BenchID, Balance, OrderDate, Ref, "
                                          "Memo FROM tblBenchList ORDER BY BenchID";

    std::unique_ptr<frmSearch> open()
    {
        quiv::desk::lists::SearchServices s;
        s.layoutFolder = layouts.path();
        s.windows = &windows;
        auto w = std::make_unique<frmSearch>(s);
        quiv::desk::lists::ListProperties l = w->logic().list();
        l.PassName = QStringLiteral("Agency");
        l.PassColID = QStringLiteral("BenchID");
        l.PassConnect = db.dataConnect();
        l.PassCAP[0] = QStringLiteral("Agencies");
        l.PassSQL[0] = QString::fromLatin1(kQuery);
        w->logic().setList(l);
        w->resize(1000, 700);
        w->show();
        return w;
    }

    quiv::test::TestSchemas db;
    QTemporaryDir layouts;
    quiv::desk::common::KeptWindows windows;
    PGconn *raw = nullptr;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ListWindowFirstScreen(benchmark::State &state)
{
    auto &f = fixture();
    std::vector<double> ms;
    for (auto _ : state) {
        auto w = f.open();
        QElapsedTimer clock;
        clock.start();
        w->Setup_Grid();
        const QPixmap screen = w->grab();
        const double seconds = clock.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(screen.cacheKey());
        if (w->gridSearch->rowCount() < 30)
            state.SkipWithError("no first screen");
        state.SetIterationTime(seconds);
        w->gridSearch->cancelLoad();
    }
    quiv::bench::Pairs::spread(state, "first_screen_ms", ms);
}

// Milliseconds from opening a bare cursor on the list's statement until the page holding row
// `row` (0-based) has arrived, read in the pages the list window reads.
double bareCursorTo(PGconn *conn, int row)
{
    QElapsedTimer clock;
    clock.start();
    PQclear(PQexec(conn, "BEGIN"));
    PQclear(PQexec(
        conn, (QByteArray("DECLARE bare NO SCROLL CURSOR FOR ") + Fixture::kQuery).constData()));
    double ms = -1;
    int read = 0;
    for (int page = 200; ms < 0;) {
        const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(page) + " FROM bare";
        PGresult *res =
            PQexecParams(conn, fetch.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        const int rows = PQntuples(res);
        PQclear(res);
        if (rows <= 0)
            break;
        read += rows;
        if (read > row)
            ms = clock.nsecsElapsed() / 1e6;
        page = page == 200 ? 2000 : qMin(page * 2, 20000);
    }
    PQclear(PQexec(conn, "ROLLBACK"));
    return ms;
}

// From the first screen: the user types the name of a row near the end of the list.
void BM_ListWindowTypeAheadJump(benchmark::State &state)
{
    auto &f = fixture();
    quiv::bench::Spread jump, fromOpen, bare, longestKey, longestHold;
    const QString typed = QStringLiteral("agency 09876");
    const QLatin1String wanted("Agency 098760");
    for (auto _ : state) {
        state.PauseTiming();
        bare.add(bareCursorTo(f.raw, 98759));
        auto w = f.open();
        QElapsedTimer opened;
        opened.start();
        w->Setup_Grid();
        quiv::grid::GridView &g = *w->gridSearch;
        const auto there = [&] {
            return g.activeRow() >= 0 && g.cellText(g.activeRow(), 0) == wanted;
        };
        state.ResumeTiming();
        quiv::bench::StallMeter stall;
        QElapsedTimer clock;
        clock.start();
        double longest = 0;
        for (const QChar key : typed) {
            QElapsedTimer one;
            one.start();
            QTest::keyClick(&g, key.toLatin1());
            longest = qMax(longest, one.nsecsElapsed() / 1e6);
        }
        // From the last key until the row is shown.
        QElapsedTimer afterLast;
        afterLast.start();
        // Whether it got there is checked below, where the row is read again.
        static_cast<void>(quiv::bench::runUntil(there));
        const QPixmap screen = g.viewport()->grab(); // the row, drawn
        benchmark::DoNotOptimize(screen.cacheKey());
        const double seconds = clock.nsecsElapsed() / 1e9;
        jump.add(afterLast.nsecsElapsed() / 1e6);
        fromOpen.add(opened.nsecsElapsed() / 1e6);
        longestKey.add(longest);
        longestHold.add(double(stall.longest()));
        if (!there())
            state.SkipWithError("type-ahead did not reach the row");
        state.SetIterationTime(seconds);
        g.cancelLoad();
    }
    jump.report(state, "after_last_key_ms");
    fromOpen.report(state, "from_open_ms");
    bare.report(state, "bare_cursor_to_row_ms");
    longestKey.report(state, "longest_key_ms");
    longestHold.report(state, "longest_hold_ms");
}

// From the first screen until every row is there (and, with a sort asked for at the first
// screen, in its place): the longest the window was kept from its events, and the sort's call.
void BM_ListWindowHoldWhileLoading(benchmark::State &state)
{
    const bool sorted = state.range(0) != 0;
    auto &f = fixture();
    quiv::bench::Spread hold, sortCall;
    for (auto _ : state) {
        auto w = f.open();
        w->Setup_Grid();
        quiv::grid::GridView &g = *w->gridSearch;
        if (!g.isLoading()) {
            state.SkipWithError("the list loaded before the first screen was shown");
            break;
        }
        quiv::bench::StallMeter stall;
        QElapsedTimer clock;
        clock.start();
        if (sorted) {
            const int memo = g.columnIndex(QStringLiteral("Memo"));
            QElapsedTimer call;
            call.start();
            g.sortByColumn(memo, Qt::AscendingOrder);
            sortCall.add(call.nsecsElapsed() / 1e6);
        }
        if (!quiv::bench::runUntil([&] { return !g.isLoading(); }) || g.totalRowCount() != 100000)
            state.SkipWithError("the list did not load whole");
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        hold.add(double(stall.longest()));
    }
    hold.report(state, "longest_hold_ms");
    sortCall.report(state, "sort_call_ms");
}

} // namespace

BENCHMARK(BM_ListWindowFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ListWindowTypeAheadJump)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ListWindowHoldWhileLoading)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char **argv) { return quiv::bench::runWindowBenchmarks(argc, argv); }
