/*
 * Fills a PostgreSQL business database with small hand-made rows, runs the data server's recompute
 * and pricing members on them, and checks the figures they store or return. A test writes its rows
 * through SQL helpers, calls a member on `ds` and reads the outcome back with separate queries,
 * while messages meant for the user collect in `shown`. Prices and FoodBoxes build on Totals by
 * adding a stocked product and a food box order, and their SetUp has to run the base one first.
 * The locking tests add further sessions and a thread, and there the order of lock, wait, commit
 * and join decides the outcome.
 */
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/DataServerTest.h"
#include "tests/fixtures/SqlState.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QDate>

#include <functional>
#include <thread>
#include <utility>

using namespace quiv;

namespace {

// Builders such as agency and order insert a row and return its generated key, so that later rows
// can refer to it. agencyCol and orderCol return the text of a query, not its result, so the
// caller chooses number() or day() to read the column.
class Totals : public quiv::test::DataServerTest
{
protected:
    // The routine is registered on the class, not on `ds`, so it would outlive the test that set
    // it. The one set in CompletedOrderIsStockedOnce captures locals by reference, and a later
    // recompute calling it would reach variables that are gone.
    void TearDown() override { clsDataServer::setFoodBoxStockRoutine({}); }

    // Turns a date into text so that NULL and a real date can be compared the same way. The time
    // is kept in the text: a payment of 10:30 stored as a bare date reads "2024-03-04 00:00",
    // which shows that the time was dropped.
    QString day(const QString &sql)
    {
        const Variant v = value(sql);
        return v.isNull() ? QStringLiteral("null")
                          : v.toDate().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    }
    bool hasRoutine(const char *name)
    {
        // PostgreSQL folds unquoted names to lower case, so the name is lowered before it is
        // compared with pg_proc. current_schemas(false) limits the search to the schemas on the
        // search path, without the implicit system ones.
        return value(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_proc p JOIN pg_namespace s "
                                    "ON s.oid = p.pronamespace WHERE p.proname = '%1' "
                                    "AND s.nspname = ANY (current_schemas(false)))")
                         .arg(QString::fromLatin1(name).toLower()))
            .toBool();
    }
    // A reading means nothing alone. Tests take one right before and one right after a call, with
    // no helper in between, so the difference is what the call itself sent on this connection.
    qint64 statements() { return ds.connection().statementCount(); }

    // The parent is passed as SQL text, so a test can store either NULL or 0 for an agency that
    // has no parent.
    long agency(const QString &ref, const QString &parent = QStringLiteral("NULL"))
    {
        return key(QStringLiteral("INSERT INTO tblAgency (AgencyRef, ParentAgencyID) "
                                  "VALUES ('%1', %2) RETURNING AgencyID")
                       .arg(ref, parent));
    }
    // An order whose charges are `charge` and whose stored balance already agrees with them.
    long order(long agencyID, bool pickedUp, double charge)
    {
        // The marker %3 stands twice and one arg() fills both places, so SumPCost and Balance
        // start out equal. PickedUp is stored as the number 1 or 0, not as a boolean.
        return key(QStringLiteral("INSERT INTO tblOrder (AgencyID, PickedUp, SumPCost, Balance) "
                                  "VALUES (%1, %2, %3, %3) RETURNING OrderID")
                       .arg(agencyID)
                       .arg(pickedUp ? 1 : 0)
                       .arg(charge));
    }
    // Writes the payment row alone. The order's SumPayments and Balance are left for the member
    // under test to bring up to date.
    void pay(long orderID, double amount, double discount, const char *date)
    {
        exec(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, Amount, Discount, PayDate) "
                            "VALUES (%1, %2, %3, '%4')")
                 .arg(orderID)
                 .arg(amount)
                 .arg(discount)
                 .arg(QLatin1String(date)));
    }
    QString agencyCol(long id, const char *column)
    {
        return QStringLiteral("SELECT %1 FROM tblAgency WHERE AgencyID = %2")
            .arg(QLatin1String(column))
            .arg(id);
    }
    QString orderCol(long id, const char *column)
    {
        return QStringLiteral("SELECT %1 FROM tblOrder WHERE OrderID = %2")
            .arg(QLatin1String(column))
            .arg(id);
    }

    // A second workstation on the business database, telling the same dialogs; its server
    // process number.
    qint64 openOther(clsDataServer &other)
    {
        // EXPECT is used because the ASSERT macros of GoogleTest return without a value and do not
        // compile in a function that returns one. As both servers tell the same dialogs, a failure
        // on the second thread shows up in `shown`, which the tests read after joining that
        // thread.
        EXPECT_TRUE(other.OpenCon_Data());
        other.setDialogs(&shown);
        return other.connection()
            .query(QStringLiteral("SELECT pg_backend_pid()"))
            .Fields(0)
            .toLong();
    }
    // Whether the session `pid` came to wait for a lock, watched for some seconds at most.
    bool waitsForLock(qint64 pid)
    {
        // Polls pg_locks for a lock that the session has asked for and not been granted. 1000
        // rounds with a pause of 10 ms give up after a little over ten seconds. A timeout returns
        // false and leaves the verdict to the caller.
        for (int i = 0; i < 1000; ++i) {
            if (number(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = %1 AND NOT "
                                      "granted")
                           .arg(pid))
                > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

// GTEST_SKIP() returns from the function it stands in, so this has to be used directly in a test
// body and before the work that needs the routine. The macro ends without a semicolon: the one
// written after its use closes the statement.
#define REQUIRE_ROUTINE(name)                                                                      \
    if (!hasRoutine(name))                                                                         \
    GTEST_SKIP() << name << " is not in the business schema yet"

// ---- Payments and balances

TEST_F(Totals, PaymentsGiveSumPaymentsBalanceAndLastPayment)
{
    const long a = agency(QStringLiteral("A"));
    // The charges add up to 180 and the grants to 10. LastPayment starts with an old date, so the
    // later check proves that the payment's date replaced it and did not merely fill an empty
    // column.
    const long o =
        key(QStringLiteral("INSERT INTO tblOrder (AgencyID, PickedUp, SumPCost, SumSFee, "
                           "SumMiscCost, SumPCostGrant, SumSFeeGrant, SumMiscCostGrant, "
                           "LastPayment) VALUES (%1, 1, 150, 20, 10, 5, 3, 2, '2020-01-01') "
                           "RETURNING OrderID")
                .arg(a));
    // Amount and discount both count as paid: 100 + 5 = 105.
    pay(o, 100, 5, "2024-03-04 10:30");
    pay(o, 0, 0, "2024-05-01"); // adds nothing and is no payment date

    EXPECT_TRUE(ds.Update_Sum_Payment(o));
    EXPECT_EQ(number(orderCol(o, "SumPayments")), 105);
    // (150 + 20 + 10) - (5 + 3 + 2 + 105)
    EXPECT_EQ(number(orderCol(o, "Balance")), 65);
    EXPECT_EQ(day(orderCol(o, "LastPayment")), QStringLiteral("2024-03-04 00:00"));
    // The order is picked up and is the agency's only one, so the agency ends with the same
    // balance and the same payment date as the order.
    EXPECT_EQ(number(agencyCol(a, "Balance")), 65);
    EXPECT_EQ(day(agencyCol(a, "LastPaid")), QStringLiteral("2024-03-04 00:00"));
    EXPECT_TRUE(shown.shown().isEmpty());

    // No payments: 0, and the last payment date stays.
    exec(QStringLiteral("DELETE FROM tblOrderPayments"));
    // An empty payment table must give the number 0, not NULL, for the sum. The date is treated
    // differently from the sum: with nothing to replace it, the stored one is kept.
    EXPECT_TRUE(ds.Update_Sum_Payment(o));
    EXPECT_EQ(number(orderCol(o, "SumPayments")), 0);
    EXPECT_EQ(day(orderCol(o, "LastPayment")), QStringLiteral("2024-03-04 00:00"));

    // Key 0 counts as success and returns before the database is asked anything, which the
    // unchanged statement count proves.
    const qint64 before = statements();
    EXPECT_TRUE(ds.Update_Sum_Payment(0));
    EXPECT_EQ(statements(), before);
}

// A parent with two children, and an agency on its own, show how far one order's recompute
// reaches. Upwards, the child's order also refreshes its parent; downwards, the parent's order
// leaves the children's rows alone.
TEST_F(Totals, FamilyBalancesAndLastPaid)
{
    const long parent = agency(QStringLiteral("P"));
    const long child1 = agency(QStringLiteral("C1"), QString::number(parent));
    const long child2 = agency(QStringLiteral("C2"), QString::number(parent));
    // A ParentAgencyID of 0 means no parent, just as NULL does. This agency must be summed from
    // its own orders only.
    const long loner = agency(QStringLiteral("L"), QStringLiteral("0"));
    const long parentOrder = order(parent, true, 10);
    const long child1Order = order(child1, true, 20);
    order(child1, false, 500); // not picked up: never counts
    const long child2Order = order(child2, true, 40);
    const long lonerOrder = order(loner, true, 7);
    pay(parentOrder, 1, 0, "2024-06-01");
    pay(child1Order, 1, 0, "2024-02-01");
    pay(child2Order, 1, 0, "2024-03-01");

    // The child counts its own picked-up order, 20. The parent counts the family: 10 + 20 + 40 =
    // 70, without the 500 that was not picked up.
    ds.Update_Order_Balance(child1Order);
    EXPECT_EQ(number(agencyCol(child1, "Balance")), 20);
    EXPECT_EQ(number(agencyCol(parent, "Balance")), 70);
    // The date expected for this child is its sibling's payment of March, not its own of February.
    // The parent's payment of June does not count for the child, although the parent's own date
    // below does include it.
    EXPECT_EQ(day(agencyCol(child1, "LastPaid")), QStringLiteral("2024-03-01 00:00"));
    // The parent's is the latest of the whole family, its own orders included.
    EXPECT_EQ(day(agencyCol(parent, "LastPaid")), QStringLiteral("2024-06-01 00:00"));

    // Through the parent's own order: the parent counts its children's orders.
    exec(QStringLiteral("UPDATE tblAgency SET Balance = 0, LastPaid = NULL"));
    // Balances and dates were just cleared, so the figures below can only come from this call. The
    // child's balance staying at 0 shows that a parent's order does not recompute the children.
    ds.Update_Order_Balance(parentOrder);
    EXPECT_EQ(number(agencyCol(parent, "Balance")), 70);
    EXPECT_EQ(day(agencyCol(parent, "LastPaid")), QStringLiteral("2024-06-01 00:00"));
    EXPECT_EQ(number(agencyCol(child1, "Balance")), 0);

    // This agency has a picked-up order but no payment, so it gets a balance of 7 while its
    // payment date stays NULL.
    ds.Update_Order_Balance(lonerOrder);
    EXPECT_EQ(number(agencyCol(loner, "Balance")), 7);
    EXPECT_EQ(day(agencyCol(loner, "LastPaid")), QStringLiteral("null"));

    // The third argument is filled with the text of an UPDATE statement. Called with a child and
    // its parent, the text ends with the parent's key in the WHERE clause, so its row is the one
    // the statement names last.
    QString text;
    ds.Update_Agency_Balance(child2, parent, text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("UPDATE tblAgency SET Balance")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("WHERE AgencyID = %1").arg(parent)));
}

// Three stock rows of receipt 5 cover the cases: one already stamped, one of the order without a
// stamp, and one stamped but belonging to no order line.
TEST_F(Totals, PickedUpStampOnlyOnRowsWithoutOne)
{
    const long o = order(agency(QStringLiteral("A")), true, 0);
    const long line = key(QStringLiteral("INSERT INTO tblOrderDet (OrderID, Quantity) "
                                         "VALUES (%1, 9) RETURNING OrderDetID")
                              .arg(o));
    // Quantity 5 and PickedQty 3 differ, so a recompute that overwrote rows already stamped would
    // show up as 5.
    const long stamped = key(QStringLiteral("INSERT INTO tblLogDetDet (LogID, OrderDetID, "
                                            "Quantity, PickedQty, PickedUp) VALUES (5, %1, 5, 3, "
                                            "'2024-01-02') RETURNING LogDetDetID")
                                 .arg(line));
    const long fresh = key(QStringLiteral("INSERT INTO tblLogDetDet (LogID, OrderDetID, Quantity) "
                                          "VALUES (5, %1, 4) RETURNING LogDetDetID")
                               .arg(line));
    const long loose = key(QStringLiteral("INSERT INTO tblLogDetDet (LogID, OrderDetID, Quantity, "
                                          "PickedUp) VALUES (5, 0, 2, '2024-01-01') "
                                          "RETURNING LogDetDetID"));
    // arg(id) fills the lowest marker, %1, and leaves %2 open. Each use below completes the query
    // with the column it wants.
    const auto row = [&](long id) {
        return QStringLiteral("SELECT %2 FROM tblLogDetDet WHERE LogDetDetID = %1").arg(id);
    };

    // Run twice, because the second run meets rows that the first one stamped and must leave them
    // as they are.
    ds.Update_Order_Balance(o);
    ds.Update_Order_Balance(o);
    EXPECT_EQ(day(row(stamped).arg(QStringLiteral("PickedUp"))),
              QStringLiteral("2024-01-02 00:00"));
    EXPECT_EQ(number(row(stamped).arg(QStringLiteral("PickedQty"))), 3);
    // The row without a stamp gets today's date, and its picked quantity is taken from Quantity,
    // 4.
    EXPECT_EQ(value(row(fresh).arg(QStringLiteral("PickedUp"))).toDate().date(),
              QDate::currentDate());
    EXPECT_EQ(number(row(fresh).arg(QStringLiteral("PickedQty"))), 4);

    // Any word but "Order" names a receipt: its free rows lose their stamp.
    ds.Update_LogDetDet_PickedUp(QStringLiteral("order"), 5);
    // The lower-case "order" is not the word "Order", so 5 is taken as the key of the receipt that
    // all three rows share. Of these, the row with OrderDetID 0 is free and is cleared, while the
    // row tied to an order line keeps its stamp.
    EXPECT_EQ(day(row(loose).arg(QStringLiteral("PickedUp"))), QStringLiteral("null"));
    EXPECT_NE(day(row(stamped).arg(QStringLiteral("PickedUp"))), QStringLiteral("null"));
}

// The payment sums change the order first and the agency after it. Making the agency's update fail
// shows whether the order's change is undone with it.
TEST_F(Totals, FailedStepLeavesNothingAndIsReported)
{
    const long o = order(agency(QStringLiteral("A")), true, 50);
    pay(o, 20, 0, "2024-01-05");
    // The trigger raises an error on the first row of tblAgency that is updated, while inserts
    // still work. It is created after the rows it needs are in place.
    exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'refused'; END $$; "
                        "CREATE TRIGGER refuse BEFORE UPDATE ON tblAgency "
                        "FOR EACH ROW EXECUTE FUNCTION refuse()"));

    EXPECT_FALSE(ds.Update_Sum_Payment(o));
    ASSERT_EQ(shown.shown().size(), 1);
    EXPECT_TRUE(shown.texts().first().startsWith(QStringLiteral("Sum_Payment: ")));
    EXPECT_TRUE(shown.texts().first().contains(QStringLiteral("refused")));
    // Had the order's part stayed, these would read 20 and 30. They still hold what was inserted,
    // and the depth of 0 shows that no transaction was left open.
    EXPECT_EQ(number(orderCol(o, "SumPayments")), 0);
    EXPECT_EQ(number(orderCol(o, "Balance")), 50);
    EXPECT_EQ(ds.connection().transactionDepth(), 0);

    // An order key that names no order: the member's name, the error number and description.
    shown.clear();
    // A key without an order is a failure and not an empty sum. The message carries the error ADO
    // gives for reading a record set that has no current record.
    EXPECT_FALSE(ds.Update_Sum_OrderGrant(999999));
    EXPECT_EQ(shown.texts(),
              QStringList{QStringLiteral("Sum_OrderGrant: 3021 - Either BOF or EOF is True, or the "
                                         "current record has been deleted. Requested operation "
                                         "requires a current record.")});
}

