/*
 * Checks how the data server commits free stock rows to an order line: which rows it takes and in
 * what order, how it splits, weighs and prices them, and what it leaves alone. The tests build
 * receipt lines and the stock under them through the shared fixture, call Allocate on an order
 * line and then read the database back, so stored rows are judged and not just the return value.
 * The rules for row order share one parameterised test, and the last test lets eight servers
 * compete for the same stock.
 */
#include "tests/dataserver/stock/StockTest.h"

#include <QDate>

#include <atomic>
#include <thread>
#include <vector>

using namespace quiv;
using quiv::test::StockRows;

namespace {

// Gives each test an open order of the fixture's agency in warehouse wh, to which it adds the
// lines it allocates. Tests that need another buyer or an order already picked up make their own.
class Allocate : public quiv::test::StockTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the order is made from agency and wh, which
        // belong to the base fixture.
        StockTest::SetUp();
        order = rows.order(agency, wh);
    }
    // Sums the units of the stock rows that carry this order line's key, so a line served from
    // several rows, say 6 and 4, reads as 10.
    long committedTo(long line) { return rows.units(QStringLiteral("OrderDetID = %1").arg(line)); }
    long order = 0;
};

TEST_F(Allocate, CommitsWholeRowsThenSplitsTheLast)
{
    const long p = rows.product(QStringLiteral("BEANS"), cat, 1.5);
    line(r1, p, 24);
    // Three free rows of 6, 8 and 10 fill the receipt line of 24. Each has a pallet of its own, so
    // that a row split off later can be traced to the row it came from.
    const long six = place(r1, p, 6, 1.5, 0, 501);
    const long eight = place(r1, p, 8, 1.5, 0, 502);
    const long ten = place(r1, p, 10, 1.5, 0, 503);
    sumAll();

    // The line of 10 takes the row of 6 whole and 4 units of the row of 8; the row of 10 is not
    // reached.
    const long l = rows.orderLine(order, p, cat, 10);
    EXPECT_TRUE(ds.Allocate(l, 0, 0));
    EXPECT_EQ(number(row(six, "OrderDetID")), l);
    EXPECT_EQ(number(row(six, "Quantity")), 6);
    // The row that is split keeps its key for the committed part, so its quantity drops from 8 to
    // 4 and the other 4 move to a new row.
    EXPECT_EQ(number(row(eight, "OrderDetID")), l);
    EXPECT_EQ(number(row(eight, "Quantity")), 4);
    // The remainder: free, same pallet and location.
    const long rest = number(QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet "
                                            "WHERE LogDetDetID > %1 AND Quantity = 4")
                                 .arg(ten));
    // Stop here if no row was split off, since the checks below look it up by this key.
    ASSERT_NE(rest, 0);
    EXPECT_EQ(number(row(rest, "OrderDetID")), 0);
    EXPECT_EQ(number(row(rest, "PalletID")), 502);
    EXPECT_EQ(number(row(rest, "LocationID")), bulk);
    EXPECT_EQ(number(row(ten, "OrderDetID")), 0);
    // The receipt line's sums follow.
    EXPECT_EQ(number(QStringLiteral("SELECT SumCommitted FROM tblLogDet WHERE LogID = %1").arg(r1)),
              10);
    // 24 units on the receipt line less the 10 committed leave 14 available: the remainder of 4
    // and the untouched row of 10.
    EXPECT_EQ(number(QStringLiteral("SELECT SumAvailable FROM tblLogDet WHERE LogID = %1").arg(r1)),
              14);

    // A line of 10 against a free row of exactly 10 inserts nothing.
    const long rowsBefore = number(QStringLiteral("SELECT COUNT(*) FROM tblLogDetDet"));
    // With the remainder on hold, the row of 10 is the only free stock left for the next line.
    exec(QStringLiteral("UPDATE tblLogDetDet SET OnHold = 1 WHERE LogDetDetID = %1").arg(rest));
    const long l2 = rows.orderLine(order, p, cat, 10);
    EXPECT_TRUE(ds.Allocate(l2, 0, 0));
    EXPECT_EQ(number(row(ten, "OrderDetID")), l2);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogDetDet")), rowsBefore);
    EXPECT_TRUE(balanced());
}

