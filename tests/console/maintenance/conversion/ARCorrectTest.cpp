/*
 * These tests drive the AR correction logic against a real database and check what it writes, what
 * it shows and which dialogs it raises. The usual path is to insert an order, look it up by typing
 * its reference and leaving the box, set the amount, press a button, then read the tables back as
 * text. The logic and the test share one data connection and one scripted dialog recorder, so
 * answers must be queued before a click that asks a question, and recorded messages pile up until
 * they are cleared. The last test runs the same path through the real window with focus and key
 * events.
 */
#include "console/core/Program.h"
#include "console/maintenance/conversion/frmARCorrect.h"
#include "dataserver/PgConnection.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/console/maintenance/RunsFixture.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace quiv;
using namespace quiv::console;
using namespace quiv::console::conversion;
using namespace quiv::test;

namespace {

// Holds the agencies, order builder and read-back queries the tests share. The queries read the
// tables directly, so a test checks what was stored and not just what the logic reports.
class ARCorrect : public RunsDb
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the insert below already needs the database. The two
        // agencies let tests tell apart balances summed per agency; order() files under agency 1
        // unless told otherwise.
        RunsDb::SetUp();
        exec(QStringLiteral("INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName) VALUES "
                            "(1, 'A1', 'First'), (2, 'A2', 'Second')"));
    }

    // A picked-up order of an agency owing `owed` in service fees.
    long order(const QString &ref, const Variant &pickUp, const QString &owed = QStringLiteral("0"),
               long agency = 1)
    {
        // The owed sum goes into both SumSFee and Balance, with the other sums at 0, so the stored
        // balance agrees with one worked out from the sums. A null pickUp leaves the order
        // undated. Returns the new OrderID.
        return long(dataValue(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, PickUpDate, "
                                             "SumSFee, SumPCost, SumMiscCost, SumPCostGrant, "
                                             "SumSFeeGrant, SumMiscCostGrant, SumPayments, Balance, "
                                             "PickedUp) VALUES ($1, $4, $2, $3::numeric, 0, 0, 0, "
                                             "0, 0, 0, $3::numeric, 1) RETURNING OrderID"),
                              {ref, pickUp, owed, qint64(agency)})
                        .toLong());
    }

    // Builds a new logic with no current order on each call, but over the same data and dialogs,
    // so messages from an earlier logic are still recorded.
    ARCorrectLogic logic() { return ARCorrectLogic({data.get(), &dialogs, {}}); }

    // Typing and leaving are two steps because the lookup belongs to leaving the box. A successful
    // lookup also overwrites the amount box with the order's balance, so a test has to set its
    // amount after this call.
    void find(ARCorrectLogic &l, const QString &ref)
    {
        l.Text1_Change(ARCorrectLogic::kOrderRef, ref);
        l.Text1_LostFocus();
    }

    // Joins an order's payments into one string, oldest PaymentID first. concat_ws skips NULLs, so
    // a NULL column shows up as a missing field. GLAcctID is quoted so that an empty string
    // appears as '' and can be told from NULL.
    QString payments(long orderID)
    {
        return text(QStringLiteral(
                        "SELECT string_agg(concat_ws(',', PayDate, CheckNo, Discount, "
                        "PostedDiscount, Amount, PostedAmount, quote_literal(GLAcctID), DepositRef, "
                        "Comment), '|' ORDER BY PaymentID) FROM tblOrderPayments WHERE OrderID = $1"),
                    {qint64(orderID)});
    }
    // Reads the stored balance as text, so comparisons are exact to four decimals with no
    // floating-point rounding.
    QString balance(long orderID)
    {
        return text(QStringLiteral("SELECT Balance::text FROM tblOrder WHERE OrderID = $1"),
                    {qint64(orderID)});
    }
    // The table name is joined into the SQL because an identifier cannot be a bound parameter;
    // pass fixed names.
    qint64 rows(const QString &table) { return number("SELECT count(*) FROM " + table); }
};

