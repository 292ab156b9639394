// Commits a food-box order of 20 lines over 5,000 free placement rows and reports, besides the
// time, the statements one commit costs; they grow with the lines and choices, not with the rows.
// Run against a throwaway cluster, as scripts/bench.sh runs the other benchmarks.
#include "benchmarks/BenchMain.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

constexpr int kLines = 20;
constexpr int kRowsPerProduct = 250; // 5,000 placement rows

// One box product whose bill has 20 lines, each with its own component; each component has 250
// free rows of 4 units on 250 receipts. One box takes 601 units a line: 150 rows whole and a
// split of the 151st.
struct Fixture
{
    Fixture()
    {
        quiv::test::createBusinessSchema(db);
        quiv::test::createConnectionRecord(db);
        quiv::PgConnection &c = db.data_db();
        c.execute(QStringLiteral(R"(
INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (1, 'Dry'), (2, 'Food Box');
INSERT INTO tblWarehouse (WarehouseID, WarehouseName) VALUES (1, 'Main');
INSERT INTO tblLocation (LocationID, WarehouseID, LocationType) VALUES (1, 1, 'BULK'),
  (2, 1, 'Pick');
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID)
  SELECT g, 'R' || g, 'Receipt', 1 FROM generate_series(1, %2) g;
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight)
  SELECT g, 'P' || g, 1, 1 + g % 7 FROM generate_series(1, %1) g;
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight) VALUES (1000, 'BOX', 2, 30);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, ExpireDate, ReceivedDate,
  QuantityRequested, QuantityReceived)
  SELECT r, g, 1, CASE WHEN r % 10 = 0 THEN NULL ELSE DATE '2030-01-01' + r END,
  DATE '2024-01-01' + r, 4, 4 FROM generate_series(1, %1) g CROSS JOIN generate_series(1, %2) r;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, Quantity,
  Weight, OrderDetID, FBODetID)
  SELECT r, g, 1, 1, 1 + r % 2, 4, 1 + g % 7, 0, 0 FROM generate_series(1, %1) g
  CROSS JOIN generate_series(1, %2) r;
INSERT INTO tblBOMDet (BOMDetID, ParentProductID, Description, QuantityPer)
  SELECT g, 1000, 'Line ' || g, 601 FROM generate_series(1, %1) g;
INSERT INTO tblBOMDetDet (BOMDetID, ProductID, ProductCatID, Priority)
  SELECT g, g, 1, 1 FROM generate_series(1, %1) g;
INSERT INTO tblFBO (FBOID, FBOrderRef, ParentProductID, WarehouseID, OrderQuantity,
  ShippedQuantity, Status) VALUES (1, '90000', 1000, 1, 1, 0, '2-Built');
INSERT INTO tblFBODet (FBODetID, FBOID, BOMDetID, RequiredQuantity, AllocatedQuantity,
  ShippedQuantity, SumWeight) SELECT g, 1, g, 601, 0, 0, 0 FROM generate_series(1, %1) g;
UPDATE tblFoodBank SET UsePickLocations = 1;
CREATE TABLE bench_stock AS SELECT * FROM tblLogDetDet;
ANALYZE;
)")
                      .arg(kLines)
                      .arg(kRowsPerProduct));
        db.setRegistry(db.sysConnect());
        ds.OpenCon_Data();
        ds.setDialogs(&shown);
    }

    // The stock as it was before the order took it.
    void restore()
    {
        db.data_db().execute(QStringLiteral(
            "TRUNCATE tblLogDetDet; INSERT INTO tblLogDetDet SELECT * FROM bench_stock"));
    }

    quiv::test::TestSchemas db;
    quiv::clsDataServer ds;
    quiv::ScriptedDialogs shown;
};

void BM_CommitFoodBoxOrder(benchmark::State &state)
{
    static Fixture f;
    qint64 sent = 0;
    for (auto _ : state) {
        const qint64 before = f.ds.connection().statementCount();
        if (!f.ds.CommitFBO(1, 1))
            state.SkipWithError("the commit was refused");
        sent = f.ds.connection().statementCount() - before;
        state.PauseTiming();
        f.restore();
        state.ResumeTiming();
    }
    state.counters["lines"] = kLines;
    state.counters["rows"] = kLines * kRowsPerProduct;
    state.counters["statements"] = double(sent);
}

} // namespace

BENCHMARK(BM_CommitFoodBoxOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) { return quiv::bench::runBenchmarks(argc, argv); }
