/*
 * Runs the pallet and inventory operations of the stock server against a database and compares the
 * stored rows afterwards. Each fixture's SetUp makes a product and its receipt lines; the tests
 * place stock rows on them, call ds, and read the outcome back as one joined string or as single
 * numbers. Refusals and failed statements are checked by taking stockState() before the call and
 * comparing it afterwards. The last test writes pallet rows directly and checks how given and
 * unset fields are stored.
 */
#include "dataserver/stock/AdjReasons.h"
#include "dataserver/stock/PalletRows.h"
#include "tests/dataserver/stock/StockTest.h"

using namespace quiv;
using quiv::test::StockRows;

namespace {

// Stock for putting units on pallet 500: one product on three receipts. The fixture makes only the
// lines and the pallet's own row; each test chooses which stock rows exist, and so how many units
// are free.
class AssignPallet : public quiv::test::StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        p = rows.product(QStringLiteral("P"), cat, 2.5);
        r2 = rows.receipt(wh, QStringLiteral("R2"), QStringLiteral("Receipt"), donor);
        r3 = rows.receipt(wh, QStringLiteral("R3"), QStringLiteral("Receipt"), donor);
        // The dates rise from r1 to r3, which is the order in which the first test expects the
        // units to be taken.
        line(r1, p, 30, {}, QStringLiteral("2024-01-01"));
        line(r2, p, 50, {}, QStringLiteral("2024-02-01"));
        line(r3, p, 40, {}, QStringLiteral("2024-03-01"));
        // The pallet's row has to exist before the calls, because the tests read its OriginalQty
        // afterwards. No quantity is given here.
        exec(QStringLiteral("INSERT INTO tblPallet (PalletID, WarehouseID, ProductID) "
                            "VALUES (500, %1, %2)")
                 .arg(wh)
                 .arg(p));
    }
    // Asks for qty units on pallet 500. The field left goes in as the quantity and comes back as
    // what found no place: 0 after a success, the shortfall after a refusal. A log other than 0
    // narrows the search to that receipt.
    bool assign(long qty, long log = 0)
    {
        left = qty;
        return ds.Assign_PalletID(500, p, 0, wh, left, QStringLiteral("ann"), log, 0, 0);
    }
    // Lists the non-empty rows as log:quantity:pallet:weight. The descending PalletID puts the
    // part on pallet 500 ahead of the free remainder of the same receipt, so a split row has a
    // fixed place in the string.
    QString onPallet()
    {
        return text(QStringLiteral("SELECT string_agg(LogID || ':' || Quantity || ':' || "
                                   "PalletID || ':' || Weight, ',' ORDER BY LogID, PalletID DESC) "
                                   "FROM tblLogDetDet WHERE Quantity <> 0"));
    }
    // Builds a string in the form of onPallet(), so the parts must be given in that query's order.
    // arg() writes the double 1.0 as 1, which is how the weight is expected from the database too.
    QString expect(std::initializer_list<std::tuple<long, int, int, double>> parts)
    {
        QStringList out;
        for (const auto &[log, q, pallet, w] : parts)
            out << QStringLiteral("%1:%2:%3:%4").arg(log).arg(q).arg(pallet).arg(w);
        return out.join(QLatin1Char(','));
    }
    long p = 0, r2 = 0, r3 = 0, left = 0;
};

// 100 units are 30 from r1, 50 from r2 and 20 of the 40 in r3, whose row is split into 20 on the
// pallet and 20 left free.
TEST_F(AssignPallet, TakesRowsInReceiptOrderAndSplitsTheLast)
{
    // Placed at a unit weight of 1, unlike the product's 2.5, so the result shows which of the two
    // weights a row ended up with.
    place(r1, p, 30, 1);
    place(r2, p, 50, 1);
    place(r3, p, 40, 1);
    EXPECT_TRUE(assign(100));
    EXPECT_EQ(left, 0);
    // The assigned rows take the product's unit weight; the remainder keeps its own.
    EXPECT_EQ(onPallet(),
              expect({{r1, 30, 500, 2.5}, {r2, 50, 500, 2.5}, {r3, 20, 500, 2.5}, {r3, 20, 0, 1}}));
    // The pallet's row records the whole assigned quantity. The journal stays empty because the
    // units only changed their pallet, not their number.
    EXPECT_EQ(number(QStringLiteral("SELECT OriginalQty FROM tblPallet WHERE PalletID = 500")),
              100);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogAdjust")), 0);
    EXPECT_TRUE(balanced());
}

