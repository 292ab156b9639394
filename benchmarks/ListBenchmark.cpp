// Opens a list of 100,000 rows x 10 columns in the grid the list windows use and times its
// first screen (the first page read and drawn; the rest still on its way), against reading the
// whole result with raw libpq, in the same iterations. Also the time until every row is there.
// Run with scripts/bench.sh, which starts a throwaway cluster.
#include "benchmarks/RawRead.h"
#include "dataserver/PgConnection.h"
#include "grid/GridView.h"
#include "tests/fixtures/TestDatabase.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>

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

// The whole result through libpq, every value converted as a caller would.
double readWholeRaw(PGconn *conn)
{
    QElapsedTimer clock;
    clock.start();
    quiv::bench::readWholeRaw(conn, kQuery);
    return clock.nsecsElapsed() / 1e9;
}

void BM_ListFirstScreen(benchmark::State &state)
{
    auto &f = fixture();
    double raw = 0, first = 0;
    for (auto _ : state) {
        raw += readWholeRaw(f.raw);

        quiv::grid::GridView view;
        view.resize(1000, 700);
        view.show();
        QElapsedTimer clock;
        clock.start();
        view.setQuery(f.list, QString::fromLatin1(kQuery));
        const QPixmap screen = view.viewport()->grab(); // the first screen, drawn
        const double seconds = clock.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(screen.cacheKey());
        if (view.rowCount() < 30 || !view.isLoading())
            state.SkipWithError("the first screen did not come from a background load");
        first += seconds;
        state.SetIterationTime(seconds);
        view.cancelLoad(); // the window closes
    }
    state.counters["raw_libpq_whole_ms"] =
        benchmark::Counter(raw * 1000, benchmark::Counter::kAvgIterations);
    state.counters["first_screen_ms"] =
        benchmark::Counter(first * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio_to_raw"] = benchmark::Counter(raw > 0 ? first / raw : 0);
}

void BM_ListAllRows(benchmark::State &state)
{
    auto &f = fixture();
    double raw = 0, all = 0;
    for (auto _ : state) {
        raw += readWholeRaw(f.raw);
        quiv::grid::GridView view;
        view.resize(1000, 700);
        view.show();
        QElapsedTimer clock;
        clock.start();
        view.setQuery(f.list, QString::fromLatin1(kQuery));
        if (!view.waitForLoad() || view.totalRowCount() != 100000)
            state.SkipWithError("the list did not load whole");
        const double seconds = clock.nsecsElapsed() / 1e9;
        all += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["raw_libpq_whole_ms"] =
        benchmark::Counter(raw * 1000, benchmark::Counter::kAvgIterations);
    state.counters["all_rows_ms"] =
        benchmark::Counter(all * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio_to_raw"] = benchmark::Counter(raw > 0 ? all / raw : 0);
}

// The user sorts on a text column as soon as the first screen shows: time until every row is
// there in order, and the longest the window's thread was kept from its events meanwhile.
void BM_ListSortedWhileLoading(benchmark::State &state)
{
    auto &f = fixture();
    double all = 0;
    qint64 longestStall = 0;
    for (auto _ : state) {
        quiv::grid::GridView view;
        view.resize(1000, 700);
        view.show();
        QElapsedTimer clock;
        clock.start();
        view.setQuery(f.list, QString::fromLatin1(kQuery));
        view.sortByColumn(9, Qt::AscendingOrder); // Memo: no order the rows come in
        QElapsedTimer gap;
        gap.start();
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout,
                         [&] { longestStall = qMax(longestStall, gap.restart()); });
        tick.start();
        if (!view.waitForLoad() || view.rowCount() != 100000)
            state.SkipWithError("the list did not load whole");
        const double seconds = clock.nsecsElapsed() / 1e9;
        all += seconds;
        state.SetIterationTime(seconds);
        for (int row = 1; row < view.rowCount(); ++row)
            if (view.cellText(row - 1, 9) > view.cellText(row, 9)) {
                state.SkipWithError("not sorted");
                break;
            }
    }
    state.counters["all_rows_sorted_ms"] =
        benchmark::Counter(all * 1000, benchmark::Counter::kAvgIterations);
    state.counters["longest_stall_ms"] = benchmark::Counter(double(longestStall));
}

} // namespace

BENCHMARK(BM_ListSortedWhileLoading)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ListFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ListAllRows)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
