// Recomputes the totals of orders of 20 and of 200 lines, on a database holding nothing else and
// on one with a site's history (800,000 other order lines with their stock, receipts, payments
// and charges), and reports, besides the time, the statements each recompute sends: the count
// must not grow with the lines, and the time must not grow much with the history. Whole reads of
// the large tables are counted too: there must be none. Beside them, the availability refresh of
// 1 to 200 products, alternated on the two databases: its cost must follow the open orders, not
// the lines the products had in the orders that went out.
// Run with scripts/bench.sh, which starts a throwaway cluster.
#include "benchmarks/BenchMain.h"
#include "benchmarks/Pairs.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// The orders measured: order 1 of 20 lines, order 2 of 200, each line of its own product. Every
// other line has stock committed to it, the others are priced from free stock. Each order has a
// payment and a grant application; its agency has a parent and a percent charge.
long orderOf(int lines) { return lines == 20 ? 1 : 2; }

// The settings rows and the two orders.
const char *const kOrders = R"(
INSERT INTO tblServiceFee (ServiceFeeID, DefaultAmount) VALUES (1, 0.05);
INSERT INTO tblMarkup (MarkupID, Percent, UseProductMarkup) VALUES (1, 10, 0);
INSERT INTO tblMiscCharge (MiscChargeID, CalcMethod, Rate) VALUES (1, 'Percent', 5);
INSERT INTO tblProductCat (ProductCatID, ProductCatName, ChargePurchaseCost, ChargeMarkup,
  ChargeServiceFee) VALUES (1, 'Dry', 1, 1, 1);
INSERT INTO tblAgency (AgencyID, AgencyRef) VALUES (1, 'PARENT');
INSERT INTO tblAgency (AgencyID, AgencyRef, ParentAgencyID, MarkupID, ServiceFeeID)
  VALUES (2, 'CHILD', 1, 1, 1);
INSERT INTO tblAgencyXMiscCharge (AgencyID, MiscChargeID) VALUES (2, 1);
INSERT INTO tblLocation (LocationID, WarehouseID, LocationType) VALUES (1, 1, 'BULK');
INSERT INTO tblLog (LogID, LogType, WarehouseID) VALUES (1, 'Donation', 1);
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight)
  SELECT g, 'P' || g, 1, 1 + g % 7 FROM generate_series(1, 2000) g;
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, UnitCost, ExpireDate, SumAvailable)
  SELECT 1, g, 1, 0.5 + g % 11, '2030-01-01', 100 FROM generate_series(1, 220) g;
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, PickedUp)
  VALUES (1, 2, 1, 'Order', 1), (2, 2, 1, 'Order', 1);
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity)
  SELECT g, CASE WHEN g <= 20 THEN 1 ELSE 2 END, g, g, 1, 1 + g % 5
  FROM generate_series(1, 220) g;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, Quantity,
  Weight, PurchCost, ServiceFee, OrderDetID)
  SELECT 1, g, 1, 1, 1, 100, 1 + g % 7, 0.75, 0.05, 0 FROM generate_series(1, 220) g
  UNION ALL
  SELECT 1, g, 1, 1, 1, 1 + g % 5, 1 + g % 7, 0.75, 0.05, g FROM generate_series(1, 220) g
  WHERE g % 2 = 0;
INSERT INTO tblOrderPayments (OrderID, Amount, Discount, PayDate)
  VALUES (1, 25, 1, '2024-05-01'), (2, 25, 1, '2024-05-01');
INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied)
  VALUES (1, 1, 'Purchase Cost', 2), (21, 1, 'Purchase Cost', 2);
)";

// A site's history: 500 agencies, 4,000 receipts of 20 lines, 40,000 orders of 20 lines that
// went out with their stock, a payment each and a charge on every fourth, all on the products
// the measured orders use.
const char *const kHistory = R"(
INSERT INTO tblAgency (AgencyID, AgencyRef, ParentAgencyID, MarkupID, ServiceFeeID)
  SELECT g, 'A' || g, CASE WHEN g % 10 = 0 THEN 1 + g % 7 END, 1, 1
  FROM generate_series(3, 500) g;
