// Opens a recurring-order batch of 300 agencies by 20 products through the batch form's logic,
// changes every quantity and saves it, and reports the time and the statements (round trips) of
// the save, which do not grow with the cells. Then makes the agency orders of a batch of 500
// agencies by 1 and by 5 products, with the statements per agency, which do not grow with the
// lines (the review of each order is measured with the review itself). Then the agency orders
// of batches of 10, 100 and 1,000 agencies by 5 products, each round beside one set-based
// statement writing the same orders, lines and batch lines' order keys with the orders' sums
// (Pairs; goal: at most 5x per agency, flat from 10 to 1,000), and the whole agency step of the
// batch form over the same batches, each order reviewed with its stock committed, beside the
// same reference; both on a site with 100,000 orders of history (QUIV_BENCH_ORDERS sets
// another number). Run against a throwaway cluster, as scripts/bench.sh runs the others.
#include "benchmarks/BenchSite.h"
#include "benchmarks/Headless.h"
#include "benchmarks/Pairs.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/recurring/ROLogic.h"
#include "desk/orders/recurring/ROSteps.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"
#include "tests/fixtures/StockRows.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

constexpr int kAgencies = 300;
constexpr int kProducts = 20;
constexpr int kOrderAgencies = 500;
// The sized batches: 100 + n for the run, 200 + n for the reference, n agencies by 5 products.
constexpr int kSizedAgencies = 1000;
constexpr int kSizedProducts = 5;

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
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName, DefShipViaID, ROOffsetDays)
  SELECT g, 'A' || g, 'Agency ' || g, 'PU', g % 3 FROM generate_series(%3 + 1, %4) g;
INSERT INTO tblRO (ROID, RORef, WarehouseID, EnteredDate, BatchDate, CreatedBy, FBOsDone)
  SELECT s + n, 'S' || s || '-' || n, 1, LOCALTIMESTAMP, LOCALTIMESTAMP, 'ann', 1
  FROM (VALUES (100), (200)) v(s), (VALUES (10), (100), (1000)) w(n);
INSERT INTO tblRODet (ROID, AgencyID, ProductID, OrderQuantity)
  SELECT s + n, a, p, 3 FROM (VALUES (100), (200)) v(s), (VALUES (10), (100), (1000)) w(n),
    generate_series(1, n) a, generate_series(1, %5) p;
INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('Storage', 'DRY', 'Dry');
UPDATE tblProduct SET StorageID = 'DRY', UnitWeight = 1;
INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) SELECT AgencyID, 1 FROM tblAgency;
ANALYZE;
)")
                                 .arg(kAgencies)
                                 .arg(kProducts)
                                 .arg(kOrderAgencies)
                                 .arg(kSizedAgencies)
                                 .arg(kSizedProducts));
        quiv::test::StockRows rows(db);
        const long bin = rows.location(1, QStringLiteral("BIN"));
        for (int p = 1; p <= kSizedProducts; ++p) {
            const long log = rows.receipt(1, QStringLiteral("R%1").arg(p));
            stockLogs.append(log);
            rows.line({log, p, 1, 0, 0});
        }
        stockBin = bin;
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
    QList<long> stockLogs; // a receipt line of each sized product
    long stockBin = 0;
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

// A site's history beside the sized batches: orders picked up over years, a line each, with
// the stock they shipped, so that the tables and their statistics are a site's. Filled once.
qint64 historyOrders() { return quiv::bench::envCount("QUIV_BENCH_ORDERS", 100000); }

const char *const kHistory = R"(
INSERT INTO tblOrder (OrderID, OrderRef, AgencyID, WarehouseID, OrderType, PickedUp, PickUpDate)
  SELECT g, 'H' || g, 1 + g % 1000, 1, 'Order', 1, DATE '2015-01-01' + g / 100
  FROM generate_series(1, $1::integer) g WHERE $2::integer <> 0 AND $3::integer <> 0;
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, Quantity)
  SELECT g, g, 1, 1 + g % 5, 1, 2 FROM generate_series(1, $1::integer) g
  WHERE $2::integer <> 0 AND $3::integer <> 0;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, PalletID,
    Quantity, Weight, OrderDetID, FBODetID, OnHold, TransDate, PickedUp, PickedQty)
  SELECT $2, 1 + g % 5, 1, 1, $3, 0, 2, 2, g, 0, 0, DATE '2015-01-01' + g / 100,
    DATE '2015-01-01' + g / 100, 2 FROM generate_series(1, $1::integer) g
)";

