// The order and stock paths beside a pgbench TPC-B transaction on the same cluster, in the same
// run: one order-line save, confirming an order of 1 and of 50 lines, receiving a pre-receipt of
// 1 and of 50 lines. Each benchmark alternates the operation with short pgbench runs and reports
// "x_pgbench", the median over the pairs of the operation's time over that pgbench's average
// latency: the cluster's pace swings within a run, and a reference taken once moved the ratio
// with it. Run by scripts/bench.sh (a throwaway cluster); pgbench comes from the server's own
// folder (pg_config --bindir).
#include "benchmarks/BenchMain.h"
#include "benchmarks/Headless.h"
#include "benchmarks/Pairs.h"
#include "benchmarks/Pgbench.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/line/OrderDetLogic.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/receiving/receipt/ReceiptQueries.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/settings/Settings.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kProducts = 50;

using Services = quiv::desk::orders::line::OrderDetLogic::Services;

// The order line window's services for the clerk "ann".
Services lineServices(quiv::clsDataServer &ds, quiv::clsSYSServer &sys, quiv::Dialogs &dialogs)
{
    Services s;
    s.common.data = &ds;
    s.common.sys = &sys;
    s.common.dialogs = &dialogs;
    s.common.userName = QStringLiteral("ann");
    return s;
}

// A reviewed and released order of today for the agency.
long newOrder(quiv::PgConnection &c, long agency)
{
    return long(c.query(QStringLiteral("INSERT INTO tblOrder (AgencyID, WarehouseID, OrderType, "
                                       "EntryComplete, PickUpDate, ReviewedDate, ReleasedDate) "
                                       "VALUES ($1, 1, 'Order', 1, CURRENT_DATE, LOCALTIMESTAMP, "
                                       "LOCALTIMESTAMP) RETURNING OrderID"),
                        {qint64(agency)})
                    .Fields(0)
                    .toLong());
}

// Lines of the products P<first> to P<first + count - 1>, `quantity` units each, saved on the
// order through the order line window's logic; false when one was refused.
bool saveLines(const Services &services, long order, int first, int count, const QString &quantity)
{
    quiv::desk::orders::line::OrderDetLogic form(services);
    form.setPass(quiv::Variant(QStringLiteral("NewOrderDet")), quiv::Variant(qint64(order)),
                 quiv::Variant(QStringLiteral("1")));
    form.Pop_frmForm();
    for (int p = first; p < first + count; ++p) {
        form.AddNewOrderDet();
        form.enterProduct(QStringLiteral("P%1").arg(p));
        form.setText(quiv::desk::orders::line::kQuantity, quantity);
        form.changed();
        if (!form.SaveOrderDet())
            return false;
    }
    return true;
}