// Each sum member fails the same way: alone it tells the failure under its own name and gives
// false, with nothing left open; inside a caller's transaction it raises the failure and shows
// nothing, so that the caller rolls the whole operation back and tells it once.
TEST_F(Totals, SumMembersTellTheirFailureUnderTheirNameOrRaiseItInACallersTransaction)
{
    const long o = order(agency(QStringLiteral("A")), true, 50);
    // Here the trigger sits on tblOrder, the table in which all four members store their result,
    // so one refusal makes each of them fail.
    exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'refused'; END $$; "
                        "CREATE TRIGGER refuse BEFORE UPDATE ON tblOrder "
                        "FOR EACH ROW EXECUTE FUNCTION refuse()"));
    // Each lambda has a type of its own, and std::function gives them a common one so that they
    // fit in an array. The text beside each is the prefix its message must carry.
    const std::pair<const char *, std::function<bool()>> members[] = {
        {"Sum_Payment: ", [&] { return ds.Update_Sum_Payment(o); }},
        {"Sum_OrderDet: ", [&] { return ds.Update_Sum_OrderDet(o); }},
        {"Sum_OrderMisc: ", [&] { return ds.Update_Sum_OrderMisc(o); }},
        {"Sum_OrderGrant: ", [&] { return ds.Update_Sum_OrderGrant(o); }},
    };
    for (const auto &[name, member] : members) {
        SCOPED_TRACE(name);
        shown.clear();
        EXPECT_FALSE(member());
        ASSERT_EQ(shown.shown().size(), 1);
        // Kept to be compared with the exception raised in the second half, so both ways of
        // failing must report the same number and description.
        const QString told = shown.texts().first();
        EXPECT_EQ(ds.connection().transactionDepth(), 0);

        shown.clear();
        {
            // Opened here, the transaction makes the member a part of the caller's work. It is not
            // committed, so leaving the block rolls it back, and the depth is 0 again at the check
            // that follows.
            Transaction outer(ds.connection());
            try {
                member();
                // Reached only when the member returns normally. A member that swallowed its
                // failure would let the caller commit half an operation.
                ADD_FAILURE() << "nothing raised in the caller's transaction";
            } catch (const DataServerError &e) {
                // Alone it told the same failure: its name, the number, " - ", the description.
                EXPECT_EQ(told, QLatin1String(name) + QString::number(e.number())
                                    + QStringLiteral(" - ") + e.description());
                EXPECT_TRUE(e.description().contains(QStringLiteral("refused")));
            }
        }
        EXPECT_TRUE(shown.shown().isEmpty());
        EXPECT_EQ(ds.connection().transactionDepth(), 0);
    }
}

// ---- Prices of order lines and receipt values

class Prices : public Totals
{
protected:
    // Sets up one product that has a price, a fee level to look up and stock to take, so that a
    // test needs to change just the rows it is about.
    void SetUp() override
    {
        Totals::SetUp();
        // A fatal failure in the base SetUp ends that function alone, so it is checked here before
        // anything is written to a database that may not be open.
        if (HasFatalFailure())
            return;
        // All three charges are switched on. Tests turn one off to see its price or fee fall to 0.
        category = key(QStringLiteral(
            "INSERT INTO tblProductCat (ProductCatName, ChargePurchaseCost, ChargeMarkup, "
            "ChargeServiceFee) VALUES ('Dry', 1, 1, 1) RETURNING ProductCatID"));
        // 2 lb a unit and a markup of 25 %: the expected weights and prices in this fixture rest
        // on these two numbers.
        product = key(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductCatID, "
                                     "UnitWeight, MarkupPercent) VALUES ('P', %1, 2, 25) "
                                     "RETURNING ProductID")
                          .arg(category));
        location = key(QStringLiteral("INSERT INTO tblLocation (WarehouseID, LocationType) "
                                      "VALUES (1, 'BULK') RETURNING LocationID"));
        // Comes last, since receipt() uses the keys of the product, the category and the location.
        log = receipt(QStringLiteral("'2030-01-01'"), 2.00);
    }
    // A receipt of the product in warehouse 1 with one free placement row of 10 units.
    long receipt(const QString &expires, double unitCost)
    {
        // `expires` goes into the statement as it is, so a date has to bring its own quotes and
        // NULL must come without them. The arg() calls follow the markers %1 to %6 in order, and
        // %1 to %3 are shared by both inserts.
        const long id = key(QStringLiteral("INSERT INTO tblLog (LogType, WarehouseID) "
                                           "VALUES ('Donation', 1) RETURNING LogID"));
        exec(QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, UnitCost, "
                            "ExpireDate, SumAvailable) VALUES (%1, %2, %3, %4, %5, 10); "
                            "INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, "
                            "WarehouseID, LocationID, Quantity, Weight) "
                            "VALUES (%1, %2, %3, 1, %6, 10, 2)")
                 .arg(id)
                 .arg(product)
                 .arg(category)
                 .arg(unitCost)
                 .arg(expires)
                 .arg(location));
        return id;
    }
    // Four units of 12.5 lb of the receipt's stock committed to an order line.
    void commitStock(long orderDetID)
    {
        // The free row of the receipt keeps its 10 units, as this only adds a second row. The row
        // carries its own cost of 1.234 and fee of 0.05, which differ from the receipt's, so a
        // total shows which of the two was used.
        exec(QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, "
                            "WarehouseID, LocationID, Quantity, Weight, PurchCost, ServiceFee, "
                            "OrderDetID) VALUES (%1, %2, %3, 1, %4, 4, 12.5, 1.234, 0.05, %5)")
                 .arg(log)
                 .arg(product)
                 .arg(category)
                 .arg(location)
                 .arg(orderDetID));
    }
    // Filled by SetUp. 0 stands for no key until then.
    long category = 0, product = 0, location = 0, log = 0;
};