// A pallet is put on stock that is there: free rows short of the quantity refuse the whole
// assignment, say how many units were missing and leave every row, sum and tag as it was.
TEST_F(AssignPallet, NeverAddsWhatTheFreeRowsLack)
{
    place(r1, p, 30, 2.5);
    place(r2, p, 20, 2.5);
    place(r3, p, 20, 2.5);
    // Gives the column a known value, so the check in the loop can tell that a refusal did not
    // write the quantity asked for.
    exec(QStringLiteral("UPDATE tblPallet SET OriginalQty = 0"));
    const QString before = stockState();
    const struct
    {
        long asked;
        long log;
        long missing;
    } cases[] = {
        {100, 0, 30}, // 70 free in all
        {71, 0, 1},
        {21, r3, 1}, // one receipt asked: only its free rows count
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_FALSE(assign(c.asked, c.log));
        EXPECT_EQ(left, c.missing);
        // The next case depends on this as well: it runs on the same rows, and a partial
        // assignment left behind would change the number of free units it counts on.
        EXPECT_EQ(stockState(), before);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogAdjust")), 0);
        EXPECT_EQ(number(QStringLiteral("SELECT OriginalQty FROM tblPallet WHERE PalletID = "
                                        "500")),
                  0);
    }
    // Exactly what is free goes on the pallet; on hand stays what it was.
    EXPECT_TRUE(assign(70));
    EXPECT_EQ(left, 0);
    // The first sum covers the pallet, the second the whole stock. 70 in both means that units
    // were moved and none were added.
    EXPECT_EQ(rows.units(QStringLiteral("PalletID = 500")), 70);
    EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 70);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogAdjust")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(SumOnHand) FROM tblLogDet")), 70);
}

// Of four rows with 10 units each, one is committed, one stands on pallet 7 and one belongs to
// another receipt. Asking for exactly 10 of r2 leaves a single row that may be taken.
TEST_F(AssignPallet, TakesOnlyFreeUnpalletisedRowsOfTheReceiptAsked)
{
    const long committed = place(r1, p, 10, 2.5);
    // A non-zero OrderDetID ties the row to an order line; free rows have 0.
    exec(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 9 WHERE LogDetDetID = %1")
             .arg(committed));
    place(r1, p, 10, 2.5, 0, 7); // on another pallet
    const long mine = place(r2, p, 10, 2.5);
    place(r3, p, 10, 2.5); // another receipt
    EXPECT_TRUE(assign(10, r2));
    EXPECT_EQ(number(row(mine, "PalletID")), 500);
    EXPECT_EQ(rows.units(QStringLiteral("PalletID = 500")), 10);
    EXPECT_EQ(number(row(committed, "PalletID")), 0);
}

TEST_F(AssignPallet, RefusesWhenNothingCanTakeTheUnits)
{
    // This product exists but has no stock rows, whereas 9999 is an id that the test never
    // creates.
    const long other = rows.product(QStringLiteral("Other"), cat, 1);
    const QString before = stockState();
    left = 5;
    EXPECT_FALSE(ds.Assign_PalletID(500, other, 0, wh, left, QStringLiteral("ann"), 0, 0, 0));
    // Set again because the call before it may have written to left.
    left = 5;
    EXPECT_FALSE(ds.Assign_PalletID(500, 9999, 0, wh, left, QStringLiteral("ann"), 0, 0, 0));
    // Pallet 0 is no pallet.
    EXPECT_THROW(ds.Assign_PalletID(0, p, 0, wh, left, QStringLiteral("ann"), 0, 0, 0),
                 DataServerError);
    EXPECT_EQ(stockState(), before);
}

TEST_F(AssignPallet, AFailedStatementLeavesTheStockAsItWas)
{
    // 40 units use the 30 of r1 whole and split the 20 of r2 into 10 and 10, so the assignment
    // needs both updates and an inserted row.
    place(r1, p, 30, 1);
    place(r2, p, 20, 1);
    const QString before = stockState();
    // 40 of the 50 free units: a whole row, a split one, the tag and the line sums.
    for (const auto &[table, ops] :
         {std::pair{"tblLogDet", "UPDATE"}, std::pair{"tblPallet", "UPDATE"},
          std::pair{"tblLogDetDet", "INSERT"}}) {
        SCOPED_TRACE(table);
        // Each round makes a different step of the same assignment fail. Whatever was written
        // before that step has to be undone with it.
        failOn(QLatin1String(table), QLatin1String(ops));
        EXPECT_THROW(assign(40), DataServerError);
        EXPECT_EQ(stockState(), before);
        // Lifted before the next round, or this failure could hide the one to be tested next.
        stopFailing(QLatin1String(table));
    }
}

