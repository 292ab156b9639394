#include "desk/finance/cash/CashReceiptLogic.h"
#include "tests/desk/finance/cash/CashFixture.h"

using namespace quiv;
using namespace quiv::desk::finance::cash;

namespace {

class CashReceipt : public test::CashFixture
{
protected:
    CashServices services(const QString &user = QStringLiteral("ann"))
    {
        return {&ds, &shown, user, warehouse, false, QDate(2026, 3, 20)};
    }
    // A new deposit "D1" of 20 March with check 101 of `amount` from agency A1.
    void newCheck(CashReceiptLogic &form, Money amount)
    {
        ASSERT_TRUE(form.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
        form.depositRef = QStringLiteral("D1");
        form.cashAccount = QStringLiteral("1000");
        form.checkNo = QStringLiteral("101");
        form.checkAmount = amount;
        ASSERT_TRUE(form.setAgency(QStringLiteral("A1")));
    }
    QStringList payments()
    {
        QStringList out;
        for (Recordset r = db.data_db().query(QStringLiteral(
                 "SELECT o.OrderRef || ':' || p.Amount::numeric(19,2) || ':' || "
                 "p.Discount::numeric(19,2) FROM tblOrderPayments p JOIN tblOrder o USING "
                 "(OrderID) ORDER BY p.PaymentID"));
             !r.eof(); r.MoveNext())
            out << r.Fields(0).toString();
        return out;
    }
};

TEST_F(CashReceipt, AutomaticApplicationPaysTheOldestInvoicesFirst)
{
    const long first = order(QStringLiteral("O100"), 100, QStringLiteral("2026-03-01"));
    order(QStringLiteral("O80"), 80, QStringLiteral("2026-03-02"));
    CashReceiptLogic form(services());
    newCheck(form, 1500000);
    shown.queueYes();
    ASSERT_TRUE(form.Auto_Apply());
    EXPECT_EQ(payments(), (QStringList{"O100:100.00:0.00", "O80:50.00:0.00"}));
    EXPECT_EQ(form.remainder(), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT Balance FROM tblOrder WHERE OrderID = %1").arg(first)),
              0);
    EXPECT_EQ(number("SELECT Balance FROM tblOrder WHERE OrderRef = 'O80'"), 30);
    EXPECT_TRUE(form.close());
}

TEST_F(CashReceipt, ADiscountNeverPaysPastTheBalanceAndAnOverDistributionIsRefused)
{
    order(QStringLiteral("O100"), 100, QStringLiteral("2026-03-01"));
    exec("UPDATE tblOrder SET DiscAmount = 2");
    CashReceiptLogic form(services());
    newCheck(form, 990000);
    shown.queueYes();
    ASSERT_TRUE(form.Auto_Apply());
    EXPECT_EQ(payments(), QStringList{"O100:99.00:1.00"});
    EXPECT_EQ(number("SELECT Balance FROM tblOrder"), 0);

    // 99 distributed, then the check lowered to 50: nothing more is applied.
    form.checkAmount = 500000;
    shown.queueYes();
    EXPECT_FALSE(form.Auto_Apply());
    EXPECT_EQ(payments().size(), 1);
    EXPECT_FALSE(form.Check_Balance());
    EXPECT_TRUE(
        shown.wasShown(QStringLiteral("The Check Amount does not match the disbursement amount!")));
}

TEST_F(CashReceipt, InvoiceRulesRefuseWhatIsNotTheChecksToPay)
{
    order(QStringLiteral("O1"), 30, QStringLiteral("2026-03-01"));
    order(QStringLiteral("C7"), 20, QStringLiteral("2026-03-01"), child);
    const long foreign = order(QStringLiteral("K1"), 10, QStringLiteral("2026-03-01"), other);
    order(QStringLiteral("N1"), 10, QStringLiteral("2026-03-01"), agency, false);
    // An order whose reference is another order's key: the reference wins.
    const long numbered = order(QString::number(foreign), 5, QStringLiteral("2026-03-01"));
    CashReceiptLogic form(services());
    newCheck(form, 1000000);
    const struct
    {
        const char *typed;
        bool ok;
        const char *message;
    } cases[] = {
        {"K1", false, "This Order is not for this Agency!"},
        {"N1", false, "This Order is NOT confirmed!"},
        {"NOPE", false, "Invalid Invoice No"},
        {"C7", true, ""},
        {"O1", true, ""},
    };
    for (const auto &c : cases) {
        shown.clear();
        EXPECT_EQ(form.applyToInvoice(QString::fromLatin1(c.typed)), c.ok) << c.typed;
        if (!c.ok) {
            EXPECT_TRUE(shown.wasShown(QString::fromLatin1(c.message))) << c.typed;
        }
    }
    // The agency found by one of its invoices: "I" and the reference.
    CashReceiptLogic byInvoice(services(QStringLiteral("bob")));
    ASSERT_TRUE(byInvoice.setAgency(QStringLiteral("iK1")));
    EXPECT_EQ(byInvoice.agencyID, other);
    ASSERT_TRUE(form.applyToInvoice(QString::number(foreign)));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblOrderPayments WHERE OrderID = %1")
                        .arg(numbered))
                  .toLong(),
              1);
    EXPECT_EQ(payments(), (QStringList{"C7:20.00:0.00", "O1:30.00:0.00",
                                       QString::number(foreign) + ":5.00:0.00"}));
}

