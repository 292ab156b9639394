// Commits the stock of an order of 50 lines from 500 placement rows and reports, besides the time,
// the statements (round trips) one order costs; they must grow with the lines, not with the rows.
// Run against a throwaway cluster, as scripts/bench.sh runs the other benchmarks.
#include "benchmarks/BenchMain.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace {

constexpr int kLines = 50;
constexpr int kRowsPerProduct = 10; // 500 placement rows

// One order of 50 lines of 23 units, each of its own product; each product has 10 free rows of 4
// units on 10 receipts, so a line takes 5 rows whole and splits a sixth. Prices are computed.
struct Fixture
{
    Fixture()
    {
        quiv::test::createBusinessSchema(db);
        quiv::test::createConnectionRecord(db);
        quiv::PgConnection &c = db.data_db();
        c.execute(QStringLiteral(R"(
INSERT INTO tblServiceFee (ServiceFeeID, DefaultAmount) VALUES (1, 0.05);
INSERT INTO tblMarkup (MarkupID, Percent, UseProductMarkup) VALUES (1, 10, 0);
INSERT INTO tblProductCat (ProductCatID, ProductCatName, ChargePurchaseCost, ChargeMarkup,
  ChargeServiceFee) VALUES (1, 'Dry', 1, 1, 1);
INSERT INTO tblWarehouse (WarehouseID, WarehouseName) VALUES (1, 'Main');
INSERT INTO tblLocation (LocationID, WarehouseID, LocationType) VALUES (1, 1, 'BULK');
INSERT INTO tblAgency (AgencyID, AgencyRef, MarkupID, ServiceFeeID) VALUES (1, 'A', 1, 1);
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType) VALUES (1, 1, 1, 'Order');
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID)
  SELECT g, 'R' || g, 'Receipt', 1 FROM generate_series(1, %2) g;
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight)
  SELECT g, 'P' || g, 1, 1 + g % 7 FROM generate_series(1, %1) g;
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, UnitCost, ExpireDate, ReceivedDate,
  QuantityRequested, QuantityReceived)
  SELECT r, g, 1, 0.5 + g % 11, DATE '2030-01-01' + r, DATE '2024-01-01' + r, 4, 4
  FROM generate_series(1, %1) g CROSS JOIN generate_series(1, %2) r;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, Quantity,
  Weight, OrderDetID)
  SELECT r, g, 1, 1, 1, 4, 1 + g % 7, 0 FROM generate_series(1, %1) g
  CROSS JOIN generate_series(1, %2) r;
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity)
  SELECT g, 1, g, g, 1, 23 FROM generate_series(1, %1) g;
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

void BM_AllocateOrder(benchmark::State &state)
{
    static Fixture f;
    qint64 sent = 0;
    for (auto _ : state) {
        const qint64 before = f.ds.connection().statementCount();
        for (long line = 1; line <= kLines; ++line)
            f.ds.Allocate(line, 0, 0);
        sent = f.ds.connection().statementCount() - before;
        state.PauseTiming();
        f.restore();
        state.ResumeTiming();
    }
    state.counters["lines"] = kLines;
    state.counters["rows"] = kLines * kRowsPerProduct;
    state.counters["statements"] = double(sent);
    state.counters["per_line"] = double(sent) / kLines;
}

} // namespace

BENCHMARK(BM_AllocateOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) { return quiv::bench::runBenchmarks(argc, argv); }
