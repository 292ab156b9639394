/*
 * Checks what becomes of stock committed to an order line when it is picked, picked up, released
 * or given a new weight. One fixture supplies the order and its line, and aliases of it give the
 * operations test suites of their own. The tests place committed rows, with free rows beside them
 * where needed, call ds, and read back stock rows, order fields and journal entries. Quantities
 * and weights passed by reference also carry results back, so the tests set them again before
 * using them in another call.
 */
#include "dataserver/stock/AdjReasons.h"
#include "tests/dataserver/stock/StockTest.h"

using namespace quiv;
using quiv::test::StockRows;

namespace {

// An order with a line of 20 units of product p, and helpers for committed rows.
class OrderStock : public quiv::test::StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        p = rows.product(QStringLiteral("P"), cat, 2);
        line(r1, p, 40);
        // The date is the order's pickup date, which the pickup test expects to find later as the
        // shipping date.
        order = rows.order(agency, wh, false, QStringLiteral("2024-05-02"));
        od = rows.orderLine(order, p, cat, 20);
        shelf = rows.location(wh, QStringLiteral("S1"));
    }
    // Places a row that belongs to the order line; orderDetID is what makes it committed instead
    // of free. Location 0 stands for bulk. The returned id lets a test follow the row through
    // splits, merges and deletion.
    long committed(int qty, long location = 0, double weight = 2, long pallet = 0)
    {
        StockRows::Placement pl;
        pl.logID = r1;
        pl.productID = p;
        pl.categoryID = cat;
        pl.warehouseID = wh;
        pl.locationID = location ? location : bulk;
        pl.palletID = pallet;
        pl.quantity = qty;
        pl.weight = weight;
        pl.orderDetID = od;
        return rows.placement(pl);
    }
    long order = 0, od = 0, p = 0, shelf = 0;
};

using Picking = OrderStock;

// 15 units take row a whole and 5 of the 10 in row b, which leaves 5 units of the line still to
// pick.
TEST_F(Picking, PicksRowsAtTheLocationAndSplitsTheLast)
{
    const long a = committed(10);
    const long b = committed(10);
    long qty = 15;
    ds.Set_Picked(order, od, qty, bulk, QStringLiteral("pat"));
    EXPECT_EQ(qty, 0);
    // The unpicked remainder is a new row that stays committed to the line. Its id is expected to
    // be b + 1, so no other stock row may be inserted between placing b and the pick.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(LogDetDetID || ':' || Quantity || ':' || "
                                  "COALESCE(PickedQty::text, '-') || ':' || "
                                  "COALESCE(PickedBy, '-') || ':' || OrderDetID, ',' ORDER BY "
                                  "LogDetDetID) FROM tblLogDetDet")),
              QStringLiteral("%1:10:10:pat:%3,%2:5:5:pat:%3,%4:5:-:-:%3")
                  .arg(a)
                  .arg(b)
                  .arg(od)
                  .arg(b + 1));
    // 5 committed units are still open, so the line has no completion date yet.
    EXPECT_TRUE(value(QStringLiteral("SELECT PickedCompleteDate FROM tblOrderDet")).isNull());

    // The rest, with more than there is: the excess comes back; the line and, its only line,
    // the order are complete.
    qty = 8;
    ds.Set_Picked(order, od, qty, bulk, QStringLiteral("pat"));
    EXPECT_EQ(qty, 3);
    // 15 from the first call and 5 from the second; the 3 units handed back are not counted.
    EXPECT_EQ(number(QStringLiteral("SELECT PickedQty FROM tblOrderDet")), 20);
    EXPECT_EQ(text(QStringLiteral("SELECT PickedCompleteBy FROM tblOrder")), QStringLiteral("pat"));
}