// 50 products of a category the agency may order, each with 8 receipts of 5 free units; orders
// and pre-receipts are made per iteration and the stock put back afterwards. The history site
// adds 400,000 confirmed orders of 5 lines (2,000,000 lines) and 208,000 shipped placement rows,
// spread over 2,000 agencies and donors and 2,050 products.
struct Site
{
    Site()
    {
        quiv::test::createBusinessSchema(db);
        quiv::test::createConnectionRecord(db);
        db.data_db().execute(QStringLiteral(R"(
INSERT INTO tblProductCat (ProductCatID, ProductCatName, ChargePurchaseCost, ChargeServiceFee)
  VALUES (1, 'Dry', 1, 1);
INSERT INTO tblWarehouse (WarehouseID, WarehouseName, DefaultLocationID) VALUES (1, 'Main', 1);
INSERT INTO tblLocation (LocationID, WarehouseID, LocationRef, LocationType)
  VALUES (1, 1, 'B1', 'BULK');
INSERT INTO tblDonor (DonorID, DonorRef, DonorName) VALUES (1, 'D1', 'D1');
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName) VALUES (1, 'A', 'A');
INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) VALUES (1, 1);
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID, DonorID, LogDate)
  SELECT g, 'R' || g, 'Receipt', 1, 1, DATE '2024-01-01' FROM generate_series(1, 8) g;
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
ALTER SEQUENCE tblLog_LogID_seq RESTART WITH 100;
UPDATE tblFoodBank SET UsePickLocations = 0, UsePickingOrders = 0, MaxServiceFee = 10,
  MaxPrice = 500, AutoApplyGrants = 0;
CREATE TABLE bench_stock AS SELECT * FROM tblLogDetDet;
)")
                                 .arg(kProducts));
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblUser (UserName, GroupID, SysID) VALUES ('ann', 'CLERKS', 1)"));
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT 'CLERKS', MenuID, 1 FROM "
            "tblMenu WHERE MenuName = 'mnuMaintOrdersDet'"));
        db.setRegistry(db.sysConnect());
        sys.Set_SysID(1);
        sys.OpenCon_SYS();
        ds.Set_SysID(1);
        ds.OpenCon_Data();
        ds.setDialogs(&shown);
        sums();
        db.data_db().execute(QStringLiteral("ANALYZE"));
    }

    // The history site from here on (it is never taken away again).
    void history(bool wanted)
    {
        if (!wanted || m_historyOrder != 0)
            return;
        // Spread as on a real site: 2,000 more agencies and donors, 2,000 more products; the
        // benchmark's agency, donor and products hold their share.
        db.data_db().execute(QStringLiteral(R"(
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName)
  SELECT 1000 + g, 'H' || g, 'H' || g FROM generate_series(1, 2000) g;
INSERT INTO tblDonor (DonorID, DonorRef, DonorName)
  SELECT 1000 + g, 'H' || g, 'H' || g FROM generate_series(1, 2000) g;
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID, UnitWeight)
  SELECT 1000 + g, 'H' || g, 'History ' || g, 1, 1 FROM generate_series(1, 2000) g;
CREATE FUNCTION pg_temp.bench_product(x integer) RETURNS integer LANGUAGE sql IMMUTABLE
  AS 'SELECT CASE WHEN x % 2050 < %1 THEN 1 + x % 2050 ELSE 951 + x % 2050 END';
INSERT INTO tblOrder (AgencyID, WarehouseID, OrderType, EntryComplete, PickedUp, PickUpDate,
  ReviewedDate, ReleasedDate)
  SELECT CASE WHEN g % 2001 = 0 THEN 1 ELSE 1000 + g % 2001 END, 1, 'Order', 1, 1,
  DATE '2020-01-01' + g % 2000, DATE '2020-01-01' + g % 2000, DATE '2020-01-01' + g % 2000
  FROM generate_series(1, 400000) g;
INSERT INTO tblOrderDet (OrderID, LineID, ProductID, ProductCatID, Quantity, SumWeight)
  SELECT o.OrderID, l, pg_temp.bench_product(o.OrderID * 7 + l), 1, 3, 3
  FROM tblOrder o CROSS JOIN generate_series(1, 5) l;
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID, DonorID, LogDate)
  SELECT 10000 + g, 'H' || g, 'Receipt', 1, CASE WHEN g % 2001 = 0 THEN 1 ELSE 1000 + g % 2001
  END, DATE '2020-01-01' + g % 2000 FROM generate_series(1, 4160) g;
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, UnitCost, QuantityRequested,
  QuantityReceived, ReceivedDate, SumOnHand, SumCommitted)
  SELECT 10000 + g, pg_temp.bench_product(g * 53 + p), 1, 1, 150, 150,
  DATE '2020-01-01' + g % 2000, 0, 0
  FROM generate_series(1, 4160) g CROSS JOIN generate_series(1, 50) p;
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, Quantity,
  Weight, OrderDetID, PickedUp)
  SELECT ld.LogID, ld.ProductID, 1, 1, 1, 3, 1,
  (SELECT min(OrderDetID) FROM tblOrderDet) + row_number() OVER (), ld.ReceivedDate
  FROM tblLogDet ld WHERE ld.LogID > 10000;
