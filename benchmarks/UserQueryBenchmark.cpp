// Runs a user query over a 1,000,000-row view into its result window and times the first page
// (the run key chosen until the window shows its first rows, the rest still arriving) and the
// last row (until every row has arrived). Run with scripts/bench.sh, which starts a throwaway
// cluster.
#include "benchmarks/Headless.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/queries/RunUserQuery.h"
#include "grid/GridView.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"
#include "tests/fixtures/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

using quiv::desk::lists::frmSearchIrop;

// Sets up one database, data server and set of window services that both benchmarks share, and
// opens the query window against them. Each iteration starts a clock, opens a window through the
// fixture, reads the clock and passes the seconds on as its manual time. The row checks and the
// window's destruction come after that reading, so they stay out of the figure.
struct Fixture
{
    Fixture()
    {
        quiv::test::createBusinessSchema(db);
        quiv::test::createConnectionRecord(db);
        db.setRegistry(db.sysConnect());
        data.setDialogs(&dialogs);
        data.Set_SysID(1);
        data.OpenCon_Data();
        // The values follow from g: 1234 gives 'Donor 0001234', 'City 234', State '34' and
        // Suspended 0. LastDonation counts back from the current time, so it differs between runs.
        // The grant on the view is enough, since PostgreSQL reads the table beneath with the view
        // owner's rights.
        db.data_db().execute(QStringLiteral(
            "CREATE TABLE tblBenchDonor AS SELECT g AS DonorID, 'Donor ' || lpad(g::text, 7, '0') "
            "AS DonorName, 'City ' || (g % 500) AS City, (g % 50)::text AS State, "
            "LOCALTIMESTAMP(3) - g * interval '1 minute' AS LastDonation, (g % 2) AS Suspended "
            "FROM generate_series(1, 1000000) g; ANALYZE tblBenchDonor;"
            "CREATE VIEW uqryBenchDonors AS SELECT * FROM tblBenchDonor;"
            "GRANT SELECT ON uqryBenchDonors TO quiv_query;"
            "INSERT INTO tblQueryTemplate (QueryTemplateID, QueryName, IDField, QueryDisplayName, "
            "QueryGroup) VALUES (990, 'uqryBenchDonors', 'DonorID', 'Bench', 'Donor')"));
        const qint64 id =
            db.data_db()
                .query(QStringLiteral("INSERT INTO tblUserQuery (UserName, QueryTemplateID, "
                                      "UsersQueryName, Private) VALUES ('ann', 990, 'Bench', 1) "
                                      "RETURNING UserQueryID"))
                .Fields(0)
                .toLong();
        // The key carries the number just returned: a row stored as 1 is opened as mnuQuery1.
        key = QStringLiteral("mnuQuery%1").arg(id);
        services.data = &data;
        services.dialogs = &dialogs;
        services.userName = QStringLiteral("ann");
        services.connectData = db.dataConnect();
        services.windows = &windows;
        // The callback and the pointers above refer to this object's own members, so a Fixture
        // must stay where it was built.
        services.listServices = [this] {
            quiv::desk::lists::InteropServices l;
            l.dialogs = &dialogs;
            l.windows = &windows;
            l.connectData = db.dataConnect();
            l.layoutFolder = layouts.path();
            return l;
        };
    }

    std::unique_ptr<frmSearchIrop> open()
    {
        std::unique_ptr<frmSearchIrop> w(quiv::desk::queries::RunUserQuery(services, key));
        // The unique_ptr owns the window; deletion on close would free it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return w;
    }

    // Members are destroyed from the last to the first, so the data server goes before the dialogs
    // it was given and the database.
    quiv::test::TestSchemas db;
    quiv::ScriptedDialogs dialogs;
    quiv::clsDataServer data;
    quiv::desk::common::KeptWindows windows;
    quiv::desk::queries::UserQueryServices services;
    QTemporaryDir layouts;
    QString key;
};

Fixture &fixture()
{
    // Built on the first call, which comes before the timed loop, so filling the table is not
    // measured.
    static Fixture f;
    return f;
}

void BM_UserQueryFirstPage(benchmark::State &state)
{
    auto &f = fixture();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto w = f.open();
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!w || w->gridInterop->rowCount() == 0)
            state.SkipWithError("no first page");
        state.SetIterationTime(seconds);
        w->gridInterop->cancelLoad();
    }
}

void BM_UserQueryLastRow(benchmark::State &state)
{
    auto &f = fixture();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto w = f.open();
        w->gridInterop->waitForLoad();
        const double seconds = clock.nsecsElapsed() / 1e9;
        // Must match the generate_series count in the fixture.
        if (w->gridInterop->totalRowCount() != 1000000)
            state.SkipWithError("not every row arrived");
        state.SetIterationTime(seconds);
    }
}

} // namespace

// Iterations are added here until the manual times sum to about two seconds; the last-row run is
// fixed at three.
BENCHMARK(BM_UserQueryFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_UserQueryLastRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) { return quiv::bench::runWindowBenchmarks(argc, argv); }