TEST_F(ARCorrect, ALookupShowsTheBalanceAndAnUnknownReferenceIsRefused)
{
    // The apostrophe checks that a reference survives the trip into SQL, and the lower-case lookup
    // below checks that case is ignored.
    const long o = order(QStringLiteral("O'NEIL-1"), QStringLiteral("2024-03-05 14:30"));
    // Sums a conversion left NULL count as nothing; the balance is exact.
    exec(QStringLiteral("UPDATE tblOrder SET SumSFee = 1000, SumPCost = 300.5, SumMiscCost = NULL, "
                        "SumPayments = 66.06, SumPCostGrant = NULL WHERE OrderID = $1"),
         {qint64(o)});
    ARCorrectLogic l = logic();
    int focused = 0;
    bool grid = false;
    // The first callback counts requests to put the focus back, and the third records whether the
    // grid was asked for.
    l.setView({[&] { ++focused; }, {}, [&](bool on) { grid = on; }});

    find(l, QStringLiteral("o'neil-1"));
    EXPECT_EQ(l.currentOrderID(), o);
    // 1000 + 300.5 - 66.06 = 1234.44, with the NULL misc cost and grant taken as 0. If a NULL
    // spread through the sum there would be no figure at all.
    EXPECT_EQ(l.values().Text1[ARCorrectLogic::kAmount], QStringLiteral("1,234.44"));
    EXPECT_TRUE(l.values().Text1[ARCorrectLogic::kBalance].contains(QStringLiteral("1,234.44")));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // "?" alone asks for the grid; with a blank it is a reference like any other.
    find(l, QStringLiteral("?"));
    EXPECT_TRUE(grid);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    for (const QString &ref : {QStringLiteral("? "), QStringLiteral("NOPE")}) {
        dialogs.clear();
        find(l, ref);
        EXPECT_EQ(informs(), QStringList{QStringLiteral("Cannot find order!")}) << qPrintable(ref);
        EXPECT_FALSE(l.hasCurrentOrder());
    }
    // Two refused lookups, two focus requests; neither the successful lookup nor the "?" asked for
    // one.
    EXPECT_EQ(focused, 2);
    // The boxes keep the last order's figures.
    EXPECT_EQ(l.values().Text1[ARCorrectLogic::kAmount], QStringLiteral("1,234.44"));
}