DROP TABLE bench_stock;
CREATE TABLE bench_stock AS SELECT * FROM tblLogDetDet;
)")
                                 .arg(kProducts));
        m_historyOrder = long(db.data_db()
                                  .query(QStringLiteral("SELECT max(OrderID) FROM tblOrder"))
                                  .Fields(0)
                                  .toLong());
        db.data_db().execute(QStringLiteral("ANALYZE"));
    }

    // Every receipt line's and product's figures as the placement rows hold them.
    void sums()
    {
        quiv::PgConnection &c = ds.connection();
        c.query(QStringLiteral("SELECT procUpdateSumLogDetSet(array_agg(LogID), "
                               "array_agg(ProductID)) FROM (SELECT DISTINCT LogID, ProductID "
                               "FROM tblLogDet WHERE LogID < 10000) x"));
        c.query(QStringLiteral("SELECT procUpdateAvailableSet(array_agg(1), array_agg(ProductID), "
                               "0) FROM tblProduct"));
    }

    // The stock as it was made, no order and no pre-receipt left.
    void restore()
    {
        db.data_db().execute(QStringLiteral(
            "TRUNCATE tblLogDetDet; INSERT INTO tblLogDetDet SELECT * FROM bench_stock; "
            "DELETE FROM tblLogDet WHERE LogID BETWEEN 100 AND 9999; DELETE FROM tblLog WHERE "
            "LogID BETWEEN 100 AND 9999; DELETE FROM tblOrderDetAudit; DELETE FROM tblOrderAudit; "
            "UPDATE tblAgency SET Balance = 0"));
        db.data_db().execute(QStringLiteral("DELETE FROM tblOrderDet WHERE OrderID > $1"),
                             {qint64(m_historyOrder)});
        db.data_db().execute(QStringLiteral("DELETE FROM tblOrder WHERE OrderID > $1"),
                             {qint64(m_historyOrder)});
        sums();
        // The statistics of a site in use, not of a table just emptied and filled again.
        db.data_db().execute(QStringLiteral(
            "ANALYZE tblLogDetDet, tblLogDet, tblOrderDet, tblOrder, tblProductXWH2"));
    }
    long m_historyOrder = 0;

    // A reviewed and released order of today.
    long newOrder() { return ::newOrder(db.data_db(), 1); }

    Services lineServices() { return ::lineServices(ds, sys, shown); }

    // An order of `lines` lines of 12 units, saved through the order line window's logic.
    long orderOf(int lines)
    {
        const long order = newOrder();
        return saveLines(lineServices(), order, 1, lines, QStringLiteral("12")) ? order : 0;
    }

    // A pre-receipt of `lines` products, 20 units each on the dock.
    long preReceipt(int lines)
    {
        const long log = long(
            db.data_db()
                .query(QStringLiteral("INSERT INTO tblLog (LogRef, LogType, WarehouseID, DonorID, "
                                      "LogDate) VALUES ('PR', 'PreReceipt', 1, 1, CURRENT_DATE) "
                                      "RETURNING LogID"))
                .Fields(0)
                .toLong());
        db.data_db().execute(QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, "
                                            "ProductCatID, UnitCost, QuantityRequested, "
                                            "QuantityReceived) SELECT $1, g, 1, 1, 20, 20 FROM "
                                            "generate_series(1, $2) g"),
                             {qint64(log), qint64(lines)});
        db.data_db().execute(QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, "
                                            "ProductCatID, WarehouseID, LocationID, Quantity, "
                                            "Weight, OrderDetID) SELECT $1, g, 1, 1, 1, 20, 1, 0 "
                                            "FROM generate_series(1, $2) g"),
                             {qint64(log), qint64(lines)});
        return log;
    }

    quiv::test::TestSchemas db;
    quiv::clsSYSServer sys;
    quiv::clsDataServer ds;
    quiv::ScriptedDialogs shown;
};

Site &site()
{
    static Site s;
    return s;
}

// The average latency of a pgbench TPC-B transaction on this cluster, one client, just now: over
// a fixed number of transactions, or over three seconds.
double pgbenchMs(int transactions = 0)
{
    return quiv::bench::pgbenchMs(site().db.admin_db(), transactions);
}

// The operation's times, each group of `each` operations paired with a pgbench run right after
// it.
class PgbenchPairs
{
public:
    explicit PgbenchPairs(int each) : m_each(each) {}