// One receipt line of 25 units in two rows of 10 and 15, each at 2 per unit, so the stock starts
// at 25 units weighing 50. The tests check how a new count is spread over the rows and what is
// journalled for it.
class InventoryAdjust : public quiv::test::StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        p = rows.product(QStringLiteral("P"), cat, 2);
        line(r1, p, 25);
        ten = place(r1, p, 10, 2);
        fifteen = place(r1, p, 15, 2);
    }
    // One entry per adjusted row, in the order written. AdjWeight is the change in total weight,
    // while Weight matches the adjusted units at the row's old unit weight: 5 added units at 2
    // give 10.
    QString journal()
    {
        return text(QStringLiteral("SELECT string_agg(concat_ws(':', LogDetDetID, OrigQty, "
                                   "AdjQty, AdjWeight, Weight, AdjReasonID), ',' ORDER BY "
                                   "LogAdjustID) FROM tblLogAdjust"));
    }
    // newQty and newWeight are the new totals, not differences and not unit weights. The row named
    // is `ten` unless id gives another, and a pallet other than 0 limits the count to that pallet.
    bool adjust(long newQty, long newWeight, long pallet = 0, long id = 0)
    {
        return ds.Inventory_Adjust(id ? id : ten, pallet, newQty, QStringLiteral("ann"),
                                   QStringLiteral("01"), QStringLiteral("count"), newWeight);
    }
    long p = 0, ten = 0, fifteen = 0;
};

// Going from 25 units weighing 50 to 30 weighing 70 adds 5 units and 20 in weight. Both go to row
// `ten`, which becomes 15 units weighing 40.
TEST_F(InventoryAdjust, AnIncreaseLandsOnTheFirstRow)
{
    EXPECT_TRUE(adjust(30, 70));
    EXPECT_EQ(number(row(ten, "Quantity")), 15);
    EXPECT_NEAR(real(row(ten, "Weight")), 40.0 / 15, 1e-9);
    EXPECT_EQ(journal(), QStringLiteral("%1:10:5:20:10:01").arg(ten));
    EXPECT_EQ(number(QStringLiteral("SELECT SumOnHand FROM tblLogDet")), 30);

    // The same count with a new weight: only the weight moves.
    exec(QStringLiteral("DELETE FROM tblLogAdjust"));
    // 75 against the present 70 is 5 more in weight for the same 30 units, so the entry has AdjQty
    // 0 and AdjWeight 5.
    EXPECT_TRUE(adjust(30, 75));
    EXPECT_EQ(number(row(ten, "Quantity")), 15);
    EXPECT_EQ(journal(), QStringLiteral("%1:15:0:5:0:01").arg(ten));
}

// 13 of the 25 units have to go: the 10 of the first row, which is deleted, and then 3 of the 15
// in the second.
TEST_F(InventoryAdjust, AReductionWalksTheRows)
{
    EXPECT_TRUE(adjust(12, 24));
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM tblLogDetDet WHERE LogDetDetID = %1").arg(ten)),
        0);
    EXPECT_EQ(number(row(fifteen, "Quantity")), 12);
    // 26 to take off: 20 went with the deleted row, 6 from the reduced one.
    EXPECT_DOUBLE_EQ(real(row(fifteen, "Weight")), 2);
    // OrigQty is the count still standing before each step, 25 and then 15, and not the 10 units
    // that the first row held.
    EXPECT_EQ(journal(),
              QStringLiteral("%1:25:-10:-20:-20:01,%2:15:-3:-6:-6:01").arg(ten).arg(fifteen));
}