TEST_F(Allocate, TooLittleStockCommitsWhatThereIs)
{
    // Three units meet a line of 5. The call still returns true, commits the 3, leaves the ordered
    // quantity at 5 and shows no message, so a caller can't tell a short commitment from the
    // result alone.
    const long p = rows.product(QStringLiteral("P"), cat, 1);
    line(r1, p, 3);
    place(r1, p, 3);
    const long l = rows.orderLine(order, p, cat, 5);
    EXPECT_TRUE(ds.Allocate(l, 0, 0));
    EXPECT_EQ(committedTo(l), 3);
    EXPECT_EQ(
        number(QStringLiteral("SELECT Quantity FROM tblOrderDet WHERE OrderDetID = %1").arg(l)), 5);
    EXPECT_TRUE(shown.shown().isEmpty());
}

TEST_F(Allocate, UnitWeightsOfMixedAndPlainProducts)
{
    // The last argument marks the product as mixed: its committed weight comes from the total
    // weight on the order line. The plain product has a unit weight of its own, 1.25.
    const long mixed = rows.product(QStringLiteral("MIX"), cat, 0, true);
    const long plain = rows.product(QStringLiteral("PLAIN"), cat, 1.25);
    line(r1, mixed, 17);
    line(r1, plain, 4);
    const long twelve = place(r1, mixed, 12, 2.0);
    // Stored at 9.0 instead of the product's 1.25, so that the last check can tell a row that was
    // re-weighed from one that was left as it was.
    const long plainRow = place(r1, plain, 4, 9.0);

    // Split: the committed part is re-weighed, the remainder keeps the total (24 = 18 + 6).
    const long split = rows.orderLine(order, mixed, cat, 10, 18);
    // The line weighs 18 for 10 units, so the committed row gets 18 / 10 = 1.8. The 2 units left
    // over share the other 6, which makes 3.0 each.
    EXPECT_TRUE(ds.Allocate(split, 0, 0));
    EXPECT_EQ(number(row(twelve, "Quantity")), 10);
    EXPECT_DOUBLE_EQ(real(row(twelve, "Weight")), 1.8);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("SELECT Weight FROM tblLogDetDet WHERE ProductID = %1 "
                                         "AND OrderDetID = 0")
                              .arg(mixed)),
                     3.0);
    // The split only moves weight between two rows and the total stays at 24, so there is nothing
    // to journal.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogAdjust")), 0);

    // A whole row committed at another unit weight: one journal row by "System".
    const long five = place(r1, mixed, 5, 2.0);
    // Hold the 2 units left from the split, so that the new row of 5 is the only free mixed stock
    // and is taken whole.
    exec(QStringLiteral("UPDATE tblLogDetDet SET OnHold = 1 WHERE ProductID = %1 "
                        "AND LogDetDetID <> %2 AND OrderDetID = 0")
             .arg(mixed)
             .arg(five));
    const long whole = rows.orderLine(order, mixed, cat, 5, 11);
    EXPECT_TRUE(ds.Allocate(whole, 0, 0));
    const Recordset j = c().query(
        QStringLiteral("SELECT AdjReasonID, UserName, Comments, AdjWeight, AdjQty, LogDetDetID "
                       "FROM tblLogAdjust"));
    // No remainder can take up the difference this time: the row weighed 5 x 2.0 = 10 and the line
    // says 11, so the journal records 1.0 of added weight and no change in quantity.
    ASSERT_EQ(j.RecordCount(), 1);
    EXPECT_EQ(j.Fields(QStringLiteral("AdjReasonID")).toString(), QStringLiteral("**AOC**"));
    EXPECT_EQ(j.Fields(QStringLiteral("UserName")).toString(), QStringLiteral("System"));
    EXPECT_EQ(j.Fields(QStringLiteral("Comments")).toString(),
              QStringLiteral("Adjust Weight on Commit"));
    EXPECT_NEAR(j.Fields(QStringLiteral("AdjWeight")).toDouble(), 1.0, 1e-9);
    EXPECT_EQ(j.Fields(QStringLiteral("AdjQty")).toLong(), 0);
    EXPECT_EQ(j.Fields(QStringLiteral("LogDetDetID")).toLong(), five);

    // Not mixed: the product's unit weight, no journal row.
    const long p = rows.orderLine(order, plain, cat, 4);
    EXPECT_TRUE(ds.Allocate(p, 0, 0));
    EXPECT_DOUBLE_EQ(real(row(plainRow, "Weight")), 1.25);
    // Still the single row from the mixed product; the change from 9.0 to 1.25 added none.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogAdjust")), 1);
}

