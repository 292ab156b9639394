// Step 2 of a warehouse count (adding the selected stock to the count file) over 100 and 10,000
// placement groups, each a pallet of one receipt line, and step 6 (posting the count) of 1 to
// 5,000 counted pallets of one 5,000-pallet line beside a set-based posting of the same rows
// (goals: a 5,000-row count in under 15 s, at most 5x the set-based posting per row at 1,000
// rows, per-row time flat from 10 to 1,000). Besides the time they report the statements sent:
// step 2's must not grow with the groups, step 6's per row must not grow with the rows.
// Run with scripts/bench.sh, which starts a throwaway cluster.
#include "benchmarks/Headless.h"
#include "benchmarks/Pairs.h"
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

// The pallets of the receipt line the count posting is measured on.
constexpr int kLinePallets = 5000;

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

// One statement per table that posts what the count posts when every counted pallet is one
// unit over: the rows out of the file into the history, the pallets raised, a journal row each,
// then the line's sums and the product's availability once.
const char *const kSetBasedPosting = R"(
WITH gone AS (DELETE FROM tblLogPhyInv RETURNING *),
h AS (INSERT INTO tblLogPhyInvHist (LogID, ProductID, ProductCatID, WarehouseID, LocationID,
  PalletID, PhysicalCount, QuantityOnHand, QuantityCommitted, PrintedEntered, PhysicalWeight,
  WeightOnHand, PhyInvUpdatedDate, PhyInvUpdatedBy)
  SELECT LogID, ProductID, ProductCatID, WarehouseID, LocationID, PalletID, PhysicalCount,
    QuantityOnHand, QuantityCommitted, PrintedEntered, PhysicalWeight, WeightOnHand,
    LOCALTIMESTAMP, 'ref' FROM gone),
u AS (UPDATE tblLogDetDet d SET Quantity = d.Quantity + (g.PhysicalCount - g.QuantityOnHand)
  FROM gone g WHERE d.LogID = g.LogID AND d.ProductID = g.ProductID
    AND d.ProductCatID = g.ProductCatID AND d.WarehouseID = g.WarehouseID
    AND d.PalletID = g.PalletID AND d.OrderDetID = 0 AND d.FBODetID = 0
  RETURNING d.LogDetDetID, d.LogID, d.ProductID, d.ProductCatID, d.WarehouseID, d.Quantity,
    d.Weight, d.DonorValue, d.PalletID, g.PhysicalCount - g.QuantityOnHand AS aq)
INSERT INTO tblLogAdjust (LogDetDetID, ProductID, ProductCatID, WarehouseID, LogID, ServiceFeeID,
  TransDate, UserName, Comments, OrigQty, AdjQty, AdjReasonID, DonorValue, Weight, PalletID,
  AdjWeight, OrderDetID)
  SELECT LogDetDetID, ProductID, ProductCatID, WarehouseID, LogID, 0, LOCALTIMESTAMP, 'ref',
    'Physical Inventory Adjustment', Quantity - aq, aq, '00', DonorValue, Weight, PalletID,
    aq * Weight, 0 FROM u;
SELECT procUpdateSumLogDetSet(ARRAY[1], ARRAY[1]);
)";

// Arguments: counted rows, each a pallet of the one 5,000-pallet receipt line, each one unit
// over its stock. Each run is paired with the set-based posting of as many rows, in turn first,
// each on a count file filled untimed just before it; reported are
// ms per row of both and "x_ref", the median of the per-pair ratios.
void BM_UpdateInventory(benchmark::State &state)
{
    namespace P = pi::PhyInvPosting;
    Fixture &f = fixture(kLinePallets);
    quiv::PgConnection &c = f.data.connection();
    const qint64 counted = state.range(0);
    const auto fill = [&] {
        c.execute(QStringLiteral(
                      "DELETE FROM tblLogPhyInv; INSERT INTO tblLogPhyInv (LogID, ProductID, "
                      "ProductCatID, WarehouseID, LocationID, PalletID, QuantityOnHand, "
                      "QuantityCommitted, PhysicalCount, PhysicalWeight, WeightOnHand, "
                      "PrintedEntered) SELECT LogID, ProductID, ProductCatID, WarehouseID, "
                      "LocationID, PalletID, Quantity, 0, Quantity + 1, (Quantity + 1) * Weight, "
                      "Quantity * Weight, 2 FROM tblLogDetDet WHERE PalletID <= %1")
                      .arg(counted));
    };
    P::Posting how;
    how.user = QStringLiteral("ann");
    how.comment = QStringLiteral("Physical Inventory Adjustment");
    how.postDate = QDateTime::currentDateTime();
    quiv::bench::Pairs pairs;
    double perRow = 0;
    qsizetype posted = 0;
    const auto post = [&] {
        const qint64 before = c.statementCount();
        const QList<P::CountRow> rows = P::readSelection(c, 1, 0);
        QList<P::CountRow> done;
        P::postAll(
            f.data, how, rows, [](qsizetype) {},
            [&](const P::CountRow &row, const P::RowResult &r) {
                if (r.outcome == P::RowOutcome::Posted)
                    done.append(row);
            });
        P::cleanUp(c, 1, 0, done);
        posted = done.size();
        perRow = rows.isEmpty() ? 0 : double(c.statementCount() - before) / double(rows.size());
    };
    const auto setBased = [&] {
        quiv::perform(c, [&] { c.execute(QString::fromLatin1(kSetBasedPosting)); });
    };
    for (auto _ : state) {
        // Each side on a count file filled untimed just before it, in turn first.
        const double opMs = pairs.round(fill, post, fill, setBased);
        if (posted != counted) {
            state.SkipWithError("not every counted row was posted");
            return;
        }
        state.SetIterationTime(opMs / 1000.0);
    }
    // Per row: the run's and the reference's medians over the rows counted.
    pairs.report(state, "ms", "ref_ms", "x_ref");
    state.counters["ms_per_row"] = state.counters["ms"] / double(counted);
    state.counters["ref_ms_per_row"] = state.counters["ref_ms"] / double(counted);
    state.counters["rows"] = double(posted);
    state.counters["statements_per_row"] = perRow;
}

} // namespace

BENCHMARK(BM_UpdateInventory)
    ->ArgName("rows")
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

BENCHMARK(BM_AddItemsToFile)
    ->ArgName("groups")
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv) { return quiv::bench::runWindowBenchmarks(argc, argv); }
