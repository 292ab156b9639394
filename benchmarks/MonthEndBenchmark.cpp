// What a site with years of history does at month end, beside a set-based reference on the same
// cluster, each round running both, in turn first (Pairs), so that both see the same machine:
// - a new order number on a site of 400,000 orders of three lines each and 500 agencies (goal:
//   under 1 ms), beside a look-up of one order by its key;
// - Post AR To GL of 1, 10, 100, 1,000 and 10,000 invoices (an order line's purchase cost and a
//   misc charge each, so two journal entries) into a ledger holding the history's entries and the
//   earlier runs, beside one statement that writes the same ledger rows and marks the same amounts
//   posted, kept by the session as the run's own statements are (goal: at most 5x per invoice from
//   10 to 10,000, and per-invoice time flat from 10 to 1,000). The flatness has a benchmark of its
//   own: runs of 10 and of 1,000 invoices in turn, each round's per-invoice time at 10 over that at
//   1,000 ("x_flat", the median of the rounds; "x_flat_ref" the reference's), so that both sizes
//   see the same machine, back to back and with the tables vacuumed before each run;
// - the finance charges of 1, 10, 100, 1,000 and 10,000 agencies (each owing on old orders), as the
//   clerk generates them after the calculation, beside one statement writing the same orders, lines
//   and agency balances (goal: at most 5x per agency from 10 to 10,000);
// - the batch confirmation of 1, 10, 100, 1,000 and 10,000 orders of ten agencies (a line of stock
//   committed from a receipt of its own each), slice by slice as the Confirm Orders run does,
//   beside statements that confirm as many at once and store what the run stores: the orders, their
//   stock stamped, the receipt lines, the stock and ordered figures of the products, the last
//   shipments, the orders' and agencies' balances and last pickups (goal: at most 5x per order from
//   10 to 10,000);
// Each reports ms per item for both and "x_ref", the median of the per-pair ratios; the pairs of a
// run alternate which of the two goes first. The confirmation also reports its statements per
// order. QUIV_BENCH_ORDERS sets another number of history orders. Run with scripts/bench.sh, which
// starts a throwaway cluster.
#include "benchmarks/BenchSite.h"
#include "benchmarks/Pairs.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/gl/ARToGL.h"
#include "dataserver/gl/Ledger.h"
#include "desk/batch/OrderBatches.h"
#include "desk/finance/cash/FinanceChargeLogic.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

qint64 historyOrders() { return quiv::bench::envCount("QUIV_BENCH_ORDERS", 400000); }

// The history: orders numbered 1 to $1 of the 500 history agencies, picked up and posted, with
// three lines each (the first of order g is line g, the others numbered after the last order).
const char *const kHistory = R"(
INSERT INTO tblOrder (OrderID, OrderRef, AgencyID, WarehouseID, OrderType, PickedUp, PickUpDate,
  PostToGLDate, PostedARTrans)
  SELECT g, g::text, 20001 + g % 500, 1, 'Order', 1, DATE '2015-01-01' + g / 200,
    DATE '2015-01-01' + g / 200, 1
  FROM generate_series(1, $1::integer) g;
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductCatID, SumPCost, PostedCost)
  SELECT CASE WHEN k = 1 THEN g ELSE $1::integer + (g - 1) * 2 + k - 1 END, g, k, 1, 5, 5
  FROM generate_series(1, $1::integer) g, generate_series(1, 3) k;
)";

// The ledger's side of that history: each history order's purchase cost posted as a run posts
// it, a header and its two lines, so that the ledger is as large as a site's and its statistics
// say so. $1: the number of orders.
const char *const kLedgerHistory = R"(
WITH h AS (
  INSERT INTO %1.tblGLDaily (CoID, RefNo, SysDate, TranDate, GLDate, TranCode, Comment, EnterBy)
  SELECT 1, g::text, DATE '2015-01-01' + g / 200, DATE '2015-01-01' + g / 200,
         DATE '2015-01-01' + g / 200, 'AR', 'Post AR To GL - Orders Purchase Cost', 'hist;ws-0'
    FROM generate_series(1, $1::integer) g
  RETURNING EntryID)
INSERT INTO %1.tblGLDailyDet (CoID, EntryID, AcctID, Debit, Credit, Remark)
  SELECT 1, h.EntryID, a.AcctID, CASE WHEN a.AcctNo = '1100' THEN 15 ELSE 0 END,
         CASE WHEN a.AcctNo = '4000' THEN 15 ELSE 0 END, 'hist'
    FROM h CROSS JOIN %1.tblGLAcct a WHERE a.CoID = 1 AND a.AcctNo IN ('1100', '4000')
)";