TEST_F(CashReceipt, HistoricalReceiptsAndClosedPeriodsDoNotOpen)
{
    CashReceiptLogic form(services());
    const CashReceiptLogic::ListRow posted{{"ARClosed", 1},
                                           {"Deposit Date", QDate(2026, 3, 1)},
                                           {"Deposit No", "D0"},
                                           {"Check No", "7"}};
    EXPECT_FALSE(form.Pop_frmForm(QStringLiteral("D0"), posted));
    ASSERT_FALSE(shown.shown().isEmpty());
    EXPECT_EQ(shown.shown().last().text, QStringLiteral("Cannot Edit Historical Cash Receipts"));
    EXPECT_EQ(shown.shown().last().title, QStringLiteral("Deposit History"));

    // A check added to a deposit dated on the close date is refused; the next day is open.
    const CashReceiptLogic::ListRow onClose{
        {"ARClosed", 0}, {"Deposit Date", QDate(2026, 1, 31)}, {"Deposit No", "D9"}};
    EXPECT_FALSE(form.Pop_frmForm(QStringLiteral("D9"), onClose));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Deposit date is less than Close date or greater "
                                              "than End date. You can't add a check to Deposit "
                                              "D9!")));
    CashReceiptLogic::ListRow open = onClose;
    open[QStringLiteral("Deposit Date")] = QDate(2026, 2, 1);
    shown.queueYes();
    EXPECT_TRUE(form.Pop_frmForm(QStringLiteral("D9"), open));
    EXPECT_EQ(form.depositRef, QStringLiteral("D9"));
    EXPECT_EQ(form.arAccount, QStringLiteral("1100"));

    // Someone with the override right adds checks to any deposit.
    CashServices s = services();
    s.transDatesOverride = true;
    CashReceiptLogic chief(s);
    shown.queueYes();
    EXPECT_TRUE(chief.Pop_frmForm(QStringLiteral("D9"), onClose));
}

TEST_F(CashReceipt, AnOpenCheckIsHeldAgainstASecondWorkstation)
{
    order(QStringLiteral("O1"), 30, QStringLiteral("2026-03-01"));
    CashReceiptLogic mine(services());
    newCheck(mine, 300000);
    ASSERT_TRUE(mine.applyToInvoice(QStringLiteral("O1")));

    clsDataServer otherDs;
    ASSERT_TRUE(otherDs.OpenCon_Data());
    CashServices s = services(QStringLiteral("bob"));
    s.data = &otherDs;
    CashReceiptLogic theirs(s);
    const CashReceiptLogic::ListRow row{{"ARClosed", 0},          {"Deposit Date", QDate(2026, 3, 20)},
                                        {"Deposit No", "D1"},     {"Check No", "101"},
                                        {"Amount", 30},           {"AgencyID", qint64(agency)},
                                        {"Agency Name", "Pantry"}, {"Cash Account", "1000"}};
    EXPECT_FALSE(theirs.Pop_frmForm(QStringLiteral("D1"), row));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Check 101 of Deposit D1 is open on ann's "
                                              "workstation!")));
    ASSERT_TRUE(mine.close());
    EXPECT_TRUE(theirs.Pop_frmForm(QStringLiteral("D1"), row));
    EXPECT_EQ(theirs.rows().size(), 1);
    EXPECT_EQ(theirs.remainder(), 0);
}

} // namespace
