// Step 2 of a warehouse count (adding the selected stock to the count file) over 100 and 10,000
// placement groups, each a pallet of one receipt line, and step 6 (posting the count) over 100
// and 5,000 counted rows. Besides the time they report the statements sent: step 2's must not
// grow with the groups, step 6's per row must not grow with the rows.
// Run with scripts/bench.sh, which starts a throwaway cluster.
#include "benchmarks/Headless.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/products/phyinv/PhyInvLogic.h"
#include "desk/products/phyinv/PhyInvPosting.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <map>
#include <memory>

namespace {

namespace pi = quiv::desk::products::phyinv;

const char *const kRows = R"(
INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, WarehouseName) VALUES (1, 'M', 'Main');
INSERT INTO tblLocation (LocationID, WarehouseID, LocationRef, LocationName, LocationType)
  VALUES (1, 1, 'B1', 'B1', 'BULK');
INSERT INTO tblProductCat (ProductCatID, ProductCatRef, ProductCatName) VALUES (1, 'D', 'Dry');
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID, UnitWeight)
  VALUES (1, 'P1', 'Beans', 1, 2);
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID) VALUES (1, 'R1', 'Receipt', 1);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityRequested, QuantityReceived,
  DonorValue, SumOnHand, SumAvailable) VALUES (1, 1, 1, %1 * 5, %1 * 5, 3, %1 * 5, %1 * 5);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, PalletID,
  Quantity, Weight, OrderDetID, FBODetID)
  SELECT 1, 1, 1, 1, 1, g, 5, 2, 0, 0 FROM generate_series(1, %1) g;
)";

struct Fixture
{
    explicit Fixture(int groups)
    {
        quiv::test::createBusinessSchema(db);
        quiv::test::createConnectionRecord(db);
        db.setRegistry(db.sysConnect());
        db.data_db().execute(QString::fromLatin1(kRows).arg(groups));
        db.data_db().execute(QStringLiteral("VACUUM ANALYZE"));
        data.setDialogs(&dialogs);
        data.Set_SysID(1);
        data.OpenCon_Data();
    }
    quiv::test::TestSchemas db;
    quiv::ScriptedDialogs dialogs;
    quiv::clsDataServer data;
};

Fixture &fixture(int groups)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[groups];
    if (!f)
        f = std::make_unique<Fixture>(groups);
    return *f;
}

// Arguments: placement groups in stock.
void BM_AddItemsToFile(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    pi::PhyInvLogic::Services s;
    s.common.data = &f.data;
    s.common.dialogs = &f.dialogs;
    s.common.userName = QStringLiteral("ann");
    s.common.warehouseID = 1;
    pi::PhyInvLogic logic(s);
    logic.Form_Load();
    logic.Option2_Click(pi::kHowAll);
    quiv::PgConnection &c = f.data.connection();
    qint64 sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.execute(QStringLiteral("DELETE FROM tblLogPhyInv"));
        f.dialogs.clear();
        state.ResumeTiming();
        const qint64 before = c.statementCount();
        logic.cmdAction_Click(pi::kAddItems);
        sent = c.statementCount() - before;
    }
    state.counters["statements"] = double(sent);
    state.counters["rows"] = f.data.connection()
                                 .query(QStringLiteral("SELECT count(*) FROM tblLogPhyInv"))
                                 .Fields(0)
                                 .toDouble();
}

// Arguments: counted rows, each one unit over its pallet's stock.
void BM_UpdateInventory(benchmark::State &state)
{
    namespace P = pi::PhyInvPosting;
    Fixture &f = fixture(int(state.range(0)));
    quiv::PgConnection &c = f.data.connection();
    P::Posting how;
    how.user = QStringLiteral("ann");
    how.comment = QStringLiteral("Physical Inventory Adjustment");
    how.postDate = QDateTime::currentDateTime();
    double perRow = 0;
    qsizetype posted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.execute(QStringLiteral(
            "DELETE FROM tblLogPhyInv; DELETE FROM tblLogPhyInvHist; "
            "INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, WarehouseID, LocationID, "
            "PalletID, QuantityOnHand, QuantityCommitted, PhysicalCount, PhysicalWeight, "
            "WeightOnHand, PrintedEntered) SELECT LogID, ProductID, ProductCatID, WarehouseID, "
            "LocationID, PalletID, Quantity, 0, Quantity + 1, (Quantity + 1) * Weight, "
            "Quantity * Weight, 2 FROM tblLogDetDet"));
        state.ResumeTiming();
        const qint64 before = c.statementCount();
        const QList<P::CountRow> rows = P::readSelection(c, 1, 0);
        QList<P::CountRow> done;
        for (const P::CountRow &row : rows) {
            QString error;
            if (P::postRow(f.data, how, row, error) == P::RowOutcome::Posted)
                done.append(row);
        }
        P::cleanUp(c, 1, 0, done);
        posted = done.size();
        perRow = rows.isEmpty() ? 0 : double(c.statementCount() - before) / double(rows.size());
    }
    state.counters["rows"] = double(posted);
    state.counters["statements_per_row"] = perRow;
}

} // namespace

BENCHMARK(BM_UpdateInventory)
    ->ArgName("rows")
    ->Arg(100)
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_AddItemsToFile)
    ->ArgName("groups")
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    quiv::bench::headless();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
