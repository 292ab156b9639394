/*
 * Drives CashReceiptLogic without its window against a real database and checks what each step
 * writes. A test adds orders, opens a check with Pop_frmForm, fills its draft through the setters,
 * distributes it by applyToInvoice, Auto_Apply, Place_Remainder or edits of the grid, and then
 * reads tblOrderPayments and tblOrder back. Answers to dialogs have to be queued before the call
 * that asks for them. Money::fromUnits counts ten-thousandths, while the queries compare amounts
 * cast to two decimals. Tests of two workstations give each its own clsDataServer or connection,
 * and posting runs in two calls, staging first.
 */
#include "dataserver/PgConnection.h"
#include "dataserver/gl/CashPosting.h"
#include "desk/finance/cash/CashReceiptLogic.h"
#include "desk/finance/cash/Registration.h"
#include "grid/BandTreeModel.h"
#include "grid/EditableTreeModel.h"
#include "platform/ui/CommandGuard.h"
#include "reports/ReportComponent.h"
#include "tests/desk/common/PublishedTables.h"
#include "tests/desk/finance/cash/CashFixture.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <thread>

using namespace quiv;
using namespace quiv::desk::finance::cash;

namespace {

// Forms built from services() share the fixture's connection and its scripted dialogs, so a
// message shown by one form is still found after another has run. Tests call shown.clear() where
// an earlier message could satisfy a later check.
class CashReceipt : public test::CashFixture
{
protected:
    // The user name is what tells two forms apart in most two-desk tests. A test that needs a
    // separate workstation takes this result and replaces its data, and where messages must be
    // kept apart its dialogs too. The date is the form's today, inside the open period the fixture
    // sets.
    CashServices services(const QString &user = QStringLiteral("ann"))
    {
        return {&ds,
                &shown,
                user,
                warehouse,
                false,
                QDate(2026, 3, 20),
                [this](const QString &name, const QString &) {
                    // The lambda holds the fixture and not a value, so a test may change `pick`
                    // after the form is built and the next pick list returns the new key. The name
                    // of the list is logged, which lets a test prove that the list was opened and
                    // how often.
                    picked << name;
                    return pick;
                }};
    }
    // The grid row of a payment of the check, by its order's reference.
    static QModelIndex gridRow(CashReceiptLogic &form, long orderID)
    {
        // The value of the order column is the order's key, while text() gives what the user reads
        // there, such as "O80  03/02/2026". An order without a row gives an invalid index. Tests
        // call this again for each edit instead of keeping an index across calls that may rebuild
        // the rows.
        for (const QModelIndex &r : form.grid().allRows())
            if (form.grid().value(r, CashReceiptLogic::kOrderRef).toLong() == orderID)
                return r;
        return {};
    }
    // The user picks the entry of the order column's list that begins with `text`.
    static void choose(CashReceiptLogic &form, const QModelIndex &row, const QString &text)
    {
        grid::EditableTreeModel &g = form.grid();
        const grid::ValueList *list = g.valueList(QStringLiteral("Orders"));
        ASSERT_NE(list, nullptr);
        int item = 0;
        // Takes the first entry with that beginning, so a caller passes enough text to be unique:
        // "O80 " with its blank would not match an O800. Without a match the loop stops at size(),
        // which the assertion below turns into a failure before the list is read out of range.
        while (item < list->items.size() && !list->items[item].text().startsWith(text))
            ++item;
        ASSERT_LT(item, list->items.size()) << text.toStdString();
        // ListItemRole passes the position in the list and not the text, which is the path of a
        // choice from the drop-down. Typing into the cell goes through editCell instead, and the
        // tests use both.
        g.setData(g.cellIndex(row, CashReceiptLogic::kOrderRef), item,
                  grid::EditableTreeModel::ListItemRole);
    }
    long pick = 0; // what the pick list chooses
    QStringList picked;
    // A new deposit "D1" of 20 March with check 101 of `amount` from agency A1.
    void newCheck(CashReceiptLogic &form, qint64 amount) // ten-thousandths
    {
        // An ASSERT that fails in this helper returns from the helper and not from the test, which
        // goes on with a half-filled check. Read the first failure reported, as later ones may
        // follow from it.
        ASSERT_TRUE(form.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
        form.setDepositRef(QStringLiteral("D1"));
        form.setCashAccount(QStringLiteral("1000"));
        form.setCheckNo(QStringLiteral("101"));
        form.setCheckAmount(Money::fromUnits(amount));
        // The agency comes last because setAgency applies a typed reference only to a check that
        // counts as changed, and the check number entered above has made it so.
        ASSERT_TRUE(form.setAgency(QStringLiteral("A1")));
    }
    // Check 7 of 2,500.00 as misc cash, with a row of 25 to account 4000 typed in (not yet
    // left).
    static QModelIndex miscCashRow(CashReceiptLogic &form)
    {
        form.setCheckNo(QStringLiteral("7"));
        // In ten-thousandths 250000 is 25.00, the same as the row typed below, so the check has no
        // remainder once that row is in place.
        form.setCheckAmount(Money::fromUnits(250000));
        form.setMiscCash();
        // The row exists in the grid only while its cells are filled; the payment is written when
        // the caller passes the returned index to leaveRow. This lets a test change the database
        // between typing and writing.
        const QModelIndex row = form.addDisbursement(true);
        form.editCell(row, CashReceiptLogic::kAmount, Variant("25"));
        form.editCell(row, CashReceiptLogic::kARAccount, Variant("4000"));
        return row;
    }
    // Gives one "reference:amount:discount" text per payment in the order of writing, for example
    // "O80:50.00:0.00". The join drops misc-cash rows, which are stored with OrderID 0 and have no
    // order, so tests of misc cash query the table themselves.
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

// Each case applies one check to a fresh set of orders and compares the payments, the remainder
// and the order balances. In the first, 150.00 pays O100 in full and leaves 50.00 for O80, whose
// balance falls from 80.00 to 30.00.
TEST_F(CashReceipt, TheAutomaticApplicationFollowsItsWorkedExamples)
{
    struct Order
    {
        const char *ref;
        double balance;
        const char *pickup;
        double discount = 0;
    };
    const struct
    {
        const char *name;
        std::vector<Order> orders;
        // Given as reference and amount. These rows are in place before Auto_Apply runs, so it has
        // to start from what they leave of the check.
        std::vector<std::pair<const char *, qint64>> byHand; // applied before, in this order
        qint64 check;                                        // amounts in ten-thousandths
        qint64 lowered; // the check amount when applied automatically; 0: unchanged
        // In the form payments() returns, thus in the order of writing and not of reference.
        QStringList rows;
        qint64 remainder;
        // Sorted by reference, so CR stands before O30 and O30 before Z whatever order they were
        // inserted in.
        QStringList balances;
    } cases[] = {
        {"150 over 100 and 80, oldest pickup first",
         {{"O100", 100, "2026-03-01"}, {"O80", 80, "2026-03-02"}},
         {},
         1500000,
         0,
         {"O100:100.00:0.00", "O80:50.00:0.00"},
         0,
         {"O100:0.00", "O80:30.00"}},
        {"300 over the same leaves 120 undistributed",
         {{"O100", 100, "2026-03-01"}, {"O80", 80, "2026-03-02"}},
         {},
         3000000,
         0,
         {"O100:100.00:0.00", "O80:80.00:0.00"},
         1200000,
         {"O100:0.00", "O80:0.00"}},
        {"the discount is granted besides the amount: a credit of 2.00",
         {{"O100", 100, "2026-03-01", 2}},
         {},
         1000000,
         0,
         {"O100:100.00:2.00"},
         0,
         {"O100:-2.00"}},
        {"one pickup date: by reference",
         {{"B2", 50, "2026-03-01"}, {"B1", 50, "2026-03-01"}},
         {},
         600000,
         0,
         {"B1:50.00:0.00", "B2:10.00:0.00"},
         0,
         {"B1:0.00", "B2:40.00"}},
        {"a balance that rounds to 0.00 and a credit are not touched",
         {{"Z", 0.004, "2026-03-01"}, {"CR", -10, "2026-03-01"}, {"O30", 30, "2026-03-03"}},
         {},
         200000,
         0,
         {"O30:20.00:0.00"},
         0,
         {"CR:-10.00", "O30:10.00", "Z:0.00"}},
        {"nothing left: no row, the first open order's sums recomputed",
         {{"O100", 100, "2026-03-01"}, {"O80", 80, "2026-03-02"}},
         {{"O80", 500000}},
         500000,
         0,
         {"O80:50.00:0.00", "O100:10.00:0.00"},
         0,
         {"O100:90.00", "O80:30.00"}},
        {"over-distributed: the negative remainder on the first open order",
         {{"O100", 100, "2026-03-01"}, {"O80", 80, "2026-03-02"}},
         {{"O100", 1000000}},
         1000000,
         900000,
         {"O100:100.00:0.00", "O80:-10.00:0.00"},
         0,
         {"O100:0.00", "O80:90.00"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse references such as O100, and the automatic application looks at every
        // open order of the agency, so what an earlier case left would change the result.
        exec("DELETE FROM tblOrderPayments; DELETE FROM tblOrder");
        for (const Order &o : c.orders) {
            const long id = order(QString::fromLatin1(o.ref), o.balance,
                                  QString::fromLatin1(o.pickup));
            // order() has no parameter for the discount. With 2 on an order of 100 the check still
            // pays 100.00 and the discount comes on top, which takes the balance to 100 - 100 - 2
            // = -2.00.
            exec(QStringLiteral("UPDATE tblOrder SET DiscAmount = %2 WHERE OrderID = %1")
                     .arg(id)
                     .arg(o.discount));
        }
        CashReceiptLogic form(services());
        newCheck(form, c.check);
        // An explicit amount is taken as given, so O80 gets its 50.00 although O100 was picked up
        // earlier. With 50.00 gone from a check of 50.00 there is nothing left to apply.
        for (const auto &[ref, amount] : c.byHand)
            ASSERT_TRUE(form.applyToInvoice(QString::fromLatin1(ref), Money::fromUnits(amount)));
        // The case is recognised by the start of its name, so renaming it in the table means
        // changing this test too. The payment below is inserted without touching the order: O100
        // still shows 100.00 until Auto_Apply recomputes its sums to 90.00. It belongs to deposit
        // D9, so it stays out of the count for D1 further down.
        if (QString::fromLatin1(c.name).startsWith(QLatin1String("nothing left"))) {
            // A payment of another deposit that the first open order's sums do not hold yet.
            exec("INSERT INTO tblOrderPayments (PayDate, CheckNo, DepositRef, OrderID, Amount, "
                 "Discount, GLAcctID, GLARAcct, CreditRecord, PostedAmount, PostedDiscount) "
                 "SELECT '2026-03-10', '9', 'D9', OrderID, 10, 0, '1000', '1100', 0, 0, 0 FROM "
                 "tblOrder WHERE OrderRef = 'O100'");
        }
        if (c.lowered != 0) {
            // Lowering the check from 100.00 to 90.00 after O100 took 100.00 leaves a remainder of
            // -10.00. O100 is then fully paid, so the first open order is O80, which gets the row
            // of -10.00 and owes 90.00.
            form.setCheckAmount(Money::fromUnits(c.lowered));
            EXPECT_FALSE(form.Check_Balance());
            EXPECT_TRUE(shown.wasShown(
                QStringLiteral("The Check Amount does not match the disbursement amount!")));
        }
        // Auto_Apply asks before it writes, and the answer has to be waiting by then.
        shown.queueYes();
        ASSERT_TRUE(form.Auto_Apply());
        EXPECT_EQ(payments(), c.rows);
        // 300.00 over 100.00 and 80.00 leaves 120.00, which is 1200000 units. The discount does
        // not reduce the remainder, since it is no money from the check.
        EXPECT_EQ(form.remainder().units(), c.remainder);
        // Every row of the check is in its distribution.
        EXPECT_EQ(form.rows().size(),
                  value("SELECT count(*) FROM tblOrderPayments WHERE DepositRef = 'D1'").toLong());
        // Read from the table and not from the form, to show that the order sums were written. The
        // cast turns the balance of 0.004 into 0.00, the same rounding by which that order counts
        // as paid.
        QStringList balances;
        for (Recordset r = db.data_db().query(QStringLiteral(
                 "SELECT OrderRef || ':' || Balance::numeric(19,2) FROM tblOrder ORDER BY "
                 "OrderRef"));
             !r.eof(); r.MoveNext())
            balances << r.Fields(0).toString();
        EXPECT_EQ(balances, c.balances);
        // The check balances exactly in the cases with no remainder; the one with 120.00 left over
        // has to be refused.
        EXPECT_EQ(form.Check_Balance(), c.remainder == 0);
    }
}

// A check without an agency has nothing to apply: the invoice list is read again, nothing is
// written and the check counts as changed, so that it must balance before it is left.
TEST_F(CashReceipt, AutoApplyWithoutAnAgencyReloadsTheInvoiceListAndChangesTheCheck)
{
    // This open order belongs to A1. The check below names no agency, so a payment appearing here
    // would mean that the application had reached beyond the check.
    order(QStringLiteral("O100"), 100, QStringLiteral("2026-03-01"));
    CashReceiptLogic form(services());
    ASSERT_TRUE(form.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
    form.setDepositRef(QStringLiteral("D1"));
    form.setCashAccount(QStringLiteral("1000"));
    form.setCheckNo(QStringLiteral("7"));
    form.setCheckAmount(Money::fromUnits(250000));
    form.setMiscCash();
    // The setters above have marked the check as changed. Clearing that, and taking the invoice
    // list away in the next line, makes both assertions depend on what Auto_Apply itself does.
    form.markUnchanged();
    form.grid().removeValueList(QStringLiteral("Orders"));
    shown.queueYes();
    EXPECT_FALSE(form.Auto_Apply());
    EXPECT_TRUE(form.draft().changed);
    const grid::ValueList *list = form.grid().valueList(QStringLiteral("Orders"));
    ASSERT_NE(list, nullptr) << "the invoice list was not read again";
    ASSERT_EQ(list->items.size(), 1);
    // The list read for a check without an agency holds this one entry, and O100 is not offered.
    EXPECT_EQ(list->items[0].text(), QStringLiteral("Misc Cash"));
    EXPECT_EQ(value("SELECT count(*) FROM tblOrderPayments").toLong(), 0);
    // Check 7 of 25.00 has no rows, so the whole 25.00 is undistributed. It is the change flag set
    // by Auto_Apply that makes close() insist on the balance.
    EXPECT_FALSE(form.close()) << "a changed check that does not balance is not left";
}

// Leaving the agency box applies a reference only to a check edited since it was loaded or
// balanced; the pick list applies what is chosen.
TEST_F(CashReceipt, TheAgencyBoxAppliesNothingToAnUnchangedCheck)
{
    // The order is B1's, so typing "I" and its reference, "IINV9", should lead to agency B1.
    order(QStringLiteral("INV9"), 100, QStringLiteral("2026-03-01"), other);
    const struct
    {
        const char *typed;
        bool changed;
        const char *applied; // the check's agency afterwards, "" for none
    } cases[] = {
        {"A1", false, ""},     {"A1", true, "A1"}, {"IINV9", false, ""},
        {"IINV9", true, "B1"}, {"?", false, "A1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.changed ? ", changed" : ", unchanged"));
        CashReceiptLogic form(services());
        ASSERT_TRUE(form.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
        form.setDepositRef(QStringLiteral("D1"));
        form.setCheckNo(QStringLiteral("101"));
        EXPECT_TRUE(form.draft().changed) << "a typed check number changes the check";
        // The setters above have changed the check, so the flag is put into the state each case
        // asks for just before the agency is entered.
        form.markUnchanged();
        if (c.changed)
            form.markChanged();
        pick = agency;
        // True is expected here even where nothing is applied: leaving the box of an unchanged
        // check is no error. The agency in the draft is what tells the cases apart.
        EXPECT_TRUE(form.setAgency(QString::fromLatin1(c.typed)));
        EXPECT_EQ(form.draft().agencyRef, QString::fromLatin1(c.applied));
        // The first character of the expected reference is zero for an empty text, so this asks
        // for agency key 0 exactly where no agency should have been applied.
        EXPECT_EQ(form.draft().agencyID != 0, *c.applied != 0);
    }
}

// The cash-receipts list shows "ARClosed" as a box in every level; without a ledger that keeps
// several grants the payment rows show the grant's key as stored.
TEST_F(CashReceipt, TheListShowsARClosedAsABox)
{
    grid::BandTreeModel tree;
    tree.setConnection(&db.data_db());
    lookOfCashReceipts(tree, db.data_db());
    // The statement builds one deposit and one payment from constants, joined by their deposit
    // number, so the test needs no stored rows. The flag differs between the levels, 1 above and 0
    // below, which shows that each level draws its own value and not that of its parent.
    tree.bind(QStringLiteral(
        "SHAPE {SELECT 'D1' AS \"Deposit No\", 1 AS ARClosed} AS Deposit APPEND ({SELECT "
        "'D1' AS \"Deposit No\", 0 AS ARClosed, 4 AS \"Grant\"} AS Apply RELATE 'Deposit No' "
        "TO 'Deposit No') AS Apply"));
    ASSERT_EQ(tree.topRowCount(), 1);
    const QModelIndex deposit = tree.topRow(0), row = tree.childRow(deposit, 0);
    // The box is read through CheckStateRole, which is where a Qt view looks for it.
    EXPECT_EQ(tree.cellIndex(deposit, QStringLiteral("ARClosed")).data(Qt::CheckStateRole),
              QVariant(Qt::Checked));
    EXPECT_EQ(tree.cellIndex(row, QStringLiteral("ARClosed")).data(Qt::CheckStateRole),
              QVariant(Qt::Unchecked));
    EXPECT_EQ(tree.cellIndex(row, QStringLiteral("Grant")).data().toString(), QStringLiteral("4"));
}

// The tables announced as changed are compared as a whole set, so one missing and one too many
// both fail. Applying a check and deleting it have to announce the same three, since both move the
// order's balance.
TEST_F(CashReceipt, APaidOrDeletedCheckTellsTheOrderAndReceivablesListsTheNewBalances)
{
    // The receivables and order lists read the balances a check changed, not only the
    // deposit lists its payment rows.
    order(QStringLiteral("O100"), 100, QStringLiteral("2026-03-01"));
    test::PublishedTables told;
    const QSet<QString> balances{QStringLiteral("tblorderpayments"), QStringLiteral("tblorder"),
                                 QStringLiteral("tblagency")};
    CashReceiptLogic form(services());
    newCheck(form, 600000);
    // Empties what was announced while the check was being entered, so that the next take() holds
    // what Auto_Apply announced. The take() after it does the same for the deletion.
    told.take();
    shown.queueYes();
    ASSERT_TRUE(form.Auto_Apply());
    EXPECT_EQ(told.take(), balances);
    // 60.00 on an order of 100.00 uses up the check, so it balances although the order stays open.
    ASSERT_TRUE(form.Check_Balance());
    shown.queueYes();
    ASSERT_TRUE(form.deleteCheck()) << shown.texts().join(';').toStdString();
    EXPECT_EQ(told.take(), balances);
}

TEST_F(CashReceipt, TheCaptionNamesTheCashAccount)
{
    exec("INSERT INTO tblCashAcct (CashAcct, CashAcctDesc) VALUES ('1010', 'Operating Checking'), "
         "('1020', '')");
    CashReceiptLogic form(services());
    // The three accounts are one with a description, one whose description is blank and one
    // without a row in tblCashAcct. The last two show the number without the dash that would
    // otherwise hang at the end.
    const std::pair<const char *, const char *> cases[] = {
        {"1010", "Cash Receipt Account: 1010 - Operating Checking"},
        {"1020", "Cash Receipt Account: 1020"},
        {"1030", "Cash Receipt Account: 1030"},
    };
    for (const auto &[account, caption] : cases) {
        form.setCashAccount(QString::fromLatin1(account));
        EXPECT_EQ(form.caption(), QString::fromLatin1(caption));
    }
}

// A1 may pay its own invoices and those of its child A2, but not those of B1 nor an order that has
// not been picked up. The refused ones come first in the table, and the payments compared at the
// end prove that they left no row.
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
        // Messages of the previous case would otherwise satisfy wasShown for this one.
        shown.clear();
        EXPECT_EQ(form.applyToInvoice(QString::fromLatin1(c.typed)), c.ok) << c.typed;
        if (!c.ok) {
            EXPECT_TRUE(shown.wasShown(QString::fromLatin1(c.message))) << c.typed;
        }
    }
    // The agency found by one of its invoices: "I" and the reference.
    CashReceiptLogic byInvoice(services(QStringLiteral("bob")));
    // The agency box ignores a reference typed into an unchanged check, and this form has been
    // given no other input.
    byInvoice.markChanged(); // typed into the agency box
    // The small "i" shows that the prefix is taken in either case.
    ASSERT_TRUE(byInvoice.setAgency(QStringLiteral("iK1")));
    EXPECT_EQ(byInvoice.draft().agencyID, other);
    // The text typed is the reference of A1's order and at the same time the key of K1. Taken as a
    // key it would lead to B1's order and be refused, so success here, and the payment counted
    // below, prove that the reference is tried first.
    ASSERT_TRUE(form.applyToInvoice(QString::number(foreign)));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblOrderPayments WHERE OrderID = %1")
                        .arg(numbered))
                  .toLong(),
              1);
    EXPECT_EQ(payments(), (QStringList{"C7:20.00:0.00", "O1:30.00:0.00",
                                       QString::number(foreign) + ":5.00:0.00"}));
}

// Without a typed amount the row takes the smaller of what the order owes and what the check has
// left: 30.00 of a check of 100.00, but 20.00 of a check of 20.00. A negative remainder is taken
// as it is: a check of 35.00 with 40.00 placed gives a row of -5.00, and the order then owes
// 35.00. An order in credit gives its own negative balance.
TEST_F(CashReceipt, ChoosingAnInvoiceTakesWhatTheOrderAndTheCheckAllow)
{
    const struct
    {
        const char *name;
        double balance;
        double discount;
        bool ofChild;
        qint64 check;  // amounts in ten-thousandths
        qint64 before; // distributed to another invoice first
        qint64 typed;  // typed into the row before the invoice is chosen
        const char *row;
        const char *balanceAfter;
    } cases[] = {
        {"the check exceeds the balance", 30, 0, false, 1000000, 0, 0, "30.00:0.00", "0.00"},
        {"the check is smaller", 30, 0, false, 200000, 0, 0, "20.00:0.00", "10.00"},
        {"nothing left of the check", 30, 0, false, 400000, 400000, 0, "0.00:0.00", "30.00"},
        {"over-distributed", 30, 0, false, 350000, 400000, 0, "-5.00:0.00", "35.00"},
        {"an order in credit", -10, 0, false, 1000000, 0, 0, "-10.00:0.00", "0.00"},
        {"an amount typed first is kept", 30, 0, false, 1000000, 0, 125000, "12.50:0.00",
         "17.50"},
        {"the discount is granted besides", 30, 2, false, 1000000, 0, 0, "30.00:2.00", "-2.00"},
        {"a child agency's invoice", 20, 0, true, 1000000, 0, 0, "20.00:0.00", "0.00"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The orders of earlier cases stay in the database, so every case has its own references,
        // T1 and X1, T2 and X2, and its own check number from 201 up. Otherwise the rows of one
        // case would count in the check of the next.
        const QString ref = QStringLiteral("T%1").arg(++n);
        const long o = order(ref, c.balance, QStringLiteral("2026-03-01"), c.ofChild ? child : 0);
        exec(QStringLiteral("UPDATE tblOrder SET DiscAmount = %2 WHERE OrderID = %1")
                 .arg(o)
                 .arg(c.discount));
        CashReceiptLogic form(services());
        newCheck(form, c.check);
        form.setCheckNo(QString::number(200 + n));
        if (c.before != 0) {
            // An order of 100.00 can take the 40.00 placed first in full, so the check's remainder
            // before the tested invoice is the check amount less that figure.
            order(QStringLiteral("X%1").arg(n), 100, QStringLiteral("2026-03-01"));
            ASSERT_TRUE(
                form.applyToInvoice(QStringLiteral("X%1").arg(n), Money::fromUnits(c.before)));
        }
        shown.clear();
        // Zero stands for no amount typed and leaves the choice to the rule. The 12.50 typed in
        // one case is kept although both the order and the check would allow 30.00.
        ASSERT_TRUE(form.applyToInvoice(ref, Money::fromUnits(c.typed)))
            << shown.texts().join(';').toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT Amount::numeric(19,2) || ':' || "
                                       "Discount::numeric(19,2) FROM tblOrderPayments WHERE "
                                       "OrderID = %1")
                            .arg(o))
                      .toString(),
                  QString::fromLatin1(c.row));
        EXPECT_EQ(value(QStringLiteral("SELECT Balance::numeric(19,2)::text FROM tblOrder WHERE "
                                       "OrderID = %1")
                            .arg(o))
                      .toString(),
                  QString::fromLatin1(c.balanceAfter));
        // The row is in the distribution, whatever it pays.
        EXPECT_EQ(form.rows().size(), c.before != 0 ? 2 : 1);
        EXPECT_EQ(form.grid().topRowCount(), form.rows().size());
    }
}

// A parent's check pays O1 in full and puts its last 20.00 on the child's C7, which leaves nothing
// for C8. The child's row has to stay in the distribution while the form works on the check, or
// its 20.00 would look undistributed.
TEST_F(CashReceipt, AParentsCheckPayingAChildsInvoiceKeepsItsRowUntilTheCheckIsLoadedAgain)
{
    order(QStringLiteral("O1"), 30, QStringLiteral("2026-03-01"));
    order(QStringLiteral("C7"), 20, QStringLiteral("2026-03-02"), child);
    order(QStringLiteral("C8"), 40, QStringLiteral("2026-03-03"), child);
    CashReceiptLogic form(services());
    newCheck(form, 500000);
    shown.queueYes();
    ASSERT_TRUE(form.Auto_Apply());
    EXPECT_EQ(payments(), (QStringList{"O1:30.00:0.00", "C7:20.00:0.00"}));
    EXPECT_EQ(form.rows().size(), 2);
    EXPECT_EQ(form.grid().topRowCount(), 2);
    EXPECT_EQ(form.remainder(), Money());
    // The deposit total counts the child's row once: in the check amount.
    EXPECT_EQ(form.dayTotal(), Money());
    // A row of the check moved to another of the child's invoices, then changed, stays too.
    ASSERT_TRUE(form.applyToInvoice(QStringLiteral("C8"), Money::fromUnits(200000),
                                    form.rows().at(1).paymentID));
    // The amount is unchanged at 20.00; what is tested is that writing the row does not drop it
    // from the distribution.
    ASSERT_TRUE(form.setAmount(form.rows().at(1).paymentID, Money::fromUnits(200000)));
    EXPECT_EQ(payments(), (QStringList{"O1:30.00:0.00", "C8:20.00:0.00"}));
    EXPECT_EQ(form.rows().size(), 2);
    shown.clear();
    EXPECT_TRUE(form.Check_Balance());
    EXPECT_TRUE(shown.shown().isEmpty()) << shown.texts().join(';').toStdString();

    // Another check of the deposit counts both rows of the first in its deposit total.
    CashReceiptLogic next(services(QStringLiteral("bob")));
    newCheck(next, 100000);
    // newCheck() has given this check the number 101 as well. With 102 it is another check of the
    // deposit, and 30.00 + 20.00 of check 101 then count in its day total.
    next.setCheckNo(QStringLiteral("102"));
    EXPECT_EQ(next.dayTotal(), Money::fromUnits(500000));

    // Loaded again, the check shows its own agency's rows only: the child's amount is then
    // undistributed.
    form.Load_DisbursementGrid();
    // The reload selects by the check's agency, A1, so the row on A2's invoice is not found: 50.00
    // less the 30.00 of O1 leaves 20.00. The payment itself is still stored.
    EXPECT_EQ(form.rows().size(), 1);
    EXPECT_EQ(form.remainder(), Money::fromUnits(200000));
}

// Deposit D1 of 20 March holds 30 + 10 + 5 + 7 = 52.00. Check 102 sees 52 - 5 = 47.00 and misc
// cash 103 sees 45.00. Number 101 occurs twice: the misc-cash check leaves out just its own 10.00,
// while A1's check leaves out both rows of that number and sees 12.00.
TEST_F(CashReceipt, TheDayTotalCountsTheDepositsOtherChecksOnly)
{
    const long o1 = order(QStringLiteral("O1"), 30, QStringLiteral("2026-03-01"));
    const long k1 = order(QStringLiteral("K1"), 5, QStringLiteral("2026-03-01"), other);
    // Check 101 of A1 (30) and misc cash under the same number (10); check 102 of B1 (5);
    // misc cash 103 (7); another deposit and another day.
    exec(QStringLiteral("INSERT INTO tblOrderPayments (PayDate, CheckNo, DepositRef, OrderID, "
                        "Amount, Discount, GLAcctID, GLARAcct, CreditRecord, PostedAmount, "
                        "PostedDiscount) VALUES "
                        "('2026-03-20', '101', 'D1', %1, 30, 0, '1000', '1100', 0, 0, 0), "
                        "('2026-03-20', '101', 'D1', 0, 10, 0, '1000', '4000', 0, 0, 0), "
                        "('2026-03-20', '102', 'D1', %2, 5, 0, '1000', '1100', 0, 0, 0), "
                        "('2026-03-20', '103', 'D1', 0, 7, 0, '1000', '4000', 0, 0, 0), "
                        "('2026-03-20', '104', 'D2', 0, 100, 0, '1000', '4000', 0, 0, 0), "
                        "('2026-03-21', '105', 'D1', 0, 50, 0, '1000', '4000', 0, 0, 0)")
             .arg(o1)
             .arg(k1));
    const struct
    {
        const char *check;
        long agencyID;
        qint64 dayTotal; // ten-thousandths
    } cases[] = {
        {"101", agency, 120000}, // 5 + 7: not the misc cash of its own number
        {"101", 0, 420000},      // the misc-cash check: 30 + 5 + 7, not its own 10
        {"102", other, 470000},  // 30 + 10 + 7
        {"103", 0, 450000},      // 30 + 10 + 5
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.check) + " of " + std::to_string(c.agencyID));
        CashReceiptLogic form(services());
        // The check is described by its date, deposit, number and agency alone and is not opened,
        // so the total is shown to depend on these four. Agency 0 stands for misc cash.
        form.setDepositDate(QDate(2026, 3, 20));
        form.setDepositRef(QStringLiteral("D1"));
        form.setCheckNo(QString::fromLatin1(c.check));
        form.setAgencyID(c.agencyID);
        EXPECT_EQ(form.dayTotal().units(), c.dayTotal);
    }
}