// Follows the purchase cost from one source to the next, for stock that was received at 2.00 a
// unit.
TEST_F(Prices, PurchaseCostSources)
{
    const long markup = key(QStringLiteral("INSERT INTO tblMarkup (Percent, UseProductMarkup) "
                                           "VALUES (10, 1) RETURNING MarkupID"));
    // The setups add up: a row runs on the database as the rows before it left it, so their order
    // matters. Worked through: 2.00 + 25 % = 2.50, then 2.00 + 10 % = 2.20, then the receipt's own
    // 50 % gives 3.00. After that come 0 for an unknown markup code, the receipt's sell price of
    // 4.75 as it is, and 0 once the category no longer charges the cost.
    const struct
    {
        const char *setup;
        long markup;
        double expected;
    } rows[] = {
        {"", markup, 2.50}, // product markup of 25 %
        {"UPDATE tblMarkup SET UseProductMarkup = 0", markup, 2.20},
        {"INSERT INTO tblLogMarkup (LogID, WarehouseID, ProductID, MarkupID, OverridePercent) "
         "SELECT LogID, 1, ProductID, %MARKUP%, 50 FROM tblLogDet",
         markup, 3.00},
        {"", 999, 0.0}, // a markup code without a row
        {"UPDATE tblLogDet SET UseOverrideSell = 1, OverrideSellPrice = 4.75", markup, 4.75},
        {"UPDATE tblProductCat SET ChargePurchaseCost = 0", markup, 0.0},
    };
    for (const auto &r : rows) {
        // The setups are plain C strings and cannot hold a key that is known only at run time, so
        // a placeholder is replaced here. An empty setup means the database is used as it stands.
        QString setup = QLatin1String(r.setup);
        if (!setup.isEmpty())
            exec(setup.replace(QStringLiteral("%MARKUP%"), QString::number(markup)));
        // A receipt key of 0 names no receipt, so the price comes from the stock that is next in
        // line.
        const long logID = 0, warehouse = 1;
        EXPECT_NEAR(ds.Get_OrderPurchCost(r.markup, logID, product, category, warehouse),
                    r.expected, 1e-9)
            << r.setup;
    }
}

// The price and fee of the stock next in line come from a dated receipt line before an undated
// one, however late its date.
TEST_F(Prices, UndatedStockComesAfterEveryDatedLine)
{
    // Without a markup the price is the receipt's unit cost itself, so 2.00 or 9.00 tells directly
    // which receipt was chosen.
    exec(QStringLiteral("UPDATE tblProductCat SET ChargeMarkup = 0"));
    const long level = key(QStringLiteral("INSERT INTO tblServiceFee (DefaultAmount) VALUES (0.10) "
                                          "RETURNING ServiceFeeID"));
    const long undated = receipt(QStringLiteral("NULL"), 9.00);
    // The two receipts also carry different fees for the same level, 0.20 and 0.30. The fee must
    // come from the same receipt as the price.
    exec(QStringLiteral("INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, ServiceFeeID, "
                        "Amount) VALUES (%1, 1, %3, %4, 0.20), (%2, 1, %3, %4, 0.30)")
             .arg(log)
             .arg(undated)
             .arg(product)
             .arg(level));
    const long none = 0, warehouse = 1;
    // Dates long past and far in the future must give the same result. An undated line treated as
    // if it had some fixed date would come first for at least one of them.
    for (const char *dated : {"2023-12-31", "2024-01-02", "2100-01-01"}) {
        SCOPED_TRACE(dated);
        exec(QStringLiteral("UPDATE tblLogDet SET ExpireDate = '%1' WHERE LogID = %2")
                 .arg(QLatin1String(dated))
                 .arg(log));
        EXPECT_EQ(ds.Get_OrderPurchCost(none, none, product, category, warehouse), 2.00);
        EXPECT_NEAR(ds.Get_OrderServiceFee(level, none, product, category, warehouse), 0.20, 1e-9);
    }
    // The dated stock committed: the undated receipt is next in line.
    exec(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 1 WHERE LogID = %1").arg(log));
    // Setting OrderDetID to anything but 0 takes the row out of the free stock. The value 1 needs
    // no order line behind it here.
    EXPECT_EQ(ds.Get_OrderPurchCost(none, none, product, category, warehouse), 9.00);
    EXPECT_NEAR(ds.Get_OrderServiceFee(level, none, product, category, warehouse), 0.30, 1e-9);
}

// Follows the service fee through its sources: the level's default, the receipt's own amount, the
// product's override and the category's switch.
TEST_F(Prices, ServiceFeeSources)
{
    const long level = key(QStringLiteral("INSERT INTO tblServiceFee (DefaultAmount) VALUES (0.10) "
                                          "RETURNING ServiceFeeID"));
    // The rows build on one another. The product's override is ignored while its flag is 0, so the
    // receipt's 0.07 stays; once the flag is set, its amount of 0 is a real fee and wins. The last
    // row deletes the override first, so that its 0 can come only from the category.
    const struct
    {
        const char *setup;
        double expected;
    } rows[] = {
        {"", 0.10},
        {"INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, ServiceFeeID, Amount) "
         "SELECT LogID, 1, ProductID, %LEVEL%, 0.07 FROM tblLogDet",
         0.07},
        {"INSERT INTO tblProductXServFee (ProductID, ServiceFeeID, UseOverride, OverrideAmount) "
         "SELECT ProductID, %LEVEL%, 0, 0.5 FROM tblProduct",
         0.07},
        {"UPDATE tblProductXServFee SET UseOverride = 1, OverrideAmount = 0", 0.0},
        {"DELETE FROM tblProductXServFee; UPDATE tblProductCat SET ChargeServiceFee = 0", 0.0},
    };
    for (const auto &r : rows) {
        QString setup = QLatin1String(r.setup);
        if (!setup.isEmpty())
            exec(setup.replace(QStringLiteral("%LEVEL%"), QString::number(level)));
        const long none = 0, warehouse = 1;
        // Asked twice, once without a receipt and once naming it. With a single receipt in stock
        // both ways must find the same fee.
        EXPECT_NEAR(ds.Get_OrderServiceFee(level, none, product, category, warehouse), r.expected,
                    1e-9)
            << r.setup;
        EXPECT_NEAR(ds.Get_OrderServiceFee(level, log, product, category, warehouse), r.expected,
                    1e-9)
            << r.setup;
    }
}

// The price and fee of stock next in line come from that stock's receipt alone: another
// receipt's fee or markup rows are not looked at, and with no free stock only an undated receipt
// line with stock available stands in for it.
TEST_F(Prices, StockNextInLineIsPricedFromItsOwnReceiptOnly)
{
    // Two fee levels, so that a fee stored for the wrong one can be told apart: the default of
    // this level is 0.10, that of the other is 0.90.
    const long level = key(QStringLiteral("INSERT INTO tblServiceFee (DefaultAmount) VALUES (0.10) "
                                          "RETURNING ServiceFeeID"));
    const long other = key(QStringLiteral("INSERT INTO tblServiceFee (DefaultAmount) VALUES (0.90) "
                                          "RETURNING ServiceFeeID"));
    // The product's 25 % is switched off for this code, which leaves its own 10 %.
    const long markup = key(QStringLiteral("INSERT INTO tblMarkup (Percent, UseProductMarkup) "
                                           "VALUES (10, 0) RETURNING MarkupID"));
    // A second receipt that expires a year after the first, so the first is next in line for as
    // long as it has free stock.
    const long later = receipt(QStringLiteral("'2031-01-01'"), 3.00);
    // The first receipt has a fee for the other level only. The later one has both a fee for the
    // level asked for and a markup of 50 %, and neither may leak into the price of the first.
    exec(QStringLiteral("INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, ServiceFeeID, "
                        "Amount) VALUES (%1, 1, %3, %4, 0.20), (%2, 1, %3, %5, 0.30); "
                        "INSERT INTO tblLogMarkup (LogID, WarehouseID, ProductID, MarkupID, "
                        "OverridePercent) VALUES (%2, 1, %3, %6, 50)")
             .arg(log)
             .arg(later)
             .arg(product)
             .arg(other)
             .arg(level)
             .arg(markup));
    // The steps run one after the other on the same rows. In the first, the cost is 2.00 + 10 % =
    // 2.20; borrowing the later receipt's markup would give 3.00. With no free stock, fee and cost
    // part ways: the undated line supplies a fee of 0.30, while the cost stays 0.
    const struct
    {
        const char *setup;
        double fee;
        double cost;
    } steps[] = {
        // The first receipt's fee is for another level; the later receipt's markup is its own.
        {"", 0.10, 2.20},
        // No free stock: dated receipt lines do not stand in, and no stock prices at nothing.
        {"UPDATE tblLogDetDet SET OrderDetID = 1", 0.10, 0.0},
        {"UPDATE tblLogDet SET ExpireDate = NULL WHERE LogID = %LATER%", 0.30, 0.0},
        // Free again, the dated receipt goes before the later one, now undated, with its own
        // fee (none for this level); a receipt's sell price wins over the product's cost.
        {"UPDATE tblLogDetDet SET OrderDetID = 0; UPDATE tblProduct SET UseOverrideUnitCost = 1, "
         "OverrideUnitCost = 7; UPDATE tblLogDet SET UseOverrideSell = 1, OverrideSellPrice = 4.75",
         0.10, 4.75},
    };
    // Fee and cost are both checked after each setup, because a step may change one of them and
    // must then leave the other alone.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.setup);
        QString setup = QLatin1String(step.setup);
        if (!setup.isEmpty())
            exec(setup.replace(QStringLiteral("%LATER%"), QString::number(later)));
        const long none = 0, warehouse = 1;
        EXPECT_NEAR(ds.Get_OrderServiceFee(level, none, product, category, warehouse), step.fee,
                    1e-9);
        EXPECT_NEAR(ds.Get_OrderPurchCost(markup, none, product, category, warehouse), step.cost,
                    1e-9);
    }
}

