// Opens a 100,000-row list in the client's standard list window and times its first screen
// (Setup_Grid until the rows of the window are drawn, the rest still arriving) and a type-ahead
// jump (keys typed in quick succession until the matching row deep in the list is active), each
// with its least, median and most over the iterations.
// Run with scripts/bench.sh, which starts a throwaway cluster.
#include "benchmarks/Headless.h"
#include "benchmarks/Pairs.h"
#include "dataserver/PgConnection.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/frmSearch.h"
#include "grid/GridView.h"
#include "tests/fixtures/TestDatabase.h"

#include <benchmark/benchmark.h>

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
    }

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
        l.PassSQL[0] = QStringLiteral("SELECT AgencyName, BenchID, Balance, OrderDate, Ref, Memo "
                                      "FROM tblBenchList ORDER BY BenchID");
        w->logic().setList(l);
        w->resize(1000, 700);
        w->show();
        return w;
    }

    quiv::test::TestSchemas db;
    QTemporaryDir layouts;
    quiv::desk::common::KeptWindows windows;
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
        ms.push_back(seconds * 1000);
        w->gridSearch->cancelLoad();
    }
    quiv::bench::Pairs::spread(state, "first_screen_ms", ms);
}

// From the first screen: the user types the name of a row near the end of the list.
void BM_ListWindowTypeAheadJump(benchmark::State &state)
{
    auto &f = fixture();
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = f.open();
        w->Setup_Grid();
        quiv::grid::GridView &g = *w->gridSearch;
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClicks(&g, QStringLiteral("agency 09876"));
        // Whether it got there is checked below, where the row is read again.
        static_cast<void>(QTest::qWaitFor([&] {
            return g.activeRow() >= 0
                   && g.cellText(g.activeRow(), 0) == QLatin1String("Agency 098760");
        }));
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (g.activeRow() < 0 || g.cellText(g.activeRow(), 0) != QLatin1String("Agency 098760"))
            state.SkipWithError("type-ahead did not reach the row");
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        g.cancelLoad();
    }
    quiv::bench::Pairs::spread(state, "jump_ms", ms);
}

} // namespace

BENCHMARK(BM_ListWindowFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ListWindowTypeAheadJump)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char **argv) { return quiv::bench::runWindowBenchmarks(argc, argv); }