// One entry box takes a reference with or without its leading zeros, an alternative reference in
// either case, or "I" with an invoice reference. The exact messages are compared as well, so a
// look-up that finds the agency after a needless complaint fails too.
TEST_F(CashReceipt, TheAgencyIsFoundByTheSharedLookUp)
{
    const long padded = key("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('00007', "
                            "'Seven') RETURNING AgencyID");
    const long byAlt = key("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('X-9', 'Alt') "
                           "RETURNING AgencyID");
    exec(QStringLiteral("INSERT INTO tblAgencyAlt (AgencyID, AgencyAltID) VALUES (%1, 'OLD-9')")
             .arg(byAlt));
    // The three agencies are traps for the look-up: one inactive, one that is a warehouse and one
    // whose own reference begins with "I". For "I55" the invoice 55 is looked for first; as there
    // is none, the whole text is tried as an agency, with a message that says so.
    exec("INSERT INTO tblAgency (AgencyRef, AgencyName, Inactive) VALUES ('GONE', 'Closed', 1); "
         "INSERT INTO tblAgency (AgencyRef, AgencyName, IsWarehouse) VALUES ('WH', 'Store', 1); "
         "INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('I55', 'Ivy')");
    order(QStringLiteral("K1"), 10, QStringLiteral("2026-03-01"), other);
    const long ivy = key("SELECT AgencyID FROM tblAgency WHERE AgencyRef = 'I55'");
    const QString notOnFile = QStringLiteral("Agency not on file!");
    const QString tryingAgency = QStringLiteral("Invoice not on file!, Trying as Agency ...");
    const struct
    {
        const char *typed;
        long agencyID; // 0: refused
        QStringList messages;
    } cases[] = {
        {"7", padded, {}},
        {"0007", padded, {}},
        {"old-9", byAlt, {}},
        {"iK1", other, {}},
        {"I55", ivy, {tryingAgency}},
        {"GONE", 0, {QStringLiteral("Agency is inactive!"), notOnFile}},
        {"WH", 0, {QStringLiteral("Agency is set as a warehouse!"), notOnFile}},
        {"NONE", 0, {notOnFile, notOnFile}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        shown.clear();
        CashReceiptLogic form(services());
        form.markChanged(); // typed into the agency box
        EXPECT_EQ(form.setAgency(QString::fromLatin1(c.typed)), c.agencyID != 0);
        EXPECT_EQ(form.draft().agencyID, c.agencyID);
        // The whole list is compared, so the cases with {} have to stay silent.
        EXPECT_EQ(shown.texts(), c.messages);
    }
    // "?": the pick list's agency is taken as it is; closing it without a choice changes nothing.
    CashReceiptLogic form(services());
    // Zero from the pick list stands for closing it without a choice. The result is then false,
    // unlike that of a typed reference which an unchanged check ignores.
    pick = 0;
    EXPECT_FALSE(form.setAgency(QStringLiteral("?")));
    EXPECT_EQ(form.draft().agencyID, 0);
    pick = other;
    EXPECT_TRUE(form.setAgency(QStringLiteral("?")));
    EXPECT_EQ(form.draft().agencyRef, QStringLiteral("B1"));
    EXPECT_EQ(form.draft().agencyName, QStringLiteral("Kitchen"));
    // The list was opened once for the cancelled and once for the accepted choice.
    EXPECT_EQ(picked, (QStringList{"Cash Receipt Agencies", "Cash Receipt Agencies"}));
}

// A check whose amount is corrected downwards after it was distributed has a negative remainder.
// It can be placed on a new order or on an account like a positive one, and brings the check back
// into balance.
TEST_F(CashReceipt, ANegativeRemainderIsPlacedAsANegativeRow)
{
    order(QStringLiteral("O1"), 30, QStringLiteral("2026-03-01"));
    CashReceiptLogic form(services());
    newCheck(form, 300000);
    ASSERT_TRUE(form.applyToInvoice(QStringLiteral("O1")));
    form.setCheckAmount(Money::fromUnits(200000)); // the check was 20.00, not 30.00
    // Two questions follow in this order: the confirmation, then the reference of the new order.
    // The answer "a" lets the program give the reference, here 500 + 1 = 501.
    shown.queueAnswer(Dialogs::Answer::Yes);
    shown.queueInput(QStringLiteral("a"));
    form.editCell(form.addDisbursement(), CashReceiptLogic::kOrderRef, Variant("Add Credit"));
    EXPECT_EQ(payments(), (QStringList{"O1:30.00:0.00", "501:-10.00:0.00"}));
    // The new order has no charges, so a payment of -10.00 leaves it owing 10.00, the mirror image
    // of the credit a positive remainder gives.
    EXPECT_EQ(number("SELECT Balance FROM tblOrder WHERE OrderRef = '501'"), 10);
    EXPECT_EQ(form.remainder(), Money());
    EXPECT_TRUE(form.Check_Balance());

    // Misc cash the same way.
    CashReceiptLogic misc(services(QStringLiteral("bob")));
    ASSERT_TRUE(misc.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
    misc.setDepositRef(QStringLiteral("D1"));
    misc.setCheckNo(QStringLiteral("7"));
    misc.setCheckAmount(Money::fromUnits(100000));
    misc.setMiscCash();
    ASSERT_TRUE(misc.Place_Remainder(QStringLiteral("4000")));
    // The first call placed the whole 10.00. With the check lowered to 4.00 the remainder is 4 -
    // 10 = -6.00, and the second call writes that as a row of its own instead of changing the
    // first.
    misc.setCheckAmount(Money::fromUnits(40000));
    ASSERT_TRUE(misc.Place_Remainder(QStringLiteral("4000")));
    // Asked by OrderID 0 because payments() leaves out rows that have no order.
    EXPECT_EQ(value("SELECT string_agg(Amount::numeric(19,2)::text, ' ' ORDER BY PaymentID) FROM "
                    "tblOrderPayments WHERE OrderID = 0")
                  .toString(),
              QStringLiteral("10.00 -6.00"));
    EXPECT_EQ(misc.remainder(), Money());
    // Nothing left places nothing.
    EXPECT_FALSE(misc.Place_Remainder(QStringLiteral("4000")));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("There is nothing left of the check to place.")));
}

