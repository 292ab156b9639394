#include "desk/finance/cash/frmARDeposit.h"
#include "desk/finance/cash/frmFinanceCharge.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "grid/GridView.h"
#include "tests/desk/finance/cash/CashFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::finance::cash;

namespace {

class CashForms : public test::CashFixture
{
};

TEST_F(CashForms, ACheckTypedIntoTheWindowIsAppliedAndBalances)
{
    order(QStringLiteral("O100"), 100, QStringLiteral("2026-03-01"));
    order(QStringLiteral("O80"), 80, QStringLiteral("2026-03-02"));
    frmARDeposit form({&ds, &shown, QStringLiteral("ann"), warehouse, false, QDate(2026, 3, 20), {}});
    OpenRequest request;
    request.selected = Variant(QStringLiteral("NewCash Receipts"));
    ASSERT_TRUE(form.Pop_frmForm(request));
    // Deposit reference, check number, amount; then the agency and Enter.
    auto box = [&](const char *name) { return form.findChild<QLineEdit *>(QLatin1String(name)); };
    QLineEdit *ref = box("txtFields0"), *check = box("txtFields1"), *amount = box("txtFields2"),
              *agencyBox = box("cmbFields0");
    form.findChild<QDateEdit *>()->setDate(QDate(2026, 3, 20));
    QTest::keyClicks(ref, QStringLiteral("D1"));
    QTest::keyClicks(check, QStringLiteral("101"));
    amount->selectAll(); // as the box does when the user enters it
    QTest::keyClicks(amount, QStringLiteral("150"));
    QTest::keyClicks(agencyBox, QStringLiteral("A1"));
    QTest::keyClick(agencyBox, Qt::Key_Return);
    EXPECT_EQ(form.logic().agencyID, agency);
    EXPECT_FALSE(agencyBox->isEnabled());

    // "&Add Disbursement" opens the invoice cell of a new row; "auto" typed there applies the
    // check.
    form.show();
    form.findChild<QPushButton *>(QStringLiteral("AddDisbursement"))->click();
    auto *gridOpen = form.findChild<grid::EditableTreeView *>(QStringLiteral("gridOpen"));
    ASSERT_TRUE(gridOpen->isEditing());
    QLineEdit *editor = gridOpen->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    shown.queueYes();
    QTest::keyClicks(editor, QStringLiteral("auto"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(form.logic().grid().topRowCount(), 2) << shown.texts().join(";").toStdString();
    EXPECT_EQ(form.logic().remainder(), 0);
    EXPECT_EQ(number("SELECT SUM(Amount) FROM tblOrderPayments"), 150);

    // Balanced: Save and Close closes and gives the check back.
    form.cmdAction_Click(frmARDeposit::kSaveClose);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(number("SELECT count(*) FROM tblRecordLocks"), 0);
}

TEST_F(CashForms, DInTheDiscountColumnAsksAndPaysWhatIsLeftAfterTheDiscount)
{
    exec("UPDATE tblFoodbank SET DiscountPercent = 2, MiscCharges = 1, ServiceFees = 0, "
         "PurchasedProduct = 0");
    const long o = order(QStringLiteral("O100"), 100, QStringLiteral("2026-03-01"));
    exec(QStringLiteral("INSERT INTO tblOrderPayments (PayDate, CheckNo, DepositRef, OrderID, "
                        "Amount, Discount, GLAcctID, GLARAcct, CreditRecord, PostedAmount, "
                        "PostedDiscount) VALUES ('2026-03-20', '101', 'D1', %1, 100, 0, '1000', "
                        "'1100', 0, 0, 0)")
             .arg(o));
    frmARDeposit form({&ds, &shown, QStringLiteral("ann"), warehouse, false, QDate(2026, 3, 20),
                       {}});
    OpenRequest request;
    request.selected = Variant(QStringLiteral("D1"));
    request.pass.insert(QStringLiteral("PassSelectedRow"),
                        QVariantMap{{"ARClosed", 0},
                                    {"Deposit Date", QDate(2026, 3, 20)},
                                    {"Deposit No", "D1"},
                                    {"Check No", "101"},
                                    {"Amount", 150.0},
                                    {"AgencyID", qint64(agency)},
                                    {"Agency Name", "Pantry"},
                                    {"Cash Account", "1000"}});
    ASSERT_TRUE(form.Pop_frmForm(request));
    form.show();
    auto *gridOpen = form.findChild<grid::EditableTreeView *>(QStringLiteral("gridOpen"));
    grid::EditableTreeModel &g = form.logic().grid();
    ASSERT_EQ(g.topRowCount(), 1);
    gridOpen->setCurrentIndex(g.cellIndex(g.topRow(0), QStringLiteral("Discount")));
    shown.queueYes();
    QTest::keyClick(gridOpen, Qt::Key_D);
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Do you want to Apply a Discount?")));
    EXPECT_EQ(value("SELECT Amount::numeric(19,2) || ':' || Discount::numeric(19,2) FROM "
                    "tblOrderPayments")
                  .toString(),
              QStringLiteral("98.00:2.00"));
    EXPECT_EQ(form.logic().remainder(), 520000);
}

TEST_F(CashForms, TheFinanceChargeWindowCalculatesAndGeneratesOnYes)
{
    order(QStringLiteral("OLD"), 200, QStringLiteral("2026-01-01"));
    frmFinanceCharge form({&ds, &shown, QStringLiteral("ann"), warehouse});
    EXPECT_EQ(form.gridMode(), QStringLiteral("Display Current"));
    form.dtpFields->setDate(QDate(2026, 3, 1));
    form.txtFields[0]->setText(QStringLiteral("0.015"));
    form.cmdAction_Click(frmFinanceCharge::kGenerate);
    EXPECT_EQ(form.gridMode(), QStringLiteral("Load Grid"));
    EXPECT_EQ(form.findChild<grid::GridView *>()->rowCount(), 1);
    shown.queueAnswer(Dialogs::Answer::No);
    form.cmdAction_Click(frmFinanceCharge::kPrintRegister);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE OrderRef LIKE '%FC'"), 0);
    form.cmdAction_Click(frmFinanceCharge::kDelete);
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Cannot delete at this time.")));
}

} // namespace