TEST_F(Prices, ReceiptLineValues)
{
    // The product overrides the fee with 2.00, which is neither of the two default amounts, so the
    // first check can tell where the value came from.
    exec(QStringLiteral("INSERT INTO tblServiceFee (DefaultAmount) VALUES (1.00), (3.00); "
                        "INSERT INTO tblProductXServFee (ProductID, ServiceFeeID, UseOverride, "
                        "OverrideAmount) VALUES (%1, 1, 1, 2.00)")
             .arg(product));
    EXPECT_DOUBLE_EQ(ds.Get_LogServiceFee(log, product, 1), 2.00);
    exec(QStringLiteral("INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, ServiceFeeID, "
                        "Amount) VALUES (%1, 1, %2, 1, 0.50)")
             .arg(log)
             .arg(product));
    // For a receipt line, the receipt's own fee wins over the product's override, which is still
    // in force. That is the reverse of Get_OrderServiceFee, where the override goes before the
    // receipt's amount.
    EXPECT_DOUBLE_EQ(ds.Get_LogServiceFee(log, product, 1), 0.50);
    exec(QStringLiteral("DELETE FROM tblServiceFee"));
    // Without a fee level there is no fee, whatever amounts were stored for it before.
    EXPECT_DOUBLE_EQ(ds.Get_LogServiceFee(log, product, 1), 0.0);

    exec(QStringLiteral("UPDATE tblProduct SET UseDefaultRecpt = 1, DefaultUnitCost = 1.25; "
                        "UPDATE tblLogDet SET UnitCost = 0"));
    // Without a receipt the product's default cost answers. Naming the receipt reads its line, and
    // the 0 there is a value and not a gap to be filled with the default.
    EXPECT_DOUBLE_EQ(ds.Get_LogUnitCost(product, category), 1.25);
    EXPECT_DOUBLE_EQ(ds.Get_LogUnitCost(product, category, log), 0.0); // the line's own 0 wins

    exec(QStringLiteral("UPDATE tblLogDet SET DonorValue = 30, ReceivedWeight = 20"));
    const long none = 0, warehouse = 1;
    // Donor value over received weight: 30 / 20 = 1.5 for each pound.
    EXPECT_DOUBLE_EQ(ds.Get_OrderDVPC(none, product, category, warehouse), 1.5);
    exec(QStringLiteral("UPDATE tblProductCat SET Purchased = 1"));
    // For a purchased category the donor value comes back undivided: 30, not 1.5.
    EXPECT_DOUBLE_EQ(ds.Get_OrderDVPC(log, product, category, warehouse), 30);
}

// The member gives two results: the value of a pound as its return value, and the value of a whole
// unit through the reference argument.
TEST_F(Prices, DonorValuePerPound)
{
    // The food bank's general value is 1.5 a pound. The code 'SH' brings its own 0.8, which counts
    // only while UseSecHarDV is set.
    exec(QStringLiteral("UPDATE tblFoodBank SET CurrentValue = 1.5; "
                        "INSERT INTO tblCodeXGLAcct (CodeTypeID, CodeID, UseSecHarDV, Amount) "
                        "VALUES ('PrSecHar', 'SH', 1, 0.8)"));
    // Worked through: 12 / 24 = 0.5; a unit weight of 0 gives 0 instead of a division, with the
    // unit's value still 12; 'SH' gives 0.8 and 0.8 * 10 = 8; 'XX' has no code row, so the general
    // 1.5 applies and 1.5 * 10 = 15.
    const struct
    {
        // The SET clause for the product's row. It hides nothing: the bare name `product` in the
        // loop is still the fixture's key.
        const char *product;
        double result;
        double donorValue; // -1: left as the caller had it
    } rows[] = {
        {"UseProductDV = 1, DefaultDonorValue = 12, UnitWeight = 24", 0.5, 12},
        {"UseProductDV = 1, DefaultDonorValue = 12, UnitWeight = 0", 0.0, 12},
        {"UseProductDV = 0, UnitWeight = 10, SecHarvType = 'SH'", 0.8, 8},
        {"UseProductDV = 0, UnitWeight = 10, SecHarvType = 'XX'", 1.5, 15},
    };
    for (const auto &r : rows) {
        exec(QStringLiteral("UPDATE tblProduct SET ") + QLatin1String(r.product));
        // Starts at a value no case produces, so an argument that was not written can be
        // recognised.
        double donorValue = -1;
        EXPECT_DOUBLE_EQ(ds.Get_DonorValuePerPound(product, donorValue), r.result) << r.product;
        EXPECT_DOUBLE_EQ(donorValue, r.donorValue) << r.product;
    }
    // With the flag off, the code's 0.8 no longer counts although the product carries the code,
    // and the general value is used again.
    exec(QStringLiteral("UPDATE tblCodeXGLAcct SET UseSecHarDV = 0; "
                        "UPDATE tblProduct SET SecHarvType = 'SH'"));
    double donorValue = -1;
    EXPECT_DOUBLE_EQ(ds.Get_DonorValuePerPound(product, donorValue), 1.5);
    EXPECT_DOUBLE_EQ(donorValue, 15);

    // A product of a purchased category has no donor value. The result is 0 and the argument keeps
    // the caller's -1.
    exec(QStringLiteral("UPDATE tblProductCat SET Purchased = 1"));
    donorValue = -1;
    EXPECT_DOUBLE_EQ(ds.Get_DonorValuePerPound(product, donorValue), 0.0);
    EXPECT_DOUBLE_EQ(donorValue, -1);
}

// Each writer adds misc charges to its own order, and both then store the balance of the one
// agency. The later of them must count what the earlier one committed.
TEST_F(Totals, TwoWritersOfOneAgencyLeaveItsBalanceTheSumOfItsOrders)
{
    const long a = agency(QStringLiteral("A"));
    // The misc charges that follow bring these balances to 50 + 40 = 90 and 57 + 50 = 107.
    const long first = order(a, true, 50), second = order(a, true, 57);
    exec(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, MiscCost) VALUES (%1, 40), (%2, 50)")
             .arg(first)
             .arg(second));
    clsDataServer other;
    const qint64 otherPid = openOther(other);

    // The first writer's work is still open when the second recomputes the same agency.
    Transaction open(ds.connection());
    // Joins the open transaction, so its locks are held until the commit below. ASSERT is fine at
    // this point because the thread has not been started yet.
    ASSERT_TRUE(ds.Update_Sum_OrderMisc(first));
    bool secondDone = false;
    // Runs on a thread of its own because the call blocks on the first writer's lock, and this
    // thread has to go on to release it.
    std::thread t([&] { secondDone = other.Update_Sum_OrderMisc(second); });
    waitsForLock(otherPid);
    // Must come before the join: the second writer waits for this commit, and joining first would
    // wait for ever.
    open.commit();
    t.join();
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(number(orderCol(first, "Balance")), 90);
    EXPECT_EQ(number(orderCol(second, "Balance")), 107);
    // 90 + 107 = 197. Had the second writer summed the orders as they stood before the commit, the
    // result would be 50 + 107 = 157.
    EXPECT_EQ(number(agencyCol(a, "Balance")), 197);
}

// A writer that holds the agency and then asks for its order (an order's save, a run's slice)
// and a payment's sums of the same order, one connection each: the sums take the agency first
// too, so they wait on the writer instead of holding the order it asks for.
TEST_F(Totals, APaymentsSumsWaitOnAWriterHoldingTheAgencyInsteadOfDeadlocking)
{
    const long a = agency(QStringLiteral("A"));
    const long o = order(a, true, 50);
    pay(o, 20, 0, "2024-05-01");
    clsDataServer other;
    const qint64 otherPid = openOther(other);

    Transaction writer(ds.connection());
    // FOR NO KEY UPDATE is the lock that an ordinary UPDATE of non-key columns takes in
    // PostgreSQL, so this stands for a writer that has changed the agency's row.
    ds.connection().query(
        QStringLiteral("SELECT 1 FROM tblAgency WHERE AgencyID = %1 FOR NO KEY UPDATE").arg(a));
    bool summed = false;
    std::thread t([&] { summed = other.Update_Sum_Payment(o); });
    // Asserted, since the rest proves nothing unless the sums are really waiting by the time the
    // writer asks for the order.
    EXPECT_TRUE(waitsForLock(otherPid));
    // The writer now takes the order: a deadlock would fail one of the two.
    QString writerFailure;
    try {
        // Succeeds only if the waiting sums do not hold the order. If they did, each side would
        // wait for the other until PostgreSQL ended one of them with an error.
        ds.LockOrderForWrite(o);
        writer.commit();
    } catch (const DataServerError &e) {
        writerFailure = e.sqlState();
        // Gives the agency's lock back after a failure too. Without it the thread would go on
        // waiting and the join below would not return.
        writer.rollback();
    }
    t.join();
    // An empty state means that the writer got through. The balances are 50 - 20 = 30 for the
    // order and, as it is the only one, for the agency.
    EXPECT_EQ(writerFailure, QString());
    EXPECT_TRUE(summed) << shown.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(number(orderCol(o, "Balance")), 30);
    EXPECT_EQ(number(agencyCol(a, "Balance")), 30);
}

// An order moved to another agency while its payment's sums wait for the old agency's lock, and
// a writer of the new agency that then asks for the order (three connections). The sums find
// the agency they hold is no longer the order's and take the new one before the order again,
// so they wait on the writer instead of holding the order it asks for.
TEST_F(Totals, APaymentsSumsOfAnOrderMovedMeanwhileTakeItsNewAgencyBeforeTheOrder)
{
    const long a = agency(QStringLiteral("A"));
    const long b = agency(QStringLiteral("B"));
    const long o = order(a, true, 50);
    pay(o, 20, 0, "2024-05-01");
    clsDataServer other;
    const qint64 otherPid = openOther(other);
    // A deadlock, should there be one, fails the writer rather than the sums (whose own retry
    // would hide it).
    other.connection().execute(QStringLiteral("SET deadlock_timeout = '10min'"));
    // The fixture's own connection serves as the third session, beside `ds` as the mover and
    // `other` as the sums.
    PgConnection &writer = db.data_db();
    const qint64 writerPid =
        writer.query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong();

    // The mover holds the old agency first, so that the sums stop there and the order can change
    // hands while they wait.
    Transaction mover(ds.connection());
    ds.connection().query(
        QStringLiteral("SELECT 1 FROM tblAgency WHERE AgencyID = %1 FOR NO KEY UPDATE").arg(a));
    bool summed = false;
    std::thread t([&] { summed = other.Update_Sum_Payment(o); });
    EXPECT_TRUE(waitsForLock(otherPid));
    // Done under the mover's transaction: the sums can see the new agency only after its commit.
    ds.connection().execute(
        QStringLiteral("UPDATE tblOrder SET AgencyID = %1 WHERE OrderID = %2").arg(b).arg(o));
    QString writerFailure;
    {
        Transaction tx(writer);
        // The new agency is locked before the mover commits. Otherwise the sums could wake up and
        // take it first, and there would be no meeting of the two.
        writer.query(
            QStringLiteral("SELECT 1 FROM tblAgency WHERE AgencyID = %1 FOR NO KEY UPDATE").arg(b));
        // Frees the old agency. The sums wake up, find the order under the new agency and now have
        // to wait for this writer.
        mover.commit();
        // Waits until the sums are blocked by exactly this session. Going on earlier, the writer
        // could take the order before the sums had come to their second wait.
        db.awaitBlockedBy(otherPid, writerPid);
        // The writer asks for the order last. If the sums still held it from their first attempt,
        // the two would block each other and the state would not be empty.
        writerFailure = quiv::test::commitOrState(tx, [&] {
            writer.query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = %1 FOR UPDATE")
                             .arg(o));
        });
    }
    // Comes after the block that holds the writer's transaction, so its locks are gone and the
    // sums can finish.
    t.join();
    EXPECT_EQ(writerFailure, QString());
    EXPECT_TRUE(summed) << shown.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(number(orderCol(o, "Balance")), 30);
    // The balance must land on the agency the order moved to: 50 - 20 = 30.
    EXPECT_EQ(number(agencyCol(b, "Balance")), 30);
}