// One statement that posts what the run posts: a ledger header and its two lines per order and
// kind, the amounts marked posted, the orders marked.
const char *const kSetBased = R"(
WITH src AS (
  SELECT o.OrderID, o.OrderRef, o.PickUpDate::date AS d, 'Post AR To GL - Orders Purchase Cost'
      AS cmt, 1 AS kind, od.OrderDetID AS id, c.GLPurchCost AS cr, w.GLARAcct AS dr,
      od.SumPCost - od.PostedCost AS amt
    FROM tblOrder o JOIN tblOrderDet od ON od.OrderID = o.OrderID
    JOIN tblProductCat c ON c.ProductCatID = od.ProductCatID
    JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
   WHERE o.PickedUp <> 0 AND o.PostedARTrans = 0 AND od.SumPCost <> od.PostedCost
  UNION ALL
  SELECT o.OrderID, o.OrderRef, o.PickUpDate::date, 'Post AR To GL - Misc Charges', 3,
      m.OrderMiscID, mc.GLAcctID, w.GLARAcct, m.MiscCost - m.PostedMiscCost
    FROM tblOrder o JOIN tblOrderMisc m ON m.OrderID = o.OrderID
    JOIN tblMiscCharge mc ON mc.MiscChargeID = m.MiscChargeID
    JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
   WHERE o.PickedUp <> 0 AND o.PostedARTrans = 0 AND m.MiscCost <> m.PostedMiscCost),
h AS (
  INSERT INTO %1.tblGLDaily (CoID, RefNo, SysDate, TranDate, GLDate, TranCode, Comment, EnterBy)
  SELECT DISTINCT 1, OrderRef, LOCALTIMESTAMP, d, d, 'AR', cmt, 'ref' FROM src
  RETURNING EntryID, RefNo, Comment),
l AS (
  INSERT INTO %1.tblGLDailyDet (CoID, EntryID, AcctID, Debit, Credit, Remark)
  SELECT 1, h.EntryID, a.AcctID, CASE WHEN s.n = 1 THEN 0 ELSE src.amt END,
         CASE WHEN s.n = 1 THEN src.amt ELSE 0 END, 'ref'
    FROM h JOIN src ON src.OrderRef = h.RefNo AND src.cmt = h.Comment
    CROSS JOIN (VALUES (1), (2)) s(n)
    JOIN %1.tblGLAcct a ON a.CoID = 1 AND a.AcctNo = CASE WHEN s.n = 1 THEN src.cr ELSE src.dr END),
u1 AS (UPDATE tblOrderDet t SET PostedCost = t.SumPCost FROM src
        WHERE src.kind = 1 AND t.OrderDetID = src.id),
u3 AS (UPDATE tblOrderMisc t SET PostedMiscCost = t.MiscCost FROM src
        WHERE src.kind = 3 AND t.OrderMiscID = src.id)
UPDATE tblOrder SET PostedARTrans = 1 WHERE OrderID IN (SELECT OrderID FROM src)
)";

