/*
 * Checks how order lines are entered, saved, reduced and deleted, mostly by driving OrderDetLogic
 * against a database and reading the tables back. A test sets up rows, opens a form, enters a
 * product before it types into the boxes, queues the answers to coming questions and saves; the
 * dialogs' texts, the draft and the tables then tell the outcome. The database, the row helpers,
 * the dialogs and the fixture's order and agency are shared by the forms of one test, so the order
 * of setup, opening and save decides what a form sees. Two tests outside the fixture call the
 * estimate and category functions directly.
 */
#include "desk/orders/line/OrderDetPricing.h"
#include "desk/orders/line/OrderLineProduct.h"
#include "tests/desk/orders/line/OrderLineFixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace quiv;
using quiv::desk::orders::line::OrderDetLogic;

namespace {

// Adds a few helpers to the base fixture, which supplies the order, agency, warehouse, category,
// date, dialogs and database the tests use without declaring them. The class holds no state of its
// own; its helpers write to the same database the forms read, so they have to run before the form
// that should see their rows is opened.
class OrderLine : public quiv::test::OrderLineDb
{
protected:
    // What a line holds in the columns of `columns`, an expression over tblOrderDet.
    std::string lineValue(const QString &columns, long line)
    {
        // The column expression is pasted into the statement while the key is bound as $1, so
        // `columns` has to be SQL text written in the test itself. The result becomes a
        // std::string, which compares directly with literals and is printed as plain text when an
        // expectation fails.
        return dataValue(
                   QStringLiteral("SELECT %1 FROM tblOrderDet WHERE OrderDetID = $1").arg(columns),
                   {qint64(line)})
            .toString()
            .toStdString();
    }
    // Two credit memos of the agency against the fixture's order, invoiced as INV1: one picked
    // up, one open; their keys.
    std::pair<long, long> creditMemos()
    {
        // The order gets the reference INV1 here, and the two memos name the same text in
        // InternalOrderRef below. That shared text is what ties a memo to the order it credits; if
        // one side is changed alone, a product of the order is no longer found for the memo.
        db.data_db().execute(
            QStringLiteral("UPDATE tblOrder SET OrderRef = 'INV1' WHERE OrderID = $1"),
            {qint64(order)});
        // The third argument marks the order as picked up: true for the earlier memo, whose lines
        // count as already returned, and false for the one the tests still add lines to.
        const long earlier = rows.order(agency, warehouse, true, today.toString(Qt::ISODate));
        const long memo = rows.order(agency, warehouse, false, today.toString(Qt::ISODate));
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET OrderType = 'CreditMemo', "
                                            "InternalOrderRef = 'INV1' WHERE OrderID IN ($1, $2)"),
                             {qint64(earlier), qint64(memo)});
        // The order of the pair matters, since callers unpack it as [earlier, memo]: the first
        // takes the returns made before, the second is the memo opened in the form.
        return {earlier, memo};
    }
    // The agency on the markup M7 (12.5 %) and the service fee F8 (0.0375), and the category
    // charging purchase cost with its markup and the service fee.
    void pricedByLevels()
    {
        // Both inserts travel in one call that binds no parameters; the statements below that bind
        // a key are sent one by one. The keys 7 and 8 are fixed so that the agency's update can
        // name them without reading them back.
        db.data_db().execute(QStringLiteral(
            "INSERT INTO tblMarkup (MarkupID, MarkupName, Percent) VALUES (7, 'M7', 12.5); "
            "INSERT INTO tblServiceFee (ServiceFeeID, ServiceFeeName, DefaultAmount) "
            "VALUES (8, 'F8', 0.0375)"));
        db.data_db().execute(QStringLiteral("UPDATE tblAgency SET MarkupID = 7, ServiceFeeID = 8 "
                                            "WHERE AgencyID = $1"),
                             {qint64(agency)});
        // With the three charges on, a receipt cost of 0.8 becomes 0.8 x 1.125 = 0.90 per unit on
        // the line, and the fee of 0.0375 is charged as well. The tests that compare stored sums
        // rely on both amounts being other than zero.
        db.data_db().execute(QStringLiteral("UPDATE tblProductCat SET ChargePurchaseCost = 1, "
                                            "ChargeServiceFee = 1, ChargeMarkup = 1 "
                                            "WHERE ProductCatID = $1"),
                             {qint64(category)});
    }
};

// The right is tested while the form is filled: setPass hands over the mode and the order, and
// Pop_frmForm then returns false for this user with one message. The empty agency box shows that
// nothing of the order's header was loaded before the refusal.
TEST_F(OrderLine, OpeningNeedsTheRight)
{
    auto form = std::make_unique<OrderDetLogic>(lineServices(QStringLiteral("cal")));
    form->setPass(Variant(QStringLiteral("NewOrderDet")), Variant(qint64(order)));
    EXPECT_FALSE(form->Pop_frmForm());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You do not have permission to access this function!")});
    EXPECT_TRUE(form->draft().box.agencyRef.isEmpty());
}

// The allocation limit caps what is available; a limit of 0 and a category the agency may not
// order refuse the product.
TEST_F(OrderLine, AllocationLimitAndCategoryRights)
{
    // The product has 12 units on hand throughout, so whatever refuses an order below 12 comes
    // from the allocation batch and not from the stock.
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {12});
    // Replaces the allocation batch instead of adding one, so the limit passed in is the single
    // one in force. The detail rows go before their batches, and the new BatchID returned by the
    // insert links the new detail row to its batch.
    const auto batch = [&](int limit) {
        db.data_db().execute(
            QStringLiteral("DELETE FROM tblAllocBatchDet; DELETE FROM tblAllocBatch"));
        const qint64 b = insert(
            QStringLiteral("INSERT INTO tblAllocBatch (WarehouseID, LimitMethod, EffDate, ExpDate) "
                           "VALUES ($1, "
                           "'QtyLimit', $2, $3) RETURNING BatchID"),
            {qint64(warehouse), QDateTime(today, QTime()), QDateTime(today.addDays(30), QTime())});
        db.data_db().execute(
            QStringLiteral(
                "INSERT INTO tblAllocBatchDet (BatchID, AgencyID, ProductID, EffDate, ExpDate, "
                "GroupLimit) VALUES ($1, $2, $3, $4, $5, $6)"),
            {b, qint64(agency), qint64(p), QDateTime(today, QTime()),
             QDateTime(today.addDays(30), QTime()), qint64(limit)});
    };
    // The batch has to exist before the product is entered, because enterProduct is what reads the
    // limit and fills the facts checked next.
    batch(5);
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(form->enterProduct(QStringLiteral("BEANS")));
    EXPECT_EQ(form->draft().box.facts[desk::orders::line::kLimit], QStringLiteral("5"));
    EXPECT_EQ(form->draft().box.facts[desk::orders::line::kAvailable], QStringLiteral("12"));
    // The smaller of the two figures is what may be ordered: 12 are on hand, the limit is 5, so 5.
    // The boxes still show both figures uncombined.
    EXPECT_EQ(form->draft().lngAvailableQty, 5);
    // Letters in the quantity are refused, not read as its leading digits.
    form->setText(desk::orders::line::kQuantity, QStringLiteral("4abc"));
    EXPECT_FALSE(form->SaveOrderDet());
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Please enter a number for the quantity!"));
    // A line key of 0 means that no line has been written yet, so the refused save left nothing
    // behind.
    EXPECT_EQ(form->lineKey(), 0);
    // 6 lies between the limit of 5 and the 12 on hand, so this refusal can come from the limit
    // alone; 5, exactly at the limit, is accepted below.
    form->setText(desk::orders::line::kQuantity, QStringLiteral("6"));
    EXPECT_FALSE(form->SaveOrderDet());
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("You cannot order more than is available!"));
    form->setText(desk::orders::line::kQuantity, QStringLiteral("5"));
    EXPECT_TRUE(form->SaveOrderDet());
    EXPECT_EQ(committed(form->lineKey()), 5);

    // The saved line took 5 of the 12 units, so 7 are still free when the limit drops to 0; the
    // product is refused all the same, and at its entry, before a quantity is asked for.
    batch(0);
    dialogs.clear();
    // Starts another new line on the form that has just saved one, so the second entry reads the
    // replaced batch without the form being opened again.
    form->AddNewOrderDet();
    EXPECT_FALSE(form->enterProduct(QStringLiteral("BEANS")));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Quantity Limit is 0, you may not order this Product!")});

    // The new category gets no row in tblAgencyXProdCat, the table through which other tests allow
    // an agency a category, so the entry is refused before stock or limits matter.
    const long other = rows.category(QStringLiteral("Frozen"));
    rows.product(QStringLiteral("PEAS"), other, 1);
    dialogs.clear();
    EXPECT_FALSE(form->enterProduct(QStringLiteral("PEAS")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "You cannot order this Product Category for this Agency!")});
}

// What is free to order counts only stock still on hand, yet a product whose stock is all gone
// shows nothing free ("0") and one never received here "NONE"; the receipt line's agency limit
// comes from a line with free stock.
TEST_F(OrderLine, AvailableAtEntryFromLiveStock)
{
    // The 4 units are received and then stamped as picked up directly in the table. The product
    // therefore has receipt rows but nothing on hand, which must read "0" and not "NONE".
    const long spent = product(QStringLiteral("SPENT"));
    stock(spent, {4});
    db.data_db().execute(QStringLiteral("UPDATE tblLogDetDet SET PickedUp = CURRENT_DATE "
                                        "WHERE ProductID = $1"),
                         {qint64(spent)});
    // The update above goes past the program, so the receipt line's stored sums still count the 4
    // units. They are recomputed here, before the form reads what is available.
    data->Update_Sum_LogDet(receipt, spent, category);
    // Two receipts give 5 + 7 + 3 = 15 free units. The agency limit of 2 is put on the earliest
    // receipt line only, and it has to show although the other line of the product carries none.
    const long live = product(QStringLiteral("LIVE"));
    stock(live, {5, 7});
    stock(live, {3});
    db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET AgencyLimit = 2 WHERE ProductID = "
                                        "$1 AND LogID = (SELECT MIN(LogID) FROM tblLogDet WHERE "
                                        "ProductID = $1)"),
                         {qint64(live)});
    // A product without a single receipt row, the counterpart to the one whose stock is used up.
    product(QStringLiteral("NEVER"));

    auto form = opened(QStringLiteral("NewOrderDet"));
    const struct
    {
        const char *ref;
        const char *available;
        const char *limit;
    } cases[] = {
        {"SPENT", "0", "No Limits"},
        {"LIVE", "15", "2"},
        {"NEVER", "NONE", "No Limits"},
    };
    // One form serves the three products in turn. AddNewOrderDet starts a fresh line for each, so
    // a figure left over from the product before would show up as a mismatch here.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ref);
        form->AddNewOrderDet();
        // The result of the entry is not looked at; the loop compares just the two facts the entry
        // fills in, the available quantity and the limit.
        form->enterProduct(QString::fromUtf8(c.ref));
        EXPECT_EQ(form->draft().box.facts[desk::orders::line::kAvailable],
                  QString::fromUtf8(c.available));
        EXPECT_EQ(form->draft().box.facts[desk::orders::line::kLimit], QString::fromUtf8(c.limit));
    }
}

// The scanned text is taken apart at its plus signs: the middle part finds the product and the
// last one gives the weight. One unit of 12.5 is entered, so the weight is 1 x 12.5 = 12.5 and not
// the product's own unit weight of 10, and the draft remembers the receipt the scanned stock
// belongs to.
TEST_F(OrderLine, ScannedMixedProductTag)
{
    const long p = product(QStringLiteral("CHEESE"), 10, true);
    stock(p, {5}, {}, 10);
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(form->enterProduct(QStringLiteral("MPR1+CHEESE+12.5")));
    EXPECT_EQ(form->draft().productID, p);
    EXPECT_EQ(form->draft().box.weightPerUnit, QStringLiteral("12.5"));
    EXPECT_EQ(form->draft().box.weight, QStringLiteral("12.5"));
    EXPECT_EQ(form->draft().box.quantity, QStringLiteral("1"));
    EXPECT_EQ(form->draft().lngScannedLogID, receipt);
}

// Line numbers are shared with the misc lines; the fee maximum refuses before anything is
// written.
TEST_F(OrderLine, LineNumbersAndFeeMaximum)
{
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {100});
    auto form = opened(QStringLiteral("NewOrderDet"));
    // The first line of an order without other lines gets the number 1.
    ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("1")));
    EXPECT_EQ(count(QStringLiteral("SELECT LineID FROM tblOrderDet WHERE OrderDetID = $1"),
                    {qint64(form->lineKey())}),
              1);

    // A second order is filled by hand with three order lines and a misc line numbered 4, so the
    // next free number depends on whether the misc table is looked at as well.
    const long second = rows.order(agency, warehouse, false, today.toString(Qt::ISODate));
    for (int i = 0; i < 3; ++i)
        rows.orderLine(second, p, category, 0);
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID) VALUES ($1, 4)"),
        {qint64(second)});
    auto other = opened(QStringLiteral("NewOrderDet"), second);
    dialogs.queueNo(); // not onto the line already there, but as a separate line
    dialogs.queueYes();
    // The product is on this order already, so the save asks two questions, answered by the No and
    // the Yes queued above in that order. Swapped, the quantity would go onto a line that exists
    // and no new line would be numbered.
    ASSERT_TRUE(addLine(*other, QStringLiteral("BEANS"), QStringLiteral("2")));
    // With a misc line at 4 the next number is 5; counting the three order lines alone would give
    // 4 a second time.
    EXPECT_EQ(count(QStringLiteral("SELECT LineID FROM tblOrderDet WHERE OrderDetID = $1"),
                    {qint64(other->lineKey())}),
              5);

    dialogs.clear();
    other->AddNewOrderDet();
    ASSERT_TRUE(other->enterProduct(QStringLiteral("BEANS")));
    // 10.01 is one cent above the maximum of 10, the smallest whole-cent fee that has to be
    // refused.
    other->setText(desk::orders::line::kServiceFee, QStringLiteral("10.01"));
    other->setText(desk::orders::line::kQuantity, QStringLiteral("1"));
    // Counted just before the save, so that the same count afterwards proves that the refused save
    // added no row.
    const qint64 lines = count(QStringLiteral("SELECT count(*) FROM tblOrderDet"));
    EXPECT_FALSE(other->SaveOrderDet());
    // The whole list of texts is compared. The product is on this order already, yet no question
    // about a separate line appears, which shows that the fee is tested before that question is
    // asked.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You cannot have a service fee greater than $10")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDet")), lines);
}