TEST_F(ARCorrect, PaymentsAndMiscChargesAreWrittenExactlyAndTheBalanceFollows)
{
    const long o = order(QStringLiteral("ORD-1"), QStringLiteral("2024-03-05 14:30"),
                         QStringLiteral("2000"));
    ARCorrectLogic l = logic();
    find(l, QStringLiteral("ORD-1"));

    // The amount is typed with a thousands separator here and with a leading blank and a minus
    // sign below; both must be read as exact numbers.
    l.Text1_Change(ARCorrectLogic::kAmount, QStringLiteral("1,234.56"));
    l.Command1_Click(ARCorrectLogic::kAddPayment);
    l.Text1_Change(ARCorrectLogic::kAmount, QStringLiteral(" -50.00"));
    l.Command1_Click(ARCorrectLogic::kAddPayment);
    // The pickup time of 14:30 is dropped, so both payments are dated at midnight of the pickup
    // day. The negative amount is stored as a negative payment.
    EXPECT_EQ(payments(o),
              QStringLiteral("2024-03-05 00:00:00,**AFTER CONVERSION**,0.0000,0.0000,1234.5600,"
                             "1234.5600,'',B,CONVERSION|2024-03-05 00:00:00,**AFTER CONVERSION**,"
                             "0.0000,0.0000,-50.0000,-50.0000,'',B,CONVERSION"));
    EXPECT_EQ(informs(), (QStringList{QStringLiteral("Payment Added!"),
                                      QStringLiteral("Payment Added!")}));
    // 2000 - 1234.56 + 50 = 815.44: the negative payment raises what is owed. The amount box then
    // shows this new balance.
    EXPECT_EQ(balance(o), QStringLiteral("815.4400"));
    EXPECT_EQ(l.values().Text1[ARCorrectLogic::kAmount], QStringLiteral("815.44"));

    // The correction user is a setting; two charges both go on line 9999.
    settings::saveSetting(kProgramTitle, QStringLiteral("Settings"),
                          QStringLiteral("CorrectionUserName"), QStringLiteral("JDOE"));
    dialogs.clear();
    for (int i = 0; i < 2; ++i) {
        // The amount has to be typed again on each pass, since adding a charge or payment replaces
        // it with the new balance; without this the second charge would be for the whole balance.
        l.Text1_Change(ARCorrectLogic::kAmount, QStringLiteral("12.34"));
        l.Command1_Click(ARCorrectLogic::kAddMiscCharge);
    }
    // No ORDER BY is needed, because the two expected rows are identical.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(concat_ws(',', LineID, MiscChargeID, Quantity, "
                                  "MiscRate, MiscCost, PostedMiscCost, OrderMiscRef), '|') "
                                  "FROM tblOrderMisc WHERE OrderID = $1"),
                   {qint64(o)}),
              QStringLiteral("9999,1,1,12.3400,12.3400,12.3400,**AFTER CONVERSION** JDOE|"
                             "9999,1,1,12.3400,12.3400,12.3400,**AFTER CONVERSION** JDOE"));
    EXPECT_EQ(informs(), (QStringList{QStringLiteral("Misc Charge Added!"),
                                      QStringLiteral("Misc Charge Added!")}));
    // 815.44 + 2 x 12.34 = 840.12. This is the sole order of agency 1, so the agency's balance
    // must come to the same figure.
    EXPECT_EQ(balance(o), QStringLiteral("840.1200"));
    EXPECT_EQ(text(QStringLiteral("SELECT Balance::text FROM tblAgency WHERE AgencyID = 1")),
              QStringLiteral("840.1200"));
}

TEST_F(ARCorrect, NothingIsWrittenWithoutAnOrderAPickupDateOrANumber)
{
    order(QStringLiteral("DATED"), QStringLiteral("2024-03-05"), QStringLiteral("10"));
    const long undated = order(QStringLiteral("UNDATED"), Variant::null(), QStringLiteral("10"));
    // One refused click: the order to look up, the button, the typed amount and the single message
    // expected.
    struct Case
    {
        const char *ref; // none: no lookup at all
        int button;
        const char *amount;
        const char *message;
    };
    // The amounts cover trailing letters, no digits at all, and a comma that does not group three
    // digits: "1,23" must be refused, not read as 123.
    const Case cases[] = {
        {nullptr, ARCorrectLogic::kAddPayment, "5", "Cannot find order!"},
        {nullptr, ARCorrectLogic::kAddMiscCharge, "5", "Cannot find order!"},
        {"NOPE", ARCorrectLogic::kAddPayment, "5", "Cannot find order!"},
        {"UNDATED", ARCorrectLogic::kAddPayment, "5",
         "This order has no pickup date. A correction payment is dated on the pickup date, so "
         "none was added."},
        {"DATED", ARCorrectLogic::kAddPayment, "12abc", "The amount is not a number."},
        {"DATED", ARCorrectLogic::kAddMiscCharge, "abc", "The amount is not a number."},
        {"DATED", ARCorrectLogic::kAddPayment, "1,23", "The amount is not a number."},
    };
    for (const Case &c : cases) {
        ARCorrectLogic l = logic();
        if (c.ref)
            find(l, QString::fromLatin1(c.ref));
        // Drops the message the failed lookup of NOPE has already raised, so that what is checked
        // below comes from the button alone.
        dialogs.clear();
        l.Text1_Change(ARCorrectLogic::kAmount, QString::fromLatin1(c.amount));
        l.Command1_Click(c.button);
        EXPECT_EQ(informs(), QStringList{QString::fromLatin1(c.message)})
            << (c.ref ? c.ref : "(none)") << " " << c.amount;
    }
    EXPECT_EQ(rows(QStringLiteral("tblOrderPayments")), 0);
    EXPECT_EQ(rows(QStringLiteral("tblOrderMisc")), 0);

    // An order without a pickup date still takes a misc charge; an empty box adds 0.
    ARCorrectLogic l = logic();
    find(l, QStringLiteral("UNDATED"));
    // The lookup has just put the balance of 10 in the box, so it must be emptied afterwards for
    // the charge to be 0.
    l.Text1_Change(ARCorrectLogic::kAmount, QString());
    l.Command1_Click(ARCorrectLogic::kAddMiscCharge);
    EXPECT_EQ(text(QStringLiteral("SELECT MiscCost::text FROM tblOrderMisc WHERE OrderID = $1"),
                   {qint64(undated)}),
              QStringLiteral("0.0000"));
}