struct Fixture
{
    Fixture()
    {
        quiv::PgConnection &c = quiv::bench::newSite(db);
        QElapsedTimer timer;
        timer.start();
        quiv::gl::createLedgerSchema(c);
        g = quiv::gl::ledger(c);
        c.execute(QStringLiteral("UPDATE tblFoodbank SET ZARNGLInUse = 1, ZARNGLCoRef = '001', "
                                 "ARToGLInProcess = 0, OrderRef = $1::integer + 1"),
                  {historyOrders()});
        c.execute(QStringLiteral("INSERT INTO %1.tblGLComp (CoRef) VALUES ('001'); "
                                 "INSERT INTO %1.tblGLCode (CoID, TranCode) VALUES (1, 'AR'); "
                                 "INSERT INTO %1.tblGLAcct (CoID, AcctNo) VALUES (1, '1100'), "
                                 "(1, '4000'), (1, '4100')")
                      .arg(g));
        c.execute(QStringLiteral(
            "INSERT INTO tblWarehouse (WarehouseID, WarehouseName, GLARAcct, GLCashAcct) VALUES "
            "(1, 'Main', '1100', '1000'); INSERT INTO tblAgency (AgencyID, AgencyRef) VALUES "
            "(1, 'A1'); INSERT INTO tblAgency (AgencyID, AgencyRef) SELECT 20000 + g, 'H' || g "
            "FROM generate_series(1, 500) g; INSERT INTO tblProductCat (ProductCatID, "
            "ProductCatName, GLPurchCost) "
            "VALUES (1, 'Dry', '4000'); INSERT INTO tblMiscCharge (MiscChargeID, MiscChargeRef, "
            "GLAcctID) VALUES (1, 'FC', '4100')"));
        quiv::bench::runScript(c, kHistory, {historyOrders()});
        c.execute(QString::fromLatin1(kLedgerHistory).arg(g), {historyOrders()});
        quiv::bench::keysInUse(c, {"tblOrder:OrderID", "tblOrderDet:OrderDetID"});
        // Products and agencies for the orders to confirm, and a year of receipts whose stock
        // went out on the first 20,000 history orders, so that the receipt tables are planned
        // as a site's are.
        c.execute(QStringLiteral(
            "INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight) SELECT g, "
            "'P' || g, 1, 1 FROM generate_series(1, 200) g; INSERT INTO tblAgency (AgencyID, "
            "AgencyRef) SELECT g, 'B' || g FROM generate_series(2, 11) g; "
            "INSERT INTO tblLog (LogType, WarehouseID, LogDate) SELECT 'Receipt', 1, "
            "DATE '2025-01-01' + g % 365 FROM generate_series(1, 20000) g; "
            "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityReceived) "
            "SELECT LogID, 1 + LogID % 200, 1, 2 FROM tblLog; "
            "INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, Quantity, "
            "Weight, PurchCost, ServiceFee, OrderDetID, PickedUp, PickedQty) SELECT LogID, "
            "ProductID, 1, 1, 2, 1, 0, 0, LogID, DATE '2025-06-01', 2 FROM tblLogDet"));
        c.execute(QStringLiteral("VACUUM ANALYZE"));
        std::fprintf(stderr, "database %s: %lld history orders, filled in %lld ms\n",
                     qPrintable(db.database()), historyOrders(), timer.elapsed());
        db.setRegistry(db.sysConnect());
        ds.OpenCon_Data();
        ds.setDialogs(&shown);
    }

    // `n` picked-up invoices to post: a line's purchase cost and a misc charge each, dated for
    // the ledger as their confirmation dates them.
    void invoices(int n)
    {
        db.data_db().execute(
            QStringLiteral(
                "WITH o AS (INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, OrderType, "
                "PickedUp, PickUpDate, PostToGLDate) SELECT 'M' || nextval(pg_get_serial_sequence("
                "'tblorder', 'orderid')), 1, 1, 'Order', 1, DATE '2026-03-10', DATE '2026-03-10' "
                "FROM generate_series(1, $1) "
                "RETURNING OrderID), d AS (INSERT INTO tblOrderDet (OrderID, LineID, "
                "ProductCatID, SumPCost, PostedCost) SELECT OrderID, 1, 1, 7.25, 0 FROM o) "
                "INSERT INTO tblOrderMisc (OrderID, MiscChargeID, MiscCost, PostedMiscCost) "
                "SELECT OrderID, 1, 2.15, 0 FROM o"),
            {n});
    }

    // `n` orders ready to confirm, of agencies 2 to 11 in turn: reviewed, released, a line of
    // two units of one of 200 products, its stock committed from a receipt of its own. Each as
    // "order:agency", with commas between.
    QString readyOrders(int n)
    {
        return db.data_db()
            .query(QStringLiteral(
                       "WITH o AS (INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, "
                       "OrderType, PickUpDate, ReviewedDate, ReleasedDate, PickedUp, EnteredBy) "
                       "SELECT 'C' || nextval(pg_get_serial_sequence('tblorder', 'orderid')), "
                       "2 + g % 10, 1, 'Order', CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, 0, "
                       "'ann' FROM generate_series(1, $1) g RETURNING OrderID, AgencyID), "
                       "n AS (SELECT OrderID, AgencyID, 1 + OrderID % 200 AS ProductID, "
                       "row_number() OVER (ORDER BY OrderID) AS k FROM o), "
                       "r AS (INSERT INTO tblLog (LogType, WarehouseID, LogDate) SELECT "
                       "'Receipt', 1, DATE '2026-03-01' FROM n RETURNING LogID), "
                       "x AS (SELECT n.*, rr.LogID FROM n JOIN (SELECT LogID, row_number() OVER "
                       "(ORDER BY LogID) AS k FROM r) rr ON rr.k = n.k), "
                       "ld AS (INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, "
                       "QuantityReceived) SELECT LogID, ProductID, 1, 2 FROM x), "
                       "d AS (INSERT INTO tblOrderDet (OrderID, LineID, ProductID, ProductCatID, "
                       "Quantity, SumWeight) SELECT OrderID, 1, ProductID, 1, 2, 2 FROM x "
                       "RETURNING OrderDetID, OrderID), s AS (INSERT INTO tblLogDetDet (LogID, "
                       "ProductID, ProductCatID, WarehouseID, Quantity, Weight, PurchCost, "
                       "ServiceFee, OrderDetID) SELECT x.LogID, x.ProductID, 1, 1, 2, 1, 0, 0, "
                       "d.OrderDetID FROM d JOIN x ON x.OrderID = d.OrderID) "
                       "SELECT string_agg(OrderID || ':' || AgencyID, ',') FROM x"),
                   {n})
            .Fields(0)
            .toString();
    }