TEST_F(Picking, CompletionCountsEveryLocation)
{
    // Only 14 of the 20 ordered units have stock. Picking these 14 is enough to complete the order
    // below, so completion goes by the committed rows and not by the ordered quantity.
    committed(10);
    committed(4, shelf);
    const long other = rows.orderLine(order, p, cat, 3); // no stock: complete on any call
    long qty = 10;
    ds.Set_Picked(order, od, qty, bulk, QStringLiteral("pat"));
    // The 10 units at bulk are picked, but the 4 on the shelf are not, and the line has to wait
    // for them.
    EXPECT_TRUE(value(QStringLiteral("SELECT PickedCompleteDate FROM tblOrderDet WHERE "
                                     "OrderDetID = %1")
                          .arg(od))
                    .isNull());
    // There is nothing to pick, so the call only closes the line and records its 3 ordered units
    // as picked. That leaves od as the one open line for the last pick to complete.
    qty = 0;
    ds.Set_Picked(order, other, qty, bulk, QStringLiteral("pat"));
    EXPECT_EQ(
        number(
            QStringLiteral("SELECT PickedQty FROM tblOrderDet WHERE OrderDetID = %1").arg(other)),
        3);
    qty = 4;
    ds.Set_Picked(order, od, qty, shelf, QStringLiteral("pat"));
    EXPECT_FALSE(value(QStringLiteral("SELECT PickedCompleteDate FROM tblOrder")).isNull());
    // Line 0 is free stock, never picked.
    EXPECT_THROW(ds.Set_Picked(order, 0, qty, bulk, QStringLiteral("pat")), DataServerError);
}

TEST_F(Picking, AFailedStatementLeavesTheStockAsItWas)
{
    committed(10);
    committed(10);
    const QString before = stockState();
    // A pick updates the order line and the stock rows. Whichever of the two fails, the other must
    // not stay written.
    for (const char *table : {"tblOrderDet", "tblLogDetDet"}) {
        SCOPED_TRACE(table);
        failOn(QLatin1String(table), QStringLiteral("UPDATE"));
        long qty = 20;
        EXPECT_THROW(ds.Set_Picked(order, od, qty, bulk, QStringLiteral("pat")), DataServerError);
        // The quantity is passed by reference, but a failed call must leave it alone, or a caller
        // that tries again would pick too few units.
        EXPECT_EQ(qty, 20);
        EXPECT_EQ(stockState(), before);
        stopFailing(QLatin1String(table));
    }
}

// Receipt r2 has a line for each product, but only p has committed stock there. Its line for p2
// therefore stays without a date, while the product p2 itself is stamped because the order asks
// for it.
TEST_F(OrderStock, PickupStampsTheReceiptLinesAndProducts)
{
    const long p2 = rows.product(QStringLiteral("P2"), cat, 1);
    const long r2 = rows.receipt(wh, QStringLiteral("R2"), QStringLiteral("Receipt"), donor);
    line(r2, p, 10);
    line(r2, p2, 10);
    committed(5);
    // Written out in full because committed() places its rows on r1 only.
    StockRows::Placement pl;
    pl.logID = r2;
    pl.productID = p;
    pl.categoryID = cat;
    pl.warehouseID = wh;
    pl.locationID = bulk;
    pl.quantity = 5;
    pl.weight = 2;
    pl.orderDetID = od;
    rows.placement(pl);
    rows.orderLine(order, p2, cat, 1); // no stock: its product is stamped all the same
    EXPECT_TRUE(ds.Confirm_Order_LogDets(order));
    // The lines get the order's pickup date and not the day of the call.
    EXPECT_EQ(
        text(QStringLiteral("SELECT string_agg(LogID || ':' || ProductID || ':' || "
                            "COALESCE(LastShipDate::date::text, '-'), ',' ORDER BY LogID, "
                            "ProductID) FROM tblLogDet")),
        QStringLiteral("%1:%2:2024-05-02,%3:%2:2024-05-02,%3:%4:-").arg(r1).arg(p).arg(r2).arg(p2));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblProduct WHERE LastShipped = "
                                    "'2024-05-02'")),
              2);
    // An order picked up before a product's last shipment leaves the later date.
    exec(QStringLiteral("UPDATE tblProduct SET LastShipped = '2024-06-01' WHERE ProductID = %1")
             .arg(p2));
    EXPECT_TRUE(ds.Confirm_Order_LogDets(order));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(LastShipped::date::text, ',' ORDER BY "
                                  "ProductID) FROM tblProduct WHERE ProductID IN (%1, %2)")
                       .arg(p)
                       .arg(p2)),
              QStringLiteral("2024-05-02,2024-06-01"));
    EXPECT_EQ(number(QStringLiteral("SELECT SumCommitted FROM tblLogDet WHERE LogID = %1").arg(r2)),
              5);

    // Without a pickup date: two notices, False, nothing changed.
    exec(QStringLiteral("UPDATE tblOrder SET PickUpDate = NULL; UPDATE tblLogDet SET "
                        "LastShipDate = NULL"));
    const QString before = stockState();
    // Drops earlier notices, so the count below covers this call alone.
    shown.clear();
    EXPECT_FALSE(ds.Confirm_Order_LogDets(order));
    ASSERT_EQ(shown.shown().size(), 2);
    EXPECT_EQ(shown.texts().first(), QStringLiteral("Confirm Order Logs did not complete!"));
    EXPECT_EQ(stockState(), before);
}