INSERT INTO tblLog (LogID, LogType, WarehouseID, LogDate)
  SELECT g, 'Donation', 1, DATE '2015-01-01' + (g / 2) FROM generate_series(2, 4001) g;
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, UnitCost, ExpireDate, QuantityReceived,
  ReceivedDate)
  SELECT l, 1 + (l * 20 + k) % 2000, 1, 1, DATE '2016-01-01' + l, 200, DATE '2015-01-01' + l / 2
  FROM generate_series(2, 4001) l, generate_series(0, 19) k;
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, PickedUp, PickUpDate, Balance,
  SumPCost)
  SELECT g, 1 + g % 500, 1, 'Order', 1, DATE '2015-01-01' + g / 20, 10, 10
  FROM generate_series(1001, 41000) g;
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity,
  SumWeight, SumPCost, SumSFee)
  SELECT 1000 + (o - 1001) * 20 + k, o, k, 1 + (o * 7 + k * 101) % 2000, 1, 1 + k % 5, 5, 1, 1
  FROM generate_series(1001, 41000) o, generate_series(1, 20) k;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, Quantity,
  Weight, PurchCost, ServiceFee, OrderDetID, PickedUp, PickedQty)
  SELECT 2 + d.OrderDetID % 4000, d.ProductID, 1, 1, 1, d.Quantity, 1, 0.75, 0.05, d.OrderDetID,
    DATE '2015-01-01' + d.OrderID / 20, d.Quantity
  FROM tblOrderDet d WHERE d.OrderID > 1000;
INSERT INTO tblOrderPayments (OrderID, Amount, Discount, PayDate)
  SELECT g, 10, 0, DATE '2015-01-01' + g / 20 FROM generate_series(1001, 41000) g;
INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, Quantity, MiscRate, MiscCost)
  SELECT g, 21, 1, 10, 5, 0.5 FROM generate_series(1001, 41000, 4) g;
)";

struct Fixture
{
    explicit Fixture(bool history)
    {
        quiv::test::createBusinessSchema(db);
        quiv::test::createConnectionRecord(db);
        quiv::PgConnection &c = db.data_db();
        QElapsedTimer timer;
        timer.start();
        c.execute(QString::fromLatin1(kOrders));
        if (history)
            c.execute(QString::fromLatin1(kHistory));
        // Keys given above must not meet the keys the server hands out later.
        for (const char *table : {"tblOrder:OrderID", "tblOrderDet:OrderDetID", "tblLog:LogID",
                                  "tblAgency:AgencyID", "tblProduct:ProductID"}) {
            const QStringList tk = QString::fromLatin1(table).split(QLatin1Char(':'));
            c.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                     "(SELECT max(%2) FROM %1))")
                          .arg(tk[0].toLower(), tk[1].toLower()));
        }
        c.execute(QStringLiteral("VACUUM ANALYZE"));
        std::fprintf(stderr, "database %s: %s, filled in %lld ms\n", qPrintable(db.database()),
                     history ? "with history" : "empty", timer.elapsed());
        db.setRegistry(db.sysConnect());
        ds.OpenCon_Data();
        ds.setDialogs(&shown);
        // One recompute of each order first, so that the first measured call does not carry the
        // session's first reads and plans alone.
        ds.Update_Sum_OrderDet(orderOf(20));
        ds.Update_Sum_OrderDet(orderOf(200));
    }

    quiv::test::TestSchemas db;
    quiv::clsDataServer ds;
    quiv::ScriptedDialogs shown;
    bool openOrders = false;
};

// Open orders, as a warehouse has them on any day: 50 orders of the child agency wanting 2 of
// each of the 220 products of the measured orders, no stock committed yet. Added once.
constexpr int kOpenOrders = 50;

void addOpenOrders(Fixture &f)
{
    if (f.openOrders)
        return;
    quiv::PgConnection &c = f.db.data_db();
    c.execute(
        QStringLiteral(
            "INSERT INTO tblOrder (AgencyID, WarehouseID, OrderType, PickedUp) SELECT 2, 1, "
            "'Order', "
            "0 FROM generate_series(1, %1); INSERT INTO tblOrderDet (OrderID, LineID, ProductID, "
            "ProductCatID, Quantity) SELECT o.OrderID, k, k, 1, 2 FROM tblOrder o CROSS JOIN "
            "generate_series(1, 220) k WHERE o.PickedUp = 0; ANALYZE tblOrder; ANALYZE tblOrderDet")
            .arg(kOpenOrders));
    f.openOrders = true;
}

Fixture &fixture(bool history)
{
    static std::map<bool, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[history];
    if (!f)
        f = std::make_unique<Fixture>(history);
    return *f;
}

// Sequential scans so far of the tables that grow with the site's history (those of more than
// 10,000 rows), this session's own included.
qint64 historyScans(quiv::PgConnection &c)
{
    c.execute(QStringLiteral("SELECT pg_stat_force_next_flush()"));
    return c
        .query(QStringLiteral("SELECT COALESCE(SUM(seq_scan), 0) FROM pg_stat_user_tables "
                              "WHERE n_live_tup > 10000"))
        .Fields(0)
        .toLong();
}

