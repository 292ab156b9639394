#include "desk/common/RecordCommands.h"
#include "desk/finance/cash/frmARDeposit.h"
#include "desk/finance/cash/frmFinanceCharge.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "grid/GridView.h"
#include "tests/desk/finance/cash/CashFixture.h"

#include "desk/shell/FormRegistry.h"
#include "tests/desk/common/ProgramContext.h"
#include <QApplication>
#include <QCheckBox>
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
protected:
    CashServices services()
    {
        return {&ds, &shown, QStringLiteral("ann"), warehouse, false, QDate(2026, 3, 20), {}};
    }
    // The window as the list opens it for the row chosen, then shown and active.
    void openAndShow(frmARDeposit &form, const QString &selected, const QVariantMap &row = {})
    {
        OpenRequest request;
        request.selected = Variant(selected);
        if (!row.isEmpty())
            request.pass.insert(QStringLiteral("PassSelectedRow"), row);
        ASSERT_TRUE(form.Pop_frmForm(request));
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QCoreApplication::processEvents();
    }
    // The list's row of check `checkNo` of deposit D1 of 20 March, from agency A1.
    QVariantMap checkRow(const char *checkNo, double amount) const
    {
        return {{"ARClosed", 0},           {"Deposit Date", QDate(2026, 3, 20)},
                {"Deposit No", "D1"},      {"Check No", checkNo},
                {"Amount", amount},        {"AgencyID", qint64(agency)},
                {"Agency Name", "Pantry"}, {"Cash Account", "1000"}};
    }
};

TEST_F(CashForms, ACheckTypedIntoTheWindowIsAppliedAndBalances)
{
    order(QStringLiteral("O100"), 100, QStringLiteral("2026-03-01"));
    order(QStringLiteral("O80"), 80, QStringLiteral("2026-03-02"));
    frmARDeposit form(
        test::programContext(),
        {&ds, &shown, QStringLiteral("ann"), warehouse, false, QDate(2026, 3, 20), {}});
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
    EXPECT_EQ(form.logic().draft().agencyID, agency);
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
    EXPECT_EQ(form.logic().remainder(), Money());
    EXPECT_EQ(number("SELECT SUM(Amount) FROM tblOrderPayments"), 150);

    // The totals show money: a check amount below its distribution leaves a negative balance.
    auto display = [&](const char *name) { return form.findChild<QLabel *>(QLatin1String(name)); };
    const struct
    {
        const char *amount, *total, *balance;
    } totals[] = {{"100", "$100.00", "($50.00)"},
                  {"1150", "$1,150.00", "$1,000.00"},
                  {"150", "$150.00", "$0.00"}};
    for (const auto &t : totals) {
        amount->setText(QLatin1String(t.amount));
        emit amount->editingFinished();
        EXPECT_EQ(display("txtDisplay0")->text(), QLatin1String(t.total)) << t.amount;
        EXPECT_EQ(display("txtDisplay1")->text(), QLatin1String(t.balance)) << t.amount;
    }

    // Balanced: Save and Close closes and gives the check back.
    form.cmdAction_Click(common::kSaveAndClose);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(number("SELECT count(*) FROM tblRecordLocks"), 0);
}

TEST_F(CashForms, ANewCheckOpensWithTheFocusWhereTheClerkTypesFirst)
{
    // A new deposit: its reference box, the default "A" selected so typing replaces it. A
    // check added to a deposit on file: the agency box, the deposit's boxes being locked.
    const QVariantMap depositRow{{"ARClosed", 0},
                                 {"Deposit Date", QDate(2026, 3, 20)},
                                 {"Deposit No", "D1"},
                                 {"Cash Account", "1000"}};
    struct Case
    {
        const char *opened;
        QVariantMap row;
        const char *focused;
        const char *afterTyping;
    };
    const Case cases[] = {{"NewCash Receipts", {}, "txtFields0", "D7"},
                          {"D1", depositRow, "cmbFields0", "D1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opened);
        frmARDeposit form(test::programContext(), services());
        if (!c.row.isEmpty())
            shown.queueYes(); // "Do you want to add a new check for Deposit D1 ?"
        openAndShow(form, QString::fromLatin1(c.opened), c.row);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName().toStdString(), c.focused);
        QTest::keyClicks(focused, QStringLiteral("D7"));
        EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("txtFields0"))->text().toStdString(),
                  c.afterTyping);
        shown.clear();
    }
}