// ---- Order line totals

TEST_F(Prices, OrderLineTotals)
{
    REQUIRE_ROUTINE("procUpdateAvailable");
    // A unit cost of 2.125 with no markup lies halfway between two cents, so the result shows how
    // the price is rounded. The fee level gets a fixed key, which the agency below refers to.
    exec(QStringLiteral("UPDATE tblProductCat SET ChargeMarkup = 0; "
                        "UPDATE tblLogDet SET UnitCost = 2.125; "
                        "INSERT INTO tblServiceFee (ServiceFeeID, DefaultAmount) "
                        "VALUES (7, 0.05)"));
    const long a = key(QStringLiteral("INSERT INTO tblAgency (AgencyRef, ServiceFeeID) "
                                      "VALUES ('A', 7) RETURNING AgencyID"));
    const long o = key(QStringLiteral("INSERT INTO tblOrder (AgencyID, WarehouseID, OrderType) "
                                      "VALUES (%1, 1, 'Order') RETURNING OrderID")
                           .arg(a));
    // `extra` supplies four columns at once: quantity, sell price, service fee and the mark that
    // the price was typed in by hand.
    const auto line = [&](long productID, const char *extra) {
        return key(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductID, ProductCatID, "
                                  "Quantity, SellPrice, ServiceFee, ChangedSellPrice) "
                                  "VALUES (%1, %2, %3, %4) RETURNING OrderDetID")
                       .arg(o)
                       .arg(productID)
                       .arg(category)
                       .arg(QLatin1String(extra)));
    };
    // Four ways to a price: none stored yet, one typed by hand, one with stock committed to the
    // line, and one from the product's own fixed cost. The typed price of 1.11 must survive,
    // because its mark is set.
    const long priced = line(product, "3, 0, 0, 0");
    const long typed = line(product, "3, 1.11, 0, 1");
    const long committed = line(product, "4, 0.99, 0.01, 0");
    commitStock(committed);
    // A million and more is computed, not refused.
    const long big = key(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductCatID, "
                                        "UnitWeight, UseOverrideUnitCost, OverrideUnitCost) "
                                        "VALUES ('BIG', %1, 1, 1, 1500) RETURNING ProductID")
                             .arg(category));
    const long large = line(big, "1000, 0, 0, 0");

    EXPECT_TRUE(ds.Update_Sum_OrderDet(o)) << shown.texts().join(QLatin1Char('\n')).toStdString();
    // Priced: 2.125 becomes 2.13, 3 * 2.13 = 6.39, and 6 lb * 0.05 = 0.30. Committed: the totals
    // come from the stock rows, 4 * 12.5 = 50 lb, 4 * 1.234 = 4.936 or 4.94, and 50 * 0.05 = 2.50,
    // while the line keeps its stored price of 0.99 and fee of 0.01. The fee is charged by the
    // pound, not by the unit.
    const struct
    {
        long line;
        double sellPrice, serviceFee, sumWeight, sumPCost, sumSFee;
    } rows[] = {
        {priced, 2.13, 0.05, 6, 6.39, 0.30},
        {typed, 1.11, 0.05, 6, 3.33, 0.30},
        {committed, 0.99, 0.01, 50, 4.94, 2.50},
        {large, 1500, 0.05, 1000, 1500000, 50},
    };
    double weight = 0, cost = 0, fee = 0;
    for (const auto &r : rows) {
        Recordset got = db.data_db().query(
            QStringLiteral("SELECT SellPrice, ServiceFee, SumWeight, SumPCost, SumSFee "
                           "FROM tblOrderDet WHERE OrderDetID = %1")
                .arg(r.line));
        EXPECT_DOUBLE_EQ(got.Fields(0).toDouble(), r.sellPrice) << r.line;
        EXPECT_DOUBLE_EQ(got.Fields(1).toDouble(), r.serviceFee) << r.line;
        EXPECT_DOUBLE_EQ(got.Fields(2).toDouble(), r.sumWeight) << r.line;
        EXPECT_DOUBLE_EQ(got.Fields(3).toDouble(), r.sumPCost) << r.line;
        EXPECT_DOUBLE_EQ(got.Fields(4).toDouble(), r.sumSFee) << r.line;
        // The expected order totals are added up from the rows above: 1062 lb, 1500014.66 cost and
        // 53.10 fee. A line that was left out or counted twice would show in them.
        weight += r.sumWeight;
        cost += r.sumPCost;
        fee += r.sumSFee;
    }
    EXPECT_DOUBLE_EQ(number(orderCol(o, "SumWeight")), weight);
    EXPECT_DOUBLE_EQ(number(orderCol(o, "SumPCost")), cost);
    EXPECT_DOUBLE_EQ(number(orderCol(o, "SumSFee")), fee);
    // There are no payments, grants or misc charges, so cost and fee make up the whole balance.
    EXPECT_DOUBLE_EQ(number(orderCol(o, "Balance")), cost + fee);

    // All lines deleted: the totals are 0.
    exec(QStringLiteral("DELETE FROM tblOrderDet"));
    EXPECT_TRUE(ds.Update_Sum_OrderDet(o));
    EXPECT_EQ(number(orderCol(o, "SumPCost")), 0);
}

// Several agencies' orders of every kind recomputed together come to the figures of one order
// at a time, with the same statements for two orders as for all of them.
TEST_F(Prices, ManyOrdersAtOnceComeToTheFiguresOfOneAtATime)
{
    REQUIRE_ROUTINE("procUpdateAvailable");
    exec(QStringLiteral("INSERT INTO tblServiceFee (ServiceFeeID, DefaultAmount) VALUES (7, 0.05); "
                        "UPDATE tblLogDet SET UnitCost = 2.125"));
    const long parent = agency(QStringLiteral("P"));
    const long child1 = agency(QStringLiteral("C1"), QString::number(parent));
    const long child2 = agency(QStringLiteral("C2"), QString::number(parent));
    const long loner = agency(QStringLiteral("L"));
    // Two agencies have a fee level and two have none, so both cases appear in the same batch.
    exec(QStringLiteral("UPDATE tblAgency SET ServiceFeeID = 7 WHERE AgencyID IN (%1, %2)")
             .arg(child1)
             .arg(loner));
    const auto newOrder = [&](long agencyID, bool pickedUp, const char *type, const char *by) {
        return key(QStringLiteral("INSERT INTO tblOrder (AgencyID, WarehouseID, OrderType, "
                                  "PickedUp, EnteredBy) VALUES (%1, 1, '%2', %3, '%4') "
                                  "RETURNING OrderID")
                       .arg(agencyID)
                       .arg(QLatin1String(type))
                       .arg(pickedUp ? 1 : 0)
                       .arg(QLatin1String(by)));
    };
    // `values` fills five columns, the last of them SumWeight, since the weight stored on a line
    // matters for some of the orders below.
    const auto line = [&](long orderID, long productID, const char *values) {
        return key(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductID, ProductCatID, "
                                  "Quantity, SellPrice, ServiceFee, ChangedSellPrice, SumWeight) "
                                  "VALUES (%1, %2, %3, %4) RETURNING OrderDetID")
                       .arg(orderID)
                       .arg(productID)
                       .arg(category)
                       .arg(QLatin1String(values)));
    };
    const long mixed = key(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductCatID, "
                                          "UnitWeight, MixedProduct) VALUES ('M', %1, 3, 1) "
                                          "RETURNING ProductID")
                               .arg(category));
    // Seven orders, one for each kind of input: picked up or not, of a child, a parent or an
    // agency alone, a credit memo, one entered as 'OOL ORDER' and one without lines. The calls
    // below refer to them by position.
    const QList<long> orders{
        newOrder(child1, true, "Order", "clerk"),     newOrder(child2, true, "Order", "clerk"),
        newOrder(parent, true, "Order", "clerk"),     newOrder(loner, false, "Order", "clerk"),
        newOrder(loner, true, "CreditMemo", "clerk"), newOrder(child1, false, "Order", "OOL ORDER"),
        newOrder(loner, true, "Order", "clerk")}; // the last without lines
    line(orders[0], product, "3, 0, 0, 0, 0");
    line(orders[0], product, "2, 1.11, 0, 1, 0");
    const long committed = line(orders[1], product, "4, 0.99, 0.01, 0, 0");
    commitStock(committed);
    // A mixed product with a stored weight, here negative, on an order that is not a credit memo.
    line(orders[2], mixed, "1, 4, 0.5, 0, -7");
    line(orders[3], product, "5, 0, 0, 0, 0");
    line(orders[4], product, "-2, 1.255, 0.1, 0, 0");
    line(orders[5], mixed, "3, 0, 0, 0, 0");
    exec(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, MiscCost) VALUES (%1, 12.5); "
                        "UPDATE tblOrder SET SumMiscCost = 12.5 WHERE OrderID = %1")
             .arg(orders[2]));
    // The discount counts beside the amount, and the last payment's discount of -2 cancels its
    // amount of 2.
    pay(orders[0], 3, 0.5, "2024-02-01");
    pay(orders[1], 1, 0, "2024-03-01 10:00");
    pay(orders[6], 2, -2, "2024-05-01");
    // Every stored figure wrong.
    exec(QStringLiteral("UPDATE tblOrderDet SET SumPCost = 999, SumSFee = 999; "
                        "UPDATE tblOrder SET SumWeight = 999, SumPCost = 999, SumSFee = 999, "
                        "Balance = 999, SumPayments = 3.5 WHERE OrderID = %1; "
                        "UPDATE tblOrder SET SumWeight = 999, SumPCost = 999, SumSFee = 999, "
                        "Balance = 999 WHERE OrderID <> %1; "
                        "UPDATE tblAgency SET Balance = 999, LastPaid = NULL")
             .arg(orders[0]));

    // Puts all rows of six tables, in key order, into one text, so that a change in any column
    // shows. concat_ws leaves out a table without rows, whose string_agg is NULL. The query runs
    // on the connection of `ds`, as another session could not see the figures of the transaction
    // that is still open below.
    const auto figures = [&] {
        return ds.connection()
            .query(QStringLiteral(
                "SELECT concat_ws(E'\\n', (SELECT string_agg(ROW(o.*)::text, E'\\n' "
                "ORDER BY o.OrderID) FROM tblOrder o), (SELECT string_agg(ROW(d.*)::text, "
                "E'\\n' ORDER BY d.OrderDetID) FROM tblOrderDet d), (SELECT "
                "string_agg(ROW(a.*)::text, E'\\n' ORDER BY a.AgencyID) FROM tblAgency a), "
                "(SELECT string_agg(ROW(s.*)::text, E'\\n' ORDER BY s.LogDetDetID) "
                "FROM tblLogDetDet s), (SELECT string_agg(ROW(x.*)::text, E'\\n' "
                "ORDER BY x.WarehouseID, x.ProductID) FROM tblProductXWH x), (SELECT "
                "string_agg(ROW(y.*)::text, E'\\n' ORDER BY y.WarehouseID, y.ProductID) "
                "FROM tblProductXWH2 y))"))
            .Fields(0)
            .toString();
    };
    const QString before = figures();
    QString oneAtATime;
    {
        // Wraps the single recomputes so that they can be undone and the batch starts from the
        // same wrong figures. A failing ASSERT also leaves through the rollback.
        Transaction tried(ds.connection()); // rolled back
        for (const long o : orders)
            ASSERT_TRUE(ds.Update_Sum_OrderDet(o))
                << shown.texts().join(QLatin1Char('\n')).toStdString();
        oneAtATime = figures();
    }
    // Two checks on the test itself: the rollback restored every figure, and the single recomputes
    // had changed some. Without the second, a batch that did nothing could pass.
    ASSERT_EQ(figures(), before);
    ASSERT_NE(oneAtATime, before);

    QList<qint64> keys(orders.cbegin(), orders.cend());
    // Two orders first (recomputing them again after changes nothing), then all.
    qint64 sent = statements();
    // The statements for two orders set the measure. All seven must need the same number, so the
    // work may not loop over orders in SQL calls.
    ds.sumOrdersDet(keys.mid(0, 2));
    sent = statements() - sent;
    const qint64 start = statements();
    ds.sumOrdersDet(keys);
    EXPECT_EQ(statements() - start, sent);
    // Compared as std::string, which GoogleTest prints line by line when the two differ.
    EXPECT_EQ(figures().toStdString(), oneAtATime.toStdString());
    // The family's head sums its family; the child its own picked-up orders.
    EXPECT_DOUBLE_EQ(number(agencyCol(parent, "Balance")),
                     number(QStringLiteral("SELECT SUM(Balance) FROM tblOrder WHERE PickedUp <> 0 "
                                           "AND AgencyID IN (%1, %2, %3)")
                                .arg(parent)
                                .arg(child1)
                                .arg(child2)));
}