// The order's lines list shows every amount as money: the line's total is a sum of two money
// columns, which comes back from the server without their scale unless it is cast.
TEST_F(OrderLine, TheLinesListReadsEveryAmountAsMoney)
{
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {100});
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("1")));
    // The list is read after a line has been saved, so it is the query for an order that really
    // has lines.
    const Recordset lines = form->linesRecordset();
    for (const char *column : {"Purchase Cost", "Service Fee", "Total Cost"}) {
        // The column is looked up by its heading. The assertion ends the test before fieldKind
        // could be asked about a negative index, and it names the heading that was not found.
        const int i = lines.fieldIndex(QString::fromLatin1(column));
        ASSERT_GE(i, 0) << column;
        EXPECT_EQ(lines.fieldKind(i), Recordset::FieldKind::Currency) << column;
    }
}

// A "Period" category limit counts the agency's other lines; the line's new quantity comes on
// top of them, its old one does not count twice.
TEST_F(OrderLine, PeriodCategoryLimit)
{
    const long p = product(QStringLiteral("BEANS"), 2);
    stock(p, {100});
    // A ProductID of 0 together with a category makes this a limit on the whole category rather
    // than on one product; its key links the two detail rows below.
    const qint64 limit = insert(
        QStringLiteral(
            "INSERT INTO tblLimit (LimitType, ProductID, ProductCatID) VALUES ('Period', 0, $1) "
            "RETURNING LimitID"),
        {qint64(category)});
    // The limit is made of two parts, 6 for the agency's pantry size and 4 for its on-site size,
    // which add up to the 10 the message shows as its total.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblLimitDet (LimitID, CodeTypeID, CodeID, "
                       "Amount) VALUES ($1, 'AgPsz', 'L', 6), ($1, 'AgSsz', 'S', 4)"),
        {limit});
    // The earlier order uses 8 of the 10 units, so 2 are left for the order under test.
    const long earlier = rows.order(agency, warehouse, true, QStringLiteral("2026-11-02"));
    rows.orderLine(earlier, p, category, 8);

    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(form->enterProduct(QStringLiteral("BEANS")));
    // 8 used + 3 new = 11, one more than the total of 10, so the save is refused. The message
    // gives the parts of the limit first and then the total, the use and the 2 units still
    // available.
    form->setText(desk::orders::line::kQuantity, QStringLiteral("3"));
    EXPECT_FALSE(form->SaveOrderDet());
    const QString text = dialogs.texts().last();
    EXPECT_TRUE(text.startsWith(QStringLiteral("For Category: \r\nPantry Size: L =  6\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total = 10\r\nUsed = 8\r\nAvailable = 2\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Over Limit Not Allowed!")));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Limit Type = Period"));
    // After the refusal the quantity box holds the limit's total, 6 + 4 = 10, in place of the 3
    // that was typed.
    EXPECT_EQ(form->draft().box.quantity, QStringLiteral("10"));
    // 8 + 2 = 10 meets the total exactly, which is still allowed.
    form->setText(desk::orders::line::kQuantity, QStringLiteral("2"));
    EXPECT_TRUE(form->SaveOrderDet());

    // Saving the same line again with 2 still passes; choosing another line in the list asks
    // about the unsaved change first.
    form->setText(desk::orders::line::kNotes, QStringLiteral("again"));
    // Reports the typed note as an unsaved edit before a line is chosen in the list; the question
    // about saving changes is expected because of it.
    form->changed();
    dialogs.queueAnswer(Dialogs::Answer::Yes);
    // The line chosen is the one already open. Yes saves it first, and that save passes because
    // the line's own 2 units are left out of the use: 8 + 2 = 10, where counting them twice would
    // give 12 and refuse.
    EXPECT_TRUE(form->openOrderLine(form->lineKey()));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Do you want to save changes?"));
    EXPECT_EQ(form->draft().box.notes, QStringLiteral("again"));
    EXPECT_EQ(count(QStringLiteral("SELECT Quantity FROM tblOrderDet WHERE OrderDetID = $1"),
                    {qint64(form->lineKey())}),
              2);
}

// Stock goes to the line earliest expiry first, undated stock after every dated row however late
// its date; a picked-up order's line that is lowered gives back exactly the difference.
TEST_F(OrderLine, CommitsByExpiryAndReleasesTheReduction)
{
    // The stock is received in the reverse of the order it should be used in: undated, then 2100,
    // then 2027. Taking it in the order of receipt would therefore give other figures than taking
    // it by expiry.
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {4}, {}); // undated
    stock(p, {5}, QStringLiteral("2100-01-01"));
    stock(p, {3}, QStringLiteral("2027-01-15"));
    // The product's stored figures as a full recompute makes them: one refresh per save is enough.
    const auto availabilityIsCurrent = [&] {
        // Joins the stored figures into one text, so that one comparison covers the six columns
        // and a failure prints them side by side.
        const QString figures = QStringLiteral(
            "SELECT concat_ws(',', OnHand, OnHold, OnOrderNC, Committed, OnAlloc, QtyAvailable) "
            "FROM tblProductXWH2 WHERE ProductID = $1 AND WarehouseID = $2");
        // One pair of parameters serves both statements: $1 is the product and $2 the warehouse.
        // The procedure takes the warehouse first, which is why its arrays name $2 before $1.
        const QList<Variant> key{qint64(p), qint64(warehouse)};
        // The stored figures have to be read before the recompute. The procedure overwrites that
        // row, so read afterwards the two texts would agree whatever the save had left there.
        const QString stored = db.data_db().query(figures, key).Fields(0).toString();
        db.data_db().query(QStringLiteral("SELECT procUpdateAvailableSet(ARRAY[$2::integer], "
                                          "ARRAY[$1::integer], 0)"),
                           key);
        const QString fresh = db.data_db().query(figures, key).Fields(0).toString();
        EXPECT_EQ(stored.toStdString(), fresh.toStdString());
    };
    auto form = opened(QStringLiteral("NewOrderDet"));
    // 10 of the 12 units are ordered: the 3 expiring in 2027, the 5 expiring in 2100, and 2 of the
    // 4 undated ones.
    ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("10")));
    const long line = form->lineKey();
    EXPECT_EQ(committed(line), 10);
    availabilityIsCurrent();
    // Sums what this line holds from stock with a given expiry date. IS NOT DISTINCT FROM treats
    // two nulls as equal, so an empty text, passed as null, finds the undated stock, which a plain
    // = would miss; COALESCE turns "no rows" into 0.
    const auto held = [&](const QString &expires) {
        return count(QStringLiteral("SELECT COALESCE(SUM(dd.Quantity), 0) FROM tblLogDetDet dd "
                                    "JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = "
                                    "dd.ProductID AND ld.ProductCatID = dd.ProductCatID WHERE "
                                    "dd.OrderDetID = $1 AND ld.ExpireDate IS NOT DISTINCT FROM $2"),
                     {qint64(line), expires.isEmpty()
                                        ? Variant::null()
                                        : Variant(QDateTime::fromString(expires, Qt::ISODate))});
    };
    EXPECT_EQ(held(QStringLiteral("2027-01-15T00:00:00")), 3);
    EXPECT_EQ(held(QStringLiteral("2100-01-01T00:00:00")), 5);
    EXPECT_EQ(held({}), 2);
    {
        // Lowers the line to 9 and raises it to 10 again on one form, so a unit is given back and
        // taken once more, and the product's stored figures are checked after each save. The block
        // ends that form before the order is marked as picked up.
        auto fewer = opened(Variant(qint64(line)));
        fewer->setText(desk::orders::line::kQuantity, QStringLiteral("9"));
        fewer->changed();
        ASSERT_TRUE(fewer->SaveOrderDet());
        availabilityIsCurrent();
        fewer->setText(desk::orders::line::kQuantity, QStringLiteral("10"));
        fewer->changed();
        ASSERT_TRUE(fewer->SaveOrderDet());
        availabilityIsCurrent();
    }

    // Set directly in the table before the line is opened again, so the next form reads the order
    // as picked up from the start.
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedUp = 1 WHERE OrderID = $1"),
                         {qint64(order)});
    auto again = opened(Variant(qint64(line)));
    again->setText(desk::orders::line::kQuantity, QStringLiteral("7"));
    again->changed();
    ASSERT_TRUE(again->SaveOrderDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // Lowered from 10 to 7, the line gives back exactly 3 units; its pieces over the three expiry
    // dates add up to the same 7.
    EXPECT_EQ(committed(line), 7);
    EXPECT_EQ(held(QStringLiteral("2027-01-15T00:00:00"))
                  + held(QStringLiteral("2100-01-01T00:00:00")) + held({}),
              7);
    // The units over the whole stock are still 4 + 5 + 3 = 12, so splitting pieces and giving them
    // back neither lost nor invented stock.
    EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 12);
}

// Eight clerks order the last 100 units at once: every unit is committed once, and each line
// holds exactly what was committed to it.
TEST_F(OrderLine, ClerksOrderingTheLastUnits)
{
    // The nine pieces add up to 100 units, in sizes that mostly do not fit an order of 20, so
    // pieces have to be split while other clerks take theirs.
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {7, 13, 9, 21, 5, 11, 17, 3, 14});
    // Eight clerks asking for 20 each want 160 units, 60 more than there are, so some lines have
    // to end with less than was typed.
    constexpr int kClerks = 8;
    std::vector<Clerk> clerks(kClerks);
    // Each clerk opens a form and enters the product before the first save begins. All of them
    // have therefore read the stock while it was still free, which makes the saves compete for it.
    for (auto &c : clerks) {
        // A failed ASSERT inside a helper returns from the helper only. This wrapper ends the test
        // as well, so the next line does not use a form that was never opened.
        ASSERT_NO_FATAL_FAILURE(openClerk(c));
        ASSERT_TRUE(c.form->enterProduct(QStringLiteral("BEANS")));
        c.form->setText(desk::orders::line::kQuantity, QStringLiteral("20"));
        c.form->changed();
    }
    // Only the saves run at the same time; each result is kept in its own clerk and is looked at
    // after all of them are done.
    atOnce(clerks, [](Clerk &c) { c.saved = c.form->SaveOrderDet(); });
    long ordered = 0;
    for (auto &c : clerks) {
        EXPECT_EQ(c.failure, std::string());
        // Each save succeeds, including those that find less than 20 units left: a shortage at the
        // save lowers the line instead of refusing it.
        EXPECT_TRUE(c.saved);
        // The clerk's record of the pointer must have at least one entry and end with the
        // hourglass off. An empty record fails too, as it would mean that the save never showed
        // one.
        EXPECT_FALSE(c.pointer.isEmpty() || c.pointer.last()) << "the hourglass stays on";
        const long line = c.form->lineKey();
        const long onLine = long(count(QStringLiteral("SELECT Quantity FROM tblOrderDet WHERE "
                                                      "OrderDetID = $1"),
                                       {qint64(line)}));
        // The quantity on the line has to match the stock committed to it, clerk by clerk. The
        // totals below could still come to 100 if one line held too much and another too little.
        EXPECT_EQ(committed(line), onLine);
        ordered += onLine;
    }
    EXPECT_EQ(ordered, 100);
    // First all 100 units are found committed, then the total over the whole stock is again 100,
    // so no piece was doubled when two clerks split the same one.
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID <> 0")), 100);
    EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 100);
}