TEST_F(ARCorrect, BalanceOrdersPaysEveryStoredBalanceUpToTheWholeDay)
{
    ARCorrectLogic l = logic();
    l.DTPicker1_Change(QDate(2024, 6, 30));
    // Answering No must end the run after the question, with no further dialog.
    dialogs.queueNo();
    l.Command1_Click(ARCorrectLogic::kBalanceOrders);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to update the orders")});

    dialogs.clear();
    dialogs.queueYes();
    l.Command1_Click(ARCorrectLogic::kBalanceOrders);
    // The question and the result make two dialogs. With no orders in the table yet, a Yes finds
    // nothing to pay.
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().last().text, QStringLiteral("No records selected!"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("UPDATE AR"));

    // With 30 June chosen, 16:00 on that day is still inside the range and midnight of 1 July is
    // outside. The other orders cover a negative balance, a missing pickup date and a balance
    // already at zero.
    const long onTheDay = order(QStringLiteral("ONTHEDAY"), QStringLiteral("2024-06-30 16:00"),
                                QStringLiteral("100.25"));
    const long negative = order(QStringLiteral("NEGATIVE"), QStringLiteral("2024-01-02"),
                                QStringLiteral("-20"), 2);
    const long after = order(QStringLiteral("AFTER"), QStringLiteral("2024-07-01"),
                             QStringLiteral("30"));
    const long undated = order(QStringLiteral("UNDATED"), Variant::null(), QStringLiteral("40"));
    const long settled = order(QStringLiteral("SETTLED"), QStringLiteral("2024-01-01"));
    // Makes an order current so the last check can show that the run clears it.
    find(l, QStringLiteral("AFTER"));
    ASSERT_TRUE(l.hasCurrentOrder());

    dialogs.clear();
    dialogs.queueYes();
    l.Command1_Click(ARCorrectLogic::kBalanceOrders);
    EXPECT_EQ(informs(), QStringList{QStringLiteral("All updated!")});
    // Two payments for five orders: the settled one gets no zero payment, and the negative balance
    // is cleared by a payment of -20. PayDate is the pickup day, not the date chosen for the run.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(OrderID || ':' || Amount || ':' || PayDate, "
                                  "' ' ORDER BY OrderID) FROM tblOrderPayments")),
              QStringLiteral("%1:100.2500:2024-06-30 00:00:00 %2:-20.0000:2024-01-02 00:00:00")
                  .arg(onTheDay)
                  .arg(negative));
    for (const long o : {onTheDay, negative, settled})
        EXPECT_EQ(balance(o), QStringLiteral("0.0000")) << o;
    EXPECT_EQ(balance(after), QStringLiteral("30.0000"));
    EXPECT_EQ(balance(undated), QStringLiteral("40.0000"));
    // Agency 1 still owes the 30 of the later order and the 40 of the undated one, 70 in total;
    // agency 2 had just the negative order and ends at 0.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(Balance::text, ',' ORDER BY AgencyID) "
                                  "FROM tblAgency")),
              QStringLiteral("70.0000,0.0000"));
    // The run took the place of the current order.
    EXPECT_FALSE(l.hasCurrentOrder());
}