TEST_F(CashForms, AMiscCashCheckKeepsTheDepositTypedBeforeIt)
{
    // No agency: entering the check number makes the check misc cash, and the deposit
    // reference and date typed before stay as typed, on the window and in the check.
    frmARDeposit form(test::programContext(), services());
    openAndShow(form, QStringLiteral("NewCash Receipts"));
    QLineEdit *ref = form.findChild<QLineEdit *>(QStringLiteral("txtFields0"));
    ref->setFocus();
    ref->selectAll();
    QTest::keyClicks(ref, QStringLiteral("D9"));
    form.findChild<QDateEdit *>()->setDate(QDate(2026, 3, 19));
    form.findChild<QLineEdit *>(QStringLiteral("txtFields1"))->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.logic().draft().agencyName, QStringLiteral("Misc Cash"));
    EXPECT_EQ(ref->text(), QStringLiteral("D9"));
    EXPECT_EQ(form.logic().draft().depositRef, QStringLiteral("D9"));
    EXPECT_EQ(form.findChild<QDateEdit *>()->date(), QDate(2026, 3, 19));
    EXPECT_EQ(form.logic().draft().depositDate, QDate(2026, 3, 19));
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
    frmARDeposit form(
        test::programContext(),
        {&ds, &shown, QStringLiteral("ann"), warehouse, false, QDate(2026, 3, 20), {}});
    OpenRequest request;
    request.selected = Variant(QStringLiteral("D1"));
    request.pass.insert(QStringLiteral("PassSelectedRow"), checkRow("101", 150.0));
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
    EXPECT_EQ(form.logic().remainder(), Money::fromUnits(520000));

    // Going to another window with the check changed and not balanced says so; the user goes
    // all the same. An unchanged check says nothing.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QString unbalanced = QStringLiteral("The Check Amount does not match the disbursement "
                                              "amount!");
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_TRUE(shown.wasShown(unbalanced));
    EXPECT_TRUE(form.logic().draft().changed);
    EXPECT_TRUE(elsewhere.isActiveWindow());

    shown.clear();
    form.logic().markUnchanged(); // as after a load
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_FALSE(shown.wasShown(unbalanced));
}

TEST_F(CashForms, TheFinanceChargeWindowCalculatesAndGeneratesOnYes)
{
    order(QStringLiteral("OLD"), 200, QStringLiteral("2026-01-01"));
    frmFinanceCharge form(test::programContext(), {&ds, &shown, QStringLiteral("ann"), warehouse});
    EXPECT_EQ(form.gridMode(), QStringLiteral("Display Current"));
    form.dtpFields->setDate(QDate(2026, 3, 1));
    form.txtFields[0]->setText(QStringLiteral("0.015"));
    form.cmdAction_Click(frmFinanceCharge::kGenerate);
    EXPECT_EQ(form.gridMode(), QStringLiteral("Load Grid"));
    EXPECT_EQ(form.findChild<grid::GridView *>()->rowCount(), 1);
    shown.queueAnswer(Dialogs::Answer::No);
    form.cmdAction_Click(frmFinanceCharge::kPrintRegister);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE OrderRef LIKE '%FC'"), 0);
    form.cmdAction_Click(common::kDelete);
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Cannot delete at this time.")));
}