void sizedSite()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    Fixture &f = fixture();
    quiv::PgConnection &c = f.db.data_db();
    c.execute(QStringLiteral("DELETE FROM tblOrderDet; DELETE FROM tblOrder"));
    quiv::bench::runScript(c, kHistory,
                           {historyOrders(), qint64(f.stockLogs.value(0)), qint64(f.stockBin)});
    quiv::bench::keysInUse(c, {"tblOrder:OrderID", "tblOrderDet:OrderDetID"});
    c.execute(QStringLiteral("ANALYZE"));
}

// The batch lines of the sized batch `roID` without their orders, no order on file beside the
// history, and each sized product's receipt holding one free placement of `units`; the tables
// vacuumed, as a site's are between runs.
void freshSizedBatch(long roID, int units)
{
    Fixture &f = fixture();
    sizedSite();
    quiv::PgConnection &c = f.db.data_db();
    const qint64 history = historyOrders();
    c.execute(QStringLiteral("UPDATE tblRODet SET OrderID = NULL WHERE ROID = $1 AND OrderID IS "
                             "NOT NULL"),
              {roID});
    c.execute(QStringLiteral("UPDATE tblRO SET OrdersDone = 0 WHERE ROID = $1"), {roID});
    c.execute(QStringLiteral("DELETE FROM tblLogDetDet WHERE OrderDetID = 0 OR OrderDetID > $1"),
              {history});
    c.execute(QStringLiteral("DELETE FROM tblOrderDetAudit"));
    c.execute(QStringLiteral("DELETE FROM tblOrderDet WHERE OrderID > $1"), {history});
    c.execute(QStringLiteral("DELETE FROM tblOrder WHERE OrderID > $1"), {history});
    quiv::test::StockRows rows(f.db);
    for (int p = 0; p < f.stockLogs.size(); ++p)
        rows.placement({f.stockLogs[p], p + 1, 1, 1, f.stockBin, 0, units, 1});
    c.execute(QStringLiteral("UPDATE tblLogDet SET SumOnHand = $1, SumOnHold = 0, SumCommitted = "
                             "0 WHERE LogID = ANY ($2::integer[])"),
              {units, QStringLiteral("{%1}").arg([&] {
                   QStringList k;
                   for (long l : f.stockLogs)
                       k << QString::number(l);
                   return k.join(QLatin1Char(','));
               }())});
    c.execute(QStringLiteral("VACUUM (ANALYZE) tblLogDetDet, tblOrderDet, tblOrder, tblRODet"));
}

// The reference: every agency's order of the batch $1 numbered from the counter at once, the
// batch lines' order keys and the order lines in one statement; then the lines' and orders' sums
// (every product of the batches has an override price and no fee) and the products' ordered
// figures once, as plain set-based statements.
const char *const kOrdersSetBased = R"(
WITH a AS (SELECT AgencyID FROM tblRODet WHERE ROID = $1 GROUP BY AgencyID
           HAVING bool_or(OrderQuantity > 0) AND bool_and(OrderID IS NULL)),
n AS (UPDATE tblFoodBank SET OrderRef = GREATEST(OrderRef, OrderRefBegin) + (SELECT count(*) FROM a)
      RETURNING OrderRef AS last),
s AS (SELECT d.AgencyID, SUM(d.OrderQuantity * COALESCE(p.UnitWeight, 0)) AS w,
        SUM(d.OrderQuantity * p.OverrideUnitCost) AS c FROM tblRODet d JOIN tblProduct p ON
        p.ProductID = d.ProductID WHERE d.ROID = $1 AND d.OrderQuantity > 0 GROUP BY d.AgencyID),
k AS (SELECT a.AgencyID, s.w, s.c, 'R' || ((SELECT last FROM n) - count(*) OVER () +
        row_number() OVER (ORDER BY a.AgencyID)) AS ref FROM a JOIN s ON s.AgencyID = a.AgencyID),