    void add(double ms)
    {
        m_total += ms;
        ++m_count;
        m_group += ms;
        if (++m_inGroup < m_each)
            return;
        const double pgbench = pgbenchMs(kPairTransactions);
        m_pgbench.push_back(pgbench);
        if (pgbench > 0)
            m_ratios.push_back(m_group / m_inGroup / pgbench);
        m_group = 0;
        m_inGroup = 0;
    }

    void report(benchmark::State &state) const
    {
        state.counters["ms_each"] = m_count ? m_total / double(m_count) : 0;
        quiv::bench::Pairs::spread(state, "pgbench_ms", m_pgbench);
        quiv::bench::Pairs::spread(state, "x_pgbench", m_ratios);
    }

private:
    static constexpr int kPairTransactions = 200;
    int m_each;
    double m_total = 0;
    qint64 m_count = 0;
    double m_group = 0;
    int m_inGroup = 0;
    std::vector<double> m_pgbench, m_ratios;
};

void BM_Pgbench(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(pgbenchMs() / 1000.0);
}
BENCHMARK(BM_Pgbench)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// One line saved on an order, its stock committed, sums and audit written. As at a desk, the
// clerk's session, opened on the site as it is, has saved lines before: the first saves of a
// session plan their statements afresh each time until the server keeps a plan, and are reported
// apart as warmup_ms. (A session kept from the empty site would weigh the history site's plans
// against the empty site's and plan some statements again at every save.)
constexpr int kWarmUpSaves = 10;

// The server's own statistics of the benchmark's database (pg_stat_statements, when the cluster
// loads it): milliseconds spent running the statements the clients sent, and calls, so far (a
// statement run inside a function is part of its caller's time). Both 0 without it.
struct ServerTime
{
    double ms = 0;
    qint64 calls = 0;
};

ServerTime serverTime(quiv::PgConnection &c)
{
    static bool counting = [&c] {
        try {
            c.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_stat_statements"));
            return true;
        } catch (const quiv::DataServerError &) {
            return false;
        }
    }();
    if (!counting)
        return {};
    const quiv::Recordset r = c.query(QStringLiteral(
        "SELECT COALESCE(sum(total_exec_time), 0)::float8, COALESCE(sum(calls), 0)::bigint "
        "FROM pg_stat_statements WHERE dbid = (SELECT oid FROM pg_database WHERE datname = "
        "current_database()) AND toplevel AND query NOT LIKE '%pg_stat_statements%'"));
    return {r.Fields(0).toDouble(), qint64(r.Fields(1).toLong())};
}

// With QUIV_BENCH_STATEMENTS set, the statements run while the lines measured were entered and
// saved, heaviest first, on standard error: mean server milliseconds, calls and planning
// milliseconds per save, rows and WAL bytes per call, and the text's start. Statements run
// inside the server's functions are listed too, marked "in", when the cluster tracks nested
// statements (pg_stat_statements.track = all; planning only with track_planning on).
void printStatements(quiv::PgConnection &c, qint64 saves)
{
    if (!qEnvironmentVariableIsSet("QUIV_BENCH_STATEMENTS") || saves == 0)
        return;
    quiv::Recordset r = c.query(
        QStringLiteral("SELECT mean_exec_time::float8, calls::float8 / $1, "
                       "total_plan_time::float8 / $1, rows::float8 / GREATEST(calls, 1), "
                       "wal_bytes::float8 / GREATEST(calls, 1), NOT toplevel, "
                       "left(regexp_replace(query, '\\s+', ' ', 'g'), 160) FROM "
                       "pg_stat_statements WHERE dbid = (SELECT oid FROM pg_database WHERE "
                       "datname = current_database()) AND query NOT LIKE '%pg_stat_statements%' "
                       "ORDER BY total_exec_time DESC"),
        {saves});
    for (; !r.eof(); r.MoveNext())
        std::fprintf(stderr, "%8.3f ms %6.2f x %8.3f plan %7.1f rows %8.0f wal %s %s\n",
                     r.Fields(0).toDouble(), r.Fields(1).toDouble(), r.Fields(2).toDouble(),
                     r.Fields(3).toDouble(), r.Fields(4).toDouble(),
                     r.Fields(5).toBool() ? "in" : "  ",
                     r.Fields(6).toString().toUtf8().constData());
}