// A credit memo has negative quantities and is valued from what its lines store, not from the
// price and stock of today.
TEST_F(Prices, CreditMemoUsesStoredPriceAndFee)
{
    const long mixed = key(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductCatID, "
                                          "UnitWeight, MixedProduct) VALUES ('M', %1, 3, 1) "
                                          "RETURNING ProductID")
                               .arg(category));
    const long o = key(QStringLiteral("INSERT INTO tblOrder (AgencyID, WarehouseID, OrderType) "
                                      "VALUES (0, 1, 'CreditMemo') RETURNING OrderID"));
    // The price of 1.255 has half a cent, so the total shows whether the price or the product is
    // rounded.
    const long plain = key(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductID, Quantity, "
                                          "SellPrice, ServiceFee, SumWeight) VALUES "
                                          "(%1, %2, -2, 1.255, 0.1, 0) RETURNING OrderDetID")
                               .arg(o)
                               .arg(product));
    // This line stores a weight of -7 that does not match its quantity, -1 * 3 lb, so it shows
    // which of the two is used.
    const long mixedLine = key(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductID, "
                                              "Quantity, SellPrice, ServiceFee, SumWeight) VALUES "
                                              "(%1, %2, -1, 4, 0.5, -7) RETURNING OrderDetID")
                                   .arg(o)
                                   .arg(mixed));
    // Names just the first line, yet the second line's fee and the order's total are checked as
    // well: the call must bring the whole order up to date.
    EXPECT_TRUE(ds.Update_Sum_OrderDet(o, plain));
    const auto col = [&](long id, const char *c) {
        return number(QStringLiteral("SELECT %1 FROM tblOrderDet WHERE OrderDetID = %2")
                          .arg(QLatin1String(c))
                          .arg(id));
    };
    // Quantity times unit weight, -2 * 2 = -4, replaces the stored 0. The cost is -2 * 1.255 =
    // -2.51; rounding the price to 1.26 first would give -2.52. The fee goes by weight: -4 * 0.1 =
    // -0.4.
    EXPECT_DOUBLE_EQ(col(plain, "SumWeight"), -4);
    EXPECT_DOUBLE_EQ(col(plain, "SumPCost"), -2.51);
    EXPECT_DOUBLE_EQ(col(plain, "SumSFee"), -0.4);
    // A mixed product keeps the weight stored on its line, and the fee follows from it: -7 * 0.5 =
    // -3.5. The order's cost is -2.51 - 4 = -6.51.
    EXPECT_DOUBLE_EQ(col(mixedLine, "SumWeight"), -7);
    EXPECT_DOUBLE_EQ(col(mixedLine, "SumSFee"), -3.5);
    EXPECT_DOUBLE_EQ(number(orderCol(o, "SumPCost")), -6.51);
}

TEST_F(Prices, WebOrderMixedLineWeighsThroughTheStock)
{
    REQUIRE_ROUTINE("procUpdateAvailable");
    REQUIRE_ROUTINE("Get_Weight");
    exec(QStringLiteral("UPDATE tblProduct SET MixedProduct = 1"));
    // EnteredBy is what sets this order apart. Its mixed line was stored without a weight, so
    // there is none to keep, as there was on the credit memo.
    const long o = key(QStringLiteral("INSERT INTO tblOrder (AgencyID, WarehouseID, EnteredBy) "
                                      "VALUES (0, 1, 'OOL ORDER') RETURNING OrderID"));
    const long line = key(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductID, "
                                         "ProductCatID, Quantity) VALUES (%1, %2, %3, 3) "
                                         "RETURNING OrderDetID")
                              .arg(o)
                              .arg(product)
                              .arg(category));
    // Three units from stock that weighs 2 lb each make 6 lb.
    EXPECT_TRUE(ds.Update_Sum_OrderDet(o, line));
    // The free stock weighs 2 lb a unit.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SumWeight FROM tblOrderDet")), 6);
}

// ---- Misc charges

TEST_F(Totals, CategoryChargeFollowsTheCategoryLines)
{
    const long charge = key(QStringLiteral("INSERT INTO tblMiscCharge (CalcMethod, Rate) "
                                           "VALUES ('Percent', 7.5) RETURNING MiscChargeID"));
    // The link to the charge sits on the category, and ChargeTax switches it on. The order itself
    // names no charge.
    const long cat = key(QStringLiteral("INSERT INTO tblProductCat (ChargeTax, MiscChargeID) "
                                        "VALUES (1, %1) RETURNING ProductCatID")
                             .arg(charge));
    const long o = order(agency(QStringLiteral("A")), false, 100);
    exec(QStringLiteral("INSERT INTO tblOrderDet (OrderID, LineID, ProductCatID, SumPCost) "
                        "VALUES (%1, 1, %2, 40), (%1, 2, %2, 60)")
             .arg(o)
             .arg(cat));
    // Without a WHERE clause this relies on the table holding a single row, which the count
    // further down confirms.
    const QString misc = QStringLiteral("SELECT %1 FROM tblOrderMisc");

    ds.Update_MiscCostsByPercent(o, cat);
    EXPECT_EQ(number(misc.arg(QStringLiteral("Quantity"))), 100);
    EXPECT_EQ(number(misc.arg(QStringLiteral("MiscCost"))), 7.5);
    EXPECT_EQ(number(misc.arg(QStringLiteral("MiscRate"))), 7.5);
    EXPECT_EQ(number(misc.arg(QStringLiteral("LineID"))), 3);
    EXPECT_EQ(number(orderCol(o, "SumMiscCost")), 7.5);
    EXPECT_EQ(ds.Get_OrderLines(Variant(qint64(o))), 3);
    // Remembered to prove that the next run changes this row and does not delete it and add a new
    // one.
    const long row = key(misc.arg(QStringLiteral("OrderMiscID")));

    exec(QStringLiteral("UPDATE tblOrderDet SET SumPCost = 160 WHERE LineID = 2"));
    ds.Update_MiscCostsByPercent(o, cat);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblOrderMisc")), 1);
    EXPECT_EQ(key(misc.arg(QStringLiteral("OrderMiscID"))), row);
    EXPECT_EQ(number(misc.arg(QStringLiteral("Quantity"))), 200);
    EXPECT_EQ(number(misc.arg(QStringLiteral("MiscCost"))), 15);
    // 100 + 15 = 115. The stored product cost of the order is still 100 although the lines now
    // come to 200, since this member refreshes only the misc charges.
    EXPECT_EQ(number(orderCol(o, "Balance")), 115);

    exec(QStringLiteral("DELETE FROM tblOrderDet"));
    // With no lines left in the category, the charge row stays and drops to zero, so its key and
    // line number are kept.
    ds.Update_MiscCostsByPercent(o, cat);
    EXPECT_EQ(number(misc.arg(QStringLiteral("Quantity"))), 0);
    EXPECT_EQ(number(misc.arg(QStringLiteral("MiscCost"))), 0);
    EXPECT_EQ(number(orderCol(o, "SumMiscCost")), 0);
    EXPECT_TRUE(shown.shown().isEmpty());

    // Text that is not a plain number counts as no order and gives 0, and so does a key that no
    // order has.
    EXPECT_EQ(ds.Get_OrderLines(Variant(QStringLiteral("0; DROP TABLE tblOrder"))), 0);
    EXPECT_EQ(ds.Get_OrderLines(Variant(qint64(424242))), 0);
}