// Goes the whole way from two checks through staging and the printed slip to the posting. The slip
// must list what the bank receives, 30.00 and 63.00, and leave out the discount and the lines of
// other deposits. The posting must mark the rows of this deposit and day and no others.
TEST_F(CashReceipt, TheDepositSlipPrintsTheDaysStagedLinesAndTheDepositPosts)
{
    order(QStringLiteral("O1"), 30, QStringLiteral("2026-03-01"));
    const long withDiscount = order(QStringLiteral("O2"), 65, QStringLiteral("2026-03-02"));
    exec(QStringLiteral("UPDATE tblOrder SET DiscAmount = 2 WHERE OrderID = %1; UPDATE "
                        "tblWarehouse SET GLDiscAcct = '4900'")
             .arg(withDiscount));
    CashReceiptLogic form(services());
    newCheck(form, 300000);
    form.setDepositRef(QStringLiteral("D'1")); // an apostrophe stays part of the reference
    ASSERT_TRUE(form.applyToInvoice(QStringLiteral("O1")));
    ASSERT_TRUE(form.Check_Balance());
    // Check 1001 of 63.00 pays the 65.00 invoice with its discount of 2.00.
    form.Add_NewCheck();
    form.setCheckNo(QStringLiteral("1001"));
    form.setCheckAmount(Money::fromUnits(630000));
    ASSERT_TRUE(form.setAgency(QStringLiteral("A1")));
    ASSERT_TRUE(form.applyToInvoice(QStringLiteral("O2")));
    // The order owes 65.00 and grants 2.00, and the check of 63.00 is used up. Amount and discount
    // together settle the invoice.
    EXPECT_EQ(payments().last(), QStringLiteral("O2:63.00:2.00"));
    ASSERT_TRUE(form.Check_Balance());
    // Misc cash of another deposit of the same day, and of this deposit the day after.
    exec("INSERT INTO tblOrderPayments (PayDate, CheckNo, DepositRef, OrderID, Amount, Discount, "
         "GLAcctID, GLARAcct, CreditRecord, PostedAmount, PostedDiscount) VALUES "
         "('2026-03-20', '8', 'D2', 0, 7, 0, '1000', '4000', 0, 0, 0), "
         "('2026-03-21', '9', 'D''1', 0, 9, 0, '1000', '4000', 0, 0, 0)");
    const gl::Poster poster{QStringLiteral("ann"), QStringLiteral("ws-1"),
                            QDateTime(QDate(2026, 3, 20), QTime(9, 0))};
    // A deposit is named by its date, its reference and its cash account. The reference contains
    // an apostrophe, so each statement or formula built from it has to quote it correctly.
    const gl::Deposit deposit{form.draft().depositDate, form.draft().depositRef,
                              form.draft().cashAccount};
    // The last argument true stages the lines that the slip prints and leaves the payments
    // unposted. The same call with false further down does the posting, so the slip has to be
    // printed between the two.
    ASSERT_TRUE(gl::Post_CashReceiptsToGL(ds, shown, poster, deposit, true));
    // Staging every deposit of the day: the slip's selection takes this one's lines only.
    exec("INSERT INTO tblGLInterface (CompRef, RefNo, TranDate, GLDate, TranCode, Comment, "
         "AcctNo, Debit, Credit, Remark, GrantID, ProjectID) VALUES ('', 'D2', '2026-03-20', "
         "'2026-03-20', 'CR', 'x', '1000', 7, 0, 'OTHER DEPOSIT', 0, 0); "
         "INSERT INTO tblGLInterfaceSrc (CompRef, RefNo, TranDate, GLDate, TranCode, Comment, "
         "DebitAcct, CreditAcct, SrcKind, SrcID, Amount) SELECT '', 'D2', '2026-03-20', "
         "'2026-03-20', 'CR', 'x', '1000', '4000', 6, PaymentID, 7 FROM tblOrderPayments WHERE "
         "DepositRef = 'D2'");

    QTemporaryDir dir;
    reports::ReportComponent slip;
    slip.connection = db.dataConnect();
    slip.userName = QStringLiteral("ann");
    slip.reportsFolder = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
    slip.reportFile = QStringLiteral("rptARDeposit.rpt");
    slip.outputMode = QStringLiteral("Export");
    // The formula comes from the form and is what narrows the report to the open deposit; the
    // staged line of D2 inserted above is there to test it.
    slip.selectionFormula = form.depositSlipFormula();
    slip.exportFile = dir.filePath(QStringLiteral("slip.pdf"));
    ASSERT_NO_THROW(slip.run());
    QProcess reader;
    // pdftotext has to be installed where the tests run. "-layout" keeps the columns of a printed
    // line together on one line of text, which the checks below rely on, and "-" sends the result
    // to standard output.
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), slip.exportFile, QStringLiteral("-")});
    ASSERT_TRUE(reader.waitForFinished(30000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Deposit: D'1"))) << text.toStdString();
    // A line per check with its number and agency and what the bank receives; the deposit's
    // total and the report's are the checks' 93.00, the discount in neither.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Compares whole words, so "101" does not find the line of check 1001. simplified() reduces
    // the runs of blanks between the columns to one each, so the end of the line can be compared
    // as plain text. No match gives an empty string, which fails the comparison.
    const auto lineWith = [&](const QString &check) {
        for (const QString &l : lines)
            if (l.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(check))
                return l.simplified();
        return QString();
    };
    EXPECT_TRUE(
        lineWith(QStringLiteral("101")).endsWith(QStringLiteral("03/20/2026 1000 101 A1 30.00")))
        << text.toStdString();
    EXPECT_TRUE(
        lineWith(QStringLiteral("1001")).endsWith(QStringLiteral("03/20/2026 1000 1001 A1 63.00")))
        << text.toStdString();
    // 30.00 + 63.00 = 93.00, printed once as the total of the deposit and once as that of the
    // report.
    EXPECT_EQ(int(text.count(QStringLiteral("93.00"))), 2) << text.toStdString();
    // 65.00 would mean that the invoice was printed instead of the money received, 2.00 that the
    // discount was listed, and 7.00 that the other deposit had come in.
    for (const char *absent : {"OTHER DEPOSIT", "65.00", "2.00", "7.00", "Agy:", "Rem:"})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent << text.toStdString();
    // Takes away the source line added by hand for D2 before the posting runs.
    exec("DELETE FROM tblGLInterfaceSrc WHERE RefNo = 'D2'");

    shown.clear();
    ASSERT_TRUE(gl::Post_CashReceiptsToGL(ds, shown, poster, deposit, false));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Post AR To GL Completed Successfully!")));
    // The first two rows are the checks of D'1 and carry their full posted amount. The row of D2
    // fails by its deposit and the last one, of D'1, by its date of 21 March.
    EXPECT_EQ(value("SELECT string_agg(DepositRef || ':' || (Amount = PostedAmount)::text, ' ' "
                    "ORDER BY PaymentID) FROM tblOrderPayments")
                  .toString(),
              QStringLiteral("D'1:true D'1:true D2:false D'1:false"));
}

TEST_F(CashReceipt, HistoricalReceiptsAndClosedPeriodsDoNotOpen)
{
    CashReceiptLogic form(services());
    // The row passed is what the list shows for a deposit already posted. ARClosed alone makes it
    // historical here, as its date of 1 March lies in the open period.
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
    // The same row one day later, 1 February, is the first open day. The close date itself counts
    // as closed, so the two cases mark the limit from both sides.
    CashReceiptLogic::ListRow open = onClose;
    open[QStringLiteral("Deposit Date")] = QDate(2026, 2, 1);
    shown.queueYes();
    EXPECT_TRUE(form.Pop_frmForm(QStringLiteral("D9"), open));
    EXPECT_EQ(form.draft().depositRef, QStringLiteral("D9"));
    EXPECT_EQ(form.draft().arAccount, QStringLiteral("1100"));

    // Someone with the override right adds checks to any deposit.
    CashServices s = services();
    // The same row that was refused above is accepted once this right is set, so the date is not
    // checked against the period for such a user.
    s.transDatesOverride = true;
    CashReceiptLogic chief(s);
    shown.queueYes();
    EXPECT_TRUE(chief.Pop_frmForm(QStringLiteral("D9"), onClose));
}

// A check being added when the period closes over its deposit: its first row is refused as the
// check's opening would have been, and nothing is written.
TEST_F(CashReceipt, APeriodClosedWhileACheckIsAddedRefusesItsRows)
{
    struct Case
    {
        QString selected;
        CashReceiptLogic::ListRow row;
        const char *close;
        QString refusal;
    };
    // The two cases differ in the way the check was opened, and the message follows that: one
    // names the deposit the check was being added to, the other asks for the date of the new
    // deposit to be corrected.
    const Case cases[] = {
        {QStringLiteral("D9"),
         {{"ARClosed", 0}, {"Deposit Date", QDate(2026, 2, 1)}, {"Deposit No", "D9"}},
         "2026-02-01",
         QStringLiteral("Deposit date is less than Close date or greater than End date. You "
                        "can't add a check to Deposit D9!")},
        {QStringLiteral("NewCash Receipts"),
         {},
         "2026-03-20",
         QStringLiteral("Deposit date is less than Close date or greater than End date. Please "
                        "fix this!")},
    };
    for (const Case &c : cases) {
        // The previous case moved the close date forward, and without this the form would already
        // be refused when it opens.
        exec("UPDATE tblFoodbank SET TransCloseDate = '2026-01-31'");
        CashReceiptLogic form(services());
        if (c.row.isEmpty()) {
            ASSERT_TRUE(form.Pop_frmForm(c.selected, c.row));
            form.setDepositRef(QStringLiteral("D1"));
        } else {
            // Adding a check to a deposit on file asks for confirmation; starting a new deposit
            // does not.
            shown.queueYes();
            ASSERT_TRUE(form.Pop_frmForm(c.selected, c.row));
        }
        const QModelIndex row = miscCashRow(form);
        // The new close date is the deposit's own date, which counts as closed. The row has been
        // typed but not written at this point, so the period has to be checked again at the time
        // of writing.
        exec(QStringLiteral("UPDATE tblFoodbank SET TransCloseDate = '%1'")
                 .arg(QLatin1String(c.close)));
        shown.clear();
        EXPECT_FALSE(form.leaveRow(row)) << c.selected.toStdString();
        // One message and no other: the refusal must not be followed by a second complaint about
        // the unwritten row.
        EXPECT_EQ(shown.texts(), QStringList{c.refusal});
        EXPECT_EQ(number("SELECT count(*) FROM tblOrderPayments"), 0);
    }
}

// An open check is held for the user who has it, and another user is told who that is. Closing the
// form gives it up, after which the second user can load what the first one wrote.
TEST_F(CashReceipt, AnOpenCheckIsHeldAgainstASecondWorkstation)
{
    order(QStringLiteral("O1"), 30, QStringLiteral("2026-03-01"));
    CashReceiptLogic mine(services());
    newCheck(mine, 300000);
    ASSERT_TRUE(mine.applyToInvoice(QStringLiteral("O1")));

    clsDataServer otherDs;
    ASSERT_TRUE(otherDs.OpenCon_Data());
    CashServices s = services(QStringLiteral("bob"));
    // Bob gets his own clsDataServer, but his dialogs are the shared ones, so the refusal he sees
    // is found in `shown`.
    s.data = &otherDs;
    CashReceiptLogic theirs(s);
    const CashReceiptLogic::ListRow row{{"ARClosed", 0},          {"Deposit Date", QDate(2026, 3, 20)},
                                        {"Deposit No", "D1"},     {"Check No", "101"},
                                        {"Amount", 30},           {"AgencyID", qint64(agency)},
                                        {"Agency Name", "Pantry"}, {"Cash Account", "1000"}};
    EXPECT_FALSE(theirs.Pop_frmForm(QStringLiteral("D1"), row));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Check 101 of Deposit D1 is open on ann's "
                                              "workstation!")));
    // The check of 30.00 is fully distributed to O1, so it balances and close() succeeds. Only
    // then may the other user load it, with its one row and no remainder.
    ASSERT_TRUE(mine.close());
    EXPECT_TRUE(theirs.Pop_frmForm(QStringLiteral("D1"), row));
    EXPECT_EQ(theirs.rows().size(), 1);
    EXPECT_EQ(theirs.remainder(), Money());
}

