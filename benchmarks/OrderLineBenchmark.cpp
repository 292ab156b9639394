// Saves an order of 50 lines through the order line window's logic, each line checked, written,
// given its stock and audited in its own transaction, and reports the time and the statements
// per line beside pgbench's TPC-B transaction on the same cluster: each order alternates with a
// short pgbench run (in turn first), and "x_pgbench" is the median over the rounds of the time
// per line over that run's average latency. Run against a throwaway cluster, as
// scripts/bench.sh runs the others.
#include "benchmarks/Headless.h"
#include "benchmarks/Pairs.h"
#include "benchmarks/Pgbench.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/line/OrderDetLogic.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

namespace {

// Sets the number of products as well as of order lines, because the fill script takes it as %1
// and line p orders product P<p>.
constexpr int kLines = 50;

// 50 products of a category the agency may order, each with 8 free rows of 5 units; the order
// takes 12 of each.
struct Fixture
{
    // The order matters: the schema and rows come first, then the registry and both servers'
    // connections, and last the sums, which go through the open data connection.
    Fixture()
    {
        quiv::test::createBusinessSchema(db);
        quiv::test::createConnectionRecord(db);
        // The 12 units of a line need at least three of the product's rows of 5, the third only in
        // part (5 + 5 + 2). The space in "g % 7" and "g % 11" keeps arg() from reading them as
        // place markers. bench_stock is copied last, once all the free rows exist.
        db.data_db().execute(QStringLiteral(R"(
INSERT INTO tblProductCat (ProductCatID, ProductCatName, ChargePurchaseCost, ChargeServiceFee)
  VALUES (1, 'Dry', 1, 1);
INSERT INTO tblWarehouse (WarehouseID, WarehouseName) VALUES (1, 'Main');
INSERT INTO tblLocation (LocationID, WarehouseID, LocationType) VALUES (1, 1, 'BULK');
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName) VALUES (1, 'A', 'A');
INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) VALUES (1, 1);
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, EntryComplete, PickUpDate)
  VALUES (1, 1, 1, 'Order', 1, LOCALTIMESTAMP);
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID)
  SELECT g, 'R' || g, 'Receipt', 1 FROM generate_series(1, 8) g;
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID, UnitWeight)
  SELECT g, 'P' || g, 'Product ' || g, 1, 1 + g % 7 FROM generate_series(1, %1) g;
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, UnitCost, ExpireDate, ReceivedDate,
  QuantityRequested, QuantityReceived)
  SELECT r, g, 1, 0.5 + g % 11, DATE '2030-01-01' + r, DATE '2024-01-01' + r, 5, 5
  FROM generate_series(1, %1) g CROSS JOIN generate_series(1, 8) r;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, Quantity,
  Weight, OrderDetID)
  SELECT r, g, 1, 1, 1, 5, 1 + g % 7, 0 FROM generate_series(1, %1) g
  CROSS JOIN generate_series(1, 8) r;
UPDATE tblFoodBank SET UsePickLocations = 0, UsePickingOrders = 1, MaxServiceFee = 10,
  MaxPrice = 500;