// Which of several one-unit rows a one-unit line takes first, then second, and so on.
struct OrderCase
{
    // Becomes part of the test's name through the lambda that closes the suite, so it must be
    // unique, not empty, and made of letters, digits or underscores.
    const char *name;
    bool usePickLocations;
    // Per row: location type, expiry ('' none), received date.
    std::vector<std::tuple<const char *, const char *, const char *>> rows;
    // For example, {1, 0} means that the second row goes to the first order line and the first row
    // to the next one.
    std::vector<int> expected; // indexes into rows, in the order they are taken
};

// Google Test finds this overload by the type of its argument and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const OrderCase &c, std::ostream *os) { *os << c.name; }

// Reuses the order and stock set-up of Allocate and adds only the case as a parameter; each case
// runs on a fixture object of its own.
class AllocateOrder : public Allocate, public ::testing::WithParamInterface<OrderCase>
{};

TEST_P(AllocateOrder, TakesRowsInTheSettledOrder)
{
    const OrderCase &tc = GetParam();
    // The setting decides how rows are ranked, so it has to be stored before the first allocation.
    rows.settings(tc.usePickLocations);
    const long p = rows.product(QStringLiteral("P"), cat, 1);
    std::vector<long> ids;
    int i = 0;
    // Each row gets a receipt and a location of its own, because the dates sit on the receipt line
    // and the type on the location. The ids are kept in the order of tc.rows, so an index from
    // expected finds its row.
    for (const auto &[type, expires, received] : tc.rows) {
        const long log = rows.receipt(wh, QStringLiteral("R-%1").arg(i));
        const long loc = rows.location(wh, QStringLiteral("L%1").arg(i), QLatin1String(type));
        line(log, p, 1, QLatin1String(expires), QLatin1String(received));
        ids.push_back(place(log, p, 1, 1, loc));
        ++i;
    }
    for (int expected : tc.expected) {
        // A one-unit line uses up one whole row, so each pass shows which of the rows still free
        // ranks first.
        const long l = rows.orderLine(order, p, cat, 1);
        ASSERT_TRUE(ds.Allocate(l, 0, 0));
        EXPECT_EQ(number(row(ids[size_t(expected)], "OrderDetID")), l)
            << "row " << expected << " should have gone next";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AllocateOrder,
    ::testing::Values(
        // Undated stock after every dated row, however late its date.
        OrderCase{"UndatedLast",
                  false,
                  {{"BULK", "", "2023-01-01"},
                   {"BULK", "2100-01-01", "2024-01-01"},
                   {"BULK", "2024-01-02", "2023-01-01"},
                   {"BULK", "2023-12-31", "2023-01-01"}},
                  {3, 2, 1, 0}},
        // Undated rows among themselves: the earlier receipt first.
        OrderCase{"UndatedByReceivedDate",
                  false,
                  {{"BULK", "", "2023-06-01"},
                   {"BULK", "2024-01-01", "2023-09-01"},
                   {"BULK", "", "2023-03-01"}},
                  {1, 2, 0}},
        OrderCase{"SameExpiryByReceivedDate",
                  false,
                  {{"BULK", "2025-05-01", "2024-03-01"}, {"BULK", "2025-05-01", "2024-02-01"}},
                  {1, 0}},
        // Pick before BULK before the rest, whatever the expiry.
        OrderCase{"PickLocationsFirst",
                  true,
                  {{"RECV", "2024-06-01", "2024-01-01"},
                   {"BULK", "2024-07-01", "2024-01-01"},
                   {"Pick", "2024-08-01", "2024-01-01"}},
                  {2, 1, 0}},
        // Within one kind of location, undated stock after every dated row.
        OrderCase{"PickLocationsThenExpiry",
                  true,
                  {{"Pick", "2100-01-01", "2023-01-01"},
                   {"Pick", "", "2023-01-01"},
                   {"BULK", "2023-12-31", "2023-01-01"},
                   {"Pick", "2023-12-31", "2023-01-01"}},
                  {3, 0, 1, 2}}),
    [](const ::testing::TestParamInfo<OrderCase> &param) { return param.param.name; });

// Each of the eight one-unit rows has one reason to be passed over, and the line asks for 8, so
// even a single row wrongly taken would show up as a commitment above 0.
TEST_F(Allocate, NeverTakesRowsThatAreNotAvailable)
{
    const long p = rows.product(QStringLiteral("P"), cat, 1);
    const long other = rows.warehouse(QStringLiteral("Other"));
    const long otherLoc = rows.location(other, QStringLiteral("O1"));
    const long held = rows.location(wh, QStringLiteral("H1"), QStringLiteral("BULK"), true);
    const long pre = rows.receipt(wh, QStringLiteral("PR1"), QStringLiteral("PreReceipt"));
    const long heldLog = rows.receipt(wh, QStringLiteral("R2"));
    line(r1, p, 10);
    line(pre, p, 1);
    // Here the hold is on the receipt line, while the stock row placed under it is not on hold
    // itself.
    StockRows::Line hl;
    hl.logID = heldLog;
    hl.productID = p;
    hl.categoryID = cat;
    hl.onHold = true;
    rows.line(hl);

    // A row that could be taken as it stands. Each copy below changes only what makes it
    // unavailable, so a failure can't be hidden by a second reason.
    StockRows::Placement base;
    base.logID = r1;
    base.productID = p;
    base.categoryID = cat;
    base.warehouseID = wh;
    base.locationID = bulk;
    base.quantity = 1;
    auto heldRow = base;
    heldRow.onHold = true;
    auto heldLocation = base;
    heldLocation.locationID = held;
    auto preReceipt = base;
    preReceipt.logID = pre;
    auto heldLine = base;
    heldLine.logID = heldLog;
    auto otherWarehouse = base;
    // Warehouse and location change together: the row is consistent in itself and merely lies
    // outside the order's warehouse.
    otherWarehouse.warehouseID = other;
    otherWarehouse.locationID = otherLoc;
    auto empty = base;
    empty.quantity = 0;
    auto committed = base;
    committed.orderDetID = 999;
    auto foodBox = base;
    // A row tied to a food-box line is kept for that food-box order, even though no customer order
    // line holds it yet.
    foodBox.fboDetID = 77;
    for (const auto &pl :
         {heldRow, heldLocation, preReceipt, heldLine, otherWarehouse, empty, committed, foodBox})
        rows.placement(pl);

    const long l = rows.orderLine(order, p, cat, 8);
    EXPECT_TRUE(ds.Allocate(l, 0, 0));
    EXPECT_EQ(committedTo(l), 0);
}

// The last two arguments name a stock row and a quantity, and that quantity replaces the one on
// the order line: the lines here ask for 1, yet up to 6 units are committed. Once the named row is
// used, only stock without an expiry date may fill the rest.
TEST_F(Allocate, NamedRowThenUndatedStock)
{
    const long p = rows.product(QStringLiteral("P"), cat, 1);
    const long dated = rows.receipt(wh, QStringLiteral("R2"));
    line(r1, p, 4, QStringLiteral("2030-01-01"));
    line(dated, p, 9, QStringLiteral("2030-01-01"));
    const long named = place(r1, p, 4);
    place(dated, p, 9);

    // The named row whole, then nothing: the only other stock is dated.
    const long l = rows.orderLine(order, p, cat, 1);
    // Of the 6 wanted the named row gives 4. The missing 2 are not taken from the 9 dated units,
    // and the call still returns true.
    EXPECT_TRUE(ds.Allocate(l, 0, 0, false, false, named, 6));
    EXPECT_EQ(committedTo(l), 4);

    // Undated stock makes up the rest.
    const long undatedLog = rows.receipt(wh, QStringLiteral("R3"));
    line(undatedLog, p, 5);
    const long undated = place(undatedLog, p, 5);
    const long named2 = place(dated, p, 4);
    const long l2 = rows.orderLine(order, p, cat, 1);
    // The named row gives 4 and the undated row the other 2, which splits its 5 units into 2
    // committed and 3 free.
    EXPECT_TRUE(ds.Allocate(l2, 0, 0, false, false, named2, 6));
    EXPECT_EQ(committedTo(l2), 6);
    EXPECT_EQ(number(row(named2, "OrderDetID")), l2);
    EXPECT_EQ(number(row(undated, "OrderDetID")), l2);
    EXPECT_EQ(number(row(undated, "Quantity")), 2);

    // A named row that is committed elsewhere is not taken again.
    const long l3 = rows.orderLine(order, p, cat, 1);
    EXPECT_TRUE(ds.Allocate(l3, 0, 0, false, false, named, 1));
    EXPECT_EQ(number(row(named, "OrderDetID")), l);
    EXPECT_EQ(committedTo(l3), 1); // from the undated remainder
}

TEST_F(Allocate, PickedUpOrderAndPrices)
{
    // With this flag the category charges the purchase cost, so a computed price starts from the
    // unit cost on the receipt line.
    exec(QStringLiteral("UPDATE tblProductCat SET ChargePurchaseCost = 1 WHERE ProductCatID = %1")
             .arg(cat));
    const long p = rows.product(QStringLiteral("P"), cat, 1);
    StockRows::Line l;
    l.logID = r1;
    l.productID = p;
    l.categoryID = cat;
    l.requested = l.received = 4;
    l.unitCost = 1.236;
    rows.line(l);
    const long a = place(r1, p, 2);
    const long b = place(r1, p, 2);

    const long picked = rows.order(agency, wh, true, QStringLiteral("2024-05-06 14:30:00"));
    const long l1 = rows.orderLine(picked, p, cat, 2);
    EXPECT_TRUE(ds.Allocate(l1, 0, 0));
    // The order was picked up at 14:30, but the stock row keeps only the day, so the time reads
    // 00:00.
    EXPECT_EQ(value(row(a, "PickedUp")).toDate().toString(QStringLiteral("yyyy-MM-dd hh:mm")),
              QStringLiteral("2024-05-06 00:00"));
    EXPECT_FALSE(value(row(a, "PickedDate")).isNull());
    EXPECT_DOUBLE_EQ(real(row(a, "PurchCost")), 1.24); // computed: rounded to cents

    const long l2 = rows.orderLine(order, p, cat, 2);
    // The two flags say that the price and the fee are given. In the calls without them the zeros
    // passed in are not stored; both are worked out from the receipt instead.
    EXPECT_TRUE(ds.Allocate(l2, 1.236, 0.5, true, true));
    // This order has not been picked up, so its stock row gets no pick-up date.
    EXPECT_TRUE(value(row(b, "PickedUp")).isNull());
    EXPECT_DOUBLE_EQ(real(row(b, "PurchCost")), 1.236); // given: as it is
    EXPECT_DOUBLE_EQ(real(row(b, "ServiceFee")), 0.5);
}

// Each committed row takes the price and fee of its own receipt line, as the pricing rules give
// them for that receipt: its markup override, its override sell price, its fee, or the defaults.
TEST_F(Allocate, CommittedRowsArePricedByTheirOwnReceipt)
{
    exec(QStringLiteral("UPDATE tblProductCat SET ChargePurchaseCost = 1, ChargeMarkup = 1, "
                        "ChargeServiceFee = 1 WHERE ProductCatID = %1")
             .arg(cat));
    // The buyer's own terms are 10 percent markup and a fee of 0.10; the three receipts below each
    // depart from them in one respect.
    const long markup = number(QStringLiteral(
        "INSERT INTO tblMarkup (Percent, UseProductMarkup) VALUES (10, 0) RETURNING MarkupID"));
    const long level = number(QStringLiteral(
        "INSERT INTO tblServiceFee (DefaultAmount) VALUES (0.10) RETURNING ServiceFeeID"));
    const long p = rows.product(QStringLiteral("P"), cat, 1);
    const long r2 = rows.receipt(wh, QStringLiteral("R2"), QStringLiteral("Receipt"), donor);
    const long r3 = rows.receipt(wh, QStringLiteral("R3"), QStringLiteral("Receipt"), donor);
    // Expected results by receipt: 2.00 plus 10 percent is 2.20, 3.00 plus 50 percent is 4.50, and
    // the override of 4.75 replaces any calculation from the cost of 1.00.
    const struct
    {
        long log;
        double unitCost;
        const char *expires;
        double price, fee;
    } lines[] = {
        {r1, 2.00, "2030-01-01", 2.20, 0.07}, // the agency's markup; the receipt's own fee
        {r2, 3.00, "2031-01-01", 4.50, 0.10}, // the receipt's markup override; the default fee
        {r3, 1.00, "2032-01-01", 4.75, 0.10}, // the line's override sell price
    };
    for (const auto &l : lines) {
        // Filled in by hand because the unit cost matters here. Inside the loop this variable
        // hides the fixture's line() helper.
        StockRows::Line line;
        line.logID = l.log;
        line.productID = p;
        line.categoryID = cat;
        line.requested = line.received = 2;
        line.unitCost = l.unitCost;
        line.expires = QLatin1String(l.expires);
        rows.line(line);
        place(l.log, p, 2);
    }
    // These exceptions must be stored before the allocation that reads them. Numbers %2 and %3
    // occur in both inserts, and one arg() call fills every place that has the same number.
    exec(QStringLiteral("INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, ServiceFeeID, "
                        "Amount) VALUES (%1, %2, %3, %4, 0.07); "
                        "INSERT INTO tblLogMarkup (LogID, WarehouseID, ProductID, MarkupID, "
                        "OverridePercent) VALUES (%5, %2, %3, %6, 50); "
                        "UPDATE tblLogDet SET UseOverrideSell = 1, OverrideSellPrice = 4.75 "
                        "WHERE LogID = %7")
             .arg(r1)
             .arg(wh)
             .arg(p)
             .arg(level)
             .arg(r2)
             .arg(markup)
             .arg(r3));
    const long buyer = rows.agency(QStringLiteral("A2"), markup, level);
    // The line of 6 uses up the three rows of 2, one from each receipt, so a single call has to
    // apply all three price rules side by side.
    const long l = rows.orderLine(rows.order(buyer, wh), p, cat, 6);
    EXPECT_TRUE(ds.Allocate(l, 0, 0));
    for (const auto &e : lines) {
        const QString of = QStringLiteral(" FROM tblLogDetDet WHERE OrderDetID = %1 AND LogID = %2")
                               .arg(l)
                               .arg(e.log);
        EXPECT_EQ(number(QStringLiteral("SELECT SUM(Quantity)") + of), 2) << e.log;
        // The receipt has just one row of 2 units, so MAX simply reads that row's value.
        EXPECT_DOUBLE_EQ(real(QStringLiteral("SELECT MAX(PurchCost)") + of), e.price) << e.log;
        EXPECT_DOUBLE_EQ(real(QStringLiteral("SELECT MAX(ServiceFee)") + of), e.fee) << e.log;
        // The rules' own reading of the same receipt agrees.
        EXPECT_NEAR(ds.Get_OrderPurchCost(markup, e.log, p, cat, wh), e.price, 1e-9) << e.log;
        EXPECT_NEAR(ds.Get_OrderServiceFee(level, e.log, p, cat, wh), e.fee, 1e-9) << e.log;
    }
}

TEST_F(Allocate, FoodBoxesFromCompletedOrders)
{
    const long boxCat = rows.category(QStringLiteral("Food Box"));
    const long comp = rows.product(QStringLiteral("RICE"), cat, 1);
    line(r1, comp, 100);
    // A completed food-box order with one component line whose units are all still free, and
    // one row of finished boxes.
    const auto fbo = [&](long box, const char *date, int ordered, int shipped, int boxes,
                         int required) {
        // The order row goes in first, because the component line and the finished boxes refer to
        // the key it returns.
        const long id = number(QStringLiteral("INSERT INTO tblFBO (ParentProductID, WarehouseID, "
                                              "FBOrderDate, OrderQuantity, ShippedQuantity, "
                                              "Status) VALUES (%1, %2, '%3', %4, %5, "
                                              "'6-Completed') RETURNING FBOID")
                                   .arg(box)
                                   .arg(wh)
                                   .arg(QLatin1String(date))
                                   .arg(ordered)
                                   .arg(shipped));
        const long det = number(QStringLiteral("INSERT INTO tblFBODet (FBOID, RequiredQuantity) "
                                               "VALUES (%1, %2) RETURNING FBODetID")
                                    .arg(id)
                                    .arg(required));
        StockRows::Placement pl;
        pl.logID = r1;
        pl.productID = comp;
        pl.categoryID = cat;
        pl.warehouseID = wh;
        pl.locationID = bulk;
        pl.quantity = required;
        pl.weight = 1;
        // The tie to the food-box line keeps these units away from ordinary allocation while their
        // OrderDetID is still 0. They can only go out together with the boxes.
        pl.fboDetID = det;
        rows.placement(pl);
        exec(QStringLiteral("INSERT INTO tblFoodBoxInv (FBOID, PalletID, Quantity, LocationID) "
                            "VALUES (%1, 0, %2, %3)")
                 .arg(id)
                 .arg(boxes)
                 .arg(bulk));
        return std::pair{id, det};
    };
    const auto boxesOf = [&](long fboID, long line) {
        return number(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblFoodBoxInv "
                                     "WHERE FBOID = %1 AND OrderDetID = %2")
                          .arg(fboID)
                          .arg(line));
    };
    const auto lineQuantity = [&](long line) {
        return number(
            QStringLiteral("SELECT Quantity FROM tblOrderDet WHERE OrderDetID = %1").arg(line));
    };

    // A (older) has 3 boxes left, B 4; components 25 units per 10 boxes.
    const long box = rows.product(QStringLiteral("BOX"), boxCat, 10);
    // The older order date goes first: the line of 5 takes all 3 boxes of A and then 2 of the 4 in
    // B.
    const auto [a, aDet] = fbo(box, "2024-01-01", 10, 7, 3, 25);
    const auto [b, bDet] = fbo(box, "2024-02-01", 10, 6, 4, 25);
    const long l = rows.orderLine(order, box, boxCat, 5);
    EXPECT_TRUE(ds.Allocate(l, 0, 0));
    EXPECT_EQ(boxesOf(a, l), 3);
    // B's row of 4 keeps 2 free boxes; a new row of 2 carries the line.
    EXPECT_EQ(boxesOf(b, 0), 2);
    EXPECT_EQ(boxesOf(b, l), 2);
    // Components: 25/10 x 3 = 7.5 -> 8 (halves to even) and 25/10 x 2 = 5; they keep their
    // food-box line.
    EXPECT_EQ(rows.units(QStringLiteral("FBODetID = %1 AND OrderDetID = %2").arg(aDet).arg(l)), 8);
    EXPECT_EQ(rows.units(QStringLiteral("FBODetID = %1 AND OrderDetID = %2").arg(bDet).arg(l)), 5);
    EXPECT_EQ(lineQuantity(l), 5);

    // Only 3 boxes to be found for a line of 5: the line becomes 3.
    const long small = rows.product(QStringLiteral("SMALLBOX"), boxCat, 5);
    // Three boxes were made from 3 component units, so each box brings 1 unit along and the 3
    // boxes bring 3.
    const auto [c3, c3Det] = fbo(small, "2024-03-01", 3, 0, 3, 3);
    const long l2 = rows.orderLine(order, small, boxCat, 5);
    EXPECT_TRUE(ds.Allocate(l2, 0, 0));
    EXPECT_EQ(boxesOf(c3, l2), 3);
    EXPECT_EQ(rows.units(QStringLiteral("FBODetID = %1 AND OrderDetID = %2").arg(c3Det).arg(l2)),
              3);
    // Ordinary stock that runs short leaves the ordered quantity alone; a food-box line is cut to
    // the boxes found.
    EXPECT_EQ(lineQuantity(l2), 3);
}

