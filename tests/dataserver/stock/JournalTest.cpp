/*
 * Runs stock adjustments against a test database and compares the placements in tblLogDetDet and
 * the journal in tblLogAdjust with worked figures. The first tests call the two lower steps
 * directly: saving one journal row for a placement, and inserting one placement for a receipt
 * line. The later ones go through Make_LogAdjustment, which spreads a change over several
 * placements and journals it. They share a fixture whose receipt line of 45 units is split over
 * three placements. Tests that make several calls empty the journal in between, so that a count
 * covers the latest call alone.
 */
#include "dataserver/stock/AdjReasons.h"
#include "tests/dataserver/stock/StockTest.h"

using namespace quiv;
using quiv::test::StockRows;

namespace {

class Journal : public quiv::test::StockTest
{
protected:
    Recordset journal()
    {
        // Ordering by the key puts the rows in the order they were written. The tests read fields
        // straight from the first row, so they check the record count before that.
        return c().query(QStringLiteral(
            "SELECT LogDetDetID, LogID, ProductID, WarehouseID, OrigQty, AdjQty, AdjWeight, "
            "Weight, DonorValue, SumServiceFee, SumPurchaseCost, AdjReasonID, PalletID, "
            "UserName, Comments, TransDate FROM tblLogAdjust ORDER BY LogAdjustID"));
    }
    long journalCount() { return number(QStringLiteral("SELECT COUNT(*) FROM tblLogAdjust")); }
    // The receipt line recordset that the callers hand over.
    Recordset lineOf(long log, long p)
    {
        return c().query(QStringLiteral("SELECT * FROM tblLogDet WHERE LogID = %1 AND "
                                        "ProductID = %2")
                             .arg(log)
                             .arg(p));
    }
};

TEST_F(Journal, SavesOneRowValuedFromThePlacement)
{
    // A category that charges both: fee 0.2 a pound, cost 3 a unit from the receipt line.
    const long charged = rows.category(QStringLiteral("Charged"), true, true);
    // With this default amount, a change of -3 units at 2.5 pounds carries a fee of -3 * 2.5 * 0.2
    // = -1.5.
    exec(QStringLiteral("INSERT INTO tblServiceFee (ServiceFeeRef, DefaultAmount) "
                        "VALUES ('F', 0.2)"));
    struct Case
    {
        bool mixed;
        long adjQty;
        // The weight handed to the call. The 99 in the first case must be ignored: a plain product
        // gets -3 * 2.5 = -7.5 instead.
        double passed;
        double adjWeight;
        double fee;
        double cost;
    };
    // The third case separates the two weights: the journal keeps the passed 37.5, but the fee is
    // 5 * 2.5 * 0.2 = 2.5, not 37.5 * 0.2 = 7.5. Cost follows the units alone, 5 * 3 = 15, so the
    // weight-only change costs nothing.
    const Case cases[] = {
        {false, -3, 99, -7.5, -1.5, -9}, // a plain product's weight follows its quantity
        {false, 0, 4.5, 4.5, 0, 0},      // a weight-only change
        {true, 5, 37.5, 37.5, 2.5, 15},  // mixed: the weight passed; the fee on the unit weight
        {true, 2, 0, 0, 1, 6},           // an omitted weight is 0
    };
    int i = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(i);
        // Each case gets its own product, so no line or placement of an earlier case can affect
        // its figures.
        const long p = rows.product(QStringLiteral("P%1").arg(i++), charged, 2.5, k.mixed);
        StockRows::Line l;
        l.logID = r1;
        l.productID = p;
        l.categoryID = charged;
        l.received = 10;
        l.unitCost = 3;
        rows.line(l);
        StockRows::Placement pl;
        pl.logID = r1;
        pl.productID = p;
        pl.categoryID = charged;
        pl.warehouseID = wh;
        pl.locationID = bulk;
        pl.quantity = 10;
        pl.weight = 2.5;
        pl.palletID = 7;
        const long id = rows.placement(pl);
        // The value is set on the placement and expected again in the journal row, which shows
        // that it is carried over.
        exec(QStringLiteral("UPDATE tblLogDetDet SET DonorValue = 1.25 WHERE LogDetDetID = %1")
                 .arg(id));
        // Clears the rows of earlier cases, so the count of 1 below belongs to this call.
        exec(QStringLiteral("DELETE FROM tblLogAdjust"));
        // The apostrophe in the comment checks that a quote reaches the table unchanged instead of
        // ending the SQL text.
        EXPECT_TRUE(ds.Save_tblLogAdjust(id, 0, QStringLiteral("it's"), QStringLiteral("A"),
                                         QStringLiteral("B"), 10, k.adjQty, QStringLiteral("01"),
                                         QStringLiteral("ann"), 7, k.passed));
        Recordset j = journal();
        ASSERT_EQ(j.RecordCount(), 1);
        EXPECT_EQ(j.Fields(QStringLiteral("LogDetDetID")).toLong(), id);
        EXPECT_EQ(j.Fields(QStringLiteral("LogID")).toLong(), r1);
        EXPECT_EQ(j.Fields(QStringLiteral("WarehouseID")).toLong(), wh);
        EXPECT_EQ(j.Fields(QStringLiteral("OrigQty")).toLong(), 10);
        EXPECT_EQ(j.Fields(QStringLiteral("AdjQty")).toLong(), k.adjQty);
        EXPECT_DOUBLE_EQ(j.Fields(QStringLiteral("AdjWeight")).toDouble(), k.adjWeight);
        EXPECT_DOUBLE_EQ(j.Fields(QStringLiteral("Weight")).toDouble(), 2.5);
        EXPECT_DOUBLE_EQ(j.Fields(QStringLiteral("DonorValue")).toDouble(), 1.25);
        EXPECT_DOUBLE_EQ(j.Fields(QStringLiteral("SumServiceFee")).toDouble(), k.fee);
        EXPECT_DOUBLE_EQ(j.Fields(QStringLiteral("SumPurchaseCost")).toDouble(), k.cost);
        EXPECT_EQ(j.Fields(QStringLiteral("Comments")).toString(), QStringLiteral("it's"));
        EXPECT_EQ(j.Fields(QStringLiteral("PalletID")).toLong(), 7);
        EXPECT_TRUE(j.Fields(QStringLiteral("TransDate")).toDate().isValid());
    }