TEST_F(CashReceipt, TheGridTakesAmountsInvoicesAndCommandsTypedIntoItsCells)
{
    const long o100 = order(QStringLiteral("O100"), 100, QStringLiteral("2026-03-01"));
    const long o80 = order(QStringLiteral("O80"), 80, QStringLiteral("2026-03-02"));
    CashReceiptLogic form(services());
    newCheck(form, 1500000);
    grid::EditableTreeModel &g = form.grid();

    // An amount typed first is kept when the invoice is chosen from the list afterwards.
    QModelIndex row = form.addDisbursement();
    ASSERT_TRUE(row.isValid());
    EXPECT_FALSE(form.editCell(row, CashReceiptLogic::kAmount, Variant("12abc")));
    // The result is false here as well as for the text that is no number, yet the 60 stays in the
    // row. It already counts in the remainder, 150 - 60 = 90.00, although the row has no invoice
    // yet.
    EXPECT_FALSE(form.editCell(row, CashReceiptLogic::kAmount, Variant("60")));
    EXPECT_EQ(form.remainder(), Money::fromUnits(900000));
    // The blank after O80 ends the reference in the entry's text, which goes on with the pickup
    // date. The typed 60.00 is kept although the order owes 80.00.
    choose(form, row, QStringLiteral("O80 "));
    EXPECT_EQ(payments(), QStringList{"O80:60.00:0.00"});
    EXPECT_TRUE(form.grid().text(gridRow(form, o80), CashReceiptLogic::kOrderRef)
                    .startsWith(QStringLiteral("O80  03/02/2026")));
    ASSERT_EQ(g.topRowCount(), 1);

    // Amounts round to the cent, a half to the even cent; the order's sums follow.
    form.editCell(gridRow(form, o80), CashReceiptLogic::kAmount, Variant("70.125"));
    EXPECT_EQ(payments(), QStringList{"O80:70.12:0.00"});
    // The order follows the rounded amount: 80.00 - 70.12 = 9.88.
    EXPECT_EQ(number("SELECT Balance FROM tblOrder WHERE OrderRef = 'O80'"), 9.88);

    // "auto" typed in a new row applies the rest; the row it was typed in goes.
    row = form.addDisbursement();
    shown.queueYes();
    form.editCell(row, CashReceiptLogic::kOrderRef, Variant("auto"));
    // The check has 150.00 - 70.12 = 79.88 left. O80 still owes 9.88, but O100 was picked up a day
    // earlier and takes all of it.
    EXPECT_EQ(payments(), (QStringList{"O80:70.12:0.00", "O100:79.88:0.00"}));
    EXPECT_EQ(g.topRowCount(), 2);
    EXPECT_EQ(form.remainder(), Money());

    // A row moved to another invoice: both orders' sums follow.
    form.editCell(gridRow(form, o100), CashReceiptLogic::kOrderRef, Variant("O80"));
    // With its row moved away O100 owes its full 100.00 again. O80 now carries both rows, 80.00 -
    // 70.12 - 79.88 = -70.00. The rows still add up to 150.00, so the check stays in balance.
    EXPECT_EQ(number(QStringLiteral("SELECT Balance FROM tblOrder WHERE OrderID = %1").arg(o100)),
              100);
    EXPECT_EQ(number("SELECT Balance FROM tblOrder WHERE OrderRef = 'O80'"), -70);
    EXPECT_TRUE(form.Check_Balance());
}

