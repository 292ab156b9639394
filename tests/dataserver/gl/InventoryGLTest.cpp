/*
 * Runs the inventory part of the posting to the general ledger against a real test database and
 * checks both sides of it: the lines written to the ledger and the posted amounts kept on the
 * receipt, adjustment and order rows. SetUp lays down one receipt, one shrink and one order; a
 * test changes prices or settings, calls run() and compares. A second run must post only the
 * difference between the present value and the posted amount. The last two tests call
 * gl::markZeroSumLeftovers directly instead of going through a run.
 */
#include "dataserver/gl/ARToGLStaging.h"
#include "tests/dataserver/gl/LedgerFixture.h"

using namespace quiv;

namespace {

// A printed receipt L1 of a purchased and a donated product (10 each at 2.50), a shrink of 2 of
// the purchased one, and an order O1 picked up with 4 of it; the categories carry inventory
// 1300, cost of goods 5000 and accrued payables 2100, the shrink reason 5100.
class InventoryGL : public test::LedgerFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: it creates the ledger schema and sets g, warehouse and agency,
        // which the statements below put into their SQL.
        LedgerFixture::SetUp();
        // The base fixture enters the codes AR, GA and CR only, and a posting with a code the
        // ledger lacks is refused.
        exec(QStringLiteral("INSERT INTO %1.tblGLCode (CoID, TranCode) VALUES (1, 'IC')").arg(g));
        for (const char *acct : {"1300", "5000", "2100", "5100"})
            account(QString::fromLatin1(acct));
        // With PostDonated at 0 the receipt line of the category whose Purchased is 0 stays
        // unposted; the second test turns the setting on.
        exec("UPDATE tblFoodbank SET UseGLInventory = 1, PostDonated = 0");
        purchased = category("Bought", 1);
        donated = category("Given", 0);
        const long bought = product("P1", purchased), given = product("P2", donated);
        log = key(QStringLiteral("INSERT INTO tblLog (LogRef, LogType, WarehouseID, "
                                 "PrintedReceipt) VALUES ('L1', 'Receipt', %1, 1) RETURNING "
                                 "LogID")
                      .arg(warehouse));
        // Both lines start with a posted amount of 0, so the whole value is still to post: 10
        // received at a donor value of 2.5 makes 25.
        for (const auto &[p, c] : {std::pair{bought, purchased}, std::pair{given, donated}})
            exec(QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, "
                                "QuantityReceived, DonorValue, SumPCost, GLPostedInventory, "
                                "ReceivedDate) VALUES (%1, %2, %3, 10, 2.5, 0, 0, "
                                "'2026-03-05 09:00')")
                     .arg(log)
                     .arg(p)
                     .arg(c));
        // The shrink belongs to the purchased line by receipt, product and category, and takes its
        // price from there: -2 at 2.5 is -5.
        exec(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                            "('AdjReason', 'SH', 'Shrink damaged in the warehouse');"
                            "INSERT INTO tblCodeXGLAcct (CodeTypeID, CodeID, WarehouseID, "
                            "PostToGL, GLAcct) VALUES ('AdjReason', 'SH', %1, 1, '5100');"
                            "INSERT INTO tblLogAdjust (LogID, ProductID, ProductCatID, AdjQty, "
                            "AdjReasonID, TransDate, SumPurchaseCost, PostedPurchaseCost) "
                            "VALUES (%2, %3, %4, -2, 'SH', '2026-03-06 18:00', 0, 0)")
                 .arg(warehouse)
                 .arg(log)
                 .arg(bought)
                 .arg(purchased));
        const long o = key(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, "
                                          "WarehouseID, PickedUp, PickUpDate, ConfirmedDate, "
                                          "PostToGLDate, OrderType) VALUES ('O1', %1, %2, 1, "
                                          "'2026-03-10', '2026-03-10', '2026-03-10', 'Order') "
                                          "RETURNING OrderID")
                               .arg(agency)
                               .arg(warehouse));
        const long line = key(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductID, "
                                             "ProductCatID, SumInventory, GLPostedInventory) "
                                             "VALUES (%1, %2, %3, 0, 0) RETURNING OrderDetID")
                                  .arg(o)
                                  .arg(bought)
                                  .arg(purchased));
        // This row ties the order line to the receipt line it was picked from. The order's value
        // comes through it: 4 at 2.5 is 10, although SumInventory on the order line is 0.
        exec(QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, "
                            "OrderDetID, Quantity, Weight) VALUES (%1, %2, %3, %4, 4, 1)")
                 .arg(log)
                 .arg(bought)
                 .arg(purchased)
                 .arg(line));
    }
    long category(const char *name, int isPurchased)
    {
        return key(QStringLiteral("INSERT INTO tblProductCat (ProductCatName, Purchased, "
                                  "GLInventory, GLCOGS, AccruedPayable) VALUES ('%1', %2, "
                                  "'1300', '5000', '2100') RETURNING ProductCatID")
                       .arg(QLatin1String(name))
                       .arg(isPurchased));
    }
    long product(const char *ref, long cat)
    {
        return key(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductCatID) VALUES "
                                  "('%1', %2) RETURNING ProductID")
                       .arg(QLatin1String(ref))
                       .arg(cat));
    }
    QStringList lines(const char *ref) { return ledgerLines(QString::fromLatin1(ref)); }
    long purchased = 0, donated = 0, log = 0;
};