    // A category charging nothing stores no fee and no cost.
    const long p = rows.product(QStringLiteral("Plain"), cat, 2.5);
    line(r1, p, 4);
    const long id = place(r1, p, 4, 2.5);
    exec(QStringLiteral("DELETE FROM tblLogAdjust"));
    ds.Save_tblLogAdjust(id, 0, {}, {}, {}, 0, -3, QStringLiteral("01"), QStringLiteral("ann"), 0);
    EXPECT_EQ(real(QStringLiteral("SELECT SumServiceFee + SumPurchaseCost FROM tblLogAdjust")), 0);
}

TEST_F(Journal, PreReceiptsAreNotJournalledAndMissingRowsRaise)
{
    const long p = rows.product(QStringLiteral("P"), cat, 2);
    const long pre = rows.receipt(wh, QStringLiteral("PR1"), QStringLiteral("PreReceipt"), donor);
    line(pre, p, 5);
    const long id = place(pre, p, 5, 2);
    // The call reports success although it writes nothing, so a caller can't tell from the result
    // whether a row was journalled.
    EXPECT_TRUE(ds.Save_tblLogAdjust(id, 0, {}, {}, {}, 0, 5, adjreason::kReceivedQty,
                                     QStringLiteral("ann"), 0));
    EXPECT_EQ(journalCount(), 0);

    // No placement has this key. The call raises before anything is journalled, even though the
    // reason is the same as above.
    EXPECT_THROW(ds.Save_tblLogAdjust(id + 100, 0, {}, {}, {}, 0, 5, adjreason::kReceivedQty,
                                      QStringLiteral("ann"), 0),
                 DataServerError);
    EXPECT_EQ(journalCount(), 0);
}