// A month total that reaches the monthly credit limit asks; No leaves an existing line, its
// stock and its grants as they were, and closes the form.
TEST_F(OrderLine, MonthlyCreditLimitRefusedRestoresTheLine)
{
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {50});
    // The charge and the receipt cost have to be in place before the line is ordered, since the
    // line's price comes from them: 10 x 2.5 = 25 on the order.
    db.data_db().execute(QStringLiteral("UPDATE tblProductCat SET ChargePurchaseCost = 1"));
    db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET UnitCost = 2.5"));
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("10")));
    const long line = form->lineKey();
    EXPECT_EQ(
        count(QStringLiteral("SELECT SumPCost FROM tblOrder WHERE OrderID = $1"), {qint64(order)}),
        25);
    const qint64 grant = insert(QStringLiteral("INSERT INTO tblGrant (GrantRef, InitialGrant) "
                                               "VALUES ('G1', 100) RETURNING GrantID"));
    // The grant is booked straight into the table and pays 4 of the line's purchase cost, which
    // leaves 25 - 4 = 21 to count towards the month.
    db.data_db().execute(QStringLiteral("INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, "
                                        "CostType, Applied, OrderID) VALUES ($1, $2, "
                                        "'Purchase Cost', 4, $3)"),
                         {qint64(line), grant, qint64(order)});
    // The grant row was written past the program, so the order's stored grant sum has to be
    // recomputed before the credit limit can see the 4.
    data->Update_Sum_OrderGrant(order);
    // This month's orders now cost 21 net; 12 units would make it 26.
    db.data_db().execute(QStringLiteral("UPDATE tblAgency SET MonthlyCreditLimit = 25 WHERE "
                                        "AgencyID = $1"),
                         {qint64(agency)});

    // Opened after the limit and the grant were stored, so the form works with both.
    auto again = opened(Variant(qint64(line)));
    // 12 x 2.5 = 30, less the grant of 4, gives 26, which is past the limit of 25.
    again->setText(desk::orders::line::kQuantity, QStringLiteral("12"));
    again->changed();
    dialogs.clear();
    // No declines the override. The save then returns false and asks for the form to be closed, so
    // the typed 12 does not stay on screen as if it could be saved again.
    dialogs.queueNo();
    EXPECT_FALSE(again->SaveOrderDet());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Over Monthly Credit Limit! Do you want to Override?")});
    EXPECT_TRUE(again->closeRequested());
    // The three checks cover what a refused save could have left half done: the line's quantity,
    // the stock committed to it and its grant row.
    EXPECT_EQ(count(QStringLiteral("SELECT Quantity FROM tblOrderDet WHERE OrderDetID = $1"),
                    {qint64(line)}),
              10);
    EXPECT_EQ(committed(line), 10);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDetGrant WHERE OrderDetID = $1"),
                    {qint64(line)}),
              1);

    // Yes overrides (the user may maintain limits) and leaves an audit row.
    auto third = opened(Variant(qint64(line)));
    // The same change as before on a fresh form, with the limit unchanged, so the answer is the
    // one thing that differs.
    third->setText(desk::orders::line::kQuantity, QStringLiteral("12"));
    third->changed();
    dialogs.queueYes();
    EXPECT_TRUE(third->SaveOrderDet());
    EXPECT_EQ(committed(line), 12);
    // The audit row names the reason in words, and exactly one is expected: the save declined
    // before must not have left one of its own.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDetAudit WHERE OrderDetID = $1 "
                                   "AND ReasonComment = 'Override: Over Monthly Credit Limit'"),
                    {qint64(line)}),
              1);
}

// A child agency is held to its parent's monthly limits, over the orders booked under the
// parent's own key: the child's orders never add to them.
TEST_F(OrderLine, ParentLimitsCountTheParentsOwnOrders)
{
    // The fixture's agency becomes the child, and the limit is put on the parent alone. The parent
    // is therefore the one agency whose monthly weight limit can be exceeded here.
    const long parent = rows.agency(QStringLiteral("P1"));
    db.data_db().execute(QStringLiteral("UPDATE tblAgency SET ParentAgencyID = $1 WHERE AgencyID "
                                        "= $2"),
                         {qint64(parent), qint64(agency)});
    db.data_db().execute(QStringLiteral("UPDATE tblAgency SET MonthlyWeightLimit = 100 WHERE "
                                        "AgencyID = $1"),
                         {qint64(parent)});
    const long own = rows.order(parent, warehouse, false, today.toString(Qt::ISODate));
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET SumWeight = 60 WHERE OrderID = $1"),
                         {qint64(own)});
    // The child's order weighs 40 and falls on the day asked about. Were it added to the parent's
    // 60, the sum of 100 would reach the limit and the first check below would fail.
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET SumWeight = 40, PickUpDate = $1 "
                                        "WHERE OrderID = $2"),
                         {QDateTime(today, QTime()), qint64(order)});
    // The limits are asked for directly, without a form, for the child's order; the governing
    // agency in the answer must then be the parent.
    auto st = review::limits::agencyLimits(db.data_db(), order, today);
    EXPECT_EQ(st.governing.agencyID, parent);
    EXPECT_EQ(st.month.weight.toDouble(), 60.0);
    EXPECT_FALSE(st.overMonthlyWeight);
    // The parent's own order now weighs exactly the limit of 100, and that already counts as over:
    // the limit is exceeded when it is reached, not just when it is passed.
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET SumWeight = 100 WHERE OrderID = $1"),
                         {qint64(own)});
    st = review::limits::agencyLimits(db.data_db(), order, today);
    EXPECT_EQ(st.month.weight.toDouble(), 100.0);
    EXPECT_TRUE(st.overMonthlyWeight);
}

// Delete writes its audit row and leaves nothing that names the line; the last line gone, the
// order's sums are 0.
TEST_F(OrderLine, DeleteTheLastLine)
{
    const long p = product(QStringLiteral("BEANS"), 2);
    stock(p, {30});
    // Set before the form opens, so the form works with an order whose entry is complete.
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET EntryComplete = 1 WHERE OrderID = $1"),
                         {qint64(order)});
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("10")));
    const long line = form->lineKey();
    // This row and the one below name the line from two side tables. The delete has to remove them
    // as well, or they would point to a line that is gone.
    db.data_db().execute(QStringLiteral("INSERT INTO tblOrderDetShip (OrderDetID) VALUES ($1)"),
                         {qint64(line)});
    db.data_db().execute(QStringLiteral("INSERT INTO tblMPCase (OrderDetID) VALUES ($1)"),
                         {qint64(line)});
    // 10 units of weight 2 make 20, so the zero expected after the delete is a real change and not
    // the value the order began with.
    EXPECT_EQ(
        count(QStringLiteral("SELECT SumWeight FROM tblOrder WHERE OrderID = $1"), {qint64(order)}),
        20);
    // The delete asks first, and the Yes must be queued before the click because the question is
    // answered from the queue while cmdAction_Click runs.
    dialogs.queueYes();
    EXPECT_TRUE(form->cmdAction_Click(1));
    EXPECT_EQ(dialogs.shown().last().text,
              QStringLiteral("Do you want to delete this Order Detail?"));
    // The audit row keeps the quantity from before the delete, 10, next to 0, which is the record
    // that remains once the line's own row is gone.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDetAudit WHERE OrderDetID = $1 "
                                   "AND ReasonComment = '**DELETION**' AND QuantityBefore = 10 "
                                   "AND QuantityAfter = 0"),
                    {qint64(line)}),
              1);
    // The table name is put into the text because a bound parameter can stand for a value but not
    // for a name. The failing table is printed, as the four checks look alike otherwise.
    for (const char *table : {"tblLogDetDet", "tblOrderDetShip", "tblMPCase", "tblOrderDet"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE OrderDetID = $1")
                            .arg(QString::fromLatin1(table)),
                        {qint64(line)}),
                  0)
            << table;
    // No stock row names the line any more and all 30 units are still there, so the 10 committed
    // ones were set free and not deleted along with the line.
    EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 30);
    // A comparison with NULL is not true in SQL, so this count of 1 also proves that the sums are
    // zeros and not empty.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder WHERE OrderID = $1 AND "
                                   "SumWeight = 0 AND SumPCost = 0 AND SumSFee = 0"),
                    {qint64(order)}),
              1);
}

} // namespace

namespace {

// A piece committed by hand is tested again as it is taken; freeing a committed piece writes its
// journal row and the line keeps what it still holds.
TEST_F(OrderLine, ReceiptPiecesByHand)
{
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {5, 6});
    // Pieces can be taken by hand only on an order that is set to picked, so the date has to be
    // stored before the form opens.
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedCompleteDate = LOCALTIMESTAMP, "
                                        "EntryComplete = 1 WHERE OrderID = $1"),
                         {qint64(order)});
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("2")));
    const long line = form->lineKey();
    // Page 3 lists the pieces that can still be taken and page 2 those the line holds; the page is
    // chosen before its list is read.
    ASSERT_TRUE(form->pageChosen(3));
    Recordset available = form->piecesRecordset(3);
    ASSERT_EQ(available.RecordCount(), 2);
    const long piece = long(available["LogDetDetID"].toLong());
    // The 11 units received less the 2 on the line leave 9, spread over two pieces. The first
    // operand reads the current row, the second reads row 1 by its column index.
    EXPECT_EQ(available["Available"].toLong()
                  + available.value(1, available.fieldIndex(QStringLiteral("Available"))).toLong(),
              9);

    // The input is the quantity to take from the piece: 2 + 3 = 5. The ordered quantity rises
    // along with the committed stock, so the two stay equal.
    dialogs.queueInput(QStringLiteral("3"));
    ASSERT_TRUE(form->ApplyReceiptPiece(piece));
    EXPECT_EQ(committed(line), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT Quantity FROM tblOrderDet WHERE OrderDetID = $1"),
                    {qint64(line)}),
              5);

    // Taken by someone else between the list and the apply: refused, nothing written.
    const long other = rows.orderLine(order, p, category, 1);
    // The list is read again because the piece taken before has changed what is free; an earlier
    // row could name stock this line already holds.
    const long second = long(form->piecesRecordset(3)["LogDetDetID"].toLong());
    // Gives the piece to another line behind the form's back, after its key was read. The form
    // still asks for it, so only a test against the table at the moment of taking can refuse.
    db.data_db().execute(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = $1 WHERE "
                                        "LogDetDetID = $2"),
                         {qint64(other), qint64(second)});
    dialogs.queueInput(QStringLiteral("2"));
    EXPECT_FALSE(form->ApplyReceiptPiece(second));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("You cannot apply more than is on the Log"));
    EXPECT_EQ(committed(line), 5);

    const long held = long(form->piecesRecordset(2)["LogDetDetID"].toLong());
    // The quantity is read before the piece is freed, since afterwards the piece is no longer in
    // the list of page 2.
    const long heldQty = long(form->piecesRecordset(2)["Quantity"].toLong());
    dialogs.queueYes();
    ASSERT_TRUE(form->RemoveReceiptPiece(held));
    // What remains is 5 less the size of the freed piece, on the line and in the stock alike. The
    // line held more than one piece, so freeing one does not empty it.
    EXPECT_EQ(committed(line), 5 - heldQty);
    EXPECT_EQ(count(QStringLiteral("SELECT Quantity FROM tblOrderDet WHERE OrderDetID = $1"),
                    {qint64(line)}),
              5 - heldQty);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogAdjust WHERE LogDetDetID = $1 AND "
                                   "AdjReasonID = '**Move**'"),
                    {qint64(held)}),
              1);
}

// Taking a receipt piece by hand refuses before the order is picked, and from a bulk location
// under "never from bulk"; a piece is freed only after Yes.
TEST_F(OrderLine, PiecesByHandRefuseWithTheirText)
{
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {5, 6});
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("2")));
    const long line = form->lineKey();
    // An OrderDetID of 0 marks stock that belongs to no line, so this finds a free piece, and the
    // query below finds the one the line holds.
    const long free = long(
        count(QStringLiteral("SELECT min(LogDetDetID) FROM tblLogDetDet WHERE OrderDetID = 0")));
    const long held = long(count(QStringLiteral("SELECT min(LogDetDetID) FROM tblLogDetDet "
                                                "WHERE OrderDetID = $1"),
                                 {qint64(line)}));
    // The setups build on each other: the second marks the order as picked, which gets past the
    // first refusal and lets the bulk rule be reached. The cases therefore have to stay in this
    // order.
    const struct
    {
        const char *setup;
        const char *message;
    } cases[] = {
        {"", "You cannot use this feature until the order is set to Picked!"},
        {"UPDATE tblOrder SET PickedCompleteDate = LOCALTIMESTAMP; UPDATE tblFoodBank SET "
         "UsePickLocations = 1, NeverFromBulk = 1",
         "You cannot apply from BULK"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        if (*c.setup)
            db.data_db().execute(QString::fromUtf8(c.setup));
        // A form of its own for each case, opened after the setup, so it reads the picked date and
        // the settings just stored.
        auto again = opened(Variant(qint64(line)));
        dialogs.clear();
        EXPECT_FALSE(again->ApplyReceiptPiece(free));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
        // The line still holds its 2 units, so a refused piece was not taken in part.
        EXPECT_EQ(committed(line), 2);
    }
    auto again = opened(Variant(qint64(line)));
    dialogs.clear();
    // Queued after the dialogs were cleared and before the removal asks. With No the piece stays
    // with the line and the call returns false.
    dialogs.queueNo();
    EXPECT_FALSE(again->RemoveReceiptPiece(held));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Do you want to DELETE this Log from this Order?")});
    EXPECT_EQ(committed(line), 2);
}
} // namespace

namespace {

// A credit memo returns what the credited order shipped, less what earlier credit memos took.
TEST_F(OrderLine, CreditMemoReturnsNoMoreThanShipped)
{
    const long p = product(QStringLiteral("BEANS"));
    // The credited order shipped 10 units. The last two numbers are the quantity and the weight of
    // the line, equal here because the numbers serve only as a base for the returns.
    rows.orderLine(order, p, category, 10, 10);
    const auto [earlier, memo] = creditMemos();
    // Returns are stored as negative quantities, so the earlier memo has taken back 4 and 10 - 4 =
    // 6 are left to return.
    rows.orderLine(earlier, p, category, -4, -4);

    auto form = opened(QStringLiteral("NewOrderDet"), memo);
    ASSERT_TRUE(form->enterProduct(QStringLiteral("BEANS")));
    EXPECT_EQ(form->draft().box.quantity, QStringLiteral("-6")); // what may still be returned
    // One unit more than may be returned. The refusal also puts the box back to -6, so the save
    // that follows succeeds without another entry.
    form->setText(desk::orders::line::kQuantity, QStringLiteral("-7"));
    EXPECT_FALSE(form->SaveOrderDet());
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("You cannot credit more than what was shipped!"));
    EXPECT_EQ(form->draft().box.quantity, QStringLiteral("-6"));
    EXPECT_TRUE(form->SaveOrderDet());
    // The new line carries the reference of the invoice it credits, next to the quantity of -6.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT Quantity || ' ' || OrderDetRef FROM tblOrderDet "
                                       "WHERE OrderDetID = $1"),
                        {qint64(form->lineKey())})
                  .toString(),
              QStringLiteral("-6 INV1"));
}