TEST_F(InventoryGL, ReceiptsAdjustmentsAndOrdersPostTheirValueAndLaterOnlyTheChange)
{
    // An assertion rather than an expectation, since the checks below mean nothing after a failed
    // run; the dialog texts are printed to show why it stopped.
    ASSERT_TRUE(run()) << shown.texts().join(';').toStdString();
    // Received 25 into inventory; a shrink of 5 out of it (the reason's account debited); 10
    // ordered out to cost of goods. The donated line stays out while donations are not posted.
    EXPECT_EQ(lines("L1"), (QStringList{"2100:0.00:25.00", "1300:25.00:0.00", "5100:5.00:0.00",
                                        "1300:0.00:5.00"}));
    EXPECT_EQ(lines("O1"), (QStringList{"5000:10.00:0.00", "1300:0.00:10.00"}));
    // The reason's name is cut to 20 characters in the remark, "Shrink damaged in th". The comma
    // searched for is the separator of string_agg, so a match proves that the remark ends there.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(Remark, ',' ORDER BY ItemID) FROM "
                                   "%1.tblGLDailyDet")
                        .arg(g))
                  .toString()
                  .contains(QStringLiteral("Shrink damaged in th,")),
              true);
    EXPECT_EQ(number(QStringLiteral("SELECT GLPostedInventory FROM tblLogDet WHERE "
                                    "ProductCatID = %1")
                         .arg(donated)),
              0);
    // The posted cost keeps the sign of the adjusted quantity, here negative for stock taken out.
    EXPECT_EQ(number("SELECT PostedPurchaseCost FROM tblLogAdjust"), -5);
    EXPECT_EQ(number("SELECT GLPostedInventory FROM tblOrderDet"), 10);

    // The donor value raised to 3: each posts its difference once.
    exec("UPDATE tblLogDet SET DonorValue = 3");
    ASSERT_TRUE(run());
    // mid(4) skips the four lines of the first run. The receipt is now worth 10 at 3 = 30 with 25
    // posted, leaving 5; the shrink is worth 6 with 5 posted, leaving 1.
    EXPECT_EQ(lines("L1").mid(4), (QStringList{"2100:0.00:5.00", "1300:5.00:0.00",
                                               "5100:1.00:0.00", "1300:0.00:1.00"}));
    // 4 at 3 is 12, of which 10 was posted before.
    EXPECT_EQ(lines("O1").mid(2), (QStringList{"5000:2.00:0.00", "1300:0.00:2.00"}));
    // The earlier messages are dropped so that the one looked for can only come from the third
    // run.
    shown.clear();
    ASSERT_TRUE(run());
    EXPECT_TRUE(shown.wasShown(QStringLiteral("No records to transfer to GL")));
    EXPECT_EQ(ledgerSum("Debit"), ledgerSum("Credit"));
}

TEST_F(InventoryGL, WarehouseAccountsLeaveOtherCombinationsUnpostedAndDonationsPostWhenAsked)
{
    // One row in tblProductCatWhGL is enough to make the accounts go by warehouse and category:
    // the purchased category has none here, and the accounts on the category itself are not used
    // in its place.
    exec(QStringLiteral("UPDATE tblFoodbank SET PostDonated = 1; INSERT INTO tblProductCatWhGL "
                        "(WarehouseID, ProductCatID, GLInventory, GLCOGS, AccruedPayable) "
                        "VALUES (%1, %2, '1300', '5000', '2100')")
             .arg(warehouse)
             .arg(donated));
    ASSERT_TRUE(run()) << shown.texts().join(';').toStdString();
    // Only the donated category has warehouse accounts: its receipt line alone posts.
    EXPECT_EQ(lines("L1"), (QStringList{"2100:0.00:25.00", "1300:25.00:0.00"}));
    // The order holds the purchased product, so it has no accounts either.
    EXPECT_TRUE(lines("O1").isEmpty());
    // What could not be posted keeps a posted amount of 0 and so remains to be posted by a later
    // run.
    EXPECT_EQ(number(QStringLiteral("SELECT GLPostedInventory FROM tblLogDet WHERE "
                                    "ProductCatID = %1")
                         .arg(purchased)),
              0);
    EXPECT_EQ(number("SELECT PostedPurchaseCost FROM tblLogAdjust"), 0);
}

TEST_F(InventoryGL, WithoutTheLedgerPackageTheRegisterPrintsAndTheRowsAreMarked)
{
    exec("UPDATE tblFoodbank SET ZARNGLInUse = 0");
    ASSERT_TRUE(run()) << shown.texts().join(';').toStdString();
    // No staged lines are left behind, yet the posted amounts below are the same as after a run
    // with the ledger.
    EXPECT_EQ(number("SELECT count(*) FROM tblGLInterface"), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT GLPostedInventory FROM tblLogDet WHERE "
                                    "ProductCatID = %1")
                         .arg(purchased)),
              25);
    EXPECT_EQ(number("SELECT PostedPurchaseCost FROM tblLogAdjust"), -5);
    EXPECT_EQ(number("SELECT GLPostedInventory FROM tblOrderDet"), 10);
    EXPECT_TRUE(lines("L1").isEmpty());
}