TEST_F(Allocate, DebugModeWarnsAboutAnUnbalancedLine)
{
    // The third flag switches on the debug check that this test waits for.
    rows.settings(false, false, true);
    const long p = rows.product(QStringLiteral("P"), cat, 1);
    line(r1, p, 100);
    place(r1, p, 95); // five units short of the line
    const long l = rows.orderLine(order, p, cat, 10);
    EXPECT_TRUE(ds.Allocate(l, 0, 0));
    ASSERT_EQ(shown.shown().size(), 1);
    EXPECT_EQ(shown.shown().first().title, QStringLiteral("Allocate1_1"));
    EXPECT_EQ(shown.shown().first().icon, Dialogs::Icon::Critical);
    EXPECT_EQ(committedTo(l), 10); // the check warns; the commitment stands
}

TEST_F(Allocate, UnknownLineIsAnErrorAndChangesNothing)
{
    // Caught by hand and not with EXPECT_THROW, so that the source and the number of the error can
    // be checked as well.
    try {
        ds.Allocate(424242, 0, 0);
        FAIL() << "no error";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), clsDataServer::kSource);
        EXPECT_EQ(e.number(), err::NoCurrentRecord);
    }
    // Depth 0 shows that the failed call left no transaction open on the connection.
    EXPECT_EQ(ds.connection().transactionDepth(), 0);
}