using Release = OrderStock;

// Releasing 10 of 12 units frees the 4 of the first row, which is deleted, and 6 of the 8 in the
// second, which keeps 2 committed. The free rows stand where their units stood, at bulk and on the
// shelf.
TEST_F(Release, UnitsWithoutFreePartnersBecomeNewFreeRows)
{
    const long four = committed(4, 0, 2);
    const long eight = committed(8, shelf, 2);
    ds.UnAllocate(QStringLiteral("ann"), od, 10);
    EXPECT_EQ(
        number(
            QStringLiteral("SELECT COUNT(*) FROM tblLogDetDet WHERE LogDetDetID = %1").arg(four)),
        0);
    EXPECT_EQ(number(row(eight, "Quantity")), 2);
    EXPECT_EQ(number(row(eight, "OrderDetID")), od);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(Quantity || ':' || LocationID || ':' || "
                                  "EnteredBy, ',' ORDER BY LogDetDetID) FROM tblLogDetDet WHERE "
                                  "OrderDetID = 0")),
              QStringLiteral("4:%1:Order Adjust,6:%2:Order Adjust").arg(bulk).arg(shelf));
    EXPECT_EQ(number(QStringLiteral("SELECT SumCommitted FROM tblLogDet")), 2);
}

TEST_F(Release, ComponentAdjustmentWritesTheReturnedUnitsOff)
{
    committed(4);
    committed(8, shelf);
    // The last argument turns the release into a write-off: each released part gets a negative
    // entry, -4 and -6, and no free units remain, where a plain release would leave 10.
    ds.UnAllocate(QStringLiteral("ann"), od, 10, 0, true);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(AdjQty || ':' || AdjReasonID, ',' ORDER BY "
                                  "LogAdjustID) FROM tblLogAdjust")),
              QStringLiteral("-4:00,-6:00"));
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID = 0")), 0);
}