// A refused line sends the clerk back to the box that needs mending: the quantity, the weight,
// the fee, the price, or the product when the product itself was declined; a box that holds
// no number, or a negative price or fee, too.
TEST_F(OrderLine, ARefusalNamesTheBoxToMend)
{
    using desk::orders::line::kQuantity;
    using desk::orders::line::kServiceFee;
    using desk::orders::line::kUnitPrice;
    using desk::orders::line::kWeight;
    using desk::orders::line::OrderDetText;
    const long beans = product(QStringLiteral("BEANS"));
    stock(beans, {100});
    // A mixed product, whose weight is typed by the clerk; the cases about the weight box need it.
    const long cheese = product(QStringLiteral("CHEESE"), 10, true);
    stock(cheese, {5}, {}, 10);
    // Holds 20 units but allows an agency 2, so quantities of 1 reach the checks on price and fee,
    // while 3 is over the limit although there is stock.
    const long capped = product(QStringLiteral("CAPPED"));
    stock(capped, {20});
    db.data_db().execute(
        QStringLiteral("UPDATE tblLogDet SET AgencyLimit = 2 WHERE ProductID = $1"),
        {qint64(capped)});
    // The product is for on-site agencies and the agency is made an off-site one below, so saving
    // it raises the question about the site.
    const long onsite = product(QStringLiteral("ONSITE"));
    stock(onsite, {20});
    db.data_db().execute(
        QStringLiteral("UPDATE tblProduct SET OnSite = 1, OffSite = 0 WHERE ProductID = $1"),
        {qint64(onsite)});
    db.data_db().execute(
        QStringLiteral("UPDATE tblAgency SET OnSite = 0, OffSite = 1 WHERE AgencyID = $1"),
        {qint64(agency)});
    const long limited = product(QStringLiteral("LIMITED"), 2);
    stock(limited, {20});
    // An order limit of 3 + 1 = 4 units for this product; the case that asks for 5 finds the box
    // lowered to 4 afterwards.
    const qint64 limit = insert(QStringLiteral("INSERT INTO tblLimit (LimitType, ProductID, "
                                               "ProductCatID) VALUES ('Order', $1, $2) "
                                               "RETURNING LimitID"),
                                {qint64(limited), qint64(category)});
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblLimitDet (LimitID, CodeTypeID, CodeID, "
                       "Amount) VALUES ($1, 'AgPsz', 'L', 3), ($1, 'AgSsz', 'S', 1)"),
        {limit});
    // Puts the first product on the order beforehand, so entering it again makes the save ask
    // whether to add to that line and then whether to make a separate one.
    rows.orderLine(order, beans, category, 1);

    // One row per refusal: what is typed, how many questions are declined, the message, and the
    // box the clerk is sent to. `box` counts only when `toProduct` is false; the rows for the
    // product fill it with kQuantity merely as a placeholder.
    const struct
    {
        const char *product, *quantity;
        const char *weight, *fee, *price; // nullptr: as the product entered them
        int noes;                         // questions answered No
        const char *message;              // how the shown text starts
        bool toProduct;
        OrderDetText box;
        const char *quantityAfter;
    } cases[] = {
        {"CAPPED", "4abc", nullptr, nullptr, nullptr, 0, "Please enter a number for the quantity!",
         false, kQuantity, "4abc"},
        {"CHEESE", "1", "heavy", nullptr, nullptr, 0, "Please enter a number for the weight!",
         false, kWeight, "1"},
        {"CAPPED", "1", nullptr, "a lot", nullptr, 0, "Please enter a number for the service fee!",
         false, kServiceFee, "1"},
        {"CAPPED", "1", nullptr, nullptr, "-1", 0, "The unit price cannot be negative!", false,
         kUnitPrice, "1"},
        {"CAPPED", "1", nullptr, "10.01", nullptr, 0,
         "You cannot have a service fee greater than $10", false, kServiceFee, "1"},
        {"CAPPED", "1", nullptr, nullptr, "500.5", 0, "You cannot have a price greater than $500",
         false, kUnitPrice, "1"},
        {"CAPPED", "", nullptr, nullptr, nullptr, 1, "You have entered a quantity of zero!", false,
         kQuantity, "0"},
        {"CHEESE", "2", "0", nullptr, nullptr, 0, "Please enter a positive weight!", false, kWeight,
         "2"},
        {"CHEESE", "1", "99999", nullptr, nullptr, 1,
         "You have entered more weight than is available!", false, kWeight, "1"},
        {"CAPPED", "3", nullptr, nullptr, nullptr, 0, "Order quantity is over limit!", false,
         kQuantity, "3"},
        {"LIMITED", "5", nullptr, nullptr, nullptr, 0, "For Product: ", false, kQuantity, "4"},
        {"ONSITE", "1", nullptr, nullptr, nullptr, 1, "This Product is for On Site Agencies only!",
         true, kQuantity, "1"},
        {"BEANS", "1", nullptr, nullptr, nullptr, 2,
         "Do you want to add this product to the order as a separate line item?", true, kQuantity,
         "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        auto form = opened(QStringLiteral("NewOrderDet"));
        // The entry of the product must succeed in every case, since the refusal under test
        // belongs to the save.
        ASSERT_TRUE(form->enterProduct(QString::fromUtf8(c.product)));
        form->setText(kQuantity, QString::fromUtf8(c.quantity));
        // Null leaves the box as the product's entry filled it, which differs from an empty text
        // typed by the clerk.
        if (c.weight)
            form->setText(kWeight, QString::fromUtf8(c.weight));
        if (c.fee)
            form->setText(kServiceFee, QString::fromUtf8(c.fee));
        if (c.price)
            form->setText(kUnitPrice, QString::fromUtf8(c.price));
        form->changed();
        for (int i = 0; i < c.noes; ++i)
            dialogs.queueNo();
        // Clears the texts shown so far and keeps the answers queued just above, so the list
        // afterwards holds what the save itself showed.
        dialogs.clear();
        EXPECT_FALSE(form->SaveOrderDet());
        // No answer may be left over: the save has to ask exactly as many questions as the row
        // says it will.
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_TRUE(dialogs.texts().last().startsWith(QString::fromUtf8(c.message)))
            << dialogs.texts().last().toStdString();
        // The box is not always left as typed: an empty quantity becomes "0" and 5 over a limit of
        // 4 becomes "4", while letters such as "4abc" stay for the clerk to mend.
        EXPECT_EQ(form->draft().box.quantity, QString::fromUtf8(c.quantityAfter));
        // The request is fetched once from the form and must be there after a refusal. It names
        // either the product or one of the text boxes.
        const auto focus = form->takeFocusRequest();
        ASSERT_TRUE(focus.has_value());
        EXPECT_EQ(focus->product, c.toProduct);
        if (!c.toProduct) {
            EXPECT_EQ(focus->box, c.box);
        }
    }
    // The one row is the line put on the order during setup, so none of the refused saves wrote
    // another.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDet")), 1);
}

// The refusals of a credit memo send the clerk back to the quantity or the weight they name.
TEST_F(OrderLine, ACreditMemoRefusalNamesTheBoxToMend)
{
    using desk::orders::line::kQuantity;
    using desk::orders::line::kWeight;
    using desk::orders::line::OrderDetText;
    const long beans = product(QStringLiteral("BEANS"));
    const long cheese = product(QStringLiteral("CHEESE"), 10, true);
    rows.orderLine(order, beans, category, 10, 10);
    // 10 units with a weight of 100 were shipped, which gives the cases about the weight a line to
    // return against.
    rows.orderLine(order, cheese, category, 10, 100);
    const auto [earlier, memo] = creditMemos();
    // The earlier return of 4 belongs to one product only: of BEANS 6 may still go back, of CHEESE
    // the full 10.
    rows.orderLine(earlier, beans, category, -4, -4);

    // The two quantity limits differ. -11 is more than the 10 ordered and the box goes back to
    // -10; -7 is within the 10 ordered but more than the 10 - 4 = 6 still to be credited, and the
    // box goes back to -6.
    const struct
    {
        const char *product;
        const char *quantity;
        const char *weight;
        const char *message;
        OrderDetText box;
        const char *quantityAfter;
    } cases[] = {
        {"BEANS", "1", nullptr,
         "This is a credit memo. The quantity should be entered as a negative number!", kQuantity,
         "1"},
        {"CHEESE", "-1", "5",
         "This is a credit memo. The weight should be entered as a negative number!", kWeight,
         "-1"},
        {"CHEESE", "-11", "-5", "You cannot return more than was originally ordered!", kQuantity,
         "-10"},
        {"CHEESE", "-1", "0", "You cannot enter a quantity without entering a weight!", kWeight,
         "-1"},
        {"BEANS", "-7", nullptr, "You cannot credit more than what was shipped!", kQuantity, "-6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        auto form = opened(QStringLiteral("NewOrderDet"), memo);
        ASSERT_TRUE(form->enterProduct(QString::fromUtf8(c.product)));
        form->setText(kQuantity, QString::fromUtf8(c.quantity));
        if (c.weight)
            form->setText(kWeight, QString::fromUtf8(c.weight));
        form->changed();
        dialogs.clear();
        EXPECT_FALSE(form->SaveOrderDet());
        // The whole list is compared, so a refused entry shows its one message and no question or
        // second refusal next to it.
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(form->draft().box.quantity, QString::fromUtf8(c.quantityAfter));
        const auto focus = form->takeFocusRequest();
        ASSERT_TRUE(focus.has_value());
        // In these cases the product itself is accepted, so the request has to name a box and not
        // the product.
        EXPECT_FALSE(focus->product);
        EXPECT_EQ(focus->box, c.box);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDet WHERE OrderID = $1"),
                    {qint64(memo)}),
              0);
}

// The product box of a credit memo, of a free-food agency and of a location or pallet scan
// refuses with the Part's text, and the product is not taken.
TEST_F(OrderLine, TheProductBoxRefusesWithItsText)
{
    const long beans = product(QStringLiteral("BEANS"));
    const long zero = product(QStringLiteral("ZERO"));
    // The name of the category is what makes a product a food box here, and a food box cannot be
    // returned on a credit memo.
    const long boxes = rows.category(QStringLiteral("Food Box"));
    const long box = rows.product(QStringLiteral("BOX"), boxes, 20);
    product(QStringLiteral("ELSEWHERE"));
    const long theirs = product(QStringLiteral("THEIRS"));
    const long priced = product(QStringLiteral("PRICED"));
    stock(priced, {10});
    // The override cost gives the product a price of its own, and the update below lets the
    // categories charge it. Without both there would be nothing for an agency of free food to be
    // refused for.
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET UseOverrideUnitCost = 1, "
                                        "OverrideUnitCost = 2 WHERE ProductID = $1"),
                         {qint64(priced)});
    db.data_db().execute(QStringLiteral("UPDATE tblProductCat SET ChargePurchaseCost = 1"));
    rows.orderLine(order, beans, category, 10, 10);
    // Ordered with a quantity of 0, so the product is found on the credited order but there is
    // nothing to return.
    rows.orderLine(order, zero, category, 0, 0);
    rows.orderLine(order, box, boxes, 2, 40);
    const auto [earlier, memo] = creditMemos();
    // A credit memo of A1 against an invoice of another agency.
    const long other = rows.agency(QStringLiteral("A2"));
    // An order of another agency, which the memo further down names through INV2. The product is
    // found there, and the entry is refused because of the agency.
    const long theirOrder = rows.order(other, warehouse, true);
    rows.orderLine(theirOrder, theirs, category, 3, 3);
    const long memoOfTheirs = rows.order(agency, warehouse);
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET OrderRef = 'INV2' WHERE OrderID = $1"),
                         {qint64(theirOrder)});
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET OrderType = 'CreditMemo', "
                                        "InternalOrderRef = 'INV2' WHERE OrderID = $1"),
                         {qint64(memoOfTheirs)});
    // An agency of free food only, and an order already picked.
    const long free = rows.agency(QStringLiteral("A3"));
    db.data_db().execute(
        QStringLiteral("UPDATE tblAgency SET FreeFoodOnly = 1 WHERE AgencyID = $1"),
        {qint64(free)});
    // Allows the agency the category, so that the entry gets past the test of category rights and
    // is refused for the price.
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) "
                                        "VALUES ($1, $2)"),
                         {qint64(free), qint64(category)});
    const long freeOrder = rows.order(free, warehouse);
    const long lost = product(QStringLiteral("LOST"));
    // Points the product at a category key with no row behind it, which brings up the text about a
    // category not on file.
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET ProductCatID = 9999 WHERE "
                                        "ProductID = $1"),
                         {qint64(lost)});
    // A scan of a location or pallet is refused on an order not yet picked, so the scans that find
    // nothing need a picked order to get that far.
    const long picked = rows.order(agency, warehouse);
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedCompleteDate = LOCALTIMESTAMP "
                                        "WHERE OrderID = $1"),
                         {qint64(picked)});

    const struct
    {
        long order;
        const char *entered;
        const char *message;
    } cases[] = {
        {memo, "BOX", "You cannot return Food Boxes on a Credit Memo!"},
        {memo, "ELSEWHERE", "This Product is not on this order!"},
        {memoOfTheirs, "THEIRS",
         "This product in on this order, but the order you entered is not for this agency!"},
        {memo, "ZERO", "This product has a quantity of zero on the original order!"},
        {freeOrder, "PRICED", "This Agency is set to Free Food Only!"},
        {order, "LOST", "3021, Product category is not on file.\r\n\r\nIs product inactive?"},
        {order, "LOCB1", "Order must be Picked before this function can be used!"},
        {picked, "LOCNOWHERE", "The product you are looking for is unavailable or not on file!"},
        {picked, "PAL424242", "The product you are looking for is unavailable or not on file!"},
    };
    // Each row names its own order, so every case gets a new form on that order and the same kind
    // of entry into the product box.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entered);
        auto form = opened(QStringLiteral("NewOrderDet"), c.order);
        dialogs.clear();
        EXPECT_FALSE(form->enterProduct(QString::fromUtf8(c.entered)));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
    }
    // The fixture's own order is left out of the list because it received its lines during setup;
    // the four others must still be empty.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDet WHERE OrderID IN ($1, $2, $3, "
                                   "$4)"),
                    {qint64(memo), qint64(memoOfTheirs), qint64(freeOrder), qint64(picked)}),
              0);
}