// Eight workstations allocate lines of 20 at the same time against 100 free units.
TEST_F(Allocate, ConcurrentAllocationsCommitEachUnitOnce)
{
    const long p = rows.product(QStringLiteral("P"), cat, 1);
    line(r1, p, 100);
    // Uneven rows that add up to 100. The row of 21 is larger than a whole line, so it can't be
    // used up without a split, and the stations compete for the same rows.
    for (int q : {7, 13, 9, 21, 5, 11, 17, 3, 14})
        place(r1, p, q);
    ASSERT_EQ(rows.units(QStringLiteral("TRUE")), 100);

    constexpr int kStations = 8;
    std::vector<long> lines;
    for (int i = 0; i < kStations; ++i)
        lines.push_back(rows.orderLine(order, p, cat, 20));
    // Each station gets its own server, connection and message recorder, as separate workstations
    // would have. Everything is opened here, before the first thread starts.
    std::vector<std::unique_ptr<clsDataServer>> servers;
    std::vector<std::unique_ptr<ScriptedDialogs>> dialogs;
    for (int i = 0; i < kStations; ++i) {
        servers.push_back(std::make_unique<clsDataServer>());
        dialogs.push_back(std::make_unique<ScriptedDialogs>());
        ASSERT_TRUE(servers.back()->OpenCon_Data());
        servers.back()->setDialogs(dialogs.back().get());
    }

    std::atomic<int> ready{0};
    std::vector<std::string> failures(kStations);
    std::vector<std::thread> threads;
    for (int i = 0; i < kStations; ++i)
        threads.emplace_back([&, i] {
            // Each thread reports in and then waits until all eight have done so, which makes the
            // calls overlap as much as possible.
            ++ready;
            while (ready < kStations)
                std::this_thread::yield();
            // An exception that leaves a thread's function ends the whole program, so its text is
            // kept and checked after the join. Each thread writes only to its own element, so the
            // vector needs no lock.
            try {
                servers[size_t(i)]->Allocate(lines[size_t(i)], 0, 0);
            } catch (const std::exception &e) {
                failures[size_t(i)] = e.what();
            }
        });
    for (auto &t : threads)
        t.join();
    for (int i = 0; i < kStations; ++i)
        EXPECT_EQ(failures[size_t(i)], std::string()) << "station " << i;

    // The lines ask for 8 x 20 = 160 units, so all 100 must be used up. The second sum shows that
    // the splits neither lost units nor created new ones.
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID <> 0")), 100);
    EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 100);
    // At most 20, not exactly 20: with 100 units for 160 wanted some lines stay short, and which
    // ones depends on timing.
    for (long l : lines)
        EXPECT_LE(committedTo(l), 20);
    EXPECT_TRUE(balanced());
}

} // namespace