TEST_F(ARCorrect, AFailureAtTheThirdOfFiveOrdersLeavesNonePaid)
{
    QList<long> orders;
    for (int i = 1; i <= 5; ++i)
        orders << order(QStringLiteral("ORD-%1").arg(i), QStringLiteral("2024-01-0%1").arg(i),
                        QStringLiteral("%1.5").arg(i));
    // The trigger makes the database itself refuse the third order, in the middle of the run. Its
    // WHEN clause limits it to that OrderID and to a real change of SumPayments, so the other four
    // orders update normally. orders is zero-based, hence at(2).
    exec(QStringLiteral(R"(
CREATE FUNCTION refuse_third() RETURNS trigger LANGUAGE plpgsql AS
  $$BEGIN RAISE EXCEPTION 'third order refused'; END$$;
CREATE TRIGGER refuse_third BEFORE UPDATE OF SumPayments ON tblOrder FOR EACH ROW
  WHEN (NEW.OrderID = %1 AND NEW.SumPayments IS DISTINCT FROM OLD.SumPayments)
  EXECUTE FUNCTION refuse_third();
)").arg(orders.at(2)));
    ARCorrectLogic l = logic();
    l.DTPicker1_Change(QDate(2024, 6, 30));
    dialogs.queueYes();
    l.Command1_Click(ARCorrectLogic::kBalanceOrders);
    // One message carries both the database's error text and the statement that the run was rolled
    // back.
    ASSERT_EQ(informs().size(), 1);
    EXPECT_TRUE(informs().first().contains(QStringLiteral("third order refused")));
    EXPECT_TRUE(informs().first().endsWith(
        QStringLiteral("Balance Orders was rolled back; no order was paid.")));
    EXPECT_EQ(rows(QStringLiteral("tblOrderPayments")), 0);
    // The balances of all five orders must be as inserted, 1.5 to 5.5, with SumPayments still 0.
    // Committing order by order would leave some of them paid.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(Balance || '/' || SumPayments, ' ' "
                                  "ORDER BY OrderID) FROM tblOrder")),
              QStringLiteral("1.5000/0.0000 2.5000/0.0000 3.5000/0.0000 4.5000/0.0000 "
                             "5.5000/0.0000"));
}

TEST_F(ARCorrect, BalanceOrdersPaysWhatIsLeftAfterAClerkPaysMeanwhile)
{
    const long o = order(QStringLiteral("ORD-1"), QStringLiteral("2024-01-01"),
                         QStringLiteral("100"));
    // A clerk pays 30 of the order and holds it, uncommitted, when the run starts.
    const auto clerk = data->openWorker(dialogs);
    // Held in an optional and declared before the lock watcher, whose callback commits through a
    // reference to it; locals are destroyed in reverse order, so the transaction outlives the
    // watcher.
    std::optional<Transaction> work(std::in_place, clerk->connection());
    ASSERT_FALSE(clerk->LockOrderForWrite(o).eof());
    clerk->connection().execute(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, PayDate, "
                                               "Amount) VALUES ($1, '2024-02-01', 30)"),
                                {qint64(o)});
    clerk->Update_Sum_Payment(o);
    const auto watcher = otherSession();
    // The click below blocks on the clerk's lock, so the commit cannot simply follow it in this
    // test. A third session watches for the wait, and the commit is made once the run is really
    // blocked.
    OnLockWait commit(*watcher, [&](qint64) { work->commit(); });

    ARCorrectLogic l = logic();
    l.DTPicker1_Change(QDate(2024, 6, 30));
    dialogs.queueYes();
    l.Command1_Click(ARCorrectLogic::kBalanceOrders);
    // Without this check the test could pass with the two sessions never having met on the lock.
    EXPECT_TRUE(commit.fired());
    EXPECT_EQ(informs(), QStringList{QStringLiteral("All updated!")});
    // 100 - 30 = 70. A run that kept the balance it saw before waiting would pay 100 and leave the
    // order at -30.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(Amount::text, ',' ORDER BY PaymentID) "
                                  "FROM tblOrderPayments")),
              QStringLiteral("30.0000,70.0000"));
    EXPECT_EQ(balance(o), QStringLiteral("0.0000"));
}