CREATE TABLE bench_stock AS SELECT * FROM tblLogDetDet;
)")
                                 .arg(kLines));
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblUser (UserName, GroupID, SysID) VALUES ('ann', 'CLERKS', 1)"));
        // The grant is selected from tblMenu, so it adds no row and raises no error when that menu
        // name is absent.
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT 'CLERKS', MenuID, 1 FROM "
            "tblMenu WHERE MenuName = 'mnuMaintOrdersDet'"));
        db.setRegistry(db.sysConnect());
        sys.Set_SysID(1);
        sys.OpenCon_SYS();
        ds.Set_SysID(1);
        ds.OpenCon_Data();
        ds.setDialogs(&shown);
        // Receipt first, then product: 50 x 8 = 400 calls, one for each receipt line inserted
        // above.
        for (long p = 1; p <= kLines; ++p)
            for (long r = 1; r <= 8; ++r)
                ds.Update_Sum_LogDet(r, p, 1);
        // Gives the planner statistics of the filled tables before anything is timed.
        db.data_db().execute(QStringLiteral("ANALYZE"));
    }

    // Without this the stock would run out: a product has 40 free units and a round takes 12, so
    // three rounds use 36 and the fourth would fall short. Order 1 itself stays and is filled
    // again.
    void restore()
    {
        db.data_db().execute(QStringLiteral(
            "TRUNCATE tblLogDetDet; INSERT INTO tblLogDetDet SELECT * FROM bench_stock; "
            "DELETE FROM tblOrderDet; DELETE FROM tblOrderDetAudit"));
        for (long p = 1; p <= kLines; ++p)
            for (long r = 1; r <= 8; ++r)
                ds.Update_Sum_LogDet(r, p, 1);
    }

    // Declared first, so it is built before the two servers and destroyed after them.
    quiv::test::TestSchemas db;
    quiv::clsSYSServer sys;
    quiv::clsDataServer ds;
    quiv::ScriptedDialogs shown;
};

void BM_SaveOrderOf50Lines(benchmark::State &state)
{
    // Static, so the database is built once, outside the timed loop, even if the function is
    // called again.
    static Fixture f;
    using quiv::desk::orders::line::OrderDetLogic;
    OrderDetLogic::Services s;
    s.common.data = &f.ds;
    s.common.sys = &f.sys;
    s.common.dialogs = &f.shown;
    // Must match the user inserted by the fixture, whose group holds the menu grant.
    s.common.userName = QStringLiteral("ann");
    qint64 sent = 0;
    quiv::bench::Pairs pairs;
    int round = 0;
    const auto pgbench = [&] { return quiv::bench::pgbenchMs(f.db.admin_db(), 200); };
    pgbench(); // its database made before the first round
    for (auto _ : state) {
        state.PauseTiming();
        // Rounds 0, 2 and 4 run pgbench after the order, rounds 1, 3 and 5 before it, so a steady
        // drift in the cluster's pace does not favour one side.
        const bool pgbenchFirst = round++ % 2 != 0;
        const double before = pgbenchFirst ? pgbench() : 0;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        OrderDetLogic form(s);
        form.setPass(quiv::Variant(QStringLiteral("NewOrderDet")), quiv::Variant(qint64(1)),
                     quiv::Variant(QStringLiteral("1")));
        form.Pop_frmForm();
        // Counted from after the window is filled, whereas the timer above also covers opening and
        // filling it.
        const qint64 first = f.ds.connection().statementCount();
        for (int p = 1; p <= kLines; ++p) {
            form.AddNewOrderDet();
            form.enterProduct(QStringLiteral("P%1").arg(p));
            form.setText(quiv::desk::orders::line::kQuantity, QStringLiteral("12"));
            form.changed();
            if (!form.SaveOrderDet())
                state.SkipWithError("a line was refused");
        }
        // Overwritten each round, so the counter reports the last round's statements.
        sent = f.ds.connection().statementCount() - first;
        const double perLine = double(t.nsecsElapsed()) / 1e6 / kLines;
        state.PauseTiming();
        // The order's time is already taken here, so a pgbench run made now does not enter it.
        pairs.add(perLine, pgbenchFirst ? before : pgbench());
        f.restore();
        state.ResumeTiming();
    }
    pairs.report(state, "ms_per_line", "pgbench_ms", "x_pgbench");
    state.counters["lines"] = kLines;
    state.counters["statements_per_line"] = double(sent) / kLines;
    // The rate flag multiplies by the iterations and divides by the time, and the invert flag
    // turns that into seconds per line: 6 rounds of 50 lines give the time over 300.
    state.counters["time_per_line"] =
        benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate
                                               | benchmark::Counter::kInvert);
}
// An even count gives both orders three rounds each. Real time is used because much of the work is
// done in the server, which this process's CPU time would leave out.
BENCHMARK(BM_SaveOrderOf50Lines)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return quiv::bench::runWindowBenchmarks(argc, argv); }