// The row versions the server wrote per table, so far: inserts, updates and the updates that
// wrote no index entry (HOT). Read after the server has published its counters.
struct TableWrites
{
    qint64 inserted = 0;
    qint64 updated = 0;
    qint64 hot = 0;
};

QMap<QString, TableWrites> tableWrites(quiv::PgConnection &c)
{
    // A session that wrote within the last second publishes its counters once it has been idle
    // for ten.
    QThread::msleep(10500);
    c.query(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
    QMap<QString, TableWrites> writes;
    for (quiv::Recordset r = c.query(QStringLiteral(
             "SELECT relname::text, n_tup_ins, n_tup_upd, n_tup_hot_upd FROM pg_stat_user_tables "
             "WHERE relname IN ('tbllogdetdet', 'tbllogdet', 'tblorderdet', 'tblorder', "
             "'tblproductxwh2', 'tblorderdetaudit') ORDER BY relname"));
         !r.eof(); r.MoveNext())
        writes[r.Fields(0).toString()] = {qint64(r.Fields(1).toLong()),
                                          qint64(r.Fields(2).toLong()),
                                          qint64(r.Fields(3).toLong())};
    return writes;
}

// With QUIV_BENCH_STATEMENTS set, the row versions written per save, table by table.
void printWrites(const QMap<QString, TableWrites> &before, const QMap<QString, TableWrites> &after,
                 qint64 saves)
{
    if (saves == 0)
        return;
    for (auto i = after.cbegin(); i != after.cend(); ++i) {
        const TableWrites b = before.value(i.key());
        std::fprintf(stderr, "%-18s inserts %6.2f updates %6.2f hot %6.2f per save\n",
                     i.key().toUtf8().constData(), double(i->inserted - b.inserted) / saves,
                     double(i->updated - b.updated) / saves, double(i->hot - b.hot) / saves);
    }
}

// With QUIV_BENCH_STATEMENTS set, the clerk's prepared statements that the server planned
// afresh more often than it reused a kept plan: each of their calls pays for a plan.
void printPlanned(quiv::PgConnection &clerk)
{
    quiv::Recordset r = clerk.query(QStringLiteral(
        "SELECT generic_plans, custom_plans, left(regexp_replace(statement, '\\s+', ' ', 'g'), "
        "140) FROM pg_prepared_statements WHERE custom_plans > generic_plans "
        "ORDER BY custom_plans DESC"));
    for (; !r.eof(); r.MoveNext())
        std::fprintf(stderr, "planned %5ld kept %5ld  %s\n", long(r.Fields(1).toLong()),
                     long(r.Fields(0).toLong()), r.Fields(2).toString().toUtf8().constData());
}

void BM_OrderLineSave(benchmark::State &state)
{
    Site &s = site();
    s.history(state.range(0) != 0);
    s.restore();
    if (!s.ds.connection().reconnect())
        state.SkipWithError("the session could not be opened again");
    QElapsedTimer w;
    w.start();
    if (!saveLines(s.lineServices(), s.newOrder(), kProducts - kWarmUpSaves + 1, kWarmUpSaves,
                   QStringLiteral("12")))
        state.SkipWithError("a warm-up line was refused");
    const double warmUp = double(w.nsecsElapsed()) / 1e6 / kWarmUpSaves;
    PgbenchPairs pairs(5);
    quiv::desk::orders::line::OrderDetLogic form(s.lineServices());
    form.setPass(quiv::Variant(QStringLiteral("NewOrderDet")), quiv::Variant(qint64(s.newOrder())),
                 quiv::Variant(QStringLiteral("1")));
    form.Pop_frmForm();
    int product = 0;
    qint64 sent = 0;
    double entry = 0, server = 0;
    quiv::PgConnection &admin = s.db.data_db();
    serverTime(admin);
    const bool statements = qEnvironmentVariableIsSet("QUIV_BENCH_STATEMENTS");
    if (statements)
        admin.query(QStringLiteral("SELECT pg_stat_statements_reset()"));
    const QMap<QString, TableWrites> writesBefore =
        statements ? tableWrites(admin) : QMap<QString, TableWrites>{};
    for (auto _ : state) {
        if (++product > kProducts - kWarmUpSaves)
            state.SkipWithError("more saves than products");
        form.AddNewOrderDet();
        QElapsedTimer e;
        e.start();
        form.enterProduct(QStringLiteral("P%1").arg(product));
        entry += double(e.nsecsElapsed()) / 1e6;
        form.setText(quiv::desk::orders::line::kQuantity, QStringLiteral("12"));
        form.changed();
        const qint64 before = s.ds.connection().statementCount();
        state.PauseTiming();
        const ServerTime serverBefore = serverTime(admin);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!form.SaveOrderDet())
            state.SkipWithError("a line was refused");
        const double ms = double(t.nsecsElapsed()) / 1e6;
        sent += s.ds.connection().statementCount() - before;
        state.PauseTiming();
        server += serverTime(admin).ms - serverBefore.ms;
        pairs.add(ms);
        state.ResumeTiming();
    }
    pairs.report(state);
    printStatements(admin, qint64(state.iterations()));
    if (statements) {
        printWrites(writesBefore, tableWrites(admin), qint64(state.iterations()));
        printPlanned(s.ds.connection());
    }
    state.counters["statements"] = double(sent) / double(state.iterations());
    // The server's time running the save's statements (0 when it keeps no statistics).
    state.counters["server_ms"] = server / double(state.iterations());
    // Entering the product (its look-ups of limits and stock), before the save.
    state.counters["entry_ms"] = entry / double(state.iterations());
    state.counters["warmup_ms"] = warmUp;
}