TEST_F(Totals, AgencyChargesComeOnlyToAnOrderWithoutMiscLinesAllOnOneLine)
{
    const long percent = key(QStringLiteral("INSERT INTO tblMiscCharge (CalcMethod, Rate) "
                                            "VALUES ('Percent', 5) RETURNING MiscChargeID"));
    const long fixed = key(QStringLiteral("INSERT INTO tblMiscCharge (CalcMethod, Rate) "
                                          "VALUES ('Fixed', 25) RETURNING MiscChargeID"));
    // Not linked to the agency, so it can reach an order only when someone enters it by hand.
    const long freight = key(QStringLiteral("INSERT INTO tblMiscCharge (CalcMethod, Rate) "
                                            "VALUES ('Fixed', 0) RETURNING MiscChargeID"));
    const long a = agency(QStringLiteral("A"));
    exec(QStringLiteral("INSERT INTO tblAgencyXMiscCharge (AgencyID, MiscChargeID) "
                        "VALUES (%1, %2), (%1, %3)")
             .arg(a)
             .arg(percent)
             .arg(fixed));
    // Cost and fee together are the base of the agency's percent charge: 200 + 40 = 240.
    const auto newOrder = [&] {
        return key(QStringLiteral("INSERT INTO tblOrder (AgencyID, SumPCost, SumSFee) "
                                  "VALUES (%1, 200, 40) RETURNING OrderID")
                       .arg(a));
    };
    // Writes each misc line as "line:charge quantity rate cost", so a missing, extra or
    // misnumbered line shows in one comparison. The second sort key puts the percent charge before
    // the fixed one, which share a line number.
    const auto lines = [&](long o) {
        QStringList out;
        Recordset r = db.data_db().query(
            QStringLiteral("SELECT LineID, MiscChargeID, Quantity, MiscRate, MiscCost "
                           "FROM tblOrderMisc WHERE OrderID = %1 ORDER BY LineID, MiscChargeID")
                .arg(o));
        for (; !r.eof(); r.MoveNext())
            out << QStringLiteral("%1:%2 %3 %4 %5")
                       .arg(r.Fields(0).toLong())
                       .arg(QLatin1String(r.Fields(1).toLong() == percent ? "percent"
                                          : r.Fields(1).toLong() == fixed ? "fixed"
                                                                          : "freight"))
                       .arg(r.Fields(2).toDouble())
                       .arg(r.Fields(3).toDouble())
                       .arg(r.Fields(4).toDouble());
        return out.join(QStringLiteral(", "));
    };

    // The percent and the fixed charge together, both numbered after the product line.
    const long fresh = newOrder();
    exec(QStringLiteral("INSERT INTO tblOrderDet (OrderID, LineID) VALUES (%1, 1)").arg(fresh));
    // 5 % of 240 is 12. The fixed charge is entered with its rate of 25 but with quantity 0, so it
    // costs nothing yet, and the sum stays 12.
    EXPECT_EQ(ds.Update_MiscCostsByPercent2(fresh), 0);
    EXPECT_EQ(lines(fresh), QStringLiteral("2:percent 240 5 12, 2:fixed 0 25 0"));
    EXPECT_EQ(number(orderCol(fresh, "SumMiscCost")), 12);
    // Again: nothing added, the percent line recomputed.
    exec(QStringLiteral("UPDATE tblOrder SET SumPCost = 300 WHERE OrderID = %1").arg(fresh));
    // The order now has misc lines, so none is added. The percent line follows the new base: 300 +
    // 40 = 340, and 5 % of that is 17.
    ds.Update_MiscCostsByPercent2(fresh);
    EXPECT_EQ(lines(fresh), QStringLiteral("2:percent 340 5 17, 2:fixed 0 25 0"));

    // A hand-entered freight line: no agency line; only lines that already carry one of the
    // agency's percent charges are recomputed.
    const long withFreight = newOrder();
    exec(QStringLiteral("INSERT INTO tblOrderDet (OrderID, LineID) VALUES (%1, 1); "
                        "INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, Quantity, "
                        "MiscRate, MiscCost) VALUES (%1, 2, %2, 1, 0, 10)")
             .arg(withFreight)
             .arg(freight));
    ds.Update_MiscCostsByPercent2(withFreight);
    EXPECT_EQ(lines(withFreight), QStringLiteral("2:freight 1 0 10"));
    EXPECT_EQ(number(orderCol(withFreight, "SumMiscCost")), 10);
    // The rate of 4 on this line differs from the agency's 5. The recompute keeps the line's own
    // rate: 240 * 4 % = 9.6, and with the freight of 10 the order comes to 19.6.
    exec(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, Quantity, "
                        "MiscRate, MiscCost) VALUES (%1, 3, %2, 0, 4, 0)")
             .arg(withFreight)
             .arg(percent));
    ds.Update_MiscCostsByPercent2(withFreight);
    EXPECT_EQ(lines(withFreight), QStringLiteral("2:freight 1 0 10, 3:percent 240 4 9.6"));
    EXPECT_EQ(number(orderCol(withFreight, "SumMiscCost")), 19.6);
}

// ---- Grants

TEST_F(Totals, OrderGrantSums)
{
    const long o = order(agency(QStringLiteral("A")), false, 100);
    const long line = key(QStringLiteral("INSERT INTO tblOrderDet (OrderID) VALUES (%1) "
                                         "RETURNING OrderDetID")
                              .arg(o));
    // An amount taken back is stored as a negative row, so 30 and -30 cancel out. The service fee
    // goes into a sum of its own, and the balance is 100 - 5 = 95.
    exec(QStringLiteral("INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied) "
                        "VALUES (%1, 1, 'Purchase Cost', 30), (%1, 1, 'Service Fee', 5), "
                        "(%1, 1, 'Purchase Cost', -30)")
             .arg(line));
    EXPECT_TRUE(ds.Update_Sum_OrderGrant(o));
    EXPECT_EQ(number(orderCol(o, "SumPCostGrant")), 0);
    EXPECT_EQ(number(orderCol(o, "SumSFeeGrant")), 5);
    EXPECT_EQ(number(orderCol(o, "SumMiscCostGrant")), 0);
    EXPECT_EQ(number(orderCol(o, "Balance")), 95);
}

TEST_F(Totals, GrantAndAllotmentBalances)
{
    const long a1 = agency(QStringLiteral("A1"));
    const long a2 = agency(QStringLiteral("A2"));
    const long a3 = agency(QStringLiteral("A3"));
    // The grant is worth 1000 + 50 = 1050. The 220 applied below leave 830.
    const long g = key(QStringLiteral("INSERT INTO tblGrant (InitialGrant, AccumInterest) "
                                      "VALUES (1000, 50) RETURNING GrantID"));
    exec(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, InitialGrant, "
                        "AccumInterest) VALUES (%1, %2, 500, 0), (%1, %3, 300, 10), "
                        "(%1, %4, 100, 0)")
             .arg(g)
             .arg(a1)
             .arg(a2)
             .arg(a3));
    const long o1 = order(a1, false, 0);
    const long o2 = order(a2, false, 0);
    // The first agency uses the grant through a product line and the second through a misc line.
    // Grants are stored in a table for each kind, and both have to be counted.
    const long line = key(QStringLiteral("INSERT INTO tblOrderDet (OrderID) VALUES (%1) "
                                         "RETURNING OrderDetID")
                              .arg(o1));
    const long misc = key(QStringLiteral("INSERT INTO tblOrderMisc (OrderID) VALUES (%1) "
                                         "RETURNING OrderMiscID")
                              .arg(o2));
    // Applied: 150 + 50 = 200 for the first agency and 20 for the second. Their allotments become
    // 500 - 200 = 300 and 300 + 10 - 20 = 290, and the third, which used nothing, keeps 100.
    exec(QStringLiteral("INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied) "
                        "VALUES (%1, %2, 'Purchase Cost', 150), (%1, %2, 'Service Fee', 50); "
                        "INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied) "
                        "VALUES (%3, %2, 20)")
             .arg(line)
             .arg(g)
             .arg(misc));
    const auto allotment = [&](long agencyID) {
        return number(QStringLiteral("SELECT Balance FROM tblGrantXAgency WHERE AgencyID = %1")
                          .arg(agencyID));
    };

    // The rows were written here, not by a writer that keeps the totals on the grant rows: each
    // scope sums them again, and leaves what is outside it as it stands (1).
    const long all = 0, missing = 9999;
    const struct
    {
        const char *name;
        // 0 stands for every grant or every agency. A key that no grant has is not an error: the
        // call succeeds and changes nothing.
        long grant, agency;
        double grantBalance, a1, a2, a3;
    } scopes[] = {
        {"one grant, one allotment", g, a1, 830, 300, 1, 1},
        {"one grant, every allotment", g, all, 830, 300, 290, 100},
        {"every grant", all, all, 830, 300, 290, 100},
        {"every grant, one agency", all, a2, 830, 1, 290, 1},
        {"no such grant", missing, all, 1, 1, 1, 1},
    };
    for (const auto &scope : scopes) {
        SCOPED_TRACE(scope.name);
        // Resets both tables before each scope, so no result is carried over. The balance of 1 is
        // one that no recompute here can give, so a row that was skipped is easy to tell.
        exec(QStringLiteral("UPDATE tblGrantXAgency SET Balance = 1, SumApplied = 0; "
                            "UPDATE tblGrant SET Balance = 1, SumApplied = 0"));
        EXPECT_TRUE(ds.Update_Sum_Grant(scope.grant, scope.agency));
        EXPECT_EQ(number(QStringLiteral("SELECT Balance FROM tblGrant")), scope.grantBalance);
        EXPECT_EQ(allotment(a1), scope.a1);
        EXPECT_EQ(allotment(a2), scope.a2);
        EXPECT_EQ(allotment(a3), scope.a3);
        // The applied totals kept on the rows it did follow the rows too, so the writers' next
        // deltas start from them.
        for (const char *table : {"tblGrant", "tblGrantXAgency"})
            EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM %1 WHERE Balance <> 1 AND "
                                            "Balance <> InitialGrant + AccumInterest - SumApplied")
                                 .arg(QLatin1String(table))),
                      0)
                << table;
    }
    EXPECT_TRUE(shown.shown().isEmpty());
}