o AS (INSERT INTO tblOrder (OrderRef, EnteredBy, EnteredDate, WarehouseID, AgencyID, PickedUp,
        PickUpDate, EntryComplete, SelectedBy, SelectedDate, ReleasedBy, ReleasedDate,
        PickedCompleteBy, PickedCompleteDate, ShipViaID, SumWeight, SumPCost, SumSFee, Balance)
      SELECT k.ref, $2, $3, r.WarehouseID, g.AgencyID, 0, r.BatchDate + make_interval(days =>
        COALESCE(g.ROOffsetDays, 0)), 1, 'RO', $4, 'RO', $4, 'RO', $4, g.DefShipViaID, k.w, k.c,
        0, ROUND(k.c::numeric, 2)
      FROM k JOIN tblAgency g ON g.AgencyID = k.AgencyID, tblRO r WHERE r.ROID = $1
      RETURNING OrderID, AgencyID),
u AS (UPDATE tblRODet d SET OrderID = o.OrderID FROM o WHERE d.ROID = $1 AND d.AgencyID = o.AgencyID),
l AS (INSERT INTO tblOrderDet (OrderID, LineID, ProductID, ProductCatID, Quantity, SellPrice,
        ChangedSellPrice, ServiceFee, SumWeight, SumPCost, SumSFee)
      SELECT o.OrderID, row_number() OVER (PARTITION BY o.OrderID ORDER BY p.ProductRef,
        p.ProductID), d.ProductID, p.ProductCatID, d.OrderQuantity, p.OverrideUnitCost, 1, 0,
        d.OrderQuantity * COALESCE(p.UnitWeight, 0), d.OrderQuantity * p.OverrideUnitCost, 0
      FROM o JOIN tblRODet d ON d.ROID = $1 AND d.AgencyID = o.AgencyID AND d.OrderQuantity > 0
      JOIN tblProduct p ON p.ProductID = d.ProductID)
SELECT OrderID FROM o
)";

// The figures of a batch's orders: each order's and each line's sums, by agency and product.
QString orderFigures(long roID)
{
    return fixture()
        .ds.connection()
        .query(QStringLiteral("SELECT string_agg(concat_ws('|', o.AgencyID, d.ProductID, "
                              "d.LineID, d.SumWeight, d.SumPCost, d.SumSFee, o.SumWeight, "
                              "o.SumPCost, o.SumSFee, o.Balance), ';' ORDER BY o.AgencyID, "
                              "d.LineID) FROM tblRODet r JOIN tblOrder o ON o.OrderID = "
                              "r.OrderID JOIN tblOrderDet d ON d.OrderID = o.OrderID AND "
                              "d.ProductID = r.ProductID WHERE r.ROID = $1"),
               {qint64(roID)})
        .Fields(0)
        .toString();
}

void setBasedOrders(long roID, const QDateTime &now)
{
    Fixture &f = fixture();
    f.ds.connection().query(
        QString::fromLatin1(kOrdersSetBased),
        {qint64(roID), QStringLiteral("ref"), now, QDateTime(now.date(), QTime(0, 0))});
    f.ds.connection().query(
        QStringLiteral("SELECT procUpdateAvailableSet(array_agg(DISTINCT r.WarehouseID), "
                       "array_agg(DISTINCT d.ProductID), 2) FROM tblRODet d JOIN tblRO r ON "
                       "r.ROID = d.ROID WHERE d.ROID = $1"),
        {qint64(roID)});
}

// Whether the reference writes the figures the data server's recompute of its orders gives.
bool referenceWritesTheFigures(long roID)
{
    Fixture &f = fixture();
    freshSizedBatch(roID, 0);
    setBasedOrders(roID, QDateTime::currentDateTime());
    const QString written = orderFigures(roID);
    QList<qint64> orders;
    for (quiv::Recordset r = f.ds.connection().query(
             QStringLiteral("SELECT DISTINCT OrderID FROM tblRODet WHERE ROID = $1 AND OrderID IS "
                            "NOT NULL"),
             {qint64(roID)});
         !r.eof(); r.MoveNext())
        orders << r.Fields(0).toLong();
    f.ds.sumOrdersDet(orders);
    return !written.isEmpty() && written == orderFigures(roID);
}