// An order of N lines confirmed (picked up): its stock shipped, sums and balance written.
void BM_ConfirmOrder(benchmark::State &state)
{
    Site &s = site();
    s.history(state.range(1) != 0);
    const int lines = int(state.range(0));
    PgbenchPairs pairs(1);
    quiv::desk::orders::OrderWorkflow::Services w;
    w.common.data = &s.ds;
    w.common.sys = &s.sys;
    w.common.dialogs = &s.shown;
    w.common.userName = QStringLiteral("ann");
    w.checkPermission = [](const QString &) { return true; };
    w.runReport = [](const QString &, const QString &, int) { return true; };
    for (auto _ : state) {
        state.PauseTiming();
        s.restore();
        const long order = s.orderOf(lines);
        if (order == 0)
            state.SkipWithError("the order could not be made");
        s.shown.clear();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!quiv::desk::orders::OrderWorkflow(w).ConfirmAnOrder(1, order, QDate::currentDate()))
            state.SkipWithError(
                ("not confirmed: " + s.shown.texts().join(QLatin1Char('|'))).toStdString().c_str());
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        pairs.add(ms);
        state.ResumeTiming();
    }
    pairs.report(state);
}

// A pre-receipt of N lines received: its type, every line's sums and dates in one transaction.
void BM_ReceivePreReceipt(benchmark::State &state)
{
    Site &s = site();
    s.history(state.range(1) != 0);
    const int lines = int(state.range(0));
    PgbenchPairs pairs(1);
    quiv::PgConnection &c = s.ds.connection();
    for (auto _ : state) {
        state.PauseTiming();
        s.restore();
        const long log = s.preReceipt(lines);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        quiv::perform(c, [&] {
            quiv::desk::receiving::queries::receivePreReceipt(c, log, QDateTime::currentDateTime());
            quiv::desk::receiving::queries::raiseLastDonation(c, log);
        });
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        pairs.add(ms);
        state.ResumeTiming();
    }
    pairs.report(state);
}

// Several clerks at once, each a process of its own (as at the desks) with its own agency and
// products: kRounds orders of kClerkProducts lines, one save per line. Reports the saves per
// second of all of them and, for more than one clerk, that rate over one clerk's, measured in
// the same run.
constexpr int kClerkProducts = 6;
constexpr int kRounds = 5;