TEST_F(InventoryAdjust, RefusalsChangeNothing)
{
    // These 5 units on pallet 8 are there for the last call of the test, the one that names the
    // pallet.
    const long pallet = place(r1, p, 5, 2, 0, 8);
    const QString before = stockState();
    EXPECT_FALSE(adjust(-1, 0));
    // Box inventory: only the named row, and a committed one is no stock.
    exec(QStringLiteral("UPDATE tblProduct SET UseBoxInventory = 1; UPDATE tblLogDetDet SET "
                        "OrderDetID = 4 WHERE LogDetDetID = %1")
             .arg(ten));
    const QString committed = stockState();
    EXPECT_FALSE(adjust(3, 6));
    EXPECT_EQ(stockState(), committed);
    // Puts the setup back. No WHERE is needed because `ten` was the only row tied to an order
    // line, and the comparison that follows confirms it.
    exec(QStringLiteral("UPDATE tblProduct SET UseBoxInventory = 0; UPDATE tblLogDetDet SET "
                        "OrderDetID = 0"));
    EXPECT_EQ(stockState(), before);
    // A row id that does not exist is an error and throws, unlike the refusals above, which return
    // false.
    EXPECT_THROW(adjust(3, 6, 0, 99999), DataServerError);

    // A pallet named: the other rows keep their units.
    EXPECT_TRUE(adjust(2, 4, 8));
    // The id passed is still that of `ten`, which is not on pallet 8. The pallet decides: its row
    // falls from 5 to 2, and the 10 and 15 units off the pallet remain 25.
    EXPECT_EQ(number(row(pallet, "Quantity")), 2);
    EXPECT_EQ(rows.units(QStringLiteral("PalletID = 0")), 25);
}

TEST_F(InventoryAdjust, AFailedStatementLeavesTheStockAsItWas)
{
    // Counting 12 would remove `ten` and reduce `fifteen`. When the UPDATE fails, the first row
    // has to be there still, with its units.
    const QString before = stockState();
    failOn(QStringLiteral("tblLogDetDet"), QStringLiteral("UPDATE"));
    EXPECT_THROW(adjust(12, 24), DataServerError);
    EXPECT_EQ(stockState(), before);
}

} // namespace

namespace {

// One product on two receipt lines of 20 and a second location besides the default one.
// Combine_Pallets is given a source pallet, a target pallet, a quantity and the total weight of
// that quantity.
class CombinePallets : public quiv::test::StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        p = rows.product(QStringLiteral("P"), cat, 2);
        r2 = rows.receipt(wh, QStringLiteral("R2"), QStringLiteral("Receipt"), donor);
        line(r1, p, 20, {});
        line(r2, p, 20, QStringLiteral("2030-01-01"));
        shelf = rows.location(wh, QStringLiteral("S1"));
    }
    // Lists the rows as pallet:log:quantity:weight:location, sorted so that what stays on pallet 1
    // comes before what reached pallet 2.
    QString pallets()
    {
        return text(QStringLiteral("SELECT string_agg(concat_ws(':', PalletID, LogID, Quantity, "
                                   "Weight, LocationID), ',' ORDER BY PalletID, LogID) FROM "
                                   "tblLogDetDet"));
    }
    long p = 0, r2 = 0, shelf = 0;
};

// Two free rows of 20 on pallet 1, one per receipt line; 30 units move to pallet 2.
struct MoveCase
{
    // Becomes part of the test's name, so it has to be unique and free of spaces and punctuation.
    const char *name;
    // Per line (r1, r2): expiry ('' none) and received date.
    const char *expires1, *received1, *expires2, *received2;
    bool secondFirst; // the line of r2 moves whole, r1's row is split
};

// GoogleTest finds this overload through the namespace of MoveCase and prints the case's name in
// messages instead of the bytes of the struct.
void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.name; }

// Adds the case parameter in a class of its own, so the TEST_F tests on CombinePallets need none.
class CombinePalletsOrder : public CombinePallets, public ::testing::WithParamInterface<MoveCase>
{};