// `recompute` returns false after a failure it has reported. Arguments: lines of the order,
// whether the database holds the history.
template<typename Recompute>
void measure(benchmark::State &state, Recompute recompute)
{
    const int lines = int(state.range(0));
    Fixture &f = fixture(state.range(1) != 0);
    const long order = orderOf(lines);
    qint64 sent = 0;
    const qint64 scansBefore = historyScans(f.ds.connection());
    for (auto _ : state) {
        const qint64 before = f.ds.connection().statementCount();
        if (!recompute(f.ds, order)) {
            state.SkipWithError(f.shown.texts().join(QLatin1Char('\n')).toStdString().c_str());
            return;
        }
        sent = f.ds.connection().statementCount() - before;
    }
    // Whole reads of the large tables: a recompute that needs one scans the site's history.
    state.counters["scans"] = benchmark::Counter(
        double(historyScans(f.ds.connection()) - scansBefore), benchmark::Counter::kAvgIterations);
    state.counters["lines"] = double(lines);
    state.counters["statements"] = double(sent);
    state.SetLabel(state.range(1) != 0 ? "800,000 other lines" : "empty");
}

// Line totals, order totals, balance and the agency family's balances.
void BM_Update_Sum_OrderDet(benchmark::State &state)
{
    measure(state,
            [](quiv::clsDataServer &ds, long order) { return ds.Update_Sum_OrderDet(order); });
}

// What the order line form runs after a save, then the grant and payment totals.
void BM_RecomputeOrder(benchmark::State &state)
{
    measure(state, [](quiv::clsDataServer &ds, long order) {
        if (!ds.Update_Sum_OrderDet(order))
            return false;
        ds.Update_MiscCostsByPercent(order, 1);
        ds.Update_MiscCostsByPercent2(order);
        return ds.Update_Sum_OrderGrant(order) && ds.Update_Sum_Payment(order);
    });
}

void orders(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"lines", "history"});
    for (int history : {0, 1})
        for (int lines : {20, 200})
            b->Args({lines, history});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Arguments: products refreshed (the first of the measured orders' products), action (2: an
// order's save, 0: everything). Each round refreshes them on the database with the history and
// on the empty one, in turn first; reported are both medians and "x_empty", the median of the
// rounds' ratios, and the whole reads of the large tables per refresh.
void BM_UpdateAvailableSet(benchmark::State &state)
{
    const int products = int(state.range(0));
    const int action = int(state.range(1));
    Fixture &empty = fixture(false);
    Fixture &history = fixture(true);
    addOpenOrders(empty);
    addOpenOrders(history);
    const QString call = QStringLiteral("SELECT procUpdateAvailableSet(array_fill(1, ARRAY[%1]), "
                                        "ARRAY(SELECT generate_series(1, %1)), %2)")
                             .arg(products)
                             .arg(action);
    const auto refresh = [&](Fixture &f) {
        return [&f, &call] { f.ds.connection().execute(call); };
    };
    quiv::bench::Pairs pairs;
    const qint64 scansBefore = historyScans(history.ds.connection());
    for (auto _ : state)
        state.SetIterationTime(pairs.round(refresh(history), refresh(empty)) / 1000.0);
    state.counters["scans"] =
        benchmark::Counter(double(historyScans(history.ds.connection()) - scansBefore),
                           benchmark::Counter::kAvgIterations);
    pairs.report(state, "ms", "empty_ms", "x_empty");
    // What open orders want of the first product, on both: else nothing was measured.
    for (Fixture *f : {&empty, &history}) {
        const qint64 ordered = f->ds.connection()
                                   .query(QStringLiteral("SELECT OnOrderNC FROM tblProductXWH2 "
                                                         "WHERE ProductID = 1 AND WarehouseID = 1"))
                                   .Fields(0)
                                   .toLong();
        if (ordered != 2 * kOpenOrders) {
            state.SkipWithError("the refresh did not count the open orders");
            return;
        }
    }
    state.SetLabel(action == 2 ? "order" : "all");
}

} // namespace

BENCHMARK(BM_Update_Sum_OrderDet)->Apply(orders);
BENCHMARK(BM_RecomputeOrder)->Apply(orders);
BENCHMARK(BM_UpdateAvailableSet)
    ->ArgNames({"products", "action"})
    ->ArgsProduct({{1, 20, 200}, {2, 0}})
    ->Iterations(21)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

int main(int argc, char **argv) { return quiv::bench::runBenchmarks(argc, argv); }