// Money that no invoice asks for is kept as a credit: a new order without charges receives the
// payment, and its balance becomes the negative of it.
TEST_F(CashReceipt, TheRemainderBecomesACreditOnANewOrderOfTheAgency)
{
    CashReceiptLogic form(services());
    newCheck(form, 500000);
    QModelIndex row = form.addDisbursement();
    shown.queueAnswer(Dialogs::Answer::Yes);
    // Queued after the confirmation because the reference is asked for second. "a" takes the next
    // number after the fixture's 500.
    shown.queueInput(QStringLiteral("a"));
    form.editCell(row, CashReceiptLogic::kOrderRef, Variant("Add Credit"));
    EXPECT_EQ(payments(), QStringList{"501:50.00:0.00"}) << shown.texts().join(';').toStdString();
    // The order counts as picked up from the start. A check may be applied to confirmed orders
    // only, so the credit could not be used otherwise.
    EXPECT_EQ(value("SELECT OrderRef || ':' || Balance::numeric(19,2) || ':' || PickedUp || ':' "
                    "|| ShipViaID FROM tblOrder")
                  .toString(),
              QStringLiteral("501:-50.00:1:Cash Receipt"));
    EXPECT_EQ(form.remainder(), Money());

    // A typed reference already in use is refused and nothing is written.
    CashReceiptLogic second(services(QStringLiteral("bob")));
    newCheck(second, 100000);
    second.setCheckNo(QStringLiteral("102"));
    row = second.addDisbursement();
    shown.queueAnswer(Dialogs::Answer::Yes);
    shown.queueInput(QStringLiteral("501"));
    // Chosen from the list this time, where the test above typed the words into the cell; both
    // ways start the same questions.
    choose(second, row, QStringLiteral("Add Credit"));
    EXPECT_TRUE(shown.wasShown(
        QStringLiteral("This Order Ref is already in use. Please select another!")));
    EXPECT_EQ(payments().size(), 1);
    // The row in which the credit was asked for goes again when the reference is refused, so the
    // grid does not keep a row without a payment.
    EXPECT_EQ(second.grid().topRowCount(), 0);
}

