// Grant application on a site with a year of grant rows, beside a set-based reference on the same
// cluster, each round measured in turn with its reference so that both see the same machine:
// - the grants of 1, 10, 100 and 1,000 order lines, each line saved on an order of its own and
//   its grants applied as the line save applies them (one run per line), from a pooled grant and
//   from an agency's allotment, both with a year of applications behind them; the same with all
//   the lines on one order, whose per-line cost must not grow with the order;
// - Apply Grants of one order of 1 to 1,000 lines;
// beside one statement that writes the same application rows and moves the grant's and the
// allotment's totals by them: for Apply Grants one statement for all the lines, for the line
// saves one for each line in a transaction of its own, as each save is one (goal: at most 5x
// per item at 1,000 items, and per-item time flat from 10 to 1,000). Each reports ms per item for both and "x_ref", the median of the per-pair
// ratios. QUIV_BENCH_GRANT_ROWS sets another number of history rows. Run with scripts/bench.sh,
// which starts a throwaway cluster.
#include "benchmarks/BenchSite.h"
#include "benchmarks/Pairs.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/grants/GrantApplication.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

qint64 historyRows() { return quiv::bench::envCount("QUIV_BENCH_GRANT_ROWS", 200000); }

// A year of history: $1 order lines of agencies 1 to 50 over 2025, each paid by one of the two
// grants (half each), half of them on agency 1's orders, and a reversal for every tenth.
const char *const kHistory = R"(
INSERT INTO tblOrder (OrderID, OrderRef, AgencyID, WarehouseID, OrderType, PickedUp, PickUpDate)
  SELECT g, 'H' || g, CASE WHEN g % 2 = 0 THEN 1 ELSE 1 + g % 50 END, 1, 'Order', 1,
         TIMESTAMP '2025-01-01' + (g % 365) * interval '1 day'
  FROM generate_series(1, $1::integer) g;
INSERT INTO tblOrderDet (OrderDetID, OrderID, LineID, ProductID, ProductCatID, SumPCost, SumSFee)
  SELECT g, g, 1, 1, 1, 4, 1 FROM generate_series(1, $1::integer) g;
INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied, PostedApplied, OrderID,
  GrantAppliedDate, GLDate, UserName)
  SELECT g, 1 + g % 2, 'Purchase Cost', 4, 4, g, o.PickUpDate, o.PickUpDate, 'history'
    FROM generate_series(1, $1::integer) g JOIN tblOrder o ON o.OrderID = g;
INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied, PostedApplied, OrderID,
  GrantAppliedDate, GLDate, UserName)
  SELECT g, 1 + g % 2, 'Purchase Cost', -4, -4, g, o.PickUpDate, o.PickUpDate, 'history'
    FROM generate_series(10, $1::integer, 10) g JOIN tblOrder o ON o.OrderID = g;
)";

// The reference: the open cost of the new lines $1 paid by the grant $2 in one statement, the
// rows written and the grant's and allotment's totals moved by them.
const char *const kSetBased = R"(
WITH l AS (SELECT d.OrderDetID, d.OrderID, d.SumPCost FROM tblOrderDet d
            WHERE d.OrderDetID = ANY ($1::integer[])),
r AS (INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied, PostedApplied,
        OrderID, GrantAppliedDate, GLDate, UserName)
      SELECT l.OrderDetID, $2, 'Purchase Cost', l.SumPCost, 0, l.OrderID, LOCALTIMESTAMP,
             LOCALTIMESTAMP, 'ref' FROM l RETURNING Applied),
g AS (UPDATE tblGrant SET SumApplied = SumApplied + (SELECT SUM(Applied) FROM r),
        Balance = Balance - (SELECT SUM(Applied) FROM r) WHERE GrantID = $2)
UPDATE tblGrantXAgency SET SumApplied = SumApplied + (SELECT SUM(Applied) FROM r),
  Balance = Balance - (SELECT SUM(Applied) FROM r) WHERE GrantID = $2 AND AgencyID = 1
)";