// A product received on one receipt under two categories, the value of one line taken back on
// the other: what nets to zero counts as posted without a line; a product whose lines do not net
// to zero keeps its value to post.
TEST_F(InventoryGL, AProductsReceiptLinesThatNetToZeroAcrossCategoriesAreMarked)
{
    // SetUp keeps the product ids in local variables, so they are read back by reference.
    const long bought = key("SELECT ProductID FROM tblProduct WHERE ProductRef = 'P1'");
    const long given = key("SELECT ProductID FROM tblProduct WHERE ProductRef = 'P2'");
    const long other = category("Bought too", 1), moreGiven = category("Given too", 0);
    // Product P1 gets 4 and -4, which net to 0; P2 gets 3 and -2, which leave 1. Each pair lies on
    // one receipt under two categories, so the sum has to be taken per product and not per
    // category.
    exec(QStringLiteral("UPDATE tblLogDet SET SumPCost = CASE WHEN ProductID = %2 THEN 4 ELSE 3 "
                        "END WHERE LogID = %1; "
                        "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, SumPCost, "
                        "GLPostedInventory, ReceivedDate) VALUES (%1, %2, %3, -4, 0, "
                        "'2026-03-05 09:00'), (%1, %4, %5, -2, 0, '2026-03-05 09:00')")
             .arg(log)
             .arg(bought)
             .arg(other)
             .arg(given)
             .arg(moreGiven));
    PgConnection &c = db.data_db();
    // Called without a run, so a posted amount that changes below was changed by this pass alone.
    perform(c, [&] { gl::markZeroSumLeftovers(c); });
    // Each entry reads product:value:posted. The lines of P1 take their own value as posted, -4
    // and 4, while both lines of P2 stay at 0.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(ProductID || ':' || SumPCost::numeric(19,2) "
                                   "|| ':' || GLPostedInventory::numeric(19,2), ' ' ORDER BY "
                                   "ProductID, SumPCost) FROM tblLogDet WHERE LogID = %1")
                      .arg(log))
                  .toString(),
              QStringLiteral("%1:-4.00:-4.00 %1:4.00:4.00 %2:-2.00:0.00 %2:3.00:0.00")
                  .arg(bought)
                  .arg(given));
}

// A site with years of receipts, their value long posted: the pass over what nets to zero finds
// the few lines still to post by their index and leaves a line with value to post as it is.
TEST_F(InventoryGL, TheZeroSumPassReadsOnlyTheReceiptLinesStillToPost)
{
    const long bought = key("SELECT ProductID FROM tblProduct WHERE ProductRef = 'P1'");
    // The 20000 added lines have 7.5 of 7.5 posted and so nothing left to do, while the line of L1
    // has 25 to post. ANALYZE gives the planner the new table sizes; without it the choice between
    // index and full scan could rest on stale figures. The % in LIKE 'H%' is not followed by a
    // digit, so arg() leaves it alone.
    exec(QStringLiteral("INSERT INTO tblLog (LogRef, LogType, WarehouseID, PrintedReceipt) "
                        "SELECT 'H' || g, 'Receipt', %1, 1 FROM generate_series(1, 20000) g; "
                        "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, SumPCost, "
                        "GLPostedInventory, ReceivedDate) SELECT LogID, %2, %3, 7.5, 7.5, "
                        "'2025-01-01' FROM tblLog WHERE LogRef LIKE 'H%'; "
                        "UPDATE tblLogDet SET SumPCost = 25 WHERE LogID = %4 AND ProductID = %2; "
                        "ANALYZE tblLog; ANALYZE tblLogDet")
             .arg(warehouse)
             .arg(bought)
             .arg(purchased)
             .arg(log));
    PgConnection &c = db.data_db();
    // pg_stat_xact_user_tables counts the scans of the current transaction only, so the counters
    // are read in the same block as the pass. The table name is in lower case because PostgreSQL
    // folds unquoted names.
    const Recordset scans = perform(c, [&] {
        gl::markZeroSumLeftovers(c);
        return c.query(QStringLiteral("SELECT seq_scan, idx_scan FROM pg_stat_xact_user_tables "
                                      "WHERE schemaname = current_schema() AND "
                                      "relname = 'tbllogdet'"));
    });
    EXPECT_EQ(scans.Fields(0).toLong(), 0) << "every receipt line was read";
    // Without this check a pass that never touched the table would also satisfy the one above.
    EXPECT_GT(scans.Fields(1).toLong(), 0);
    // 25 does not net to zero, so the line must not be marked as posted.
    EXPECT_EQ(number(QStringLiteral("SELECT GLPostedInventory FROM tblLogDet WHERE LogID = %1 "
                                    "AND ProductID = %2")
                         .arg(log)
                         .arg(bought)),
              0);
}

} // namespace