TEST_F(CashReceipt, WithTwoWarehousesTheNewOrderTakesTheOneChosenAndItsAccount)
{
    // A second warehouse brings a third question, which warehouse the order is for. North has a
    // receivables account of its own, 1200 instead of 1100, so the stored payment shows which
    // warehouse was taken.
    const long north = key("INSERT INTO tblWarehouse (WarehouseName, GLARAcct, GLCashAcct) VALUES "
                           "('North', '1200', '1000') RETURNING WarehouseID");
    CashReceiptLogic form(services());
    newCheck(form, 300000);
    // A number no warehouse has is refused and nothing is written.
    shown.queueAnswer(Dialogs::Answer::Yes);
    shown.queueInput(QStringLiteral("R1"));
    shown.queueInput(QStringLiteral("999"));
    choose(form, form.addDisbursement(), QStringLiteral("Add Credit"));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("You made an incorrect entry. Please try again.")));
    // The reference was accepted before the warehouse was refused, so this proves that the order
    // is written only after the last answer. R1 can therefore be used again below.
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder"), 0);
    // The answer's leading number picks the warehouse.
    shown.queueAnswer(Dialogs::Answer::Yes);
    shown.queueInput(QStringLiteral("R1"));
    shown.queueInput(QString::number(north) + QStringLiteral(") North"));
    choose(form, form.addDisbursement(), QStringLiteral("Add Credit"));
    EXPECT_EQ(value("SELECT o.WarehouseID || ':' || p.GLARAcct || ':' || p.Amount::numeric(19,2) "
                    "FROM tblOrder o JOIN tblOrderPayments p USING (OrderID)")
                  .toString(),
              QStringLiteral("%1:1200:30.00").arg(north));
}

// Two threads type the same reference R9 for a new order while a third connection holds the lock
// that guards such writes. When it lets go, one desk writes its order and the other has to notice
// that the reference is taken.
TEST_F(CashReceipt, TwoDesksTypingOneNewOrderReferenceAtOnceMakeOneOrder)
{
    std::array<clsDataServer, 2> servers;
    std::array<ScriptedDialogs, 2> dialogs;
    // Declared after the servers and dialogs it points to, so the forms are destroyed before them.
    // The pointers keep each form at one address while the vector grows.
    std::vector<std::unique_ptr<CashReceiptLogic>> forms;
    std::array<QModelIndex, 2> rows;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(servers[i].OpenCon_Data());
        servers[i].setDialogs(&dialogs[i]);
        CashServices s = services(QString::fromLatin1(i ? "bob" : "ann"));
        s.data = &servers[i];
        // Each desk runs in its own thread, so neither the connection nor the queue of answers may
        // be shared. It also gives each desk its own list of messages to look through at the end.
        s.dialogs = &dialogs[i];
        forms.push_back(std::make_unique<CashReceiptLogic>(s));
        CashReceiptLogic &f = *forms.back();
        ASSERT_TRUE(f.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
        f.setDepositRef(QStringLiteral("D1"));
        f.setCheckNo(QString::number(101 + i));
        f.setCheckAmount(Money::fromUnits(400000));
        ASSERT_TRUE(f.setAgency(QStringLiteral("A1")));
        rows[i] = f.addDisbursement();
        dialogs[i].queueAnswer(Dialogs::Answer::Yes);
        dialogs[i].queueInput(QStringLiteral("R9"));
    }
    // Both pass the first look at the reference, then meet at the writing.
    PgConnection blocker;
    blocker.open(db.dataConnect());
    auto hold = std::make_unique<Transaction>(blocker);
    // A lock of this kind is held until its transaction ends, so `hold` keeps both desks out until
    // it is committed. The key has to be the same text that the writing of an order reference
    // locks.
    blocker.query(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('tblOrder.OrderRef'))"));
    std::vector<std::thread> desks;
    for (int i = 0; i < 2; ++i)
        desks.emplace_back([&, i] {
            forms[i]->editCell(rows[i], CashReceiptLogic::kOrderRef, Variant("Add Credit"));
        });
    // Gives both desks time to come as far as the lock. A desk that is slower than this finds R9
    // already written, which leads to the same counts without testing the race.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    hold->commit();
    // The database and the messages may be read only after both threads have ended.
    for (std::thread &t : desks)
        t.join();
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE OrderRef = 'R9'"), 1);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrderPayments p JOIN tblOrder o USING (OrderID) "
                     "WHERE o.OrderRef = 'R9'"),
              1);
    const QString inUse = QStringLiteral("This Order Ref is already in use. Please select another!");
    // Which desk loses is left open; the two lists together must hold the message once.
    EXPECT_EQ(int(dialogs[0].texts().filter(inUse).size() + dialogs[1].texts().filter(inUse).size()),
              1);
}