TEST_F(Journal, InsertsOnePlacementAtTheChosenLocation)
{
    const long shelf = rows.location(wh, QStringLiteral("S1"));
    // The location's name now differs from its reference S1, so the first case can only match by
    // name and the second only by reference.
    exec(QStringLiteral("UPDATE tblLocation SET LocationName = 'Cooler' WHERE LocationID = %1")
             .arg(shelf));
    const long other = rows.location(wh, QStringLiteral("S2"));
    struct Case
    {
        bool useDefaults;
        QString defaultLoc;
        long passed;
        bool mixed;
        // The weight passed to the call. It counts for mixed products only: the 9 in the first
        // case is ignored and the line's 3 is stored.
        double weight;
        long location;
        double unitWeight;
    };
    // A passed location comes before the product's default, and the default before the warehouse's
    // own location, here bulk. The default counts only while UseDefaultRecpt is on.
    const Case cases[] = {
        {true, QStringLiteral("cooler"), 0, false, 9, shelf, 3}, // by name, any case
        {true, QStringLiteral("S1"), 0, false, 0, shelf, 3},     // by reference
        {true, QStringLiteral("Nowhere"), 0, false, 0, bulk, 3}, // no match: the warehouse's
        {false, QStringLiteral("S1"), 0, false, 0, bulk, 3},     // defaults not in use
        {true, QStringLiteral("S1"), other, false, 0, other, 3}, // the passed one wins
        {false, {}, 0, true, 0, bulk, 0},                        // mixed, no weight: 0
        {false, {}, 0, true, 1.75, bulk, 1.75},                  // mixed: the weight passed
    };
    int i = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(i);
        const long p = rows.product(QStringLiteral("P%1").arg(i++), cat, 2, k.mixed);
        exec(QStringLiteral("UPDATE tblProduct SET UseDefaultRecpt = %1, DefaultWHLoc = %2 "
                            "WHERE ProductID = %3")
                 .arg(k.useDefaults ? 1 : 0)
                 .arg(k.defaultLoc.isNull() ? QStringLiteral("NULL")
                                            : QStringLiteral("'%1'").arg(k.defaultLoc))
                 .arg(p));
        line(r1, p, 4);
        // The line's weight of 3 differs from the product's 2, so a stored 3 proves that the unit
        // weight comes from the line.
        exec(QStringLiteral("UPDATE tblLogDet SET Weight = 3 WHERE ProductID = %1").arg(p));
        // The counter was already raised when the product was named, so i is 1 in the first case.
        // That case inserts quantity 0 and must still get a row.
        const long id =
            ds.Insert_tblLogDetDet(lineOf(r1, p), i == 1 ? 0 : 6, wh, k.passed, k.weight);
        Recordset r =
            c().query(QStringLiteral("SELECT * FROM tblLogDetDet WHERE ProductID = %1").arg(p));
        ASSERT_EQ(r.RecordCount(), 1);
        EXPECT_EQ(r.Fields(QStringLiteral("LogDetDetID")).toLong(), id);
        EXPECT_EQ(r.Fields(QStringLiteral("LocationID")).toLong(), k.location);
        EXPECT_DOUBLE_EQ(r.Fields(QStringLiteral("Weight")).toDouble(), k.unitWeight);
        EXPECT_EQ(r.Fields(QStringLiteral("Quantity")).toLong(), i == 1 ? 0 : 6);
        // The new placement starts free: on no pallet and committed to no order.
        EXPECT_EQ(r.Fields(QStringLiteral("PalletID")).toLong(), 0);
        EXPECT_EQ(r.Fields(QStringLiteral("OrderDetID")).toLong(), 0);
        // The transaction date is stored without a time of day.
        EXPECT_EQ(r.Fields(QStringLiteral("TransDate")).toDate().time(), QTime(0, 0));
    }

    // A plain product's line without a unit weight is refused.
    const long p = rows.product(QStringLiteral("NoWeight"), cat, 2);
    line(r1, p, 4);
    // Unlike in the loop, no weight is set on the line after it is made. The count below confirms
    // that the refusal leaves no placement behind.
    EXPECT_THROW(ds.Insert_tblLogDetDet(lineOf(r1, p), 4, wh), DataServerError);
    EXPECT_EQ(rows.units(QStringLiteral("ProductID = %1").arg(p)), 0);
}