// 30 units take one row of 20 whole and 10 of the other, so the result shows which line came
// first. In DatedBeforeUndated r2 was received earlier, yet r1 goes first because it alone has an
// expiry date.
TEST_P(CombinePalletsOrder, MovesFirstToExpireFirstAndSplitsTheLast)
{
    const MoveCase &tc = GetParam();
    // An empty string becomes a bare NULL. A date gets its SQL quotes here, because the statement
    // below puts none around ExpireDate.
    const auto dated = [](const char *d) {
        return *d ? QStringLiteral("'%1'").arg(QLatin1String(d)) : QStringLiteral("NULL");
    };
    for (const auto &[log, expires, received] :
         {std::tuple{r1, tc.expires1, tc.received1}, std::tuple{r2, tc.expires2, tc.received2}})
        exec(QStringLiteral("UPDATE tblLogDet SET ExpireDate = %1, ReceivedDate = '%2' "
                            "WHERE LogID = %3")
                 .arg(dated(expires), QLatin1String(received))
                 .arg(log));
    place(r1, p, 20, 2, 0, 1);
    place(r2, p, 20, 2, 0, 1);
    EXPECT_TRUE(ds.Combine_Pallets(wh, QStringLiteral("ann"), 1, 2, 30, 60));
    // The first line went whole to a new row at the default location; the other one split.
    const long whole = tc.secondFirst ? r2 : r1;
    const long split = tc.secondFirst ? r1 : r2;
    // Filled in for r1 and then r2, since pallets() sorts by LogID within a pallet. The unit
    // weight stays 2 because 60 for 30 units is what the rows already weigh.
    const QString onTarget = QStringLiteral("2:%1:%2:2:%3");
    EXPECT_EQ(pallets(),
              QStringLiteral("1:%1:10:2:%2,").arg(split).arg(bulk)
                  + onTarget.arg(r1).arg(r1 == whole ? 20 : 10).arg(bulk) + QLatin1Char(',')
                  + onTarget.arg(r2).arg(r2 == whole ? 20 : 10).arg(bulk));
    // One entry per source row, in the order moved: 20 units weighing 40, then 10 weighing 20.
    // AdjQty is 0 because a move changes no count, and the entry names the target pallet.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(AdjReasonID || '|' || Comments || '|' || "
                                  "AdjQty || '|' || PalletID, ',' ORDER BY LogAdjustID) FROM "
                                  "tblLogAdjust")),
              QStringLiteral("**Move**|Combine 20/40 from 1 to 2|0|2,"
                             "**Move**|Combine 10/20 from 1 to 2|0|2"));
}

// A line without expiry date moves after every dated line, however late its date; equal
// expiries go by the earlier receipt.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombinePalletsOrder,
    ::testing::Values(
        MoveCase{"EarlierExpiry", "2030-01-01", "2024-01-01", "2029-01-01", "2024-01-01", true},
        MoveCase{"UndatedAfterSecondOfJanuary", "", "2024-01-01", "2024-01-02", "2023-01-01", true},
        MoveCase{"UndatedAfterNewYearsEve", "", "2023-01-01", "2023-12-31", "2024-01-01", true},
        MoveCase{"UndatedAfter2100", "", "2023-01-01", "2100-01-01", "2024-01-01", true},
        MoveCase{"DatedBeforeUndated", "2100-01-01", "2024-01-01", "", "2023-03-01", false},
        MoveCase{"SameExpiryByReceivedDate", "2030-01-01", "2023-09-01", "2030-01-01", "2023-03-01",
                 true}),
    [](const ::testing::TestParamInfo<MoveCase> &param) { return param.param.name; });

TEST_F(CombinePallets, MergesIntoTheTargetOrStandsWhereItStands)
{
    const long source = place(r1, p, 25, 2, 0, 1);
    // Same receipt as the source but on the shelf; the different location does not stop the merge.
    const long target = place(r1, p, 5, 4, shelf, 2);
    // The weight passed in is what moves: 10 units take 30 with them although they weighed 20 on
    // the source. The target gets 20 + 30 over 15 units, and the source keeps 50 - 30 over 15.
    EXPECT_TRUE(ds.Combine_Pallets(wh, QStringLiteral("ann"), 1, 2, 10, 30));
    EXPECT_EQ(number(row(target, "Quantity")), 15);
    EXPECT_DOUBLE_EQ(real(row(target, "Weight")), (5 * 4 + 30) / 15.0);
    EXPECT_EQ(number(row(source, "Quantity")), 15);
    EXPECT_DOUBLE_EQ(real(row(source, "Weight")), (50 - 30) / 15.0);

    // Another receipt's stock: a new row where the target pallet stands.
    place(r2, p, 4, 2, 0, 3);
    EXPECT_TRUE(ds.Combine_Pallets(wh, QStringLiteral("ann"), 3, 2, 4, 8));
    EXPECT_EQ(number(QStringLiteral("SELECT LocationID FROM tblLogDetDet WHERE PalletID = 2 AND "
                                    "LogID = %1")
                         .arg(r2)),
              shelf);
}