TEST_F(CashReceipt, ThePickListTakesAKeyAndTheDiscountPromptPaysWhatIsLeft)
{
    // The discount is 2 percent and is granted on misc charges, which is where order() puts the
    // whole balance. On 100.00 that makes the 2.00 expected below.
    exec("UPDATE tblFoodbank SET DiscountPercent = 2, MiscCharges = 1, ServiceFees = 0, "
         "PurchasedProduct = 0");
    const long o100 = order(QStringLiteral("O100"), 100, QStringLiteral("2026-03-01"));
    // Another order whose reference is the key of the first: the pick list means the key.
    order(QString::number(o100), 5, QStringLiteral("2026-03-01"));
    CashReceiptLogic form(services());
    newCheck(form, 1500000);
    pick = o100;
    // The pick list hands over a key, and the second order has that very number as its reference.
    // Typed into the cell it would mean the reference; picked, it has to lead to O100.
    ASSERT_TRUE(form.pickInvoice(form.addDisbursement()));
    EXPECT_EQ(picked, QStringList{"Cash Receipts Orders"});
    EXPECT_EQ(payments(), QStringList{"O100:100.00:0.00"});

    shown.queueYes();
    // The amount is lowered by the discount: 98.00 and 2.00 still settle the 100.00. The check
    // gets the 2.00 back and has 150 - 98 = 52.00 left.
    ASSERT_TRUE(form.discountPrompt(gridRow(form, o100)));
    EXPECT_EQ(payments(), QStringList{"O100:98.00:2.00"});
    EXPECT_EQ(number(QStringLiteral("SELECT Balance FROM tblOrder WHERE OrderID = %1").arg(o100)),
              0);
    EXPECT_EQ(form.remainder(), Money::fromUnits(520000));

    // A check without an agency has no invoices to pick.
    CashReceiptLogic misc(services(QStringLiteral("bob")));
    ASSERT_TRUE(misc.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
    misc.setMiscCash();
    // No row is passed, since the missing agency is reason enough to refuse.
    EXPECT_FALSE(misc.pickInvoice({}));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Press the Misc Cash button or type MISC!")));
}

// An order's row is written as soon as its invoice is known, but a misc-cash row needs amount and
// account, which are typed one after the other. It is therefore written when the user leaves it,
// and edits after that are stored at once.
TEST_F(CashReceipt, AMiscCashRowIsWrittenWithItsAccountWhenTheRowIsLeft)
{
    CashReceiptLogic form(services());
    ASSERT_TRUE(form.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
    EXPECT_EQ(form.draft().cashAccount, QStringLiteral("1000")); // the warehouse's bank account
    form.setDepositRef(QStringLiteral("D1"));
    const QModelIndex row = miscCashRow(form);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrderPayments"), 0);
    ASSERT_TRUE(form.leaveRow(row));
    // OrderID 0 marks the row as misc cash. Its GLARAcct holds the typed account 4000 and not the
    // warehouse's receivables account, while GLAcctID holds the cash account of the deposit.
    EXPECT_EQ(value("SELECT OrderID || ':' || Amount::numeric(19,2) || ':' || GLARAcct || ':' || "
                    "GLAcctID FROM tblOrderPayments")
                  .toString(),
              QStringLiteral("0:25.00:4000:1000"));
    EXPECT_EQ(form.remainder(), Money());
    // The written row takes later edits itself.
    form.editCell(form.grid().topRow(0), CashReceiptLogic::kComment, Variant("bake sale"));
    EXPECT_EQ(value("SELECT Comment FROM tblOrderPayments").toString(),
              QStringLiteral("bake sale"));
}

TEST_F(CashReceipt, TheDepositReferenceAndDateAreCheckedWhenLeft)
{
    CashReceiptLogic form(services());
    const struct
    {
        const char *ref;
        const char *message;
    } refs[] = {{"", "Deposit Ref cannot be blank!"},
                {"new 5", "Deposit ref cannot start with the characters 'NEW'!"},
                {"D7", nullptr}};
    for (const auto &r : refs) {
        shown.clear();
        EXPECT_EQ(form.checkDepositRef(QString::fromLatin1(r.ref)), r.message == nullptr) << r.ref;
        if (r.message) {
            EXPECT_TRUE(shown.wasShown(QString::fromLatin1(r.message))) << r.ref;
        }
    }
    // On the close date and after the end date the date snaps back to today.
    const QString outside = QStringLiteral("Deposit date is less than Close date or greater than "
                                           "End date. Please fix this!");
    for (const QDate &d : {QDate(2026, 1, 31), QDate(2027, 1, 1)}) {
        // The date is passed by reference and rewritten when it is refused, so the loop hands over
        // a copy. Both limits lead to today as the form knows it, 20 March 2026.
        QDate date = d;
        EXPECT_FALSE(form.checkDepositDate(date));
        EXPECT_EQ(date, QDate(2026, 3, 20));
    }
    // The end date itself is still open, unlike the close date.
    QDate open(2026, 12, 31);
    EXPECT_TRUE(form.checkDepositDate(open));
    EXPECT_EQ(open, QDate(2026, 12, 31));
    EXPECT_TRUE(shown.wasShown(outside));
}

// An account that cannot be read is asked for as one of a warehouse without a row, and the
// journal keeps why it could not be read.
TEST_F(CashReceipt, AnAccountThatCannotBeReadIsAskedForAndItsCauseJournalled)
{
    QStringList journal;
    ui::setJournalSink([&journal](const QString &line) { journal.append(line); });
    // The sink writes into a local list. The guard takes it out again even when an ASSERT leaves
    // the test early, so that no later line is written to a list that is gone.
    const auto restoreSink = qScopeGuard([] { ui::setJournalSink({}); });
    // With the column renamed the warehouse's row is there but reading its cash account fails,
    // which differs from a missing warehouse and has to lead to the same question.
    exec("ALTER TABLE tblWarehouse RENAME COLUMN GLCashAcct TO GLCashAcctAway");
    CashReceiptLogic form(services());
    shown.queueInput(QStringLiteral("1010"));
    const bool opened = form.Pop_frmForm(QStringLiteral("NewCash Receipts"), {});
    // Put back before the first assertion, because a failing ASSERT would return and leave the
    // table changed.
    exec("ALTER TABLE tblWarehouse RENAME COLUMN GLCashAcctAway TO GLCashAcct");
    ASSERT_TRUE(opened);
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Warehouse does not exist. Warehouse ID = %1\n"
                                              "Please enter the BANK account to use for "
                                              "distribution")
                                   .arg(warehouse)))
        << shown.texts().join(u'|').toStdString();
    // The typed 1010 is filled up with zeros on the right to nine digits.
    EXPECT_EQ(form.draft().cashAccount, QStringLiteral("101000000"));
    ASSERT_FALSE(journal.isEmpty());
    // The user was told that the warehouse does not exist, so the journal is the one place that
    // names the column. The comparison ignores case because PostgreSQL folds unquoted names to
    // small letters.
    EXPECT_TRUE(journal.last().contains(QLatin1String("glcashacct"), Qt::CaseInsensitive))
        << journal.last().toStdString();
}

TEST_F(CashReceipt, MissingAccountsAreAskedForAndPadded)
{
    CashServices s = services();
    s.warehouseID = 999; // no such warehouse
    CashReceiptLogic cancelled(s);
    // No answer is queued for the account, so the form gets none and does not open.
    EXPECT_FALSE(cancelled.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Warehouse does not exist. Warehouse ID = 999\n"
                                              "Please enter the BANK account to use for "
                                              "distribution")));
    CashReceiptLogic typed(s);
    shown.queueInput(QStringLiteral("1010"));
    ASSERT_TRUE(typed.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
    EXPECT_EQ(typed.draft().cashAccount, QStringLiteral("101000000"));

    // With the ledger in use the deposit's account is picked from the bank accounts; a letter
    // asks again.
    exec("UPDATE tblFoodbank SET ZARNGLInuse = 1; INSERT INTO tblCashAcct (CashAcct, "
         "CashAcctDesc) VALUES ('1000', 'Checking'), ('1010', 'Savings')");
    CashReceiptLogic ledger(services());
    // The answers are used in the order queued: "x" is refused and asked again, "2" takes the
    // second account offered, 1010. An account picked from the list is taken as stored and not
    // filled up with zeros like a typed one.
    shown.queueInput(QStringLiteral("x"));
    shown.queueInput(QStringLiteral("2"));
    ASSERT_TRUE(ledger.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Please select an account!")));
    EXPECT_EQ(ledger.draft().cashAccount, QStringLiteral("1010"));

    // Cancel (the empty answer) closes the form, asked once, as the other account questions do.
    CashReceiptLogic cancelledPick(services());
    shown.clear();
    shown.queueInput(QString());
    EXPECT_FALSE(cancelledPick.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
    // The questions are counted by their title, since the text alone would not show a repeated
    // one. An empty answer has to end the questioning, where a letter starts it again.
    int asked = 0;
    for (const auto &m : shown.shown())
        asked += m.title == QLatin1String("Pick an Account") ? 1 : 0;
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(shown.wasShown(QStringLiteral("Please select an account!")));
}

} // namespace

namespace {

// While ann's slip of deposit D1 waits to be posted, bob's workstation cannot change a check on
// it (its amount, its invoices, the whole check), though he may start a new check, which this
// posting leaves for the next; the posting then marks exactly what the checks hold.
TEST_F(CashReceipt, AChecksOnASlipBeingPostedCannotChange)
{
    order(QStringLiteral("O1"), 30, QStringLiteral("2026-03-01"));
    order(QStringLiteral("O2"), 20, QStringLiteral("2026-03-02"));
    order(QStringLiteral("O3"), 40, QStringLiteral("2026-03-03"));
    CashReceiptLogic mine(services());
    newCheck(mine, 300000);
    ASSERT_TRUE(mine.applyToInvoice(QStringLiteral("O1")));
    ASSERT_TRUE(mine.Check_Balance());

    clsDataServer otherDs;
    ASSERT_TRUE(otherDs.OpenCon_Data());
    // Bob's messages are kept apart from ann's, so the last one in his list is the answer to his
    // own last step.
    ScriptedDialogs bobShown;
    CashServices s = services(QStringLiteral("bob"));
    s.data = &otherDs;
    s.dialogs = &bobShown;
    CashReceiptLogic theirs(s);
    const CashReceiptLogic::ListRow deposit{{"ARClosed", 0},
                                            {"Deposit Date", QDate(2026, 3, 20)},
                                            {"Deposit No", "D1"},
                                            {"Cash Account", "1000"}};
    bobShown.queueYes();
    ASSERT_TRUE(theirs.Pop_frmForm(QStringLiteral("D1"), deposit));
    theirs.setCheckNo(QStringLiteral("102"));
    theirs.setCheckAmount(Money::fromUnits(200000));
    ASSERT_TRUE(theirs.setAgency(QStringLiteral("A1")));
    ASSERT_TRUE(theirs.applyToInvoice(QStringLiteral("O2")));
    ASSERT_TRUE(theirs.Check_Balance());
    // Kept as a key because the following calls need the same payment, and the form's rows may
    // change between them.
    const long bobsRow = theirs.rows().first().paymentID;

    const gl::Poster poster{QStringLiteral("ann"), QStringLiteral("ws-1"),
                            QDateTime(QDate(2026, 3, 20), QTime(9, 0))};
    const gl::Deposit slip{mine.draft().depositDate, mine.draft().depositRef,
                           mine.draft().cashAccount};
    // Stages the slip and stops there. From here until the second call checks 101 and 102 are held
    // as they were printed.
    ASSERT_TRUE(gl::Post_CashReceiptsToGL(ds, shown, poster, slip, true));

    const QString refusal = QStringLiteral("Check 102 of Deposit D1 is on a deposit slip being "
                                           "posted by ann on ws-1 since ");
    // Compares the beginning only, as the message goes on with the time of staging. Clearing the
    // list afterwards makes every refusal prove itself with a message of its own.
    const auto refused = [&] {
        const bool r = !bobShown.texts().isEmpty() && bobShown.texts().last().startsWith(refusal);
        bobShown.clear();
        return r;
    };
    EXPECT_FALSE(theirs.setAmount(bobsRow, Money::fromUnits(50000)));
    EXPECT_TRUE(refused()) << bobShown.texts().join('|').toStdString();
    EXPECT_FALSE(theirs.applyToInvoice(QStringLiteral("O3"), Money(), bobsRow));
    EXPECT_TRUE(refused());
    // Deletion asks for confirmation first, so the refusal is reached only after a yes.
    bobShown.queueYes();
    EXPECT_FALSE(theirs.deleteCheck());
    EXPECT_TRUE(refused());
    EXPECT_EQ(payments(),
              (QStringList{QStringLiteral("O1:30.00:0.00"), QStringLiteral("O2:20.00:0.00")}));

    // A check the slip does not hold is written, and waits for the next posting.
    theirs.Add_NewCheck();
    theirs.setCheckNo(QStringLiteral("103"));
    theirs.setCheckAmount(Money::fromUnits(400000));
    ASSERT_TRUE(theirs.setAgency(QStringLiteral("A1")));
    ASSERT_TRUE(theirs.applyToInvoice(QStringLiteral("O3")));

    // The posting goes by the lines staged for the slip: 101 and 102 are marked with 30.00 and
    // 20.00, and check 103, written after the staging, stays at 0.00.
    ASSERT_TRUE(gl::Post_CashReceiptsToGL(ds, shown, poster, slip, false));
    EXPECT_EQ(value("SELECT string_agg(CheckNo || ':' || PostedAmount::numeric(19,2), ' ' ORDER "
                    "BY CheckNo) FROM tblOrderPayments")
                  .toString(),
              QStringLiteral("101:30.00 102:20.00 103:0.00"));
    // The posting over, the check changes again.
    EXPECT_TRUE(theirs.setAmount(theirs.rows().first().paymentID, Money::fromUnits(350000)));
}

} // namespace

namespace {

// Two workstations at once: while the check is applied to an invoice, another workstation voids
// it and holds its row; the application waits for that, reads the invoice again under its lock
// and is refused, and the voided invoice gets no payment.
TEST_F(CashReceipt, AnInvoiceVoidedWhileTheCheckIsAppliedGetsNothing)
{
    const long o1 = order(QStringLiteral("O1"), 30, QStringLiteral("2026-03-01"));
    CashReceiptLogic form(services());
    newCheck(form, 300000);
    PgConnection &voider = db.data_db();
    // Starts as true, so that the expected false can only come from the call in the thread.
    bool applied = true;
    {
        // The update locks the order's row until the commit. The check can be applied to O1 only
        // by waiting for that lock, and what it read of the order before is out of date by then.
        Transaction tx(voider);
        voider.execute(QStringLiteral("UPDATE tblOrder SET Void = 1 WHERE OrderID = $1"),
                       {qint64(o1)});
        std::thread clerk([&] { applied = form.applyToInvoice(QStringLiteral("O1")); });
        const auto waiting = [&] {
            // Asks the server through another connection how many sessions of this database wait
            // for a lock, since the voider's own is inside the open transaction. The filter on the
            // database keeps other tests on the same server out of the count.
            return db.admin_db()
                .query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                      "wait_event_type = 'Lock' AND datname = $1"),
                       {db.database()})
                .Fields(0)
                .toLong();
        };
        // Waits at most 3000 times 20 ms, about a minute, and then goes on. Committing before the
        // clerk waits would let the test pass without the two having met.
        for (int i = 0; i < 3000 && waiting() < 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The commit has to come before join(): the clerk waits for this transaction, so joining
        // first would block for ever. No ASSERT may stand between starting the thread and joining
        // it, because destroying a thread that was not joined ends the program.
        tx.commit();
        clerk.join();
    }
    EXPECT_FALSE(applied);
    EXPECT_EQ(shown.texts().last(),
              QStringLiteral("Invoice O1 was voided on another workstation; the check was not "
                             "applied to it."));
    EXPECT_TRUE(payments().isEmpty());
    EXPECT_EQ(number(QStringLiteral("SELECT Balance FROM tblOrder WHERE OrderID = %1").arg(o1)),
              30);
}

} // namespace