// The save's questions and refusals not shown elsewhere, each with the Part's text: the answers
// given, every text shown, and the save's result.
TEST_F(OrderLine, TheSaveAsksAndRefusesWithItsText)
{
    using desk::orders::line::kQuantity;
    using Answer = Dialogs::Answer;
    const long beans = product(QStringLiteral("BEANS"));
    stock(beans, {100});
    // A unit weight of 1 gives this product a question of its own when it is over a limit: the
    // clerk may override even though the limit does not allow it.
    const long pounds = product(QStringLiteral("POUNDS"), 1);
    stock(pounds, {100});
    const long allowed = product(QStringLiteral("ALLOWED"), 2);
    stock(allowed, {100});
    const long offsite = product(QStringLiteral("OFFSITE"));
    stock(offsite, {20});
    db.data_db().execute(
        QStringLiteral("UPDATE tblProduct SET OnSite = 0, OffSite = 1 WHERE ProductID = $1"),
        {qint64(offsite)});
    // The agency is now an on-site one, so the off-site product raises its question and the others
    // do not.
    db.data_db().execute(
        QStringLiteral("UPDATE tblAgency SET OnSite = 1, OffSite = 0 WHERE AgencyID = $1"),
        {qint64(agency)});
    const long locked = product(QStringLiteral("LOCKED"));
    stock(locked, {20});
    QString holder = QStringLiteral("ann");
    // Takes the lock in the name of another user, under a key made of warehouse, product and
    // category. The save looks for a lock on the same receipts and names its holder in the
    // refusal.
    ASSERT_TRUE(
        data->RecordLockAdd(QStringLiteral("tblLogDet"), holder,
                            QStringLiteral("%1:%2:%3").arg(warehouse).arg(locked).arg(category))
            .toBool());
    // Order limits of 3 units (2 for the pantry size, 1 for the on-site size).
    for (const auto &[p, allowOver] : {std::pair{pounds, 0}, std::pair{allowed, 1}}) {
        // The same limit for both products except for AllowOverLimit: with 0 the excess is refused
        // or has to be overridden, with 1 it is only announced.
        const qint64 limit = insert(QStringLiteral("INSERT INTO tblLimit (LimitType, ProductID, "
                                                   "ProductCatID, AllowOverLimit) VALUES "
                                                   "('Order', $1, $2, $3) RETURNING LimitID"),
                                    {qint64(p), qint64(category), allowOver});
        db.data_db().execute(
            QStringLiteral("INSERT INTO tblLimitDet (LimitID, CodeTypeID, CodeID, Amount) "
                           "VALUES ($1, 'AgPsz', 'L', 2), ($1, 'AgSsz', 'S', 1)"),
            {limit});
    }
    // 5 units are on the order, which makes the reduction by 6 too large and gives the declined
    // reduction a line to leave alone.
    rows.orderLine(order, beans, category, 5, 5);
    // The beginning shared by two messages. The total is 2 + 1 = 3, and nothing of these products
    // is on the order yet, so asking for 4 is one too many in both cases.
    const QString overLimit = QStringLiteral(
        "For Product: \r\nPantry Size: L =  2\r\nOn Site Size: S =  1\r\n\r\nTotal = 3\r\n"
        "Used = 0\r\nAvailable = 3\r\n\r\n");

    // A negative quantity on an ordinary order is a request to reduce it, and the save returns
    // true for it even when nothing was reduced. `saved` is therefore the result of the call and
    // does not tell whether a line was written.
    const struct
    {
        const char *name;
        const char *product, *quantity;
        QList<Answer> answers;
        QStringList texts; // every text shown, in order
        bool saved;        // the save's result
        const char *setup = "";
        const char *undo = "";
    } cases[] = {
        {"off-site product",
         "OFFSITE",
         "1",
         {Answer::No},
         {QStringLiteral("This Product is for Off Site Agencies only! Do you want to override?")},
         false},
        {"a reduction declined",
         "BEANS",
         "-1",
         {Answer::No},
         {QStringLiteral("Do you want to reduce the quantity/weight on this order?")},
         true},
        {"a reduction of what is not on the order",
         "POUNDS",
         "-1",
         {Answer::Yes},
         {QStringLiteral("Do you want to reduce the quantity/weight on this order?"),
          QStringLiteral("Item is not on this order!")},
         true},
        {"a reduction of more than is on order",
         "BEANS",
         "-6",
         {Answer::Yes},
         {QStringLiteral("Do you want to reduce the quantity/weight on this order?"),
          QStringLiteral("You do not have enough on order to reduce by this amount!")},
         true},
        {"receipts being changed",
         "LOCKED",
         "1",
         {},
         {QStringLiteral("Receipts for this product are being changed by ann\r\n"
                         "Please try again later!")},
         false},
        {"a pound product over a limit, cancelled",
         "POUNDS",
         "4",
         {Answer::Cancel},
         {overLimit
          + QStringLiteral("This product's unit weight is 1 lb but the Over Limit Not "
                           "Allowed is set! Do you want to override anyway?")},
         false},
        {"a limit that allows more",
         "ALLOWED",
         "4",
         {},
         {overLimit + QStringLiteral("Over Limit!")},
         true},
        {"the monthly weight",
         "POUNDS",
         "2",
         {Answer::No},
         {QStringLiteral("Over Monthly Weight Limit! Do you want to Override?")},
         false,
         "UPDATE tblAgency SET MonthlyWeightLimit = 1",
         "UPDATE tblAgency SET MonthlyWeightLimit = NULL"},
    };
    // Counts the order lines of the whole table, before and after each save, because a new line is
    // the one trace these cases may leave.
    const auto lines = [&] { return count(QStringLiteral("SELECT count(*) FROM tblOrderDet")); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Runs before the form opens. The monthly weight limit of 1 set this way is undone at the
        // end of the pass, so it does not reach the checks after the loop.
        if (*c.setup)
            db.data_db().execute(QString::fromUtf8(c.setup));
        const qint64 before = lines();
        auto form = opened(QStringLiteral("NewOrderDet"));
        ASSERT_TRUE(form->enterProduct(QString::fromUtf8(c.product)));
        form->setText(kQuantity, QString::fromUtf8(c.quantity));
        form->changed();
        for (Answer a : c.answers)
            dialogs.queueAnswer(a);
        dialogs.clear();
        EXPECT_EQ(form->SaveOrderDet(), c.saved);
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        // Both the wording and the number of texts are compared, so a question asked twice or in
        // another order fails as well.
        EXPECT_EQ(dialogs.texts(), c.texts);
        // Only the limit that allows more writes a line.
        EXPECT_EQ(lines(), before + (QLatin1String(c.product) == QLatin1String("ALLOWED") ? 1 : 0));
        if (*c.undo)
            db.data_db().execute(QString::fromUtf8(c.undo));
    }

    // Enter in the quantity box: a product first, and no more than is free of it.
    auto form = opened(QStringLiteral("NewOrderDet"));
    dialogs.clear();
    // Without a product the call refuses before it looks at the quantity; the empty text stands
    // for the empty product box.
    EXPECT_FALSE(form->quantityEntered(QString()));
    ASSERT_TRUE(form->enterProduct(QStringLiteral("POUNDS")));
    // 101 is one more than the 100 free. The call returns false and puts the 100 that can be
    // ordered into the box; the 2 typed next is accepted without a text.
    form->setText(kQuantity, QStringLiteral("101"));
    EXPECT_FALSE(form->quantityEntered(QStringLiteral("POUNDS")));
    EXPECT_EQ(form->draft().box.quantity, QStringLiteral("100"));
    form->setText(kQuantity, QStringLiteral("2"));
    EXPECT_TRUE(form->quantityEntered(QStringLiteral("POUNDS")));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Please enter a Product first!"),
                                            QStringLiteral("You cannot order more than is "
                                                           "available!")}));
}

// A new line that takes stock stores the sums of that stock as a recompute of the order's lines
// makes them: stock priced by the receipts' costs with the agency's markup and fee level (fees
// of more decimals than are kept), at a price and fee typed, and a mixed product at the weight
// typed.
TEST_F(OrderLine, ALineTakingStockStoresTheSumsARecomputeGives)
{
    pricedByLevels();
    // 2.5 and 1.5 are unit weights that do not come out as whole numbers for odd quantities, and
    // the second product is a mixed one whose weight is typed.
    const long beans = product(QStringLiteral("BEANS"), 2.5);
    const long rice = product(QStringLiteral("RICE"), 1.5, true);
    stock(beans, {4, 3}, QStringLiteral("2027-01-15"));
    stock(beans, {5, 5});
    stock(rice, {6});
    // Gives each receipt a cost of its own with three decimals. A line that draws on two receipts
    // then has a sum that one price times the quantity does not give.
    db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET UnitCost = 0.333 + LogID * 0.017"));
    // Reads the stored figures of a line as one text, to be taken once after the save and once
    // after the recompute.
    const auto sums = [&](long line) {
        return lineValue(QStringLiteral("concat_ws(' ', Quantity, SumWeight, SumPCost, SumSFee, "
                                        "SellPrice, ServiceFee)"),
                         line);
    };
    // Null means that the box keeps what the entry of the product put there. The first quantity of
    // 9 needs the 7 dated units and 2 of the undated ones, so it spans two receipts with different
    // costs.
    struct Case
    {
        const char *product, *quantity, *price, *fee, *weight;
    } cases[] = {
        {"BEANS", "9", nullptr, nullptr, nullptr},
        {"BEANS", "3", "1.27", "0.0125", nullptr},
        {"RICE", "5", nullptr, nullptr, "4.3"},
    };
    for (const Case &k : cases) {
        // Every case gets its own order, so the recompute below works on a single line.
        const long o = rows.order(agency, warehouse, false, today.addDays(7).toString(Qt::ISODate));
        auto form = opened(QStringLiteral("NewOrderDet"), o);
        ASSERT_TRUE(form->enterProduct(QString::fromLatin1(k.product)));
        form->setText(desk::orders::line::kQuantity, QString::fromLatin1(k.quantity));
        if (k.price)
            form->setText(desk::orders::line::kUnitPrice, QString::fromLatin1(k.price));
        if (k.fee)
            form->setText(desk::orders::line::kServiceFee, QString::fromLatin1(k.fee));
        if (k.weight)
            form->setText(desk::orders::line::kWeight, QString::fromLatin1(k.weight));
        form->changed();
        ASSERT_TRUE(form->SaveOrderDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        const long line = form->lineKey();
        // Makes sure the line took its whole quantity from stock; a line left short would be
        // compared on other terms than the test is about.
        ASSERT_EQ(committed(line), QString::fromLatin1(k.quantity).toLong()) << k.product;
        // The figures must be kept before the recompute, which writes to the same columns.
        const std::string saved = sums(line);
        ASSERT_TRUE(data->Update_Sum_OrderDet(o, 0));
        EXPECT_EQ(saved, sums(line)) << k.product << " " << k.quantity;
        // The product of cost and fee is zero as soon as one of them is. This rules out that the
        // texts agreed merely because nothing was charged.
        EXPECT_NE(dataValue(QStringLiteral("SELECT SumPCost * SumSFee FROM tblOrderDet "
                                           "WHERE OrderDetID = $1"),
                            {qint64(line)})
                      .toDouble(),
                  0.0)
            << k.product << " " << k.quantity;
    }
}

// A new line takes its stock at the agency's price levels and the product's unit weight as they
// are when it is saved, also when another workstation changed them after the form read them,
// and its sums are those of that stock.
TEST_F(OrderLine, ANewLineTakesItsStockAtTheLevelsAndWeightOfItsSave)
{
    pricedByLevels();
    // A second pair of price levels, 40 % and 0.05, that no agency uses until one of the cases
    // switches to it.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblMarkup (MarkupID, MarkupName, Percent) VALUES (9, 'M9', 40); "
        "INSERT INTO tblServiceFee (ServiceFeeID, ServiceFeeName, DefaultAmount) "
        "VALUES (10, 'F10', 0.05)"));
    // With a receipt cost of 0.8 the first levels give 0.8 x 1.125 = 0.90 and the second 0.8 x
    // 1.40 = 1.12. The agency stays on the second levels once it is switched, so that case has to
    // come last.
    struct Case
    {
        const char *product;
        // Run on another connection between the entry of the product and the save ($1: the
        // agency, $2: the product).
        const char *meanwhile;
        const char *pieces; // quantity, weight, cost and fee of each piece, fewest units first
    } cases[] = {
        {"BEANS", nullptr, "3 2.5 0.9000 0.0375,4 2.5 0.9000 0.0375"},
        {"PEAS", "UPDATE tblProduct SET UnitWeight = 3.25 WHERE ProductID = $2 AND $1 > 0",
         "3 3.25 0.9000 0.0375,4 3.25 0.9000 0.0375"},
        {"CORN",
         "UPDATE tblAgency SET MarkupID = 9, ServiceFeeID = 10 WHERE AgencyID = $1 AND $2 > 0",
         "3 2.5 1.1200 0.0500,4 2.5 1.1200 0.0500"},
    };
    for (const Case &k : cases) {
        const QString ref = QString::fromLatin1(k.product);
        const long p = product(ref, 2.5);
        // 7 units take the piece of 4 whole and 3 of the piece of 6. That is why two pieces are
        // expected, the 3 before the 4, and why 3 units stay free.
        stock(p, {4, 6}, QStringLiteral("2027-01-15"), 2.5);
        db.data_db().execute(
            QStringLiteral("UPDATE tblLogDet SET UnitCost = 0.8 WHERE ProductID = $1"),
            {qint64(p)});
        const long o = rows.order(agency, warehouse, false, today.addDays(7).toString(Qt::ISODate));
        auto form = opened(QStringLiteral("NewOrderDet"), o);
        ASSERT_TRUE(form->enterProduct(ref));
        form->setText(desk::orders::line::kQuantity, QStringLiteral("7"));
        form->changed();
        // Both keys are bound for either statement, so each statement has to mention $1 and $2;
        // the condition "> 0" does that without narrowing anything. It runs after the product was
        // entered and before the save, while the form still holds the old values.
        if (k.meanwhile)
            db.data_db().execute(QString::fromLatin1(k.meanwhile), {qint64(agency), qint64(p)});
        ASSERT_TRUE(form->SaveOrderDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        const long line = form->lineKey();
        // Sorting inside the aggregate fixes the order of the pieces in the text, which the server
        // would otherwise be free to choose.
        EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(concat_ws(' ', Quantity, Weight, "
                                           "PurchCost, ServiceFee), ',' ORDER BY Quantity) "
                                           "FROM tblLogDetDet WHERE OrderDetID = $1"),
                            {qint64(line)})
                      .toString()
                      .toStdString(),
                  k.pieces)
            << k.product;
        // 10 units less the 7 taken leave 3, so the split piece kept its remainder as free stock.
        EXPECT_EQ(rows.units(QStringLiteral("ProductID = %1 AND OrderDetID = 0").arg(p)), 3)
            << k.product;
        // The sums on the line are kept and then compared with a recompute from its pieces: a line
        // priced from the form's older reading would differ from stock priced at the save.
        const std::string saved = lineValue(
            QStringLiteral("concat_ws(' ', Quantity, SumWeight, SumPCost, SumSFee)"), line);
        ASSERT_TRUE(data->Update_Sum_OrderDet(o, 0));
        EXPECT_EQ(saved, lineValue(QStringLiteral("concat_ws(' ', Quantity, SumWeight, SumPCost, "
                                                  "SumSFee)"),
                                   line))
            << k.product;
    }
}