// A clerk's part, in a child process: connects, saves one order as a warm-up, says "ready",
// waits for a line on its input, saves, prints the milliseconds and ends.
int runClerk(const QString &setup)
{
    const QStringList a = setup.split(QLatin1Char('|'));
    quiv::settings::setConfigRoot(a.value(0));
    const long agency = a.value(1).toLong();
    const int first = a.value(2).toInt();
    quiv::clsSYSServer sys;
    quiv::clsDataServer ds;
    quiv::ScriptedDialogs shown;
    sys.Set_SysID(1);
    sys.OpenCon_SYS();
    ds.Set_SysID(1);
    ds.OpenCon_Data();
    ds.setDialogs(&shown);
    const Services svc = lineServices(ds, sys, shown);
    const auto order = [&] {
        return saveLines(svc, newOrder(ds.connection(), agency), first, kClerkProducts,
                         QStringLiteral("1"));
    };
    if (!order())
        return 1;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < kRounds; ++r)
        if (!order())
            return 1;
    std::printf("%.3f\n", double(t.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    return 0;
}

// The clerks' agencies, one each, after the history's.
constexpr int kFirstClerkAgency = 5001;

// Wall-clock milliseconds of `clerks` clerks each saving kRounds orders; 0 when one failed.
double clerksMs(Site &s, int clerks)
{
    s.restore();
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int c = 0; c < clerks; ++c) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIV_BENCH_CLERK"), QStringLiteral("%1|%2|%3")
                                                           .arg(s.db.configDir())
                                                           .arg(kFirstClerkAgency + c)
                                                           .arg(1 + c * kClerkProducts));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {});
        procs.push_back(std::move(p));
    }
    for (auto &p : procs)
        if (!p->waitForReadyRead(120000) || !p->readLine().startsWith("ready"))
            return 0;
    for (auto &p : procs)
        p->write("go\n");
    // The slowest clerk's own time from the go to its last save (a process's start and end are
    // no clerk's work).
    double slowest = 0;
    for (auto &p : procs) {
        p->waitForFinished(600000);
        bool number = false;
        const double ms = p->readLine().trimmed().toDouble(&number);
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0 || !number)
            return 0;
        slowest = std::max(slowest, ms);
    }
    return slowest;
}

void BM_OrderLineSaveClerks(benchmark::State &state)
{
    Site &s = site();
    s.history(true);
    static bool agencies = false;
    if (!agencies) {
        s.db.data_db().execute(
            QStringLiteral("INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName) SELECT "
                           "$1::integer - 1 + g, 'C' || g, 'C' || g FROM generate_series(1, 8) g"),
            {kFirstClerkAgency});
        s.db.data_db().execute(
            QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) SELECT "
                           "$1::integer - 1 + g, 1 FROM generate_series(1, 8) g"),
            {kFirstClerkAgency});
        agencies = true;
    }
    const int clerks = int(state.range(0));
    static double oneRate = 0;
    double rate = 0;
    for (auto _ : state) {
        if (clerks > 1 && oneRate == 0) {
            state.PauseTiming();
            const double one = clerksMs(s, 1);
            oneRate = one > 0 ? kRounds * kClerkProducts / one * 1000.0 : 0;
            state.ResumeTiming();
        }
        const double ms = clerksMs(s, clerks);
        if (ms <= 0)
            state.SkipWithError("a clerk failed");
        rate = ms > 0 ? clerks * kRounds * kClerkProducts / ms * 1000.0 : 0;
        if (clerks == 1)
            oneRate = rate;
    }
    state.counters["saves_per_s"] = rate;
    if (clerks > 1)
        state.counters["x_one_clerk"] = oneRate > 0 ? rate / oneRate : 0;
}

// The empty site first, then the history site (second argument 1), which stays once made.
BENCHMARK(BM_OrderLineSave)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ConfirmOrder)
    ->Args({1, 0})
    ->Args({50, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ReceivePreReceipt)
    ->Args({1, 0})
    ->Args({50, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_OrderLineSave)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ConfirmOrder)
    ->Args({1, 1})
    ->Args({50, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ReceivePreReceipt)
    ->Args({1, 1})
    ->Args({50, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_OrderLineSaveClerks)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->Apply(quiv::bench::spread);

} // namespace

int main(int argc, char **argv)
{
    quiv::bench::headless();
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("QUIV_BENCH_CLERK"))
        return runClerk(qEnvironmentVariable("QUIV_BENCH_CLERK"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