namespace {

// A deposit never starts without the warehouse's cash account, nor takes an invoice's row
// without its receivables account; rows stored so before take the accounts once the warehouse
// has them, and the deposit posts.
TEST_F(CashReceipt, ADepositTakesTheWarehousesAccountsOrSaysWhereToFillThemIn)
{
    const long o1 = order(QStringLiteral("O1"), 30, QStringLiteral("2026-03-01"));
    // One account is missing and the other is a blank, and both count as not filled in.
    exec("UPDATE tblWarehouse SET GLCashAcct = NULL, GLARAcct = ' '");
    const QString noCash = QStringLiteral(
        "The cash (bank) account (GLCashAcct) of warehouse \"Main\" is not filled in, so this "
        "deposit could not be posted to the general ledger.\nFill it in with quivconsole, "
        "Setup > Warehouse-Locations, then try again.");
    const QString noAR = QStringLiteral(
        "The receivables account (GLARAcct) of warehouse \"Main\" is not filled in, so this "
        "deposit could not be posted to the general ledger.\nFill it in with quivconsole, "
        "Setup > Warehouse-Locations, then try again.");
    CashReceiptLogic refused(services());
    EXPECT_FALSE(refused.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
    EXPECT_EQ(shown.texts().last(), noCash);

    exec("UPDATE tblWarehouse SET GLCashAcct = '1000'");
    CashReceiptLogic noReceivables(services());
    // The deposit opens as soon as the cash account is there. The receivables account is needed
    // only for an invoice's row, so its absence is reported when the check is applied and not
    // before.
    ASSERT_TRUE(noReceivables.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}));
    EXPECT_EQ(noReceivables.draft().cashAccount, QStringLiteral("1000"));
    noReceivables.setDepositRef(QStringLiteral("D1"));
    noReceivables.setCheckNo(QStringLiteral("101"));
    noReceivables.setCheckAmount(Money::fromUnits(300000));
    ASSERT_TRUE(noReceivables.setAgency(QStringLiteral("A1")));
    EXPECT_FALSE(noReceivables.applyToInvoice(QStringLiteral("O1")));
    EXPECT_EQ(shown.texts().last(), noAR);
    EXPECT_TRUE(payments().isEmpty());

    // Rows stored without accounts, while the warehouse still lacks its receivables account:
    // the check opens, takes the cash account and says which account is still missing.
    exec(QStringLiteral("INSERT INTO tblOrderPayments (PayDate, CheckNo, DepositRef, OrderID, "
                        "Amount, Discount, GLAcctID, GLARAcct, CreditRecord, PostedAmount, "
                        "PostedDiscount) VALUES ('2026-03-20', '7', 'D9', %1, 30, 0, '', NULL, 0, "
                        "0, 0), ('2026-03-20', '8', 'D9', 0, 5, 0, NULL, '4000', 0, 0, 0)")
             .arg(o1));
    // Bob needs his own connection because the test later holds a lock on another one while his
    // form waits for it.
    clsDataServer otherDs;
    ASSERT_TRUE(otherDs.OpenCon_Data());
    ScriptedDialogs bobShown;
    CashServices s = services(QStringLiteral("bob"));
    s.data = &otherDs;
    s.dialogs = &bobShown;
    CashReceiptLogic stored(s);
    const CashReceiptLogic::ListRow row{{"ARClosed", 0},          {"Deposit Date", QDate(2026, 3, 20)},
                                        {"Deposit No", "D9"},     {"Check No", "7"},
                                        {"Amount", 30},           {"AgencyID", qint64(agency)},
                                        {"Agency Name", "Pantry"}, {"Cash Account", ""}};
    // The stored rows have no usable cash account and the list passes a blank one, so the 1000 in
    // the draft can only come from the warehouse. Opening succeeds although the receivables
    // account is still missing.
    ASSERT_TRUE(stored.Pop_frmForm(QStringLiteral("D9"), row));
    EXPECT_EQ(bobShown.texts().last(), noAR);
    EXPECT_EQ(stored.draft().cashAccount, QStringLiteral("1000"));
    EXPECT_FALSE(stored.takeMissingAccounts());

    // Filled in: while another workstation writes a check of the same day, the rows take the
    // warehouse's accounts once it has committed, and the deposit posts.
    exec("UPDATE tblWarehouse SET GLARAcct = '1100'");
    bool taken = false;
    {
        PgConnection &writer = db.data_db();
        Transaction tx(writer);
        // Holds the deposit day as another desk does while it writes a check. Taking the accounts
        // changes rows of that day, so it has to wait for this transaction to end.
        gl::lockDepositDay(writer, QDate(2026, 3, 20), true);
        std::thread clerk([&] { taken = stored.takeMissingAccounts(); });
        // As in the test of the voided invoice, the commit waits until a session is seen waiting
        // for a lock, or about a minute at most.
        for (int i = 0; i < 3000
                        && db.admin_db()
                                   .query(QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                                         "WHERE wait_event_type = 'Lock' AND "
                                                         "datname = $1"),
                                          {db.database()})
                                   .Fields(0)
                                   .toLong()
                               < 1;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        tx.commit();
        clerk.join();
    }
    EXPECT_TRUE(taken) << bobShown.texts().join('|').toStdString();
    // Only what was missing is filled in: check 7 gets both accounts, while the misc cash of check
    // 8 gets the cash account and keeps its own 4000.
    EXPECT_EQ(value("SELECT string_agg(CheckNo || ':' || GLAcctID || ':' || GLARAcct, ' ' ORDER "
                    "BY CheckNo) FROM tblOrderPayments")
                  .toString(),
              QStringLiteral("7:1000:1100 8:1000:4000"));
    const gl::Poster poster{QStringLiteral("bob"), QStringLiteral("ws-2"),
                            QDateTime(QDate(2026, 3, 20), QTime(9, 0))};
    const gl::Deposit deposit{QDate(2026, 3, 20), QStringLiteral("D9"), QString()};
    ASSERT_TRUE(gl::Post_CashReceiptsToGL(otherDs, bobShown, poster, deposit, true))
        << bobShown.texts().join('|').toStdString();
    ASSERT_TRUE(gl::Post_CashReceiptsToGL(otherDs, bobShown, poster, deposit, false));
    // 30.00 of check 7 and 5.00 of check 8 are posted, so the rows stored without accounts are no
    // longer left behind.
    EXPECT_EQ(number("SELECT SUM(PostedAmount) FROM tblOrderPayments"), 35);
}

} // namespace
