// Opens a recurring-order batch of 300 agencies by 20 products through the batch form's logic,
// changes every quantity and saves it, and reports the time and the statements (round trips) of
// the save, which do not grow with the cells. Then makes the agency orders of a batch of 500
// agencies by 1 and by 5 products, with the statements per agency, which do not grow with the
// lines (the review of each order is measured with the review itself). Run against a throwaway
// cluster, as scripts/bench.sh runs the others.
#include "benchmarks/Headless.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/recurring/ROLogic.h"
#include "desk/orders/recurring/ROSteps.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

constexpr int kAgencies = 300;
constexpr int kProducts = 20;
constexpr int kOrderAgencies = 500;

struct Fixture
{
    Fixture()
    {
        quiv::test::createBusinessSchema(db);
        quiv::test::createConnectionRecord(db);
        db.data_db().execute(QStringLiteral(R"(
INSERT INTO tblWarehouse (WarehouseID, WarehouseName) VALUES (1, 'Main');
INSERT INTO tblProductCat (ProductCatID, ProductCatRef, ProductCatName) VALUES (1, 'Dry', 'Dry');
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName)
  SELECT g, 'A' || g, 'Agency ' || g FROM generate_series(1, %1) g;
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID)
  SELECT g, 'P' || g, 'Product ' || g, 1 FROM generate_series(1, %2) g;
INSERT INTO tblRO (ROID, RORef, WarehouseID, EnteredDate, BatchDate, CreatedBy)
  VALUES (1, '1', 1, LOCALTIMESTAMP, LOCALTIMESTAMP, 'ann');
INSERT INTO tblRODet (ROID, AgencyID, ProductID)
  SELECT 1, a, p FROM generate_series(1, %1) a CROSS JOIN generate_series(1, %2) p;
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName)
  SELECT g, 'A' || g, 'Agency ' || g FROM generate_series(%1 + 1, %3) g;
UPDATE tblAgency SET DefShipViaID = 'PU', ROOffsetDays = AgencyID % 3;
UPDATE tblProduct SET UseOverrideUnitCost = 1, OverrideUnitCost = 1.25;
INSERT INTO tblRO (ROID, RORef, WarehouseID, EnteredDate, BatchDate, CreatedBy, FBOsDone)
  SELECT 10 + n, 'O' || n, 1, LOCALTIMESTAMP, LOCALTIMESTAMP, 'ann', 1 FROM (VALUES (1), (5)) v(n);
INSERT INTO tblRODet (ROID, AgencyID, ProductID, OrderQuantity)
  SELECT 10 + n, a, p, 3 FROM (VALUES (1), (5)) v(n), generate_series(1, %3) a,
    generate_series(1, n) p;
ANALYZE;
)")
                                 .arg(kAgencies)
                                 .arg(kProducts)
                                 .arg(kOrderAgencies));
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblUser (UserName, GroupID, SysID) VALUES ('ann', 'CLERKS', 1)"));
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT 'CLERKS', MenuID, 1 FROM "
            "tblMenu WHERE MenuName = 'mnuActionsRecur'"));
        db.setRegistry(db.sysConnect());
        sys.Set_SysID(1);
        sys.OpenCon_SYS();
        ds.Set_SysID(1);
        ds.OpenCon_Data();
        ds.setDialogs(&shown);
    }

    quiv::test::TestSchemas db;
    quiv::clsSYSServer sys;
    quiv::clsDataServer ds;
    quiv::ScriptedDialogs shown;
};

using quiv::desk::orders::recurring::ROCrossTab;
using quiv::desk::orders::recurring::ROLogic;

Fixture &fixture()
{
    static Fixture f;
    return f;
}

ROLogic::Services services()
{
    Fixture &f = fixture();
    ROLogic::Services s;
    s.common.data = &f.ds;
    s.common.sys = &f.sys;
    s.common.dialogs = &f.shown;
    s.common.userName = QStringLiteral("ann");
    return s;
}

// The batch open in the form; false when it was refused.
bool open(ROLogic &form)
{
    form.Form_Load();
    return form.open(quiv::Variant(qint64(1))) && form.crossTab().isBuilt();
}

void BM_SaveBatchOf300AgenciesBy20Products(benchmark::State &state)
{
    Fixture &f = fixture();
    ROLogic form(services());
    if (!open(form))
        state.SkipWithError("the batch did not open");
    ROCrossTab &grid = form.crossTab();
    qint64 sent = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int r = 0; r < grid.rowCount(); ++r)
            for (int c = ROCrossTab::kFirstQuantity; c < grid.columnCount(); ++c)
                grid.setQuantity(r, c, QString::number(round + r + c));
        state.ResumeTiming();
        const qint64 before = f.ds.connection().statementCount();
        if (!form.SaveRO())
            state.SkipWithError("the save was refused");
        sent = f.ds.connection().statementCount() - before;
    }
    state.counters["cells"] = kAgencies * kProducts;
    state.counters["statements_per_save"] = double(sent);
    form.Form_Unload();
}
BENCHMARK(BM_SaveBatchOf300AgenciesBy20Products)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenBatchOf300AgenciesBy20Products(benchmark::State &state)
{
    ROLogic form(services());
    if (!open(form))
        state.SkipWithError("the batch did not open");
    for (auto _ : state)
        form.LoadRO();
    state.counters["cells"] = double(form.crossTab().rowCount() * form.crossTab().productCount());
    form.Form_Unload();
}
BENCHMARK(BM_OpenBatchOf300AgenciesBy20Products)->Unit(benchmark::kMillisecond);

// The agency-order step's writing part over 500 agencies: one order per agency with its lines,
// sums, reference and the batch lines' order key, each agency in its own transaction.
void BM_AgencyOrdersOf500Agencies(benchmark::State &state)
{
    namespace steps = quiv::desk::orders::recurring::ROSteps;
    Fixture &f = fixture();
    quiv::PgConnection &c = f.ds.connection();
    const long roID = 10 + long(state.range(0));
    qint64 sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.execute(QStringLiteral("UPDATE tblRODet SET OrderID = NULL WHERE ROID = $1"), {roID});
        c.execute(QStringLiteral("DELETE FROM tblOrderDet"));
        c.execute(QStringLiteral("DELETE FROM tblOrder"));
        state.ResumeTiming();
        const qint64 before = c.statementCount();
        const QDateTime now = QDateTime::currentDateTime();
        for (long agency : steps::agenciesWithoutOrder(c, roID))
            if (steps::createAgencyOrder(f.ds, roID, agency, QStringLiteral("ann"), now) == 0)
                state.SkipWithError("an agency got no order");
        sent = c.statementCount() - before;
    }
    state.counters["products"] = double(state.range(0));
    state.counters["statements_per_agency"] = double(sent) / kOrderAgencies;
}
BENCHMARK(BM_AgencyOrdersOf500Agencies)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    quiv::bench::headless();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