// Without a picking step a new line marks every line of its order picked by "System" at the
// time of its save: a line stamped at an earlier save, or by a user, takes the new stamp too.
TEST_F(OrderLine, ANewLineStampsEveryLineOfItsOrderPickedAtItsSave)
{
    // Turns the picking step off before the form opens; only then does saving a line stamp it as
    // picked.
    settings(QStringLiteral("UsePickingOrders = 0"));
    stock(product(QStringLiteral("BEANS")), {10});
    stock(product(QStringLiteral("PEAS")), {10});
    stock(product(QStringLiteral("CORN")), {10});
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("2")));
    const long beans = form->lineKey();
    ASSERT_TRUE(addLine(*form, QStringLiteral("PEAS"), QStringLiteral("2")));
    const long peas = form->lineKey();
    // Sets both lines back to an old time, one under "System" and one under a user's name, so the
    // next save meets a line with its own kind of stamp and one with a foreign stamp.
    db.data_db().execute(QStringLiteral("UPDATE tblOrderDet SET PickedCompleteDate = "
                                        "'2026-12-01 08:00:00', PickedCompleteBy = CASE "
                                        "WHEN OrderDetID = $1 THEN 'System' ELSE 'ann' END "
                                        "WHERE OrderID = $2"),
                         {qint64(beans), qint64(order)});
    ASSERT_TRUE(addLine(*form, QStringLiteral("CORN"), QStringLiteral("2")));
    const long corn = form->lineKey();
    // Joins name and time into one text. The join gives null when one of them is missing, and two
    // missing stamps would look equal, so the count below also asks for the name and a later time.
    const auto stamp = [&](long line) {
        return lineValue(QStringLiteral("PickedCompleteBy || ' ' || PickedCompleteDate"), line);
    };
    EXPECT_EQ(stamp(beans), stamp(corn));
    EXPECT_EQ(stamp(peas), stamp(corn));
    // All three lines carry the name and a time after the old one, so the earlier stamps were
    // replaced and the new line got one too.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDet WHERE OrderID = $1 AND "
                                   "PickedCompleteBy = 'System' AND PickedCompleteDate > "
                                   "'2026-12-01 08:00:00'"),
                    {qint64(order)}),
              3);
}

// A line saved on a credit memo, on an order with a food-box line and on a confirmed order still
// writes what those orders' own sums write: the memo's lines and the food-box lines as their
// rules make them (another line left at stale figures is put right), the confirmed order's
// committed stock stamped shipped.
TEST_F(OrderLine, OrdersWithMemoFoodBoxOrShippedStockStillGetTheirSums)
{
    const long beans = product(QStringLiteral("BEANS"), 2);
    const long peas = product(QStringLiteral("PEAS"), 3);
    stock(beans, {20});
    stock(peas, {20});
    const long boxes = rows.category(QStringLiteral("Food Box"));
    const long box = rows.product(QStringLiteral("BOX"), boxes, 4);
    // A food box is priced by the product's override cost of 2.5; the second case depends on it.
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET UseOverrideUnitCost = 1, "
                                        "OverrideUnitCost = 2.5 WHERE ProductID = $1"),
                         {qint64(box)});
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) "
                                        "VALUES ($1, $2)"),
                         {qint64(agency), qint64(boxes)});
    // The other line's stored figures.
    const auto sums = [&](long line) {
        // Only the three sums are read. The stored price and fee of the line are inputs to them
        // and are left out.
        return lineValue(QStringLiteral("concat_ws(' ', SumWeight, SumPCost, SumSFee)"), line);
    };
    // Puts figures on a line that no calculation would give, together with a price of 1.5 and a
    // fee of 0.5. Any 999 left after the save shows a sum that was not made again.
    const auto stale = [&](long line) {
        db.data_db().execute(QStringLiteral("UPDATE tblOrderDet SET SumWeight = 999, SumPCost = "
                                            "999, SumSFee = 999, SellPrice = 1.5, ServiceFee = "
                                            "0.5 WHERE OrderDetID = $1"),
                             {qint64(line)});
    };
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET OrderRef = 'INV1' WHERE OrderID = $1"),
                         {qint64(order)});
    // The lines of the credited order, so that the memo has something to return for both products.
    rows.orderLine(order, beans, category, 10, 20);
    rows.orderLine(order, peas, category, 10, 30);

    // Each case builds its order's other line through a function, as a memo and an order with a
    // food box need different rows. The save then adds a line for another product, and only the
    // other line is compared.
    struct Case
    {
        const char *name;
        // Makes the order and its other line; the line's key.
        std::function<long(long order)> other;
        const char *product;
        const char *quantity;
        std::string expected; // the other line's figures after the save
    };
    // Turns the order into a memo against INV1 with a return of 2 units of unit weight 3. The
    // recomputed line is -2 x 3 = -6 in weight, -2 x 1.5 = -3 in cost and -6 x 0.5 = -3 in fee.
    const auto memo = [&](long o) {
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET OrderType = 'CreditMemo', "
                                            "InternalOrderRef = 'INV1' WHERE OrderID = $1"),
                             {qint64(o)});
        const long l = rows.orderLine(o, peas, category, -2, -6);
        stale(l);
        return l;
    };
    // 3 boxes of unit weight 4 weigh 12 and cost 3 x 2.5 = 7.50 by the override. The fee stays at
    // 999, as the product has no override fee to make it from.
    const auto foodBox = [&](long o) {
        const long l = rows.orderLine(o, box, boxes, 3, 12);
        stale(l);
        return l;
    };
    const std::vector<Case> cases{
        // Weight from the unit weight, cost from the stored price, fee from the weight.
        {"credit memo", memo, "BEANS", "-1", "-6 -3.0000 -3.0000"},
        // Weight from the unit weight, the product's override cost; no override fee: kept.
        {"food box", foodBox, "BEANS", "1", "12 7.5000 999.0000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const long o = rows.order(agency, warehouse, false, today.toString(Qt::ISODate));
        // The other line has to be on the order, with its stale figures, before the form opens and
        // saves.
        const long other = c.other(o);
        auto form = opened(QStringLiteral("NewOrderDet"), o);
        ASSERT_TRUE(addLine(*form, QString::fromLatin1(c.product), QString::fromLatin1(c.quantity)))
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sums(other), c.expected);
    }

    // A confirmed order: a line changed there stamps the order's committed stock shipped, also
    // a row committed to another of its lines and not stamped yet.
    const long shipped = rows.order(agency, warehouse, true, today.toString(Qt::ISODate));
    auto form = opened(QStringLiteral("NewOrderDet"), shipped);
    // Saving a line on this picked-up order takes a typed answer, once for the new line here and
    // once more for the change further down.
    dialogs.queueInput(QStringLiteral("recount"));
    ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("2")))
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // Another line is added and given a free piece directly in the table, without a picked-up
    // date. It was not there at the first save, so only the second one can stamp it.
    const long other = rows.orderLine(shipped, peas, category, 1, 3);
    db.data_db().execute(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = $1, PickedUp = NULL "
                                        "WHERE LogDetDetID = (SELECT min(LogDetDetID) FROM "
                                        "tblLogDetDet WHERE ProductID = $2 AND OrderDetID = 0)"),
                         {qint64(other), qint64(peas)});
    dialogs.queueInput(QStringLiteral("recount"));
    // Raises the first line from 2 to 3. The change concerns one line, yet the save has to stamp
    // the stock of the whole order.
    form->setText(desk::orders::line::kQuantity, QStringLiteral("3"));
    form->changed();
    ASSERT_TRUE(form->SaveOrderDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE OrderDetID = $1 "
                                   "AND PickedUp IS NOT NULL"),
                    {qint64(other)}),
              1);
}

// A scanned location adds each free piece there to the order, the piece itself committed; "?"
// opens the pick list of available products.
TEST_F(OrderLine, LocationScanAndPickList)
{
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {4, 6});
    // A location scan is refused until the order is picked, so the date is stored before the form
    // is opened.
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedCompleteDate = LOCALTIMESTAMP "
                                        "WHERE OrderID = $1"),
                         {qint64(order)});
    auto form = opened(QStringLiteral("NewOrderDet"));
    EXPECT_TRUE(form->enterProduct(QStringLiteral("LOCB1")));
    // The scan has written its line already, so the form asks to be closed instead of waiting for
    // a quantity.
    EXPECT_TRUE(form->closeRequested());
    // The two pieces of 4 and 6 end up on one line: separate lines would read "4,6" in this text
    // and not "10".
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(Quantity::text, ',') FROM tblOrderDet "
                                       "WHERE OrderID = $1"),
                        {qint64(order)})
                  .toString(),
              QStringLiteral("10"));
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID <> 0")), 10);

    auto s = lineServices();
    QString asked;
    // Stands in for the pick list window: it notes what it was asked, checks that the query offers
    // the column the choice is returned in, and answers with the product's key as if the clerk had
    // chosen it.
    s.pickList = [&](long agencyID, const QString &sql, const QString &lookup) -> long {
        asked = QString::number(agencyID) + QLatin1Char('|') + lookup;
        EXPECT_TRUE(sql.contains(QStringLiteral("ReturnID")));
        return p;
    };
    // The form is built by hand because it needs the services changed above; setPass and
    // Pop_frmForm then have to be called in this order, as for a form that is opened normally.
    desk::orders::line::OrderDetLogic picked(s);
    picked.setPass(Variant(QStringLiteral("NewOrderDet")), Variant(qint64(order)),
                   Variant(QString::number(warehouse)));
    ASSERT_TRUE(picked.Pop_frmForm());
    // The typed text does not name the product in full, so it is handed to the pick list as the
    // text to look up, along with the agency. The key that comes back is what fills the product
    // box.
    EXPECT_TRUE(picked.enterProduct(QStringLiteral("BEA")));
    EXPECT_EQ(asked, QString::number(agency) + QStringLiteral("|BEA"));
    EXPECT_EQ(picked.draft().box.product, QStringLiteral("BEANS"));
}

} // namespace

namespace {

// "Price = $0" changes the price box only; the save stores it with the line and its pieces, and
// a user who may not change prices is refused at the click.
TEST_F(OrderLine, ZeroPriceOnSaveAndWithTheRight)
{
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {20});
    // The charge and the cost are set before the line is added, so it starts at 4 x 2.5 = 10 and a
    // price of zero can be told from a line that was free anyway.
    db.data_db().execute(QStringLiteral("UPDATE tblProductCat SET ChargePurchaseCost = 1"));
    db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET UnitCost = 2.5"));
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("4")));
    const long line = form->lineKey();
    form->setPriceZero(true);
    EXPECT_EQ(form->draft().box.unitPrice, QStringLiteral("0.00"));
    // Read between the click and the save: the stored cost is still 10, so the click has not
    // written anything.
    EXPECT_EQ(count(QStringLiteral("SELECT SumPCost FROM tblOrderDet WHERE OrderDetID = $1"),
                    {qint64(line)}),
              10);
    ASSERT_TRUE(form->SaveOrderDet());
    // The save records that the price was changed by hand, along with a price and a cost of zero.
    // The casts to two decimals fix the form of the text.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT ChangedSellPrice || ' ' || SellPrice::numeric(9,2) "
                                       "|| ' ' || SumPCost::numeric(9,2) FROM tblOrderDet WHERE "
                                       "OrderDetID = $1"),
                        {qint64(line)})
                  .toString(),
              QStringLiteral("1 0.00 0.00"));
    // The pieces carry their own cost. If one kept its 2.5, a later recompute from the pieces
    // would bring the old price back.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE OrderDetID = $1 AND "
                                   "PurchCost <> 0"),
                    {qint64(line)}),
              0);

    auto s = lineServices();
    // Replaces the user by a row that denies the right to change prices, the one column that
    // matters for the click below.
    s.user = Recordset::fromRows({QStringLiteral("UserAllowChangePrice")}, {{Variant(qint64(0))}});
    desk::orders::line::OrderDetLogic limited(s);
    limited.setPass(Variant(qint64(line)), Variant(qint64(order)),
                    Variant(QString::number(warehouse)));
    ASSERT_TRUE(limited.Pop_frmForm());
    dialogs.clear();
    limited.setPriceZero(false);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You do not have permission to access this function!")});
    // The refused click leaves the box ticked as it was stored, so the form does not show a state
    // the user could not have set.
    EXPECT_TRUE(limited.draft().box.priceZero);
}

