// The maintenance runs over a site's history: 100,000 picked-up orders of 10 lines each
// (1,000,000 lines) with their stock, payments, charges and bookings, on 10,000 receipts, every
// order's stored figures wrong. The order recomputation of Update Summary Fields over all of
// them, then the whole of Update Summary Fields, every row ticked (goal: under 120 s), then the
// purge of all of them (with the receipts their stock came from); each reports rows per second.
// The history is filled once and kept; every run of any of them starts from a fresh copy of it,
// so a repetition does the same work again: each runs three times, its figures with their least,
// median and most. QUIV_BENCH_ORDERS sets
// another number of orders. Run with scripts/bench.sh, which starts a throwaway cluster.
#include "benchmarks/BenchMain.h"
#include "console/maintenance/MaintenanceRun.h"
#include "console/maintenance/purge/PurgeLogic.h"
#include "console/maintenance/sums/UpdateSums.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

qint64 orderCount()
{
    bool ok = false;
    const qint64 n = qEnvironmentVariableIntValue("QUIV_BENCH_ORDERS", &ok);
    return ok && n > 0 ? n : 100000;
}

// $1 orders of 10 lines, every line's stock committed and picked up, on receipts of 100
// placement rows each (the stock of 10 orders) from 200 donors, all of it given at no cost so
// that the orders stay settled when recomputed; a payment per order, a charge on every fourth and
// a booking on every second; 500 agencies, 2,000 products.
const char *const kHistory = R"(
INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (1, 'Dry');
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight)
  SELECT g, 'P' || g, 1, 1 + g % 7 FROM generate_series(1, 2000) g;
INSERT INTO tblAgency (AgencyID, AgencyRef) SELECT g, 'A' || g FROM generate_series(1, 500) g;
INSERT INTO tblOrder (OrderID, AgencyID, WarehouseID, OrderType, EnteredDate, PickedUp,
  PickUpDate, Balance)
  SELECT g, 1 + g % 500, 1, 'Order', DATE '2015-01-01' + g / 100, 1,
    DATE '2015-01-02' + g / 100, 0
  FROM generate_series(1, $1::integer) g;
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity)
  SELECT (o - 1) * 10 + k, o, k, 1 + (o * 7 + k * 101) % 2000, 1, 2
  FROM generate_series(1, $1::integer) o, generate_series(1, 10) k;
INSERT INTO tblDonor (DonorID, DonorRef) SELECT g, 'D' || g FROM generate_series(1, 200) g;
INSERT INTO tblLog (LogID, LogType, WarehouseID, LogDate, DonorID)
  SELECT g, 'Receipt', 1, DATE '2014-12-01' + g / 10, 1 + g % 200
  FROM generate_series(1, ($1::integer + 9) / 10) g;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, Quantity, Weight,
  PurchCost, ServiceFee, OrderDetID, PickedUp, PickedQty)
  SELECT 1 + (d.OrderDetID - 1) / 100, d.ProductID, 1, 1, 2, 1, 0, 0, d.OrderDetID,
    DATE '2015-01-02', 2
  FROM tblOrderDet d;
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityReceived)
  SELECT DISTINCT LogID, ProductID, ProductCatID, 2 FROM tblLogDetDet;
INSERT INTO tblOrderPayments (OrderID, Amount, Discount, PayDate, Comment)
  SELECT g, 0, 0, DATE '2015-01-03' + g / 100, '' FROM generate_series(1, $1::integer) g;
INSERT INTO tblOrderMisc (OrderID, LineID, MiscCost)
  SELECT g, 11, 0 FROM generate_series(1, $1::integer, 4) g;
INSERT INTO tblSchedule (OrderID) SELECT g FROM generate_series(1, $1::integer, 2) g;
UPDATE tblOrder SET SumWeight = 999, SumPCost = 999, SumMiscCost = 999, SumPayments = 999,
  Balance = 999;
UPDATE tblAgency SET Balance = 999;
)";