// A failed grant recompute says the grants did not balance, then gives the error's number and
// description.
TEST_F(Totals, AFailedGrantRecomputeTellsItInTwoBoxes)
{
    // The trigger fires for each row, so it needs a grant to refuse: with an empty table the
    // recompute would succeed.
    exec(QStringLiteral("INSERT INTO tblGrant (InitialGrant) VALUES (100);"
                        "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'refused'; END $$; "
                        "CREATE TRIGGER refuse BEFORE UPDATE ON tblGrant "
                        "FOR EACH ROW EXECUTE FUNCTION refuse()"));
    EXPECT_FALSE(ds.Update_Sum_Grant(0, 0));
    ASSERT_EQ(shown.shown().size(), 2);
    EXPECT_EQ(shown.texts().first(), QStringLiteral("Grants did not Balance correctly!"));
    // The first box is a plain warning. The number and the text of the error come in the second,
    // which is matched by its pattern, as the number may be negative.
    EXPECT_EQ(shown.shown().first().icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(
        shown.texts().last().contains(QRegularExpression(QStringLiteral("^-?\\d+ - .*refused"))))
        << shown.texts().last().toStdString();
}

// ---- Receipts, donors, food boxes

TEST_F(Totals, LastDonationCountsReceivedStockOnly)
{
    const long donor = key(QStringLiteral("INSERT INTO tblDonor (DonorRef) VALUES ('D') "
                                          "RETURNING DonorID"));
    // This donor has an old date but only a purchase order. Its date must be cleared, not merely
    // left alone.
    const long onlyOrdered = key(QStringLiteral("INSERT INTO tblDonor (DonorRef, LastDonation) "
                                                "VALUES ('E', '2001-01-01') RETURNING DonorID"));
    // For the first donor, just the donation of February counts. The one of July received nothing,
    // and the purchase order and the pre-receipt are no donations, although all three are later.
    const struct
    {
        long donor;
        const char *type;
        int quantity;
        const char *received;
    } receipts[] = {
        {donor, "Donation", 3, "2024-02-10"}, {donor, "Donation", 0, "2024-07-01"},
        {donor, "PO", 5, "2024-05-01"},       {donor, "PreReceipt", 5, "2024-06-01"},
        {onlyOrdered, "PO", 5, "2024-05-01"},
    };
    // Header and line are written in one statement: the CTE passes the new LogID straight to the
    // second insert.
    for (const auto &r : receipts)
        exec(QStringLiteral("WITH g AS (INSERT INTO tblLog (DonorID, LogType) VALUES (%1, '%2') "
                            "RETURNING LogID) INSERT INTO tblLogDet (LogID, ProductID, "
                            "ProductCatID, QuantityReceived, ReceivedDate) "
                            "SELECT LogID, 1, 1, %3, '%4' FROM g")
                 .arg(r.donor)
                 .arg(QLatin1String(r.type))
                 .arg(r.quantity)
                 .arg(QLatin1String(r.received)));
    // The key 0 asks for all donors in one call, so both are checked after it.
    const long everyone = 0;
    EXPECT_TRUE(ds.Update_LastDonation(everyone));
    const auto last = [&](long id) {
        return day(QStringLiteral("SELECT LastDonation FROM tblDonor WHERE DonorID = %1").arg(id));
    };
    EXPECT_EQ(last(donor), QStringLiteral("2024-02-10 00:00"));
    EXPECT_EQ(last(onlyOrdered), QStringLiteral("null"));
}

TEST_F(Totals, FailedReceiptSummaryIsReported)
{
    // Takes the routine away so that the call is bound to fail. IF EXISTS lets the test run on a
    // schema that does not have it.
    exec(QStringLiteral("DROP ROUTINE IF EXISTS procUpdateSumLogDet"));
    EXPECT_FALSE(ds.Update_Sum_LogDet(1, 2, 3));
    ASSERT_EQ(shown.shown().size(), 1);
    EXPECT_TRUE(shown.texts().first().startsWith(QStringLiteral("Error update log summaries\n")));
}

TEST_F(Totals, ReceiptSummaryRuns)
{
    REQUIRE_ROUTINE("procUpdateSumLogDet");
    // No matching rows are written first: a receipt that does not exist is summed without an error
    // and without a message.
    EXPECT_TRUE(ds.Update_Sum_LogDet(1, 2, 3));
    EXPECT_TRUE(shown.shown().isEmpty());
}

class FoodBoxes : public Totals
{
protected:
    void SetUp() override
    {
        Totals::SetUp();
        if (HasFatalFailure())
            return;
        category = key(QStringLiteral("INSERT INTO tblProductCat (UseDVPerPound) VALUES (0) "
                                      "RETURNING ProductCatID"));
        // The receipt line holds both values, 1.5 for a unit and 0.8 for a pound. The category's
        // flag decides which one is used.
        exec(QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, DonorValue, "
                            "DVPerPound) VALUES (1, 1, %1, 1.5, 0.8)")
                 .arg(category));
        // 50 boxes ordered. Shipped boxes in the tests are a share of this number.
        fbo = key(QStringLiteral("INSERT INTO tblFBO (WarehouseID, ParentProductID, OrderQuantity, "
                                 "Status) VALUES (1, 9, 50, '3-Building') RETURNING FBOID"));
    }
    long line(long id, int required, int free, int shipped)
    {
        // The key is given by the caller, because the tests depend on which line has the lower
        // one.
        exec(QStringLiteral("INSERT INTO tblFBODet (FBODetID, FBOID, RequiredQuantity) "
                            "VALUES (%1, %2, %3)")
                 .arg(id)
                 .arg(fbo)
                 .arg(required));
        // One row for the free units and one tied to an order line, whose key 77 marks it as
        // shipped. A quantity of 0 writes no row at all. Together the rows are what is allocated
        // to the line: 6 free and 4 shipped make 10.
        for (const auto &[quantity, orderLine] : {std::pair{free, 0}, std::pair{shipped, 77}})
            if (quantity > 0)
                exec(QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, "
                                    "Quantity, Weight, FBODetID, OrderDetID) "
                                    "VALUES (1, 1, %1, %2, 2, %3, %4)")
                         .arg(category)
                         .arg(quantity)
                         .arg(id)
                         .arg(orderLine));
        return id;
    }
    // Allocated, shipped, weight and donor value in one text, so a line is checked in a single
    // comparison.
    QString lineFigures(long id)
    {
        Recordset r = db.data_db().query(
            QStringLiteral("SELECT AllocatedQuantity, ShippedQuantity, SumWeight, SumDV "
                           "FROM tblFBODet WHERE FBODetID = %1")
                .arg(id));
        return QStringLiteral("%1 %2 %3 %4")
            .arg(r.Fields(0).toDouble())
            .arg(r.Fields(1).toDouble())
            .arg(r.Fields(2).toDouble())
            .arg(r.Fields(3).toDouble());
    }
    QString fboCol(const char *column)
    {
        return QStringLiteral("SELECT %1 FROM tblFBO WHERE FBOID = %2")
            .arg(QLatin1String(column))
            .arg(fbo);
    }
    long category = 0, fbo = 0;
};

TEST_F(FoodBoxes, LineAndOrderFigures)
{
    // The line with the higher key is stored first; the lower key decides all the same.
    line(20, 10, 9, 1);
    // Four of its ten allocated units are shipped, against one of ten on the other line. The two
    // would give different numbers of boxes.
    line(10, 10, 6, 4);
    line(30, 0, 0, 0); // nothing committed: keeps its figures
    exec(QStringLiteral("UPDATE tblFBODet SET SumWeight = 3, SumDV = 1 WHERE FBODetID = 30"));
    // A stale availability row of the box product, which the recompute refreshes.
    exec(QStringLiteral("INSERT INTO tblProductXWH2 (ProductID, WarehouseID, OnAlloc, "
                        "QtyAvailable) VALUES (9, 1, 100, -100)"));

    // Starts at 0 and is passed by reference: the member looks up the food box order from the line
    // and writes its key here.
    long id = 0;
    const long byLine = 10;
    ds.Update_Sum_FBO(id, byLine);
    EXPECT_EQ(id, fbo);
    EXPECT_EQ(number(QStringLiteral("SELECT OnAlloc FROM tblProductXWH2 WHERE ProductID = 9")), 0);
    // Ten units of 2 lb weigh 20, and at 1.5 a unit they are worth 15.
    EXPECT_EQ(lineFigures(10), QStringLiteral("10 4 20 15"));
    EXPECT_EQ(lineFigures(20), QStringLiteral("10 1 20 15"));
    EXPECT_EQ(lineFigures(30), QStringLiteral("0 0 3 1"));
    // 4 of 10 units are shipped, so 50 * 4 / 10 = 20 boxes; the line with the higher key would
    // give 5. The weight is 20 + 20 + 3 = 43 and the value 15 + 15 + 1 = 31, with the untouched
    // line counted as it stands.
    EXPECT_EQ(number(fboCol("ShippedQuantity")), 20);
    EXPECT_EQ(number(fboCol("SumWeight")), 43);
    EXPECT_EQ(number(fboCol("SumDV")), 31);

    exec(QStringLiteral("UPDATE tblProductCat SET UseDVPerPound = 1"));
    // Now valued by the pound: 20 lb * 0.8 = 16 instead of 15.
    ds.Update_Sum_FBO(id);
    EXPECT_EQ(lineFigures(10), QStringLiteral("10 4 20 16"));
}

TEST_F(FoodBoxes, NothingAllocatedShipsNothing)
{
    // A line that needs units but has no stock behind it. There is nothing to take a share of, so
    // the count must fall to 0 from the stale 5.
    line(10, 10, 0, 0);
    exec(QStringLiteral("UPDATE tblFBO SET ShippedQuantity = 5"));
    ds.Update_Sum_FBO(fbo);
    EXPECT_EQ(number(fboCol("ShippedQuantity")), 0);
    EXPECT_EQ(number(fboCol("SumDV")), 0);
}

TEST_F(FoodBoxes, CompletedOrderIsStockedOnce)
{
    line(10, 10, 6, 4);
    int calls = 0;
    long boxes = -1;
    // Stands in for the real stocking work: it counts its calls, records what it was asked to
    // stock and writes the inventory row by which a later recompute can tell that the boxes are
    // in.
    clsDataServer::setFoodBoxStockRoutine([&](DataServerCore &caller, long &fboID, long &pallet,
                                              long &quantity) {
        ++calls;
        EXPECT_EQ(&caller, &ds) << "the recompute's own data server";
        boxes = quantity;
        EXPECT_EQ(pallet, 0);
        exec(QStringLiteral("INSERT INTO tblFoodBoxInv (FBOID, Quantity) VALUES (%1, %2)")
                 .arg(fboID)
                 .arg(quantity));
        // The routine recomputes the order it was called from. The inventory row was written
        // before this, and the nested call must not start the routine again.
        ds.Update_Sum_FBO(fboID);
    });

    // The status is still '3-Building', so the sums are made but nothing is stocked.
    ds.Update_Sum_FBO(fbo); // not completed yet
    EXPECT_EQ(calls, 0);
    exec(QStringLiteral("UPDATE tblFBO SET Status = '6-Completed'"));
    // Two more recomputes after completion and still one call. It gets the boxes that were not
    // shipped: 50 - 20 = 30.
    ds.Update_Sum_FBO(fbo);
    ds.Update_Sum_FBO(fbo);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(boxes, 30);
    EXPECT_EQ(number(QStringLiteral("SELECT sum(Quantity) FROM tblFoodBoxInv")), 30);

    // Without a stock routine (administration program, engine) only the sums are made.
    clsDataServer::setFoodBoxStockRoutine({});
    // With the inventory emptied the order would be due for stocking again, so the empty table
    // afterwards shows that nothing was stocked.
    exec(QStringLiteral("DELETE FROM tblFoodBoxInv"));
    ds.Update_Sum_FBO(fbo);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblFoodBoxInv")), 0);
    EXPECT_EQ(number(fboCol("ShippedQuantity")), 20);
}

TEST_F(FoodBoxes, StatementsDoNotGrowWithLines)
{
    // One line sets the measure and twelve lines must need exactly as many statements, so the
    // recompute has to handle the lines as a set and not one by one.
    line(1, 10, 6, 4);
    qint64 before = statements();
    ds.Update_Sum_FBO(fbo);
    const qint64 oneLine = statements() - before;
    for (long id = 2; id <= 12; ++id)
        line(id, 10, 6, 4);
    before = statements();
    ds.Update_Sum_FBO(fbo);
    EXPECT_EQ(statements() - before, oneLine);
}

} // namespace