TEST_F(CombinePallets, RefusesWithoutChangingAnything)
{
    place(r1, p, 5, 2, 0, 1);
    // Pallet 1 now holds 55 units, but only 5 of them are free, so asking for 6 is already too
    // much.
    const long committed = place(r1, p, 50, 2, 0, 1);
    exec(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 7 WHERE LogDetDetID = %1")
             .arg(committed));
    const long elsewhere = rows.warehouse(QStringLiteral("Other"));
    const QString before = stockState();
    // Too few free units; another warehouse's pallet; pallet 0.
    EXPECT_THROW(ds.Combine_Pallets(wh, QStringLiteral("ann"), 1, 2, 6, 12), DataServerError);
    EXPECT_THROW(ds.Combine_Pallets(elsewhere, QStringLiteral("ann"), 1, 2, 5, 10),
                 DataServerError);
    EXPECT_THROW(ds.Combine_Pallets(wh, QStringLiteral("ann"), 0, 2, 5, 10), DataServerError);
    EXPECT_EQ(stockState(), before);
    // Moving all 5 free units empties their source row, which then has to be deleted. The failing
    // DELETE must take the rest of the move back with it.
    failOn(QStringLiteral("tblLogDetDet"), QStringLiteral("DELETE"));
    EXPECT_THROW(ds.Combine_Pallets(wh, QStringLiteral("ann"), 1, 2, 5, 10), DataServerError);
    EXPECT_EQ(stockState(), before);
}

} // namespace

using NewPallets = quiv::test::StockTest;

// Each writer's pallet row as it stamps it: its time, bar code and original quantity.
TEST_F(NewPallets, CarryTheirWritersStamp)
{
    using quiv::stock::NewPallet;
    // Brings its own time, including 876 milliseconds. The bar code is left alone and is stored as
    // NULL, while the quantity of 0 is stored as 0.
    NewPallet atClient{QStringLiteral("ann"), 601, r1, 7, cat, wh};
    atClient.created = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 876));
    atClient.originalQty = 0;
    NewPallet atServer{QStringLiteral("bob"), 602, r1, 7, cat, wh};
    // Setting an empty bar code differs from leaving it unset: it is stored as an empty string, so
    // the expected text has nothing between the colons instead of a dash.
    atServer.barcode = QString();
    NewPallet toTheSecond{QStringLiteral("cy"), 603, 0, 7, cat, wh};
    toTheSecond.serverSeconds = true;
    toTheSecond.barcode = QString();
    struct Case
    {
        NewPallet row;
        QString expected; // user:log:barcode:original quantity, "-" for unset
    };
    const Case cases[] = {
        {atClient, QStringLiteral("ann:%1:-:0").arg(r1)},
        {atServer, QStringLiteral("bob:%1::-").arg(r1)},
        {toTheSecond, QStringLiteral("cy:0::-")},
    };
    // PostgreSQL's MILLISECONDS field includes the seconds, so 9 seconds read as 9000, and % 1000
    // leaves just the fraction to check. A row stamped with the present time is compared within 60
    // seconds instead.
    for (const Case &k : cases) {
        stock::insertPallet(c(), k.row);
        // Warehouse, product and category are part of the condition, so a value stored in the
        // wrong column finds no row and fails the text check.
        const QString where = QStringLiteral(" FROM tblPallet WHERE PalletID = %1 AND "
                                             "WarehouseID = %2 AND ProductID = 7 AND "
                                             "ProductCatID = %3")
                                  .arg(k.row.palletID)
                                  .arg(wh)
                                  .arg(cat);
        // COALESCE makes a NULL visible as a dash; without it a single NULL would turn the whole
        // concatenation into NULL.
        EXPECT_EQ(text(QStringLiteral("SELECT UserName || ':' || LogID || ':' || "
                                      "COALESCE(PalletIDBC, '-') || ':' || "
                                      "COALESCE(OriginalQty::text, '-')")
                       + where),
                  k.expected);
        // Stamped to the second where the writer asks for it, else to the millisecond of now.
        if (k.row.created || k.row.serverSeconds)
            EXPECT_EQ(number(QStringLiteral("SELECT (EXTRACT(MILLISECONDS FROM DateCreated)::integer "
                                            "% 1000)")
                             + where),
                      0);
        else
            EXPECT_EQ(number(QStringLiteral("SELECT (abs(EXTRACT(EPOCH FROM LOCALTIMESTAMP - "
                                            "DateCreated)) < 60)::integer")
                             + where),
                      1);
    }
    // The milliseconds are cut off and not rounded, which would have given 07:08:10.
    EXPECT_EQ(text(QStringLiteral("SELECT DateCreated::text FROM tblPallet WHERE PalletID = 601")),
              QStringLiteral("2024-05-06 07:08:09"));
}
