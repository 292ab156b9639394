/*
 * Reverses the grant money applied to an order and checks the offsetting rows and the totals that
 * follow from them. The fixture builds one order drawing on one grant, and the test then reverses
 * a single line and afterwards the whole order twice. These steps build on each other: the later
 * counts and balances include the rows the earlier calls wrote, so their order matters. The
 * grant's balance is followed from 45 through 87 back to 100.
 */
#include "dataserver/GrantReversal.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/DataServerTest.h"

#include <gtest/gtest.h>

using namespace quiv;

namespace {

// An order of agency A with two lines (grants 30 and 12 on the first, 8 on the second) and a
// misc charge (grant 5), all from one grant of 100.
class GrantReversal : public test::DataServerTest
{
protected:
    // Parents go in before their children, because each later insert needs a key returned by an
    // earlier one.
    void SetUp() override
    {
        DataServerTest::SetUp();
        agency = key("INSERT INTO tblAgency (AgencyRef) VALUES ('A') RETURNING AgencyID");
        grant = key("INSERT INTO tblGrant (GrantRef, InitialGrant) VALUES ('G', 100) "
                    "RETURNING GrantID");
        exec(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, InitialGrant) "
                            "VALUES (%1, %2, 100)")
                 .arg(grant)
                 .arg(agency));
        order = key(QStringLiteral("INSERT INTO tblOrder (AgencyID, PickUpDate) VALUES (%1, "
                                   "'2026-03-02') RETURNING OrderID")
                        .arg(agency));
        line1 = key(QStringLiteral("INSERT INTO tblOrderDet (OrderID) VALUES (%1) "
                                   "RETURNING OrderDetID")
                        .arg(order));
        line2 = key(QStringLiteral("INSERT INTO tblOrderDet (OrderID) VALUES (%1) "
                                   "RETURNING OrderDetID")
                        .arg(order));
        const long misc = key(QStringLiteral("INSERT INTO tblOrderMisc (OrderID) VALUES (%1) "
                                             "RETURNING OrderMiscID")
                                  .arg(order));
        // The first line mixes a posted 30 with an unposted 12, so its reversal has to cover both.
        // The arg calls fill the lowest remaining marker, so they must stay in the order of %1 to
        // %5, whatever order the markers have in the text.
        exec(QStringLiteral("INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, "
                            "Applied, PostedApplied, OrderID) VALUES "
                            "(%1, %3, 'Purchase Cost', 30, 30, %4), "
                            "(%1, %3, 'Purchase Cost', 12, 0, %4), "
                            "(%2, %3, 'Service Fee', 8, 0, %4); "
                            "INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied, "
                            "PostedApplied, OrderID) VALUES (%5, %3, 5, 0, %4)")
                 .arg(line1)
                 .arg(line2)
                 .arg(grant)
                 .arg(order)
                 .arg(misc));
        // A failed ASSERT in SetUp keeps the test body from running on totals that were not
        // prepared.
        ASSERT_TRUE(ds.Update_Sum_OrderGrant(order));
        // Rows written here, not by a writer: the totals are summed from them once.
        ASSERT_TRUE(ds.recomputeGrantTotals(grant));
    }

    long agency = 0, grant = 0, order = 0, line1 = 0, line2 = 0;
};

TEST_F(GrantReversal, OneLineThenTheWholeOrderOnce)
{
    // One day before the pickup date, so the GLDate of a new row tells which of the two dates was
    // used.
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    // 100 less 30, 12, 8 and 5.
    EXPECT_EQ(number("SELECT Balance FROM tblGrant"), 45);

    // One line: one row for its grant and cost type, dated at the pickup date; no misc rows.
    reverseOrderGrants(ds, order, line1, QStringLiteral("ann"), true, now);
    // 30 + 12 = 42 taken back. The sum alone would also accept two rows; the count of negative
    // rows further down settles that it is one.
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Applied) FROM tblOrderDetGrant WHERE Applied < 0 "
                                    "AND OrderDetID = %1 AND PostedApplied = 0 AND UserName = "
                                    "'ann' AND GLDate = '2026-03-02' AND OrderID = %2")
                         .arg(line1)
                         .arg(order)),
              -42);
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblOrderMiscGrant"), 1);
    EXPECT_EQ(number("SELECT SumPCostGrant FROM tblOrder"), 0);
    // 45 + 42 = 87; the 8 and the 5 are still applied.
    EXPECT_EQ(number("SELECT Balance FROM tblGrant"), 87);

    // The whole order: the first line nets to nothing already and gets no second row.
    for (int run = 0; run < 2; ++run)
        reverseOrderGrants(ds, order, 0, QStringLiteral("ann"), false, now);
    // One row of -42 for the first line and one of -8 for the second. The second run finds both
    // lines at zero and adds nothing.
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblOrderDetGrant WHERE Applied < 0"), 2);
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblOrderMiscGrant WHERE Applied = -5 AND "
                     "GLDate = '2026-03-01 10:00' AND UserName = 'ann'"),
              1);
    EXPECT_EQ(number("SELECT SumSFeeGrant + SumMiscCostGrant FROM tblOrder"), 0);
    // 87 + 8 + 5 = 100, the full grant again.
    EXPECT_EQ(number("SELECT Balance FROM tblGrant"), 100);
    EXPECT_EQ(number("SELECT Balance FROM tblGrantXAgency"), 100);
    EXPECT_TRUE(shown.texts().isEmpty());
}

} // namespace