class LogAdjustment : public Journal
{
protected:
    void SetUp() override
    {
        // The base set-up has to run before the rows are made, as they use its r1 and cat.
        Journal::SetUp();
        p = rows.product(QStringLiteral("P"), cat, 2);
        line(r1, p, 45);
        exec(QStringLiteral("UPDATE tblLogDet SET Weight = 2 WHERE ProductID = %1").arg(p));
        // The three placements add up to the line's 45 units. Their different pallets, 0, 7 and 9,
        // fix the order in which a decrease reaches them.
        ten = place(r1, p, 10, 2, 0, 0);
        fifteen = place(r1, p, 15, 2, 0, 7);
        twenty = place(r1, p, 20, 2, 0, 9);
    }
    // The defaults suit a plain count correction. A weight of 0 leaves the journalled weight to
    // the units, at 2 each; original comes back as OrigQty where an increase makes a new
    // placement.
    Variant adjust(long qty, const QString &comment = QStringLiteral("count"), long weight = 0,
                   long original = 45)
    {
        return ds.Make_LogAdjustment(r1, p, cat, original, qty, comment, QStringLiteral("ann"), 0,
                                     3, weight);
    }
    QString quantities()
    {
        // Reads the whole table as pallet:quantity pairs. The key breaks ties, so two placements
        // without a pallet come out in the order they were made.
        return text(QStringLiteral("SELECT string_agg(PalletID || ':' || Quantity, ',' ORDER BY "
                                   "PalletID, LogDetDetID) FROM tblLogDetDet"));
    }
    QString journalRows()
    {
        // A NULL placement key becomes a dash. Otherwise the whole joined text would be NULL and
        // string_agg would drop the row unnoticed.
        return text(QStringLiteral("SELECT string_agg(COALESCE(LogDetDetID::text, '-') || ':' || "
                                   "AdjQty || ':' || AdjReasonID || ':' || AdjWeight, ',' ORDER "
                                   "BY LogAdjustID) FROM tblLogAdjust"));
    }
    long p = 0, ten = 0, fifteen = 0, twenty = 0;
};

TEST_F(LogAdjustment, DecreasesTakeRowsInPalletOrder)
{
    // The 30 units take all 10 without a pallet, all 15 on pallet 7 and 5 of the 20 on pallet 9.
    // Emptied rows are deleted, not kept at 0, and each row touched gets its own journal entry at
    // 2 a unit.
    EXPECT_TRUE(adjust(-30).toBool());
    EXPECT_EQ(quantities(), QStringLiteral("9:15"));
    EXPECT_EQ(journalRows(), QStringLiteral("%1:-10:99:-20,%2:-15:99:-30,%3:-5:99:-10")
                                 .arg(ten)
                                 .arg(fifteen)
                                 .arg(twenty));
}

TEST_F(LogAdjustment, ADecreaseUsedUpByWholeRowsStopsThere)
{
    // 10 + 15 uses up the 25 exactly, so the third row is untouched and no entry for 0 units is
    // journalled.
    adjust(-25);
    EXPECT_EQ(quantities(), QStringLiteral("9:20"));
    EXPECT_EQ(journalCount(), 2);
}