struct Fixture
{
    Fixture()
    {
        quiv::test::createBusinessSchema(db);
        quiv::test::createConnectionRecord(db);
        quiv::PgConnection &c = db.data_db();
        QElapsedTimer timer;
        timer.start();
        const QString history = QString::fromLatin1(kHistory);
        for (const QString &statement : history.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (statement.contains(QLatin1String("$1")))
                c.execute(statement, {orders});
            else if (!statement.trimmed().isEmpty())
                c.execute(statement);
        c.execute(QStringLiteral("VACUUM ANALYZE"));
        lines = c.query(QStringLiteral("SELECT count(*) FROM tblOrderDet")).Fields(0).toLong();
        kept = db.keepCopy();
        std::fprintf(stderr, "database %s: %lld orders, %lld lines, filled in %lld ms\n",
                     qPrintable(db.database()), orders, lines, timer.elapsed());
        db.setRegistry(db.sysConnect());
    }

    // The history as it was filled, with `settle` run on it, on a data server opened afresh;
    // outside the timing.
    quiv::clsDataServer &fresh(benchmark::State &state, const QString &settle = {})
    {
        state.PauseTiming();
        ds.reset();
        db.useCopy(kept);
        if (!settle.isEmpty()) {
            db.data_db().execute(settle);
            db.data_db().execute(QStringLiteral("VACUUM ANALYZE"));
        }
        ds = std::make_unique<quiv::clsDataServer>();
        ds->OpenCon_Data();
        ds->setDialogs(&shown);
        state.ResumeTiming();
        return *ds;
    }

    qint64 orders = orderCount();
    qint64 lines = 0;
    quiv::test::TestSchemas db;
    QString kept; // the history as filled
    std::unique_ptr<quiv::clsDataServer> ds;
    quiv::ScriptedDialogs shown;
};

Fixture &fixture()
{
    static std::unique_ptr<Fixture> f;
    if (!f)
        f = std::make_unique<Fixture>();
    return *f;
}

void rates(benchmark::State &state, qint64 orders, qint64 lines)
{
    state.counters["orders"] = double(orders);
    state.counters["orders/s"] = benchmark::Counter(double(orders), benchmark::Counter::kIsRate);
    state.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}

// Update Summary Fields, its Order row: every order's misc, grant and payment sums, line sums,
// totals and balance, and the step dates.
void BM_UpdateOrderSums(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const quiv::ui::RunOutcome outcome = quiv::console::runOnWorker(
            f.fresh(state), QStringLiteral("Update Data"), QStringLiteral("Update Data ..."),
            [](quiv::console::MaintenanceRun &run) {
                quiv::console::sums::UpdateOrderSums(run, QDate(2015, 1, 1));
            });
        if (!outcome.done()) {
            state.SkipWithError("the order recomputation failed");
            return;
        }
    }
    rates(state, f.orders, f.lines);
}

// Update Summary Fields with every row ticked, as the window runs them: agencies, orders,
// donors, receipts, grants and products, each dated from the start of the history. Besides the
// whole run, each routine's seconds.
void BM_UpdateSummaryFields(benchmark::State &state)
{
    namespace sums = quiv::console::sums;
    Fixture &f = fixture();
    const QDate start(2015, 1, 1);
    double seconds[6] = {};
    for (auto _ : state) {
        const quiv::ui::RunOutcome outcome = quiv::console::runOnWorker(
            f.fresh(state), QStringLiteral("Update Data"), QStringLiteral("Update Data ..."),
            [&](quiv::console::MaintenanceRun &run) {
                QElapsedTimer t;
                t.start();
                const auto step = [&](int i) { seconds[i] = double(t.restart()) / 1000; };
                sums::UpdateAgencySums(run);
                step(0);
                sums::UpdateOrderSums(run, start);
                step(1);
                sums::UpdateDonorReceiptTypes(run);
                step(2);
                sums::UpdateReceiptSums(run, start);
                step(3);
                sums::UpdateGrantSums(run);
                step(4);
                sums::UpdateProductSums(run, start);
                step(5);
            });
        if (!outcome.done()) {
            state.SkipWithError("the recomputation failed");
            return;
        }
    }
    rates(state, f.orders, f.lines);
    const char *names[6] = {"agency_s", "order_s", "donor_s", "receipt_s", "grant_s", "product_s"};
    for (int i = 0; i < 6; ++i)
        state.counters[names[i]] = seconds[i];
}

// Purge Order/Receipts: every order with its rows, then every receipt (left without orders);
// the orders settled first.
void BM_PurgeDatabase(benchmark::State &state)
{
    Fixture &f = fixture();
    quiv::console::purge::Services s;
    s.dialogs = &f.shown;
    s.userName = QStringLiteral("admin");
    for (auto _ : state) {
        // Settled orders, as the recomputation leaves them.
        s.data = &f.fresh(state, QStringLiteral("UPDATE tblOrder SET Balance = 0"));
        f.shown.clear();
        f.shown.queueYes();
        f.shown.queueInput(QStringLiteral("2030-01-01"));
        quiv::console::purge::PurgeDatabase(s);
        // The message goes on with the counts of what went.
        const QStringList texts = f.shown.texts();
        if (texts.isEmpty() || !texts.constLast().startsWith(QStringLiteral("Purge Complete!"))) {
            state.SkipWithError(f.shown.texts().join(QLatin1Char('\n')).toStdString().c_str());
            return;
        }
    }
    const qint64 left =
        f.db.data_db().query(QStringLiteral("SELECT count(*) FROM tblOrder")).Fields(0).toLong();
    if (left != 0)
        state.SkipWithError("orders were left");
    rates(state, f.orders, f.lines);
}

} // namespace

BENCHMARK(BM_UpdateOrderSums)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Apply(quiv::bench::spread);
BENCHMARK(BM_UpdateSummaryFields)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Apply(quiv::bench::spread);
BENCHMARK(BM_PurgeDatabase)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Apply(quiv::bench::spread);

int main(int argc, char **argv) { return quiv::bench::runBenchmarks(argc, argv); }