// UnDo puts back what the boxes held at the last calculation (or New Process): a changed rate,
// minimum, age or as-of date, and with the date its calculation. Nothing to undo: the button is
// off.
TEST_F(CashForms, TheFinanceChargeUnDoPutsBackTheBoxesOfTheLastCalculation)
{
    order(QStringLiteral("OLD"), 200, QStringLiteral("2026-01-01"));
    frmFinanceCharge form(test::programContext(), {&ds, &shown, QStringLiteral("ann"), warehouse});
    QPushButton *undo = form.button(common::kUnDo);
    EXPECT_EQ(undo->text(), QStringLiteral("&UnDo"));
    EXPECT_FALSE(undo->isEnabled());
    form.txtFields[2]->setText(QStringLiteral("45"));
    EXPECT_TRUE(undo->isEnabled());
    undo->click();
    EXPECT_EQ(form.txtFields[2]->text(), QStringLiteral("30"));
    EXPECT_FALSE(undo->isEnabled());

    form.dtpFields->setDate(QDate(2026, 3, 1));
    form.txtFields[0]->setText(QStringLiteral("0.015"));
    form.cmdAction_Click(frmFinanceCharge::kGenerate);
    ASSERT_EQ(form.gridMode(), QStringLiteral("Load Grid"));
    EXPECT_FALSE(undo->isEnabled());
    grid::GridView *grid = form.findChild<grid::GridView *>();
    // Another rate, minimum and date: the calculation gives way to the list of that date.
    form.txtFields[0]->setText(QStringLiteral("0.5"));
    form.txtFields[1]->setText(QStringLiteral("9"));
    form.chkExisting->setChecked(true);
    form.dtpFields->setDate(QDate(2026, 4, 1));
    EXPECT_EQ(form.gridMode(), QStringLiteral("Display Current"));
    undo->click();
    EXPECT_EQ(form.txtFields[0]->text(), QStringLiteral("0.015"));
    EXPECT_EQ(form.txtFields[1]->text(), QStringLiteral("0"));
    EXPECT_FALSE(form.chkExisting->isChecked());
    EXPECT_EQ(form.dtpFields->date(), QDate(2026, 3, 1));
    EXPECT_EQ(form.gridMode(), QStringLiteral("Load Grid"));
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_DOUBLE_EQ(grid->cellValue(0, grid->columnIndex(QStringLiteral("FinChg"))).toDouble(), 3);

    // Generated: undoing a later change never brings the generated calculation back.
    shown.queueYes();
    form.cmdAction_Click(frmFinanceCharge::kPrintRegister);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE OrderRef LIKE '%FC'"), 1);
    form.dtpFields->setDate(QDate(2026, 4, 1));
    undo->click();
    EXPECT_EQ(form.gridMode(), QStringLiteral("Display Current"));
    EXPECT_EQ(grid->rowCount(), 1); // the order generated for 03/01/2026
}

// The window says which step it is at: the calculation writes nothing, Print Regstr writes once;
// after New Process the same day's calculation names the agency already charged, and a second
// Print Regstr writes it nothing.
TEST_F(CashForms, TheFinanceChargeWindowChargesADayOnceAndSaysWhichStepItIsAt)
{
    order(QStringLiteral("OLD"), 200, QStringLiteral("2026-01-01"));
    frmFinanceCharge form(test::programContext(), {&ds, &shown, QStringLiteral("ann"), warehouse});
    const auto count = [&] {
        return number("SELECT count(*) FROM tblOrder WHERE OrderRef LIKE '%FC'");
    };
    EXPECT_EQ(form.gridCaption(), QStringLiteral("Finance Charges/Orders Generated"));
    EXPECT_FALSE(form.button(frmFinanceCharge::kGenerate)->toolTip().isEmpty());
    EXPECT_FALSE(form.button(frmFinanceCharge::kPrintRegister)->toolTip().isEmpty());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        shown.clear();
        form.dtpFields->setDate(QDate(2026, 3, 1));
        form.txtFields[0]->setText(QStringLiteral("0.015"));
        form.cmdAction_Click(frmFinanceCharge::kGenerate);
        EXPECT_EQ(form.gridCaption(), QStringLiteral("Calculated Finance Charges"));
        EXPECT_EQ(count(), 1 - (run == 0)) << "calculating writes nothing";
        const QString told = shown.texts().join(QLatin1Char('|'));
        EXPECT_EQ(told.contains(QLatin1String("Already charged for 03/01/2026")), run == 1)
            << told.toStdString();
        EXPECT_EQ(told.contains(QLatin1String("A1 Pantry (order ")), run == 1)
            << told.toStdString();
        shown.queueYes();
        form.cmdAction_Click(frmFinanceCharge::kPrintRegister);
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(form.gridCaption(), QStringLiteral("Finance Charges/Orders Generated"));
        EXPECT_FALSE(form.button(frmFinanceCharge::kGenerate)->isEnabled());
        form.cmdAction_Click(common::kNewRecord);
        EXPECT_TRUE(form.button(frmFinanceCharge::kGenerate)->isEnabled());
    }
    EXPECT_NEAR(number("SELECT Balance FROM tblOrder WHERE OrderRef LIKE '%FC'"), 3, 1e-9);
}