TEST_F(LogAdjustment, ADecreaseLargerThanTheFreeStockChangesNothing)
{
    // Committed stock is not free.
    place(r1, p, 50, 2, 0, 0);
    // Only the new row holds 50 units, so only that one becomes committed. The free stock stays at
    // 45, and a decrease of 46 fails although 95 units are there.
    exec(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 99 WHERE Quantity = 50"));
    const QString before = stockState();
    EXPECT_THROW(adjust(-46), DataServerError);
    EXPECT_EQ(stockState(), before);
}

TEST_F(LogAdjustment, IncreasesGoOnTheFirstFreeRowOrANewPlacement)
{
    // Bar codes off: onto the row with the lowest pallet number.
    adjust(4);
    EXPECT_EQ(quantities(), QStringLiteral("0:14,7:15,9:20"));
    EXPECT_EQ(journalRows(), QStringLiteral("%1:4:99:8").arg(ten));

    // Bar codes on: every receipt of stock gets its own placement, journalled on the line.
    rows.settings(false, true);
    exec(QStringLiteral("DELETE FROM tblLogAdjust"));
    // An original of 44 instead of the default 45 shows below that the passed figure is
    // journalled, not one counted from the rows.
    adjust(3, QStringLiteral("count"), 0, 44);
    EXPECT_EQ(quantities(), QStringLiteral("0:14,0:3,7:15,9:20"));
    Recordset j = journal();
    ASSERT_EQ(j.RecordCount(), 1);
    EXPECT_TRUE(j.Fields(QStringLiteral("LogDetDetID")).isNull());
    EXPECT_EQ(j.Fields(QStringLiteral("OrigQty")).toLong(), 44);
    EXPECT_EQ(j.Fields(QStringLiteral("AdjQty")).toLong(), 3);
    EXPECT_DOUBLE_EQ(j.Fields(QStringLiteral("AdjWeight")).toDouble(), 6);
    // The journal names the pallet passed by adjust(), while the new placement itself is on none,
    // as the 0:3 above shows.
    EXPECT_EQ(j.Fields(QStringLiteral("PalletID")).toLong(), 3);
    EXPECT_EQ(j.Fields(QStringLiteral("TransDate")).toDate().time(), QTime(0, 0));

    // The pallet assignment's comment: rows without pallet only, reason "**96**".
    exec(QStringLiteral("DELETE FROM tblLogAdjust; DELETE FROM tblLogDetDet WHERE PalletID = 0"));
    // Rows on pallets are not the assignment's: nothing to take.
    EXPECT_THROW(adjust(-5, adjreason::kAddedByAssignComment), DataServerError);
    EXPECT_EQ(quantities(), QStringLiteral("7:15,9:20"));
    EXPECT_EQ(journalCount(), 0);
    // The 11 differs from 5 * 2 = 10, so the journal shows the passed weight and not one worked
    // out from the units.
    adjust(5, adjreason::kAddedByAssignComment, 11);
    EXPECT_EQ(quantities(), QStringLiteral("0:5,7:15,9:20"));
    EXPECT_EQ(text(QStringLiteral("SELECT AdjReasonID || ':' || AdjWeight FROM tblLogAdjust")),
              QStringLiteral("**96**:11"));
}

TEST_F(LogAdjustment, PreReceiptsChangeStockWithoutJournal)
{
    const long pre = rows.receipt(wh, QStringLiteral("PR"), QStringLiteral("PreReceipt"), donor);
    line(pre, p, 5);
    exec(QStringLiteral("UPDATE tblLogDet SET Weight = 2 WHERE LogID = %1").arg(pre));
    // Called directly because adjust() is tied to receipt r1. The stock goes from 0 to 5, but no
    // journal row may appear.
    ds.Make_LogAdjustment(pre, p, cat, 0, 5, QStringLiteral("x"), QStringLiteral("ann"));
    EXPECT_EQ(rows.units(QStringLiteral("LogID = %1").arg(pre)), 5);
    EXPECT_EQ(journalCount(), 0);
}

TEST_F(LogAdjustment, AFailedStatementLeavesTheStockAsItWas)
{
    const QString before = stockState();
    // A decrease of 30 needs all three statements: it deletes the emptied rows, updates the last
    // one and inserts into the journal. Whichever of them fails, the work of the others must be
    // undone too.
    for (const auto &[table, ops] :
         {std::pair{"tblLogDetDet", "DELETE"}, std::pair{"tblLogDetDet", "UPDATE"},
          std::pair{"tblLogAdjust", "INSERT"}}) {
        SCOPED_TRACE(table);
        failOn(QLatin1String(table), QLatin1String(ops));
        EXPECT_THROW(adjust(-30), DataServerError);
        EXPECT_EQ(stockState(), before);
        // The failure has to be lifted before the next round, or that round could stop at the old
        // one and leave its own statement untested.
        stopFailing(QLatin1String(table));
    }
    // A failed adjustment must also close its transaction; a depth above 0 would pull later work
    // on this connection into it.
    EXPECT_EQ(ds.connection().transactionDepth(), 0);
}

} // namespace
