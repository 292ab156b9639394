/*
 * Checks that the applied totals stored on a grant and on its allotments stay equal to the sum of
 * the application rows, whichever operation wrote those rows. One test runs a chain of writers
 * over shared orders and compares the stored figures after each link; the other sets a wrong total
 * on purpose to show that it is spent from until it is recomputed. Both rely on one query that
 * lists the rows whose stored figures differ from the computed ones, where empty text means that
 * all agree.
 */
#include "tests/fixtures/GrantTotals.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/grants/GrantRecords.h"
#include "tests/dataserver/grants/GrantFixture.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace quiv;
using namespace quiv::grants;

namespace {

class GrantTotals : public quiv::test::GrantFixture
{
protected:
    QString offRows() { return value(test::kGrantTotalsOffRows).toString(); }
    // "grant total / agency A's allotment total" of a grant, as stored.
    QString stored(long grantID)
    {
        // The cast to two decimals fixes the text form. COALESCE is needed because joining text
        // with a null gives null, which would lose the grant's figure as well when agency A has no
        // allotment.
        return value(QStringLiteral("SELECT g.SumApplied::numeric(19,2) || ' / ' || COALESCE(("
                                    "SELECT x.SumApplied::numeric(19,2)::text FROM "
                                    "tblGrantXAgency x WHERE x.GrantID = g.GrantID AND "
                                    "x.AgencyID = %2), '-') FROM tblGrant g WHERE g.GrantID = %1")
                         .arg(grantID)
                         .arg(agency))
            .toString();
    }
};

// Every writer of application rows, in turn on one site, moves the totals kept on the grant and
// on the allotment by what it wrote: after each, the stored totals and balances are what the
// rows sum to, and the figures are those of the step.
TEST_F(GrantTotals, EveryWriterMovesTheTotalsByWhatItWrote)
{
    // A per-agency grant of 20 for agency A spent first, then a pooled one of 1000.
    const long own = grant(QStringLiteral("OWN"), 20, false, 1, 100);
    // Priority 2 puts this grant behind OWN, so it pays what OWN's 20 cannot cover.
    const long pool = grant(QStringLiteral("POOL"), 1000, true, 2);
    const long o1 = order();
    const long l1 = line(o1, 30, 5), l2 = line(o1, 8, 0);
    const long m1 = misc(o1, 10);
    const long other = key("INSERT INTO tblAgency (AgencyRef) VALUES ('B') RETURNING AgencyID");
    const long third = key("INSERT INTO tblAgency (AgencyRef) VALUES ('C') RETURNING AgencyID");
    const long o2 = order(QStringLiteral("2026-03-02 10:00"), other);
    const long l3 = line(o2, 12, 0);
    const long o3 = order(QStringLiteral("2026-03-02 10:00"), third);
    const long l4 = line(o3, 6, 0);
    // Applies an amount in ten-thousandths by hand; a negative one takes back, so -30000 lowers
    // the total by 3.00. A refusal fails the assertion with its text.
    const auto manual = [&](long orderID, long agencyID, long target, bool onMisc, long grantID,
                            const QString &costType, qint64 amount) {
        const ManualRefusal r = applyManually(
            ds, {orderID, agencyID, target, onMisc, grantID, costType, Money::fromUnits(amount)},
            writer());
        ASSERT_EQ(r.text, QString());
    };
    const struct
    {
        const char *writer;
        std::function<void()> write;
        const char *own, *pool; // stored totals: grant / allotment of A
    } steps[] = {
        {"automatic grants of one line", [&] { allocateOrderGrants(ds, o1, agency, l1, writer()); },
         "20.00 / 20.00", "15.00 / 15.00"},
        {"automatic grants of the whole order",
         [&] { allocateOrderGrants(ds, o1, agency, 0, writer()); }, "20.00 / 20.00",
         "33.00 / 33.00"},
        {"a manual application taken back",
         [&] { manual(o1, agency, l2, false, pool, kPurchaseCost, -30000); }, "20.00 / 20.00",
         "30.00 / 30.00"},
        {"a manual application to a misc charge taken back",
         [&] { manual(o1, agency, m1, true, pool, {}, -40000); }, "20.00 / 20.00", "26.00 / 26.00"},
        {"a line's grants reversed",
         [&] { reverseOrderGrants(ds, o1, l1, QStringLiteral("ann"), false, writer().now); },
         "0.00 / 0.00", "11.00 / 11.00"},
        {"the whole order's grants reversed",
         [&] { reverseOrderGrants(ds, o1, 0, QStringLiteral("ann"), false, writer().now); },
         "0.00 / 0.00", "0.00 / 0.00"},
        {"the order's grants applied again",
         [&] { allocateOrderGrants(ds, o1, agency, 0, writer()); }, "20.00 / 20.00",
         "33.00 / 33.00"},
        {"an agency without an allotment paid by hand",
         [&] { manual(o2, other, l3, false, pool, kPurchaseCost, 120000); }, "20.00 / 20.00",
         "45.00 / 33.00"},
        {"an allotment given to that agency",
         [&] {
             // The agency already used 12 of POOL without an allotment, so the new row has to
             // start with that 12 as its total; the figures for the grant and agency A stay put.
             ASSERT_EQ(saveAllotment(ds, {pool, other, true, {}, {}, {}, Money()}, true),
                       QString());
         },
         "20.00 / 20.00", "45.00 / 33.00"},
        {"an allotment made by an adjustment for an agency that used the grant",
         [&] {
             // Use comes before the allotment here too: 6.00 raises the grant's total from 45 to
             // 51, and the adjustment then has to create an allotment that already counts it.
             manual(o3, third, l4, false, pool, kPurchaseCost, 60000);
             AddGrantAdjustment(ds, pool, third, Money::fromUnits(50000),
                                QStringLiteral("AgencyOnly"), writer().now, QStringLiteral("ann"),
                                {}, {}, {}, {});
         },
         "20.00 / 20.00", "51.00 / 33.00"},
        {"an order moved to another agency",
         [&] {
             perform(db.data_db(), [&] {
                 // The totals are taken off while the order still names its old agency and put
                 // back once it names the new one. With the update outside this pair, both moves
                 // would hit the same allotment. The grant's total falls and rises by the same
                 // amount, so it stays at 20 and 51 while agency A drops to 0.
                 moveOrderGrantTotals(db.data_db(), o1, -1);
                 db.data_db().execute(QStringLiteral("UPDATE tblOrder SET AgencyID = $2 WHERE "
                                                     "OrderID = $1"),
                                      {qint64(o1), qint64(other)});
                 moveOrderGrantTotals(db.data_db(), o1, 1);
             });
         },
         "20.00 / 0.00", "51.00 / 0.00"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.writer);
        step.write();
        // Covers balances and the allotments of other agencies, which the two figures below do not
        // show.
        EXPECT_EQ(offRows(), QString());
        EXPECT_EQ(stored(own), QLatin1String(step.own));
        EXPECT_EQ(stored(pool), QLatin1String(step.pool));
    }
    EXPECT_EQ(shown.texts(), QStringList());
}

// A grant's remainder is read from its row, not summed from its history: a total that differs
// from the rows is what the application spends from, until the maintenance run sums it again.
TEST_F(GrantTotals, TheRemainderIsTheStoredTotalsAndTheRecomputeMendsThem)
{
    const long pool = grant(QStringLiteral("POOL"), 100, true);
    const long o = order();
    const long l = line(o, 50, 0);
    // No application row backs this 90, so the grant has 100 - 90 = 10 left to give, and a line
    // costing 50 receives 10.00.
    exec("UPDATE tblGrant SET SumApplied = 90");
    allocateOrderGrants(ds, o, agency, l, writer());
    EXPECT_EQ(rows(l), QStringList{QStringLiteral("POOL:Purchase Cost:10.00")});
    // The stored total is now 90 + 10 = 100 while the rows sum to 10.
    EXPECT_EQ(offRows(), QStringLiteral("grant POOL 100.00/10.00"));
    ASSERT_TRUE(ds.recomputeGrantTotals(0));
    EXPECT_EQ(offRows(), QString());
    // After the recompute only the real 10 counts: 100 - 10 = 90, which grantRemainder returns as
    // 900000 ten-thousandths.
    EXPECT_EQ(number("SELECT Balance FROM tblGrant"), 90);
    EXPECT_EQ(grantRemainder(db.data_db(), pool, agency), Money::fromUnits(900000));
}

} // namespace