struct Fixture
{
    Fixture()
    {
        QElapsedTimer timer;
        timer.start();
        quiv::PgConnection &c = quiv::bench::newSite(db);
        c.execute(QStringLiteral(
            "INSERT INTO tblWarehouse (WarehouseID, WarehouseName) VALUES (1, 'Main'); "
            "INSERT INTO tblAgency (AgencyID, AgencyRef) SELECT g, 'A' || g FROM "
            "generate_series(1, 50) g; INSERT INTO tblProductCat (ProductCatID, ProductCatName) "
            "VALUES (1, 'Dry'); INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, "
            "CoveredByGrant) VALUES (1, 'P', 1, 1); "
            // Grant 1 pooled, grant 2 per agency; both cover the category's costs.
            "INSERT INTO tblGrant (GrantID, GrantRef, Active, AgencyPooled, InitialGrant, "
            "FirstPriority, Priority) VALUES (1, 'POOL', 1, 1, 1e9, 1, 1), (2, 'OWN', 1, 0, 1e9, "
            "1, 1); INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, InitialGrant) "
            "SELECT g, a, 1, 1e8 FROM generate_series(1, 2) g, generate_series(1, 50) a; "
            "INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, CoversCosts, "
            "CoversServiceFees) VALUES (1, 1, 1, 0), (2, 1, 1, 0)"));
        quiv::bench::runScript(c, kHistory, {historyRows()});
        quiv::bench::keysInUse(c, {"tblOrder:OrderID", "tblOrderDet:OrderDetID"});
        c.execute(QStringLiteral("VACUUM ANALYZE"));
        db.setRegistry(db.sysConnect());
        ds.OpenCon_Data();
        ds.setDialogs(&shown);
        ds.recomputeGrantTotals(0);
        std::fprintf(stderr, "database %s: %lld grant rows of history, filled in %lld ms\n",
                     qPrintable(db.database()), historyRows(), timer.elapsed());
    }

    // Only grant `grantID` open to agency 1: the other's allotment is not eligible.
    void only(long grantID)
    {
        db.data_db().execute(QStringLiteral("UPDATE tblGrantXAgency SET Eligible = "
                                            "CASE WHEN GrantID = $1 THEN 1 ELSE 0 END"),
                             {qint64(grantID)});
    }

    // `orders` new orders of agency 1 with `lines` lines each of 7.25; their line keys in order.
    std::vector<long> lines(int orders, int perOrder)
    {
        std::vector<long> keys;
        for (quiv::Recordset r = db.data_db().query(
                 QStringLiteral(
                     "WITH o AS (INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, "
                     "OrderType, PickUpDate) SELECT 'N' || nextval(pg_get_serial_sequence("
                     "'tblorder', 'orderid')), 1, 1, 'Order', DATE '2026-03-10' FROM "
                     "generate_series(1, $1) RETURNING OrderID) INSERT INTO tblOrderDet "
                     "(OrderID, LineID, ProductID, ProductCatID, SumPCost, SumSFee) SELECT "
                     "OrderID, k, 1, 1, 7.25, 0 FROM o, generate_series(1, $2) k RETURNING "
                     "OrderDetID, OrderID"),
                 {orders, perOrder});
             !r.eof(); r.MoveNext()) {
            keys.push_back(long(r.Fields(0).toLong()));
            keys.push_back(long(r.Fields(1).toLong()));
        }
        return keys; // line, order, line, order, ...
    }