    // What autovacuum does between two runs at a site: the rows the last run deleted or
    // replaced are cleared from the tables it wrote and their indexes.
    void settle()
    {
        db.data_db().execute(QStringLiteral(
            "VACUUM tblGLInterface, tblGLInterfaceSrc, tblGLInterfaceDet, tblOrder, tblOrderDet, "
            "tblOrderMisc, tblFoodBank"));
    }

    bool postARToGL()
    {
        shown.clear();
        shown.queueYes();
        shown.queueInput(QStringLiteral("03/31/2026"));
        quiv::gl::ARToGLContext ctx{ds,
                                    shown,
                                    QStringLiteral("bench"),
                                    QStringLiteral("ws-1"),
                                    QDate(2026, 3, 20),
                                    QDateTime(QDate(2026, 3, 20), QTime(9, 0)),
                                    {},
                                    {},
                                    nullptr,
                                    {}};
        return quiv::gl::PostARToGL(ctx)
               && shown.wasShown(QStringLiteral("Post AR To GL Completed Successfully!"));
    }

    quiv::test::TestSchemas db;
    quiv::clsDataServer ds;
    quiv::ScriptedDialogs shown;
    QString g;
};

Fixture &fixture()
{
    static std::unique_ptr<Fixture> f;
    if (!f)
        f = std::make_unique<Fixture>();
    return *f;
}