// The Details tab shows stored sums to the cent from their exact value: a half cent goes away
// from zero, where the double nearest 0.105 lies below it and would show 0.10.
// A reading of the line window that fails is passed over and the next one runs, but the clerk is
// told once what is missing, and its box stays empty rather than showing another line's figure.
TEST_F(OrderLine, AReadingThatFailsIsSaidAndLeavesItsBoxEmpty)
{
    using namespace desk::orders::line;
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {20});
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("4")));
    const long line = form->lineKey();
    // Makes one reading fail by renaming a column it needs, or gives the column its name back. The
    // names go into the text directly because a statement cannot bind them.
    const auto renamed = [&](const char *table, const char *column, bool away) {
        const QString name = QString::fromLatin1(column);
        db.data_db().execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                                 .arg(QString::fromLatin1(table), away ? name : name + "Away",
                                      away ? name + "Away" : name));
    };
    // Each row breaks a single reading and names the words the message uses for it, with a
    // function that fetches the box which has to stay empty.
    const struct
    {
        const char *table, *column, *missing;
        std::function<QString(const OrderDetLogic &)> box;
    } cases[] = {
        {"tblProduct", "ProductRef", "the product",
         [](const OrderDetLogic &f) { return f.draft().box.product; }},
        {"tblLogDetDet", "DonorValue", "the donor value",
         [](const OrderDetLogic &f) { return QString::number(f.draft().dblDonorValue); }},
        {"tblOrderMisc", "MiscRate", "the misc charges by weight",
         [](const OrderDetLogic &f) { return f.draft().box.totals[kItemMisc]; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        dialogs.clear();
        // The column is missing just while the form opens and is back before anything is checked.
        // An assertion that ends the test then leaves the table as it was.
        renamed(c.table, c.column, true);
        auto shown = opened(Variant(qint64(line)));
        renamed(c.table, c.column, false);
        // Exactly one text, however many boxes the failed reading would have filled.
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(dialogs.texts()[0].startsWith(
            QStringLiteral("Part of this line could not be read (%1: ")
                .arg(QString::fromLatin1(c.missing))))
            << dialogs.texts()[0].toStdString();
        const QString box = c.box(*shown);
        // The donor value is a number and not a text, so its empty state reads "0" here; the two
        // others are empty texts.
        EXPECT_TRUE(box.isEmpty() || box == QStringLiteral("0")) << box.toStdString();
        // The other readings are there.
        EXPECT_EQ(shown->draft().box.quantity.shown(), QStringLiteral("4"));
    }

    // The order's header of a new line: no total of another moment stays on show.
    dialogs.clear();
    // This form has shown the order's totals already. Starting a new line while the header cannot
    // be read has to clear them, or the old totals would look current.
    renamed("tblOrder", "SumPCost", true);
    form->AddNewOrderDet();
    renamed("tblOrder", "SumPCost", false);
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs.texts()[0].startsWith(
        QStringLiteral("The order's header and totals could not be read (")));
    // Walks the order's totals by their position from the first to the last, so it relies on these
    // names standing next to each other in the enumeration.
    for (int i = kOrderMisc; i <= kOrderWeight; ++i)
        EXPECT_TRUE(form->draft().box.totals[i].isEmpty()) << i;
    // The failed reading does not stop the form: the new line is started and can be typed in.
    EXPECT_EQ(form->mode(), desk::common::EditMode::AddNew);
}

// The stored sums are chosen to fall on half cents: the line's total is 0.105 + 0.9 = 1.005 and
// shows 1.01, the order's is 1.015 + 2.3 = 3.315 and shows 3.32. Rounding has to work on these
// exact sums, as binary doubles may lie just below the half and round down.
TEST_F(OrderLine, TheTotalsShowStoredSumsToTheCentExactly)
{
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {20});
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("4")));
    const long line = form->lineKey();
    db.data_db().execute(QStringLiteral("UPDATE tblOrderDet SET SumSFee = 0.105, SumPCost = 0.9 "
                                        "WHERE OrderDetID = $1"),
                         {qint64(line)});
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET SumSFee = 1.015, SumPCost = 2.3 "
                                        "WHERE OrderID = $1"),
                         {qint64(order)});
    // The sums were written straight into the tables, so the line is opened anew to have them
    // read.
    auto reopened = opened(Variant(qint64(line)));
    using namespace desk::orders::line;
    // Points into the draft of the reopened form and is indexed by the names of the totals; it is
    // valid while that form and its draft stay as they are.
    const QString *totals = reopened->draft().box.totals;
    const struct
    {
        OrderDetTotal box;
        const char *shown;
    } cases[] = {
        {kItemServiceFee, "0.11"},                         // 0.105
        {kItemPrice, "0.90"},       {kItemTotal, "1.01"},  // 1.005: the two doubles add up below it
        {kOrderServiceFee, "1.02"},                        // 1.015
        {kOrderPrice, "2.30"},      {kOrderTotal, "3.32"}, // 3.315
    };
    for (const auto &c : cases)
        EXPECT_EQ(totals[c.box], QLatin1String(c.shown)) << c.box;
}

} // namespace

namespace {

// Each box of the line refuses a text that is not wholly a number, and what it takes is stored as
// typed: the check and the save read the one value.
TEST_F(OrderLine, HostileNumbersAreRefusedOrStoredAsTyped)
{
    const long p = product(QStringLiteral("BEANS"));
    // 2000 units, so that the accepted quantity of 1000 is not cut short by the stock.
    stock(p, {2000});
    // Shows where the line is drawn. A comma is accepted between thousands, so "1,000" is 1000 and
    // "1,234.50" is refused for its size, but "12,34" is no number. Exponents are refused even
    // where the value would fit: "1e1" would be 10. A quantity too large to hold gets the same
    // message as letters.
    struct Row
    {
        const char *quantity, *price, *fee;
        const char *message; // the last message; empty for none
        const char *stored;  // "quantity cost fee" of the line; empty when nothing was written
    } rows_[] = {
        {"2", "2.50", "0.125", "", "2 5.00 0.250"},
        {"1,000", "0", "0", "", "1000 0.00 0.000"},
        {"2.5", "0", "0", "", "2 0.00 0.000"}, // halves to the even number
        {"3.5", "0", "0", "", "4 0.00 0.000"},
        {"1e1", "0", "0", "Please enter a number for the quantity!", ""},
        {"5e-1", "0", "0", "Please enter a number for the quantity!", ""},
        {"1e999", "0", "0", "Please enter a number for the quantity!", ""},
        {"nan", "0", "0", "Please enter a number for the quantity!", ""},
        {"12abc", "0", "0", "Please enter a number for the quantity!", ""},
        {"12,34", "0", "0", "Please enter a number for the quantity!", ""},
        {"99999999999", "0", "0", "Please enter a number for the quantity!", ""},
        {"2", "nan", "0", "Please enter a number for the unit price!", ""},
        {"2", "1e1", "0", "Please enter a number for the unit price!", ""},
        {"2", "inf", "0", "Please enter a number for the unit price!", ""},
        {"2", "-5", "0", "The unit price cannot be negative!", ""},
        {"2", "500.01", "0", "You cannot have a price greater than $500", ""},
        {"2", "1,234.50", "0", "You cannot have a price greater than $500", ""},
        {"2", "0", "inf", "Please enter a number for the service fee!", ""},
        {"2", "0", "5e-1", "Please enter a number for the service fee!", ""},
        {"2", "0", "-1", "The service fee cannot be negative!", ""},
        {"2", "0", "10.5", "You cannot have a service fee greater than $10", ""},
    };
    for (const Row &r : rows_) {
        const long o = rows.order(agency, warehouse, false, today.addDays(7).toString(Qt::ISODate));
        auto form = opened(QStringLiteral("NewOrderDet"), o);
        ASSERT_TRUE(form->enterProduct(QStringLiteral("BEANS")));
        // Typed after the product, because the entry of the product fills the price and fee boxes
        // and would replace what was typed before it.
        form->setText(desk::orders::line::kQuantity, QString::fromLatin1(r.quantity));
        form->setText(desk::orders::line::kUnitPrice, QString::fromLatin1(r.price));
        form->setText(desk::orders::line::kServiceFee, QString::fromLatin1(r.fee));
        form->changed();
        dialogs.clear();
        const bool saved = form->SaveOrderDet();
        // Over no rows the aggregate gives null, which reads as an empty text, so a refused row is
        // matched by the empty `stored`. In the first row 2 x 2.50 = 5.00 and 2 x 0.125 = 0.250.
        const QString stored =
            dataValue(QStringLiteral("SELECT string_agg(Quantity || ' ' || "
                                     "SumPCost::numeric(19,2) || ' ' || SumSFee::numeric(19,3), "
                                     "',') FROM tblOrderDet WHERE OrderID = $1"),
                      {qint64(o)})
                .toString();
        EXPECT_EQ(stored, QLatin1String(r.stored)) << r.quantity << " " << r.price << " " << r.fee;
        EXPECT_EQ(dialogs.texts().isEmpty() ? QString() : dialogs.texts().last(),
                  QLatin1String(r.message))
            << r.quantity << " " << r.price << " " << r.fee;
        // A row without a message must be saved and one with a message must not, so no refusal is
        // silent and no save comes with a complaint.
        EXPECT_EQ(saved, *r.message == '\0') << r.quantity << " " << r.price << " " << r.fee;
    }

    // A NUL pasted into the notes is no part of them, and no failure of the save.
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(form->enterProduct(QStringLiteral("BEANS")));
    form->setText(desk::orders::line::kQuantity, QStringLiteral("1"));
    // The character is added as a QChar of value 0, since the server's text type cannot hold it
    // and the save would fail if it were passed on. What is stored is the text on both sides of
    // it, joined.
    form->setText(desk::orders::line::kNotes,
                  QStringLiteral("left at") + QChar(0) + QStringLiteral(" the door"));
    form->changed();
    ASSERT_TRUE(form->SaveOrderDet());
    EXPECT_EQ(dataValue(QStringLiteral("SELECT DetailNotes FROM tblOrderDet WHERE OrderDetID = $1"),
                        {qint64(form->lineKey())})
                  .toString(),
              QStringLiteral("left at the door"));
}

// What a clerk types into each number box of a weighed line is read once, as the box is read:
// a number is what the save stores; a blank, letters, too many decimals or a sign the box does
// not take are refused with the box's message when the line is saved, and stay in the box as
// typed. Leaving the weight per unit makes the weight from the quantity as its text starts.
TEST_F(OrderLine, TypedTextsAreReadOnceAndRefusedAtTheSave)
{
    namespace line = desk::orders::line;
    // A mixed product, so the weight is a box of its own that the clerk types into, next to the
    // quantity, price and fee.
    const long cheese = product(QStringLiteral("CHEESE"), 10, true);
    stock(cheese, {50}, {}, 10);
    // The question asked when the quantity or the weight of a line on an ordinary order is
    // negative; either sign alone is enough.
    const char *const kReduce = "Do you want to reduce the quantity/weight on this order?";
    // The price goes by the quantity and the fee by the weight: 2 x 1.25 = 2.50 and 20 x 0.05 =
    // 1.000. In the second row 20.5 x 0.125 = 2.5625 is stored as 2.560. An empty price counts as
    // zero, while an empty fee is refused; 1.2345 passes as a price and 1.23456 does not.
    struct Row
    {
        const char *quantity, *weight, *price, *fee;
        const char *perUnit; // typed into the weight per unit, which is then left; null: untouched
        int noes;            // questions answered No
        const char *message; // the last message; empty for none
        const char *stored;  // "quantity weight cost fee" of the line; empty: nothing written
        const char *weightShown; // the weight box after the save
    } rows_[] = {
        // numbers
        {"2", "20", "1.25", "0.05", nullptr, 0, "", "2 20 2.50 1.000", "20"},
        {" 2 ", " 20.5 ", "$1.25", "0.125", nullptr, 0, "", "2 20.5 2.50 2.560", " 20.5 "},
        {"2.4999", "20.123456", "1.2345", "0.04999", nullptr, 0, "", "2 20.123456 2.47 1.010",
         "20.123456"},
        {"3", "", "0", "0", "2.5", 0, "", "3 7.5 0.00 0.000", "7.5"},
        // blanks
        {"2", "20", "", "0.05", nullptr, 0, "", "2 20 0.00 1.000", "20"},
        {"2", "20", "  ", "0.05", nullptr, 0, "", "2 20 0.00 1.000", "20"},
        {"2", "20", "1", "", nullptr, 0, "This line cannot be saved without a service fee!", "",
         "20"},
        {"2", "20", "1", "  ", nullptr, 0, "Please enter a number for the service fee!", "", "20"},
        {"", "20", "1", "0", nullptr, 1,
         "You have entered a quantity of zero! Do you want to save this product with a zero "
         "quantity?",
         "", "20"},
        {"2", "", "1", "0", nullptr, 0, "Please enter a positive weight!", "", ""},
        // letters
        {"2x", "20", "1", "0", nullptr, 0, "Please enter a number for the quantity!", "", "20"},
        {"2", "20lb", "1", "0", nullptr, 0, "Please enter a number for the weight!", "", "20lb"},
        {"2", "20", "one", "0", nullptr, 0, "Please enter a number for the unit price!", "", "20"},
        {"2", "20", "1", "abc", nullptr, 0, "Please enter a number for the service fee!", "",
         "20"},
        {"12abc", "", "1", "0", "2", 0, "Please enter a number for the quantity!", "", "24"},
        {"2", "20", "1", "0", "abc", 0, "", "2 20 2.00 0.000", "20"},
        // too many decimals
        {"2", "20", "1.23456", "0", nullptr, 0, "Please enter a number for the unit price!", "",
         "20"},
        // signs
        {"2", "20", "-1.25", "0", nullptr, 0, "The unit price cannot be negative!", "", "20"},
        {"2", "20", "1", "-0.05", nullptr, 0, "The service fee cannot be negative!", "", "20"},
        {"-1", "20", "1", "0", nullptr, 1, kReduce, "", "20"},
        {"2", "-5", "1", "0", nullptr, 1, kReduce, "", "-5"},
    };
    for (const Row &r : rows_) {
        // Names the row by what was typed. The null check is needed because a std::string cannot
        // be built from a null pointer.
        const std::string row = std::string(r.quantity) + "|" + r.weight + "|" + r.price + "|"
                                + r.fee + "|" + (r.perUnit ? r.perUnit : "-");
        SCOPED_TRACE(row);
        const long o = rows.order(agency, warehouse, false, today.addDays(7).toString(Qt::ISODate));
        auto form = opened(QStringLiteral("NewOrderDet"), o);
        ASSERT_TRUE(form->enterProduct(QStringLiteral("CHEESE")));
        form->setText(line::kQuantity, QString::fromUtf8(r.quantity));
        form->setText(line::kWeight, QString::fromUtf8(r.weight));
        form->setText(line::kUnitPrice, QString::fromUtf8(r.price));
        form->setText(line::kServiceFee, QString::fromUtf8(r.fee));
        // Typed last, because leaving this box works the weight out from the quantity: 3 x 2.5 =
        // 7.5. With "12abc" the leading 12 is used, so the weight becomes 24 although the save
        // refuses the quantity; with "abc" per unit the weight typed before stays.
        if (r.perUnit) {
            form->setText(line::kWeightPerUnit, QString::fromUtf8(r.perUnit));
            form->leaveWeightPerUnit();
        }
        form->changed();
        for (int i = 0; i < r.noes; ++i)
            dialogs.queueNo();
        dialogs.clear();
        const bool saved = form->SaveOrderDet();
        // The rows with a question must have it asked exactly once, and the others must not ask at
        // all.
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        EXPECT_EQ((dialogs.texts().isEmpty() ? QString() : dialogs.texts().last()).toStdString(),
                  r.message);
        // The weight is cast to a double so that it prints as 20 or 20.123456 and not with the
        // trailing zeros of its column.
        const QString stored =
            dataValue(QStringLiteral("SELECT string_agg(Quantity || ' ' || SumWeight::float8 || "
                                     "' ' || SumPCost::numeric(19,2) || ' ' || "
                                     "SumSFee::numeric(19,3), ',') FROM tblOrderDet "
                                     "WHERE OrderID = $1"),
                      {qint64(o)})
                .toString();
        EXPECT_EQ(stored.toStdString(), r.stored);
        // Looks at plain refusals only. Where a question was declined the result can be true
        // although nothing was written, and a quantity of zero is put into its box, so those rows
        // are left out.
        if (*r.stored == '\0' && *r.message != '\0' && r.noes == 0) {
            EXPECT_FALSE(saved);
            // The refused text stays in its box as it was typed.
            EXPECT_EQ(form->draft().box.quantity, QString::fromUtf8(r.quantity));
            EXPECT_EQ(form->draft().box.unitPrice, QString::fromUtf8(r.price));
            EXPECT_EQ(form->draft().box.serviceFee, QString::fromUtf8(r.fee));
        }
        // Checked for every row: the weight keeps the clerk's own spelling, with its blanks,
        // unless it was worked out from the weight per unit.
        EXPECT_EQ(form->draft().box.weight.shown().toStdString(), r.weightShown);
    }
}

} // namespace