    void reference(const std::vector<long> &keys, long grantID)
    {
        QStringList ids;
        for (size_t i = 0; i < keys.size(); i += 2)
            ids << QString::number(keys[i]);
        db.data_db().execute(
            QString::fromLatin1(kSetBased),
            {QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}'), qint64(grantID)});
    }

    quiv::test::TestSchemas db;
    quiv::clsDataServer ds;
    quiv::ScriptedDialogs shown;
    const quiv::grants::Writer writer{QStringLiteral("bench"),
                                      QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
};

Fixture &fixture()
{
    static std::unique_ptr<Fixture> f;
    if (!f)
        f = std::make_unique<Fixture>();
    return *f;
}

// The medians of the pairs, and each side's per item.
void report(benchmark::State &state, const quiv::bench::Pairs &pairs, double items)
{
    pairs.report(state, "ms", "ref_ms", "x_ref");
    state.counters["ms_per_item"] = state.counters["ms"].value / items;
    state.counters["ref_ms_per_item"] = state.counters["ref_ms"].value / items;
    state.counters["items"] = items;
}

// How the lines of a round get their grants.
enum class Runs {
    LineSaves,         // each line on an order of its own, a line save's run (a transaction) each
    LineSavesOneOrder, // the same, all the lines on one order, as a long order is entered
    ApplyGrants,       // Apply Grants of one order of all the lines
};

// The grants of `items` lines, applied as `runs` says; range(1): 1 the pooled grant, 2 the
// agency's allotment.
void grantRuns(benchmark::State &state, Runs runs)
{
    const bool oneOrder = runs != Runs::LineSaves;
    Fixture &f = fixture();
    const int items = int(state.range(0));
    const long grantID = long(state.range(1));
    f.only(grantID);
    // One run of each first, untimed: the session prepares its statements once, as a desk that
    // has applied grants before has done.
    static bool warm = false;
    if (!warm) {
        const std::vector<long> first = f.lines(1, 1);
        quiv::grants::allocateOrderGrants(f.ds, first[1], 1, 0, f.writer);
        quiv::grants::allocateOrderGrants(f.ds, first[1], 1, first[0], f.writer);
        f.reference(f.lines(1, 1), grantID);
        warm = true;
    }
    quiv::bench::Pairs pairs;
    for (auto _ : state) {
        const std::vector<long> mine = oneOrder ? f.lines(1, items) : f.lines(items, 1);
        const std::vector<long> theirs = oneOrder ? f.lines(1, items) : f.lines(items, 1);
        bool failed = false;
        const double ms = pairs.round(
            [&] {
                try {
                    if (runs == Runs::ApplyGrants)
                        quiv::grants::allocateOrderGrants(f.ds, mine[1], 1, 0, f.writer);
                    else
                        for (size_t i = 0; i < mine.size(); i += 2)
                            quiv::grants::allocateOrderGrants(f.ds, mine[i + 1], 1, mine[i],
                                                              f.writer);
                } catch (const std::exception &) {
                    failed = true;
                }
            },
            [&] {
                if (runs == Runs::ApplyGrants) {
                    f.reference(theirs, grantID);
                    return;
                }
                // A line at a time, each its own transaction, as the line saves are.
                for (size_t i = 0; i < theirs.size(); i += 2)
                    quiv::perform(f.db.data_db(), [&] {
                        f.reference({theirs[i], theirs[i + 1]}, grantID);
                    });
            });
        if (failed) {
            state.SkipWithError("a grant application failed");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    report(state, pairs, items);
}

void BM_LineSaveGrants(benchmark::State &state) { grantRuns(state, Runs::LineSaves); }
void BM_LineSaveGrantsOneOrder(benchmark::State &state)
{
    grantRuns(state, Runs::LineSavesOneOrder);
}
void BM_ApplyGrantsToAnOrder(benchmark::State &state) { grantRuns(state, Runs::ApplyGrants); }

} // namespace

// 1 to 1,000 lines, of the pooled grant and of the allotment, five rounds each.
void sizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"lines", "grant"})
        ->ArgsProduct({{1, 10, 100, 1000}, {1, 2}})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
}
BENCHMARK(BM_LineSaveGrants)->Apply(sizes);
BENCHMARK(BM_LineSaveGrantsOneOrder)->Apply(sizes);
BENCHMARK(BM_ApplyGrantsToAnOrder)->Apply(sizes);

int main(int argc, char **argv) { return quiv::bench::runBenchmarks(argc, argv); }