// A new order number on the history site; the reference reads one order by its key.
void BM_NewOrderNumber(benchmark::State &state)
{
    Fixture &f = fixture();
    quiv::bench::Pairs pairs;
    qint64 probe = 1;
    for (auto _ : state) {
        bool ok = false;
        const double ms = pairs.round(
            [&] {
                quiv::Variant number;
                ok = f.ds.Get_NewRef(QStringLiteral("ORDER"), number) && !number.isNull();
            },
            [&] {
                probe = probe % historyOrders() + 7919;
                f.ds.connection().queryPrepared(
                    QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1"), {probe});
            });
        if (!ok) {
            state.SkipWithError("no order number was taken");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    pairs.report(state, "ms_per_item", "ref_ms_per_item", "x_ref");
    state.counters["items"] = 1;
}

// Post AR To GL of `items` invoices; the reference posts as many with one statement. Each side
// posts invoices of its own, entered untimed just before it. "statements_per_run": what a run
// sent, savepoints and transaction commands queued with a statement not counted.
void BM_PostARToGL(benchmark::State &state)
{
    Fixture &f = fixture();
    const int items = int(state.range(0));
    quiv::bench::Pairs pairs;
    qint64 sent = 0, runs = 0;
    for (auto _ : state) {
        bool ok = false;
        // The reference is kept by the session and planned once, as the run's statements are:
        // sent as text it would be planned afresh each round, a fixed cost that none of the
        // run's statements pays.
        const double ms = pairs.round(
            [&] { f.invoices(items); },
            [&] {
                const qint64 before = f.ds.connection().statementCount();
                ok = f.postARToGL();
                sent += f.ds.connection().statementCount() - before;
                ++runs;
            },
            [&] { f.invoices(items); },
            [&] { f.db.data_db().executePrepared(QString::fromLatin1(kSetBased).arg(f.g)); });
        if (!ok) {
            state.SkipWithError(f.shown.texts().join(QLatin1Char('|')).toStdString().c_str());
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    pairs.report(state, "ms_per_item", "ref_ms_per_item", "x_ref", items);
    state.counters["items"] = items;
    state.counters["statements_per_run"] = runs ? double(sent) / double(runs) : 0;
}

// Post AR To GL of 10 and of 1,000 invoices in turn, each round the two sizes one after the
// other, which goes first alternating: "x_flat" is the median of the rounds' per-invoice time at
// 10 over that at 1,000 (1: flat), "x_flat_ref" the same of the set-based reference in the same
// rounds. Argument "settled" 1: each run after the tables it writes were vacuumed, as autovacuum
// does between two runs at a site (their statements are then planned afresh); 0: back to back,
// each run after the other size's.
void BM_PostARToGLFlat(benchmark::State &state)
{
    Fixture &f = fixture();
    const bool settled = state.range(0) != 0;
    constexpr int kFew = 10, kMany = 1000;
    quiv::bench::Pairs runs, references;
    auto prepare = [&](int invoices) {
        return [&f, settled, invoices] {
            if (settled)
                f.settle();
            f.invoices(invoices);
        };
    };
    for (auto _ : state) {
        bool ok = true;
        auto post = [&] { ok = f.postARToGL() && ok; };
        auto reference = [&] {
            f.db.data_db().executePrepared(QString::fromLatin1(kSetBased).arg(f.g));
        };
        const double ms = runs.round(prepare(kFew), post, prepare(kMany), post);
        references.round(prepare(kFew), reference, prepare(kMany), reference);
        if (!ok) {
            state.SkipWithError(f.shown.texts().join(QLatin1Char('|')).toStdString().c_str());
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    // Per invoice: the rounds' times over their sizes.
    runs.report(state, "ms_per_item_10", "ms_per_item_1000", "x_flat");
    references.report(state, "ref_ms_10", "ref_ms_1000", "x_flat_ref");
    const auto scaled = [&](const std::string &name, double by) {
        for (const char *end : {"", "_min", "_max"})
            state.counters[name + end] = state.counters[name + end] * by;
    };
    scaled("ms_per_item_10", 1.0 / kFew);
    scaled("ms_per_item_1000", 1.0 / kMany);
    scaled("x_flat", double(kMany) / kFew);
    scaled("x_flat_ref", double(kMany) / kFew);
}

// The agencies a finance-charge run may charge: 10,000 of them (1001 on), none charged late fees
// until a round picks its own, each owing on three old orders (one of them a credit).
constexpr int kChargeableAgencies = 10000;
const char *const kChargeable = R"(
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName, LateCharge)
  SELECT 1000 + g, 'F' || lpad(g::text, 5, '0'), 'Pantry ' || g, 0 FROM generate_series(1, 10000) g;
INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, OrderType, PickedUp, PickUpDate, Balance)
  SELECT 'F' || a || '-' || k, 1000 + a, 1, 'Order', 1, DATE '2026-01-15' + k,
         CASE k WHEN 1 THEN 120.50 + a % 7 WHEN 2 THEN 80 ELSE -15 END
  FROM generate_series(1, 10000) a, generate_series(1, 3) k;
UPDATE tblAgency a SET Balance = (SELECT SUM(o.Balance) FROM tblOrder o WHERE o.AgencyID = a.AgencyID)
  WHERE a.AgencyID > 1000
)";

// What the reference writes for the charges of fc_ref (agency, reference, net, charge): the
// numbers taken from the counter at once, an order with its line each, the agencies' balances.
const char *const kChargeSetBased = R"(
WITH n AS (UPDATE tblFoodBank SET OrderRef = OrderRef + (SELECT count(*) FROM fc_ref)
           RETURNING OrderRef AS last),
k AS (SELECT r.*, ((SELECT last FROM n) - count(*) OVER () + row_number() OVER (ORDER BY
        r.AgencyRef))::text || 'FC' AS ref FROM fc_ref r),
o AS (INSERT INTO tblOrder (OrderRef, EnteredBy, EnteredDate, WarehouseID, AgencyID, ContactName,
        PickedUp, PickupDate, Void, Complete, BillToAgencyID, Balance, InvoiceDue, DiscountDue,
        DiscAmount, PostedARTrans, ShipViaID, SumMiscCost, PostToGLDate, ReviewedDate,
        ReleasedDate, PickedCompleteDate, ConfirmedDate, SelectedDate, DeliveredPUDate,
        ReviewedBy, ReleasedBy, PickedCompleteBy, ConfirmedBy, SelectedBy, DeliveredPUBy,
        EntryComplete, OrderType)
      SELECT k.ref, 'ref', $1::date, 1, k.AgencyID, 'Finance Charge', 1, $1::date, 0, 0,
        k.AgencyID, round(k.FinChg, 2), $1::date, $1::date, 0, 0, '**NONE**', round(k.FinChg, 2),
        $1::date, $1::date, $1::date, $1::date, $1::date, $1::date, $1::date, 'ref', 'ref', 'ref',
        'ref', 'ref', 'ref', 1, 'Order' FROM k ORDER BY k.ref RETURNING OrderID, AgencyID),
m AS (INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, Quantity, MiscRate, MiscCost,
        OrderMiscRef, NetForFC, PostedMiscCost)
      SELECT o.OrderID, 1, $2, 1, k.FinChg, k.FinChg, k.ref, k.Net, 0 FROM o JOIN k USING (AgencyID))
UPDATE tblAgency a SET Balance = (SELECT COALESCE(SUM(x.Balance), 0) FROM tblOrder x
    WHERE x.AgencyID = a.AgencyID AND x.PickedUp <> 0) + k.c
  FROM (SELECT AgencyID, round(FinChg, 2) AS c FROM k) k WHERE a.AgencyID = k.AgencyID
)";

// The finance charges of `items` agencies as the clerk generates them, beside one statement
// writing the same charge rows. Each side charges agencies of its own for a day of its own, so
// that neither finds the other's charges; the calculation is the untimed preparation of both.
void BM_FinanceCharges(benchmark::State &state)
{
    Fixture &f = fixture();
    static bool filled = false;
    if (!filled) {
        quiv::PgConnection &c = f.db.data_db();
        quiv::bench::runScript(c, kChargeable, {});
        c.execute(QStringLiteral("ANALYZE tblAgency; ANALYZE tblOrder"));
        filled = true;
    }
    const int items = int(state.range(0));
    quiv::desk::finance::cash::FinanceChargeLogic fc({&f.ds, &f.shown, QStringLiteral("bench"), 1});
    fc.Get_FCMiscCharge();
    quiv::bench::Pairs pairs;
    static int day = 0; // every run of every size charges days of its own
    // The agencies charged late fees: `items` of them, in turn from the first or the last.
    const auto chargeable = [&](bool first) {
        f.db.data_db().execute(
            QStringLiteral("UPDATE tblAgency SET LateCharge = CASE WHEN AgencyID BETWEEN $1 AND "
                           "$2 THEN 1 ELSE 0 END WHERE AgencyID BETWEEN 1001 AND $3 "
                           "OR LateCharge <> 0"),
            {first ? 1001 : 1001 + kChargeableAgencies - items,
             first ? 1000 + items : 1000 + kChargeableAgencies, 1000 + kChargeableAgencies});
    };
    QDate asOf;
    bool ok = true;
    for (auto _ : state) {
        const QDate subjectDay = QDate(2026, 7, 1).addDays(day++);
        const QDate referenceDay = QDate(2026, 7, 1).addDays(day++);
        const double ms = pairs.round(
            [&] {
                chargeable(true);
                f.shown.clear();
                asOf = subjectDay;
                ok = fc.calculate(asOf, QStringLiteral("0.015"), QStringLiteral("2.5"),
                                  QStringLiteral("30"), false, false)
                     && fc.calculated().RecordCount() == items;
            },
            [&] { ok = ok && fc.Generate_FinanceCharges(asOf) == items; },
            [&] {
                chargeable(false);
                f.db.data_db().execute(
                    QStringLiteral(
                        "DROP TABLE IF EXISTS fc_ref; CREATE TEMP TABLE fc_ref AS SELECT "
                        "o.AgencyID, a.AgencyRef, SUM(o.Balance) AS Net, GREATEST(SUM(o.Balance) "
                        "* 0.015, 2.5) AS FinChg FROM tblOrder o JOIN tblAgency a USING "
                        "(AgencyID) WHERE o.Balance <> 0 AND a.LateCharge <> 0 AND o.PickedUp "
                        "<> 0 AND o.PickupDate <= DATE '%1' AND right(o.OrderRef, 2) <> 'FC' "
                        "GROUP BY o.AgencyID, a.AgencyRef HAVING SUM(o.Balance) > 0")
                        .arg(referenceDay.addDays(-30).toString(Qt::ISODate)));
            },
            [&] {
                f.db.data_db().execute(QString::fromLatin1(kChargeSetBased),
                                       {referenceDay, qint64(fc.miscChargeID())});
            });
        if (!ok) {
            state.SkipWithError(
                ("the run did not charge every agency: " + f.shown.texts().join(QLatin1Char('|')))
                    .toStdString()
                    .c_str());
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    pairs.report(state, "ms_per_item", "ref_ms_per_item", "x_ref", items);
    state.counters["items"] = items;
}

// What the reference does for the orders $1 of the agencies $2 at once, as the run does it:
// confirmed, their stock stamped, the receipt lines' sums and last ship dates, the stock figures
// of the products shipped and the ordered figure of those with a line that no stock backs, the
// products' last shipment, the orders' balances, and their agencies' balances and last pickups.
// The agencies' sums are read by their key from the orders of those agencies alone, not from a
// plan that reads every order once for each agency; the order lines by their order's key, not
// from a walk of every line ever ordered.
const char *const kConfirmSetBased = R"(
WITH o AS (UPDATE tblOrder SET PickedUp = 1, PostedARTrans = 0, ConfirmedBy = 'ref',
    ConfirmedDate = LOCALTIMESTAMP, PickedCompleteDate = COALESCE(PickedCompleteDate,
    LOCALTIMESTAMP), DeliveredPUDate = COALESCE(DeliveredPUDate, LOCALTIMESTAMP),
    PostToGLDate = PickUpDate
  WHERE OrderID = ANY ($1::integer[]) AND PickedUp = 0 RETURNING OrderID)
UPDATE tblLogDetDet SET PickedUp = CURRENT_DATE, PickedQty = Quantity
 WHERE PickedUp IS NULL AND OrderDetID IN (SELECT d.OrderDetID FROM tblOrderDet d
   JOIN o ON o.OrderID = d.OrderID);
SELECT procUpdateSumLogDetLines(array_agg(p.LogID), array_agg(p.ProductID), 0)
  FROM (SELECT DISTINCT s.LogID, s.ProductID FROM tblOrderDet d
          JOIN tblLogDetDet s ON s.OrderDetID = d.OrderDetID
         WHERE d.OrderID = ANY (ARRAY(SELECT unnest($1::integer[])))) p;
UPDATE tblLogDet ld SET LastShipDate = x.d
  FROM (SELECT DISTINCT ON (s.LogID, s.ProductID, s.ProductCatID) s.LogID, s.ProductID,
          s.ProductCatID, o.PickUpDate::date::timestamp(3) AS d
          FROM tblOrder o JOIN tblOrderDet d ON d.OrderID = o.OrderID
          JOIN tblLogDetDet s ON s.OrderDetID = d.OrderDetID
         WHERE d.OrderID = ANY (ARRAY(SELECT unnest($1::integer[])))
         ORDER BY s.LogID, s.ProductID, s.ProductCatID, o.OrderID DESC) x
 WHERE ld.LogID = x.LogID AND ld.ProductID = x.ProductID AND ld.ProductCatID = x.ProductCatID
   AND ld.LastShipDate IS DISTINCT FROM x.d;
SELECT procUpdateAvailableSet(array_agg(x.w) FILTER (WHERE NOT x.o),
         array_agg(x.p) FILTER (WHERE NOT x.o), 1)
     + procUpdateAvailableSet(array_agg(x.w) FILTER (WHERE x.o),
         array_agg(x.p) FILTER (WHERE x.o), 2)
  FROM (SELECT y.w, y.p, bool_or(y.o) AS o FROM (
          SELECT l.WarehouseID, s.ProductID, false FROM tblOrderDet d
            JOIN tblLogDetDet s ON s.OrderDetID = d.OrderDetID JOIN tblLog l ON l.LogID = s.LogID
           WHERE d.OrderID = ANY (ARRAY(SELECT unnest($1::integer[])))
          UNION ALL
          SELECT o.WarehouseID, d.ProductID, COALESCE(d.Quantity, 0) <> 0 AND NOT EXISTS (
                   SELECT 1 FROM tblLogDetDet s WHERE s.OrderDetID = d.OrderDetID)
            FROM tblOrder o JOIN tblOrderDet d ON d.OrderID = o.OrderID
           WHERE d.OrderID = ANY (ARRAY(SELECT unnest($1::integer[])))) y (w, p, o)
        GROUP BY y.w, y.p) x;
UPDATE tblProduct p SET LastShipped = GREATEST(p.LastShipped, x.d)
  FROM (SELECT d.ProductID, MAX(o.PickUpDate::date) AS d FROM tblOrder o
          JOIN tblOrderDet d ON d.OrderID = o.OrderID
         WHERE d.OrderID = ANY (ARRAY(SELECT unnest($1::integer[]))) GROUP BY d.ProductID) x
 WHERE p.ProductID = x.ProductID;
UPDATE tblOrder o SET Balance = ROUND(COALESCE(o.SumPCost, 0) + COALESCE(o.SumSFee, 0)
  + COALESCE(o.SumMiscCost, 0) - COALESCE(o.SumPayments, 0), 2)
 WHERE o.OrderID = ANY ($1::integer[]);
UPDATE tblAgency a SET Balance = COALESCE(s.b, 0), LastPickup = l.p
  FROM unnest($2::integer[]) k (AgencyID)
  LEFT JOIN (SELECT AgencyID, SUM(Balance) AS b FROM tblOrder
              WHERE AgencyID = ANY ($2::integer[]) AND PickedUp <> 0 GROUP BY AgencyID) s
    ON s.AgencyID = k.AgencyID
  LEFT JOIN (SELECT DISTINCT ON (AgencyID) AgencyID, PickUpDate::date AS p FROM tblOrder
              WHERE OrderID = ANY ($1::integer[]) ORDER BY AgencyID, OrderID DESC) l
    ON l.AgencyID = k.AgencyID
 WHERE a.AgencyID = k.AgencyID
)";

// The batch confirmation of `items` orders as the Confirm Orders run does it, slice by slice
// with the run's settings row, beside the statements that confirm as many at once.
void BM_ConfirmOrders(benchmark::State &state)
{
    Fixture &f = fixture();
    const int items = int(state.range(0));
    quiv::desk::batch::BatchWorker w;
    w.common.data = &f.ds;
    w.common.dialogs = &f.shown;
    w.common.userName = QStringLiteral("ann");
    const quiv::Recordset settings =
        f.ds.connection().query(QStringLiteral("SELECT * FROM tblFoodBank LIMIT 1"));
    quiv::bench::Pairs pairs;
    qint64 sent = 0;
    int rounds = 0;
    for (auto _ : state) {
        QList<quiv::desk::batch::TickedRow> batch;
        for (const QString &order : f.readyOrders(items).split(QLatin1Char(','))) {
            quiv::desk::batch::TickedRow row;
            row.key = order.left(order.indexOf(QLatin1Char(':'))).toLongLong();
            row.label = QString::number(row.key);
            batch.append(row);
        }
        QStringList others, agencies;
        for (const QString &order : f.readyOrders(items).split(QLatin1Char(','))) {
            others << order.left(order.indexOf(QLatin1Char(':')));
            const QString agency = order.mid(order.indexOf(QLatin1Char(':')) + 1);
            if (!agencies.contains(agency))
                agencies << agency;
        }
        const auto array = [](const QStringList &keys) {
            return quiv::sql::text(QLatin1Char('{') + keys.join(QLatin1Char(','))
                                   + QLatin1Char('}'));
        };
        f.shown.clear();
        bool ok = true;
        const auto confirmAll = [&] {
            const qint64 before = f.ds.connection().statementCount();
            for (qsizetype i = 0; ok && i < batch.size();) {
                const QList<quiv::desk::batch::SliceItem> done = quiv::desk::batch::confirmSlice(
                    w, settings, false, batch.mid(i, quiv::desk::batch::kConfirmSlice));
                for (const quiv::desk::batch::SliceItem &item : done)
                    ok = ok && item.outcome == quiv::desk::batch::ItemOutcome::Done;
                i += std::max<qsizetype>(1, done.size());
            }
            sent += f.ds.connection().statementCount() - before;
            return ok;
        };
        const auto setBased = [&] {
            f.db.data_db().execute(QString::fromLatin1(kConfirmSetBased)
                                       .replace(QStringLiteral("$1"), array(others))
                                       .replace(QStringLiteral("$2"), array(agencies)));
            return true;
        };
        const double ms = pairs.round(confirmAll, setBased);
        ++rounds;
        if (!ok) {
            state.SkipWithError((QStringLiteral("an order was not confirmed: ")
                                 + f.shown.texts().join(QLatin1Char('|')))
                                    .toStdString()
                                    .c_str());
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    pairs.report(state, "ms_per_item", "ref_ms_per_item", "x_ref", items);
    state.counters["statements_per_item"] = double(sent) / double(rounds * items);
}

// A month-end run at 1, 10, 100, 1,000 and 10,000 items, five rounds each.
void monthEndSizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
}

} // namespace

BENCHMARK(BM_NewOrderNumber)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);
BENCHMARK(BM_PostARToGL)->ArgName("invoices")->Apply(monthEndSizes);
BENCHMARK(BM_PostARToGLFlat)
    ->ArgName("settled")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK(BM_FinanceCharges)->ArgName("agencies")->Apply(monthEndSizes);
// Last: the orders it confirms are the AR-to-GL run's to post.
BENCHMARK(BM_ConfirmOrders)->ArgName("orders")->Apply(monthEndSizes);

int main(int argc, char **argv) { return quiv::bench::runBenchmarks(argc, argv); }