TEST_F(Release, AWholeReleaseMergesOrFreesInPlace)
{
    // No order line is set, so this row is free. It shares receipt, product and location with
    // `merged` and takes in its units; `alone` has no such partner on the shelf and is freed where
    // it is.
    StockRows::Placement free;
    free.logID = r1;
    free.productID = p;
    free.categoryID = cat;
    free.warehouseID = wh;
    free.locationID = bulk;
    free.quantity = 6;
    free.weight = 1;
    const long partner = rows.placement(free);
    const long merged = committed(2, 0, 4);
    const long alone = committed(5, shelf);
    // Gives the row a full set of picking marks, so the check below can show that the release
    // clears them.
    exec(QStringLiteral("UPDATE tblLogDetDet SET PickedQty = 5, PickedBy = 'pat', PickedDate = "
                        "'2024-05-01', PickedUp = '2024-05-02' WHERE LogDetDetID = %1")
             .arg(alone));
    // A quantity of 0 releases everything committed to the line.
    ds.UnAllocate(QStringLiteral("ann"), od, 0);
    EXPECT_EQ(
        number(
            QStringLiteral("SELECT COUNT(*) FROM tblLogDetDet WHERE LogDetDetID = %1").arg(merged)),
        0);
    EXPECT_EQ(number(row(partner, "Quantity")), 8);
    // 6 units at 1 and 2 at 4 weigh 14 together, which is 1.75 for each of the 8.
    EXPECT_DOUBLE_EQ(real(row(partner, "Weight")), (6 * 1 + 2 * 4) / 8.0);
    // concat_ws leaves out a NULL but keeps an empty string, which is why six values give only
    // five fields. The closing t says that the row now carries today's date.
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws(':', OrderDetID, PickedQty, PickedBy, "
                                  "PickedUp, EnteredBy, TransDate::date = CURRENT_DATE) FROM "
                                  "tblLogDetDet WHERE LogDetDetID = %1")
                       .arg(alone)),
              QStringLiteral("0:0::Order Adjust:t")); // picked up in an earlier month
    // 6 + 2 + 5: a release changes who holds the units, not how many there are.
    EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 13);
    // Line 0 would be all free stock.
    EXPECT_THROW(ds.UnAllocate(QStringLiteral("ann"), 0, 0), DataServerError);
}

TEST_F(Release, NewPalletsAreMarkedPrintedOnlyWhenPrinted)
{
    rows.settings(false, true);
    committed(4);
    // The answer has to be queued before the call, which asks its question while it runs.
    shown.queueNo();
    ds.UnAllocate(QStringLiteral("ann"), od, 3);
    // Of the 4 committed units 3 are released, so exactly one row is free and its pallet is the
    // new one.
    const long pallet = number(QStringLiteral("SELECT PalletID FROM tblLogDetDet WHERE "
                                              "OrderDetID = 0"));
    EXPECT_GT(pallet, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT OriginalQty || ':' || Printed FROM tblPallet WHERE "
                                  "PalletID = %1")
                       .arg(pallet)),
              QStringLiteral("3:0"));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Do you want to print new Pallet Tag?")));
}

TEST_F(Release, AFailedStatementLeavesTheStockAsItWas)
{
    // With these settings a release creates pallets, and the true passed below makes it write the
    // journal. Both are needed for the call to reach each of the statements that are made to fail.
    rows.settings(false, true);
    committed(4);
    committed(8, shelf);
    const QString before = stockState();
    for (const auto &[table, ops] :
         {std::pair{"tblLogDetDet", "INSERT"}, std::pair{"tblPallet", "INSERT"},
          std::pair{"tblLogAdjust", "INSERT"}, std::pair{"tblLogDetDet", "UPDATE"}}) {
        SCOPED_TRACE(table);
        failOn(QLatin1String(table), QLatin1String(ops));
        shown.clear();
        EXPECT_THROW(ds.UnAllocate(QStringLiteral("ann"), od, 10, 0, true), DataServerError);
        EXPECT_EQ(stockState(), before);
        EXPECT_TRUE(shown.shown().isEmpty()); // no question for what was not stored
        stopFailing(QLatin1String(table));
    }
}

} // namespace