// Enter moves on from the as-of date and from each box, as Tab does; in the list of generated
// orders it opens the active row's order, in the calculated charges nothing.
TEST_F(CashForms, TheFinanceChargeEnterKeyMovesOnAndOpensAGeneratedOrder)
{
    order(QStringLiteral("OLD"), 200, QStringLiteral("2026-01-01"));
    frmFinanceCharge form(test::programContext(), {&ds, &shown, QStringLiteral("ann"), warehouse});
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QList<QWidget *> path{form.dtpFields, form.txtFields[0], form.txtFields[1],
                                form.txtFields[2], form.chkExisting};
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        SCOPED_TRACE(i);
        path[i]->setFocus();
        ASSERT_TRUE(path[i]->hasFocus());
        const QString before = i > 0 ? form.txtFields[i - 1]->text() : QString();
        QTest::keyClick(path[i], Qt::Key_Return);
        EXPECT_TRUE(path[i + 1]->hasFocus());
        if (i > 0) {
            EXPECT_EQ(form.txtFields[i - 1]->text(), before);
        }
    }

    QList<Variant> opened;
    test::programContext().forms().add(QStringLiteral("frmOrder"),
                                       [&opened](const OpenRequest &r) -> QWidget * {
                                           opened.append(r.selected);
                                           return nullptr;
                                       });
    auto *grid = form.findChild<grid::GridView *>();
    form.dtpFields->setDate(QDate(2026, 3, 1));
    form.txtFields[0]->setText(QStringLiteral("0.015"));
    form.cmdAction_Click(frmFinanceCharge::kGenerate);
    ASSERT_EQ(grid->rowCount(), 1);
    grid->setActiveRow(0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
    shown.queueYes();
    form.cmdAction_Click(frmFinanceCharge::kPrintRegister);
    ASSERT_EQ(grid->rowCount(), 1);
    grid->setActiveRow(0);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLong(),
              number("SELECT OrderID FROM tblOrder WHERE OrderRef LIKE '%FC'"));
}

} // namespace

// A discount typed into a stored row is taken or refused as the cell is left, before its amount
// is lowered too; what the cell shows afterwards is what is stored.
TEST_F(CashForms, ADiscountIsTakenOrRefusedAsItsCellIsLeft)
{
    const struct
    {
        const char *typed;
        const char *message; // "" for none
        const char *stored;  // discount and amount once the amount is lowered to 63
        const char *shown;   // the discount cell afterwards
    } cases[] = {
        {"2", "", "2.00:63.00", "$2.00"},
        {"70", "The discount cannot be below 0 or more than the order owes (65.00).", "0.00:63.00",
         "$0.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        exec("DELETE FROM tblOrderPayments; DELETE FROM tblOrder");
        const long o = order(QStringLiteral("O2"), 65, QStringLiteral("2026-03-01"));
        // Check 1001 of 65.00 paid the invoice in full.
        exec(QStringLiteral("INSERT INTO tblOrderPayments (PayDate, CheckNo, DepositRef, OrderID, "
                            "Amount, Discount, GLAcctID, GLARAcct, CreditRecord, PostedAmount, "
                            "PostedDiscount) VALUES ('2026-03-20', '1001', 'D1', %1, 65, 0, "
                            "'1000', '1100', 0, 0, 0); UPDATE tblOrder SET SumPayments = 65, "
                            "Balance = 0 WHERE OrderID = %1")
                 .arg(o));
        frmARDeposit form(test::programContext(), services());
        openAndShow(form, QStringLiteral("D1"), checkRow("1001", 65.0));
        auto *gridOpen = form.findChild<grid::EditableTreeView *>(QStringLiteral("gridOpen"));
        grid::EditableTreeModel &g = form.logic().grid();
        ASSERT_EQ(g.topRowCount(), 1);
        const auto typeInto = [&](const QString &column, const QString &text) {
            gridOpen->setFocus();
            gridOpen->setCurrentIndex(g.cellIndex(g.topRow(0), column));
            for (const QChar ch : text)
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        shown.clear();
        typeInto(QStringLiteral("Discount"), QString::fromLatin1(c.typed));
        EXPECT_EQ(shown.texts().join(u'|'), QLatin1String(c.message));
        EXPECT_EQ(g.cellIndex(g.topRow(0), QStringLiteral("Discount")).data().toString(),
                  QLatin1String(c.shown));
        typeInto(QStringLiteral("Amount"), QStringLiteral("63"));
        EXPECT_EQ(value("SELECT Discount::numeric(19,2) || ':' || Amount::numeric(19,2) FROM "
                        "tblOrderPayments")
                      .toString(),
                  QLatin1String(c.stored));
        EXPECT_EQ(g.cellIndex(g.topRow(0), QStringLiteral("Discount")).data().toString(),
                  QLatin1String(c.shown));
    }
}