// The sized batches of a run of n agencies: the one worked on and the reference's.
struct Sized
{
    explicit Sized(const benchmark::State &state)
        : items(int(state.range(0))), subject(100 + items), reference(200 + items)
    {}
    const int items;
    const long subject;
    const long reference;
};

// The agency orders of n agencies by 5 products as the agency step writes them, agency by
// agency, beside the reference.
void BM_AgencyOrders(benchmark::State &state)
{
    namespace steps = quiv::desk::orders::recurring::ROSteps;
    Fixture &f = fixture();
    quiv::PgConnection &c = f.ds.connection();
    const auto [items, subject, reference] = Sized(state);
    quiv::bench::Pairs pairs;
    qint64 sent = 0;
    qint64 rounds = 0;
    bool ok = true;
    if (!referenceWritesTheFigures(reference)) {
        state.SkipWithError("the reference writes other figures than the data server's sums");
        return;
    }
    for (auto _ : state) {
        const QDateTime now = QDateTime::currentDateTime();
        const double ms = pairs.round(
            [&] { freshSizedBatch(subject, 0); },
            [&] {
                const qint64 before = c.statementCount();
                for (long agency : steps::agenciesWithoutOrder(c, subject))
                    ok = steps::createAgencyOrder(f.ds, subject, agency, QStringLiteral("ann"), now)
                             != 0
                         && ok;
                sent += c.statementCount() - before;
                ++rounds;
            },
            [&] { freshSizedBatch(reference, 0); }, [&] { setBasedOrders(reference, now); });
        if (!ok) {
            state.SkipWithError("an agency got no order");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    pairs.report(state, "ms_per_item", "ref_ms_per_item", "x_ref", items);
    state.counters["statements_per_item"] = double(sent) / double(rounds * items);
}

// The whole agency step of the batch form over n agencies by 5 products: the question answered
// Yes, each agency's order made, reviewed with its stock committed and stamped, beside the
// reference.
void BM_AgencyStep(benchmark::State &state)
{
    Fixture &f = fixture();
    quiv::PgConnection &c = f.ds.connection();
    const auto [items, subject, reference] = Sized(state);
    quiv::bench::Pairs pairs;
    bool ok = true;
    for (auto _ : state) {
        const QDateTime now = QDateTime::currentDateTime();
        ROLogic form(services());
        const double ms = pairs.round(
            [&] {
                freshSizedBatch(subject, 4 * kSizedAgencies);
                form.Form_Load();
                ok = form.open(quiv::Variant(qint64(subject)));
                f.shown.clear();
                f.shown.queueYes();
            },
            [&] {
                form.chkFields_Click(quiv::desk::orders::recurring::kOrdersBox, true);
                ok = ok
                     && f.shown.texts().value(f.shown.texts().size() - 1)
                            == QStringLiteral("Agency Orders/Invoices have been created!")
                     && c.query(QStringLiteral("SELECT count(*) FROM tblRODet d JOIN tblOrder o "
                                               "ON o.OrderID = d.OrderID WHERE d.ROID = $1 AND "
                                               "o.ReviewedDate IS NOT NULL"),
                                {qint64(subject)})
                                .Fields(0)
                                .toLong()
                            == qint64(items) * kSizedProducts;
            },
            [&] { freshSizedBatch(reference, 4 * kSizedAgencies); },
            [&] { setBasedOrders(reference, now); });
        form.Form_Unload();
        if (!ok) {
            state.SkipWithError(
                ("the step did not run through: " + f.shown.texts().join(QLatin1Char('|')))
                    .toStdString()
                    .c_str());
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    pairs.report(state, "ms_per_item", "ref_ms_per_item", "x_ref", items);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->ArgName("agencies")->Arg(10)->Arg(100)->Arg(1000);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
}
BENCHMARK(BM_AgencyOrders)->Apply(sizes);
BENCHMARK(BM_AgencyStep)->Apply(sizes);

} // namespace

int main(int argc, char **argv) { return quiv::bench::runWindowBenchmarks(argc, argv); }