namespace {

// Enter in the quantity box estimates the line from the free pieces in their order: whole pieces
// first, the last one in part; a stored mixed line by the weight it holds.
TEST(OrderLineEstimate, TakesThePiecesInTheirOrder)
{
    using desk::orders::line::estimateItem;
    // Builds the free pieces in memory with the two columns the estimate reads, so these cases
    // need no database; the order of the rows is the order the pieces are taken in.
    const auto pieces = [](const QList<QList<Variant>> &rows) {
        return Recordset::fromRows({QStringLiteral("Quantity"), QStringLiteral("Weight")}, rows);
    };
    // A stored line that weighs 40. It is passed for the mixed case only, where its weight is used
    // in place of the pieces' weights.
    const Recordset line = Recordset::fromRows({QStringLiteral("SumWeight")}, {{Variant(40.0)}});
    // First case, 6 units at 1.25 and a fee of 0.1 by weight: 5 x 2 + 1 x 1.5 = 11.5 in weight,
    // 7.50 in price, 1.15 in fee. With too few pieces only the 2 units found are charged, 2.50.
    // The mixed line costs 3 x 1.25 = 3.75 and its fee is 40 x 0.1 = 4.
    const struct
    {
        const char *name;
        QList<QList<Variant>> pieces;
        long quantity;
        bool mixedLine;
        double price, fee, weight;
        long left; // the quantity less the pieces taken whole
    } cases[] = {
        {"a piece in part", {{qint64(5), 2.0}, {qint64(3), 1.5}}, 6, false, 7.5, 1.15, 11.5, 1},
        {"fewer pieces than asked", {{qint64(2), 1.0}}, 5, false, 2.5, 0.2, 2, 3},
        {"nothing asked", {{qint64(2), 1.0}}, 0, false, 0, 0, 0, 0},
        {"no pieces", {}, 4, false, 0, 0, 0, 4},
        {"a stored mixed line", {{qint64(5), 2.0}}, 3, true, 3.75, 4, 40, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because estimateItem lowers the quantity it is given by the pieces taken whole.
        // In the first case 6 - 5 = 1 is left; the second piece is used in part and is not
        // subtracted.
        long quantity = c.quantity;
        const desk::orders::line::ItemEstimate e = estimateItem(
            pieces(c.pieces), quantity, Money::fromCents(125), 0.1, c.mixedLine ? &line : nullptr);
        EXPECT_DOUBLE_EQ(e.price.toDouble(), c.price);
        EXPECT_DOUBLE_EQ(e.fee.toDouble(), c.fee);
        EXPECT_DOUBLE_EQ(e.weight, c.weight);
        EXPECT_EQ(quantity, c.left);
    }
}

// Which of the fee and price boxes a category leaves open: its charges and the user's rights,
// never a food box's.
TEST(OrderLineProduct, CategoryChargesAndRightsOpenThePriceBoxes)
{
    // A box is open when the category makes the charge and the user may change it, so either one
    // missing closes it. The last row has both for both boxes and still closes them, because the
    // category is a food box.
    const struct
    {
        const char *category;
        int chargesFee, chargesPrice;
        bool mayFee, mayPrice;
        bool feeOpen, priceOpen;
    } cases[] = {
        {"Dry", 1, 1, true, true, true, true},   {"Dry", 0, 1, true, true, false, true},
        {"Dry", 1, 0, true, true, true, false},  {"Dry", 1, 1, false, true, false, true},
        {"Dry", 1, 1, true, false, true, false}, {"Food Box", 1, 1, true, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.category << c.chargesFee << c.chargesPrice << c.mayFee << c.mayPrice);
        // The category is a row made in memory with the four columns used here, so the rule is
        // tested apart from the form and the database.
        const Recordset category = Recordset::fromRows(
            {QStringLiteral("ProductCatID"), QStringLiteral("ProductCatName"),
             QStringLiteral("ChargeServiceFee"), QStringLiteral("ChargePurchaseCost")},
            {{qint64(7), QString::fromLatin1(c.category), qint64(c.chargesFee),
              qint64(c.chargesPrice)}});
        desk::orders::line::OrderLineDraft::Boxes box;
        desk::orders::line::showCategory(box, category, c.mayFee, c.mayPrice);
        EXPECT_EQ(box.category, QString::fromLatin1(c.category));
        // The key of the category is kept beside its name, so the box can show the name while the
        // key stays at hand.
        EXPECT_EQ(box.categoryTag, 7);
        EXPECT_EQ(box.feeEnabled, c.feeOpen);
        EXPECT_EQ(box.priceEnabled, c.priceOpen);
    }
}

} // namespace

// Each change of the settings is made once before the line form opens and once while it stands
// open with the line typed in: the save refuses and writes alike, by the settings as they stand.
TEST_F(OrderLine, TheSaveGoesByTheSettingsAsTheyStandWhenItWrites)
{
    stock(product(QStringLiteral("BEANS")), {100});
    const QDate pickup = today.addDays(7);
    // `written` serves twice: it names the column to read back, and its absence says that the save
    // has to be refused.
    struct Case
    {
        const char *change;
        const char *box;     // the service fee or price typed, else none
        const char *written; // a column of the saved line; none: the save is refused
    };
    // The order of the rows is used at the end of the test, where the fourth and the fifth are
    // addressed by their index; a row added above them would shift both.
    const Case cases[] = {
        {"MaxServiceFee = 1", "fee", nullptr},
        {"MaxPrice = 1", "price", nullptr},
        {"TransCloseDate = '2026-12-24'", nullptr, nullptr},
        {"UsePickingOrders = 0", nullptr, "PickedCompleteBy"},
        {"AutoApplyGrants = 1", nullptr, "Quantity"},
    };
    // What one save leaves to be compared: its result, the texts shown, the value written and how
    // often the grants were applied again.
    struct Outcome
    {
        bool saved = false;
        QStringList shown;
        std::string written;
        int reapplied = 0;
        bool operator==(const Outcome &) const = default;
    };
    // Runs one complete entry and save on a new order. `first` decides when the changed setting is
    // stored: before the form is opened, or after the line has been typed in and just before the
    // save.
    const auto save = [&](const Case &c, bool first) {
        // Puts every setting the cases touch back to a value that lets the save pass, so a change
        // made for an earlier case does not carry over.
        settings(QStringLiteral("MaxServiceFee = 10, MaxPrice = 500, UsePickingOrders = 1, "
                                "AutoApplyGrants = 0, TransCloseDate = '2000-01-01'"));
        if (first)
            settings(QString::fromLatin1(c.change));
        Outcome out;
        auto s = lineServices();
        // A clerk who may not work in the closed period.
        s.user = db.data_db().query(QStringLiteral("SELECT 0 AS TransDatesOverride"));
        // Counts the calls instead of applying grants. It refers to the local outcome, which is
        // returned after the form has made its last call.
        s.reapplyLineGrants = [&out](long, long, long, bool) { ++out.reapplied; };
        OrderDetLogic form(s);
        const long o = rows.order(agency, warehouse, false, pickup.toString(Qt::ISODate));
        form.setPass(Variant(QStringLiteral("NewOrderDet")), Variant(qint64(o)),
                     Variant(QString::number(warehouse)));
        EXPECT_TRUE(form.Pop_frmForm());
        EXPECT_TRUE(form.enterProduct(QStringLiteral("BEANS")));
        form.setText(desk::orders::line::kQuantity, QStringLiteral("1"));
        // The 2 typed here is below the ordinary maximums of 10 and 500 and above the changed ones
        // of 1, so only a save that reads the changed setting refuses it.
        if (c.box)
            form.setText(c.box == std::string("fee") ? desk::orders::line::kServiceFee
                                                     : desk::orders::line::kUnitPrice,
                         QStringLiteral("2"));
        form.changed();
        if (!first)
            settings(QString::fromLatin1(c.change));
        dialogs.clear();
        out.saved = form.SaveOrderDet();
        out.shown = dialogs.texts();
        // Read only after a successful save, since a refused form has no line to read from.
        if (c.written && out.saved)
            out.written = lineValue(QString::fromLatin1(c.written), form.lineKey());
        return out;
    };
    for (const Case &c : cases) {
        const Outcome first = save(c, true);
        const Outcome meanwhile = save(c, false);
        EXPECT_EQ(first.saved, c.written != nullptr) << c.change;
        // A refusal has to come with a text; without this, two silent refusals would count as
        // alike.
        EXPECT_FALSE(first.shown.isEmpty() && !first.saved) << c.change;
        EXPECT_EQ(meanwhile.saved, first.saved) << c.change;
        // The same words are expected at both moments, so a setting that changes while the form is
        // open is reported just like one that was there before.
        EXPECT_EQ(meanwhile.shown, first.shown)
            << c.change << ": " << meanwhile.shown.join(u'|').toStdString();
        EXPECT_EQ(meanwhile.written, first.written) << c.change;
        EXPECT_EQ(meanwhile.reapplied, first.reapplied) << c.change;
    }
    // The loop shows only that both moments agree. These last two saves pin down the values
    // themselves: the line is marked as picked by "System" when there is no picking step, and the
    // grants are applied again exactly once when that is switched on.
    EXPECT_EQ(save(cases[3], false).written, "System");
    EXPECT_EQ(save(cases[4], false).reapplied, 1);
}