TEST_F(ARCorrect, TheWindowListsOrdersForQuestionMarkAndAPickFillsTheReference)
{
    order(QStringLiteral("ORD-1"), QStringLiteral("2024-01-01"), QStringLiteral("5"));
    // Filed under agency 2 so that typing "2" in the grid, which searches the agency key, lands on
    // this order.
    order(QStringLiteral("ORD-2"), QStringLiteral("2024-01-02"), QStringLiteral("7.5"), 2);
    frmARCorrect form({data.get(), &dialogs, {}});
    form.show();
    QLineEdit *ref = form.Text1[ARCorrectLogic::kOrderRef];
    // Sends the focus-out directly, so the lookup runs before this returns and does not depend on
    // the window being active.
    const auto leave = [&] {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(ref, &out);
    };
    EXPECT_EQ(form.DTPicker1->date(), QDate(2003, 10, 13));

    // A context menu over the box is no leaving of it.
    ref->setText(QStringLiteral("NOPE"));
    // If this event counted as leaving, looking up NOPE would raise "Cannot find order!".
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(ref, &popup);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    ref->setText(QStringLiteral("?"));
    leave();
    ASSERT_TRUE(form.gridFrame->isVisible());
    // The rows have to be waited for before they are counted or searched.
    ASSERT_TRUE(form.gridOrders->waitForLoad());
    EXPECT_EQ(form.gridOrders->rowCount(), 2);
    // Type-ahead on the unsorted grid's first column, the hidden agency key; Enter picks.
    form.gridOrders->setFocus();
    QTest::keyClicks(form.gridOrders, QStringLiteral("2"));
    QTest::keyClick(form.gridOrders, Qt::Key_Return);
    EXPECT_FALSE(form.gridFrame->isVisible());
    EXPECT_EQ(ref->text(), QStringLiteral("ORD-2"));
    // No balance until the box is left.
    EXPECT_TRUE(form.Text1[ARCorrectLogic::kBalance]->text().isEmpty());
    leave();
    EXPECT_EQ(form.Text1[ARCorrectLogic::kAmount]->text(), QStringLiteral("7.50"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // The amount typed survives leaving an empty reference box, and the button takes it.
    form.Text1[ARCorrectLogic::kAmount]->setText(QStringLiteral("2.50"));
    ref->clear();
    leave();
    EXPECT_EQ(form.Text1[ARCorrectLogic::kAmount]->text(), QStringLiteral("2.50"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    ref->setText(QStringLiteral("ORD-2"));
    leave();
    // Leaving the box has just looked ORD-2 up again and put 7.50 in the amount, so 2.50 must be
    // typed once more. The payment then leaves 7.50 - 2.50 = 5.00.
    form.Text1[ARCorrectLogic::kAmount]->setText(QStringLiteral("2.50"));
    form.Command1[ARCorrectLogic::kAddPayment]->click();
    EXPECT_EQ(informs(), QStringList{QStringLiteral("Payment Added!")});
    EXPECT_EQ(form.Text1[ARCorrectLogic::kAmount]->text(), QStringLiteral("5.00"));
    dialogs.clear();

    // Enter in a box moves on, as Tab does.
    form.activateWindow();
    // Qt gives a widget the keyboard focus only in an active window, so the focus check below
    // would fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ref->setFocus();
    QTest::keyClick(ref, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.Text1[ARCorrectLogic::kAmount]);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

} // namespace