namespace {

using MixedCommit = OrderStock;

TEST_F(MixedCommit, TheLastRowTakesTheNewWeightAndFreeRowsTheDifference)
{
    const long first = committed(4, 0, 2);
    const long last = committed(6, shelf, 2);
    exec(QStringLiteral("UPDATE tblLogDetDet SET TransDate = '2024-02-01' WHERE LogDetDetID = %1")
             .arg(last));
    StockRows::Placement free;
    free.logID = r1;
    free.productID = p;
    free.categoryID = cat;
    free.warehouseID = wh;
    free.locationID = shelf;
    free.quantity = 10;
    free.weight = 2;
    // Stands at the same location as the last committed row, so it can give up the weight which
    // that row gains.
    const long freeRow = rows.placement(free);
    long qty = 10;
    double weight = 26; // 8 on the first row, 18 on the last: 6 heavier
    EXPECT_TRUE(ds.MixedProductCommit(od, QStringLiteral("**AOC**"), QStringLiteral("c"),
                                      QStringLiteral("ann"), qty, weight));
    // Both arguments come back as the last row's share: 10 - 4 units and 26 - 8 in weight.
    EXPECT_EQ(qty, 6);
    EXPECT_DOUBLE_EQ(weight, 18);
    EXPECT_DOUBLE_EQ(real(row(first, "Weight")), 2);
    EXPECT_DOUBLE_EQ(real(row(last, "Weight")), 3);
    // The place keeps its weight: the free row gives up what the committed one took.
    EXPECT_DOUBLE_EQ(real(row(freeRow, "Weight")), (32 - 18) / 10.0);
    // The shelf weighed 12 + 20 before and weighs 18 + 14 now. The total is the same, so there is
    // nothing to journal.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogAdjust")), 0);

    // No free stock left at the place: the change is journalled.
    exec(QStringLiteral("DELETE FROM tblLogDetDet WHERE LogDetDetID = %1").arg(freeRow));
    // Set again because the first call left 6 and 18 in them. Of the 38.5 the first row keeps 8
    // and the last gets 30.5, which is 12.5 more than its present 18.
    qty = 10;
    weight = 38.5;
    EXPECT_TRUE(ds.MixedProductCommit(od, QStringLiteral("**AOC**"), QStringLiteral("c"),
                                      QStringLiteral("ann"), qty, weight));
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', LogDetDetID, AdjQty, AdjWeight, "
                                  "AdjReasonID, Comments, UserName) FROM tblLogAdjust")),
              QStringLiteral("%1|0|12.5|**AOC**|c|ann").arg(last));
    // The same weight again: nothing to journal.
    qty = 10;
    weight = 38.5;
    ds.MixedProductCommit(od, QStringLiteral("**AOC**"), QStringLiteral("c"), QStringLiteral("ann"),
                          qty, weight);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogAdjust")), 1);
}

TEST_F(MixedCommit, FailuresAreShownAndChangeNothing)
{
    // No row is committed to the line yet, so there is nothing that could take the new weight.
    long qty = 5;
    double weight = 10;
    EXPECT_FALSE(ds.MixedProductCommit(od, QStringLiteral("**AOC**"), {}, QStringLiteral("ann"),
                                       qty, weight));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("There is a problem with the product committed "
                                              "to this order detail. Please review this "
                                              "carefully.")));
    committed(4);
    committed(6);
    const QString before = stockState();
    shown.clear();
    qty = 4; // nothing left for the last row
    EXPECT_FALSE(ds.MixedProductCommit(od, QStringLiteral("**AOC**"), {}, QStringLiteral("ann"),
                                       qty, weight));
    ASSERT_EQ(shown.shown().size(), 1);
    EXPECT_EQ(shown.shown().first().title, QStringLiteral("Mixed Product Commit"));
    // No free row can absorb the difference, so the last row's change from 12 to 99 - 8 = 91 must
    // be journalled and the INSERT is reached. The failure comes back as false here, whereas
    // Set_Picked and UnAllocate throw.
    failOn(QStringLiteral("tblLogAdjust"), QStringLiteral("INSERT"));
    qty = 10;
    weight = 99;
    EXPECT_FALSE(ds.MixedProductCommit(od, QStringLiteral("**AOC**"), {}, QStringLiteral("ann"),
                                       qty, weight));
    EXPECT_EQ(stockState(), before);
}

} // namespace
