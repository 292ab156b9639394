/*
 * Drives the grant windows and the rules behind them against a test database. Each test starts
 * from the agency, order and grant that the fixture inserts, acts through a logic object or a real
 * window, and then reads the tables and the recorded dialogs to see what was written and said. The
 * dialogs are scripted, so an answer has to be queued before the action that asks for it. Opening
 * a stored grant takes a row in tblRecordLocks, which several tests count. Where Money::fromUnits
 * or currencyScaled appears, amounts are in ten-thousandths, so 10000 is 1.00.
 */
#include "dataserver/PgConnection.h"
#include "dataserver/grants/GrantApplication.h"
#include "desk/finance/grants/GrantGroupsTab.h"
#include "desk/finance/grants/GrantLogic.h"
#include "desk/finance/grants/GrantTabRows.h"
#include "desk/finance/grants/OrderGrantLogic.h"
#include "desk/finance/grants/Registration.h"
#include "desk/finance/grants/frmGrant.h"
#include "desk/finance/grants/frmGrantAgency.h"
#include "desk/finance/grants/frmOrderGrant.h"
#include "desk/shell/FormRegistry.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "grid/GridView.h"
#include "tests/desk/common/CommonFixture.h"

#include "dataserver/SqlLiteral.h"
#include "dataserver/gl/GLStaging.h"
#include "dataserver/gl/Ledger.h"
#include "desk/common/Access.h"
#include "desk/lists/PickListLogic.h"
#include "tests/desk/common/ProgramContext.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::finance::grants;

namespace {

// Clerk ann may maintain grants; agency A has an order with a line (cost 30, fee 5) and a misc
// charge of 12, and one per-agency grant G with 10 left for it.
class GrantDesk : public test::CommonDb
{
protected:
    // The base class goes first, since the inserts need its database. The order of the inserts
    // matters as well: each one uses keys that earlier ones returned, so agency and category come
    // before the product, order, line and allotment that refer to them.
    void SetUp() override
    {
        CommonDb::SetUp();
        addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
        addUser(QStringLiteral("bob"), QStringLiteral("CLERKS"));
        // The MenuID is copied from tblMenu, so the right is granted only if that table already
        // holds the menu. It goes to the group, which gives it to bob as well as ann; the lock
        // tests need him as a second clerk.
        db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                                           "SELECT 'CLERKS', MenuID, 1 FROM tblMenu WHERE "
                                           "MenuName = 'mnuMaintGrant'"));
        agency = insert("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('A', 'Pantry') "
                        "RETURNING AgencyID");
        const qint64 cat = insert("INSERT INTO tblProductCat (ProductCatName) VALUES ('Dry') "
                                  "RETURNING ProductCatID");
        const qint64 product = insert("INSERT INTO tblProduct (ProductRef, ProductName, "
                                      "ProductCatID, CoveredByGrant) VALUES ('P', 'Beans', $1, "
                                      "1) RETURNING ProductID",
                                      {cat});
        order = insert("INSERT INTO tblOrder (AgencyID, OrderRef, PickUpDate) VALUES ($1, "
                       "'INV1', '2026-03-02') RETURNING OrderID",
                       {agency});
        line = insert("INSERT INTO tblOrderDet (OrderID, ProductID, ProductCatID, SumPCost, "
                      "SumSFee) VALUES ($1, $2, $3, 30, 5) RETURNING OrderDetID",
                      {order, product, cat});
        misc = insert("INSERT INTO tblOrderMisc (OrderID, MiscCost) VALUES ($1, 12) RETURNING "
                      "OrderMiscID",
                      {order});
        // The grant itself starts with 1000, but the agency's allotment below holds only 10. Tests
        // that apply the grant to the order run into the 10, not the 1000.
        grant = insert("INSERT INTO tblGrant (GrantRef, GrantName, Active, InitialGrant, "
                       "FirstPriority) VALUES ('G', 'Grant', 1, 1000, 1) RETURNING GrantID");
        // PostgreSQL takes no bound parameters for a string with several commands, so the keys are
        // put into the text here. They are plain integers and need no quoting.
        db.data_db().execute(
            QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, "
                           "InitialGrant, Balance) VALUES ($1, $2, 1, 10, 10); "
                           "INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, CoversCosts, "
                           "CoversServiceFees) VALUES ($1, $3, 1, 1)")
                .replace(QLatin1String("$1"), QString::number(grant))
                .replace(QLatin1String("$2"), QString::number(agency))
                .replace(QLatin1String("$3"), QString::number(cat)));
    }

    // Only the common services are filled in. A test that needs the popUpMenu or pickList hook
    // sets it on the returned object before it builds the form.
    GrantLogic::Services grantServices(const QString &user = QStringLiteral("ann"))
    {
        GrantLogic::Services s;
        s.common = services(user);
        return s;
    }
    // Comparing the result with EXPECT_EQ works because the amounts used, such as 25.5, have an
    // exact binary form.
    double number(const QString &sql) { return dataValue(sql).toDouble(); }
    // The grant window open on grant G; nullptr when it refused to open.
    std::unique_ptr<frmGrant> openGrant(GrantLogic::Services s)
    {
        // The form belongs to the caller. When open refuses, the form is destroyed here, so the
        // result must be checked before it is used.
        auto form = std::make_unique<frmGrant>(std::move(s));
        OpenRequest request;
        // A numeric key asks for a grant on file; other tests pass the text NewGrant in the same
        // field to start a new one.
        request.selected = Variant(grant);
        return form->open(request) ? std::move(form) : nullptr;
    }

    // Keys handed out by the database during SetUp. GoogleTest builds a new fixture object for
    // each test, so no key carries over from one test to the next.
    qint64 agency = 0, order = 0, line = 0, misc = 0, grant = 0;
};

// A grant opens under its lock: one another workstation holds refuses with the holder's name,
// one deleted since the list was read is not on file and leaves no lock behind.
TEST_F(GrantDesk, AGrantOpensUnderItsLockAndOnlyWhileOnFile)
{
    // The lock is planted under bob's name, and that name must come back in the message.
    lockElsewhere(QStringLiteral("tblGrant"), grant, QStringLiteral("bob"), false);
    GrantLogic form(grantServices());
    OpenRequest request;
    request.selected = Variant(grant);
    EXPECT_FALSE(form.Pop_frmForm(request));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by bob.")});
    // A refused open must not leave the form believing it holds the grant.
    EXPECT_EQ(form.grantID(), 0);

    // The foreign lock has to go before the second half; otherwise the open would stop at the lock
    // again and never find out that the grant is missing.
    elsewhere.clear();
    db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks"));
    db.data_db().execute(
        QStringLiteral("DELETE FROM tblGrantXProdCat; DELETE FROM tblGrantXAgency; "
                       "DELETE FROM tblGrant"));
    // The checks compare the complete list of messages, so the earlier one must be cleared first.
    dialogs.clear();
    EXPECT_FALSE(form.Pop_frmForm(request));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Grant not on file!")});
    // The count covers the whole table, so a lock left under another table name would fail the
    // test too.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT count(*) FROM tblRecordLocks")).toLong(), 0);
}

// Another grant opened while the one shown has edits: No drops them and gives its lock back; Yes
// saves them, and a save its checks refuse keeps the grant on screen with its edits and its lock.
TEST_F(GrantDesk, OpeningAnotherGrantSavesOrDropsTheEditsOfTheOneShown)
{
    GrantLogic form(grantServices());
    OpenRequest stored;
    stored.selected = Variant(grant);
    OpenRequest fresh;
    fresh.selected = Variant(QStringLiteral("NewGrant"));
    const QString question = QStringLiteral("Do you want to save changes to Grant No= G?");
    // Counts locks on grants whoever holds them. A new grant that was never saved has none, so the
    // count shows what became of the stored grant's lock.
    const auto locks = [this] {
        return number(
            QStringLiteral("SELECT COUNT(*) FROM tblRecordLocks WHERE TableName = 'tblGrant'"));
    };
    // Reads the name from the table and not from the form, to tell a saved edit from one that is
    // merely on screen.
    const auto storedName = [this] {
        return dataValue(
                   QStringLiteral("SELECT GrantName FROM tblGrant WHERE GrantID = %1").arg(grant))
            .toString();
    };

    // First round: no answer is queued, and the question then counts as No.
    ASSERT_TRUE(form.Pop_frmForm(stored));
    form.setText(kName, QStringLiteral("Dropped"));
    form.edited();
    dialogs.clear();
    EXPECT_TRUE(form.Pop_frmForm(fresh));
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    EXPECT_EQ(storedName(), QStringLiteral("Grant"));
    // The form now shows the new grant, so zero means the stored grant's lock was given back when
    // its edits were dropped.
    EXPECT_EQ(locks(), 0);
    EXPECT_NE(form.grantID(), long(grant));

    ASSERT_TRUE(form.Pop_frmForm(stored));
    // Second round: Yes is queued, but this amount is not a number, so the save that Yes starts
    // must fail.
    form.setText(kInitial, QStringLiteral("ten"));
    form.edited();
    dialogs.clear();
    dialogs.queueYes();
    // The call returns true although the new grant did not come up. The result alone does not tell
    // which grant is shown; grantID does.
    EXPECT_TRUE(form.Pop_frmForm(fresh));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Initial Grant must be numeric!")));
    EXPECT_EQ(form.grantID(), long(grant));
    EXPECT_TRUE(form.isChanged());
    EXPECT_EQ(locks(), 1);

    // Third round: the form still holds the grant and its lock from the failed save, so mending
    // the amount is enough and no new open is needed.
    form.setText(kInitial, QStringLiteral("1000"));
    form.setText(kName, QStringLiteral("Saved"));
    form.edited();
    dialogs.queueYes();
    EXPECT_TRUE(form.Pop_frmForm(fresh));
    EXPECT_EQ(storedName(), QStringLiteral("Saved"));
    EXPECT_EQ(locks(), 0);
    EXPECT_NE(form.grantID(), long(grant));
}

TEST_F(GrantDesk, ManualApplicationChecksBeforeItWrites)
{
    OrderGrantLogic form(services());
    // The second argument picks what grants are applied to: OrderDet for the order's lines,
    // OrderMisc for its misc charges.
    ASSERT_TRUE(form.Pop_frmForm(long(order), QStringLiteral("OrderDet")));
    EXPECT_EQ(form.draft().header, (std::array<QString, 3>{"A", "Pantry", "INV1"}));
    // Each case breaks one check and satisfies the others, so exactly one message is due. The last
    // asks for 10.01, one cent more than the 10 available but well below the line's cost of 30, so
    // only the available amount can stop it.
    struct Case
    {
        bool target, grant;
        const char *covers, *amount, *message;
    } cases[] = {
        {true, true, "Purchase Cost", "  ", "Amount cannot be blank!"},
        {false, true, "Purchase Cost", "1",
         "Unable to save. Either no Order Detail or no Grant "
         "selected!"},
        {true, false, "Purchase Cost", "1",
         "Unable to save. Either no Order Detail or no Grant "
         "selected!"},
        {true, true, "", "1", "Must have a cost type"},
        {true, true, "Purchase Cost", "12abc", "Amount must be a number!"},
        {true, true, "Purchase Cost", "10.01", "You cannot apply more than available!"},
    };
    for (const Case &c : cases) {
        // Loading the order again has to forget the target and grant chosen by the case before.
        // The second case depends on this: it picks no target, right after a case that did.
        form.Pop_frmForm(long(order), QStringLiteral("OrderDet"));
        if (c.target)
            form.chooseTarget(long(line), QStringLiteral("Beans"), QStringLiteral("Dry"),
                              Variant(30), Variant(5));
        // The last argument is the amount still available from the grant, the figure that the
        // limit check goes by.
        if (c.grant)
            form.chooseGrant(long(grant), QStringLiteral("Grant"), Variant(10));
        form.setCovers(QLatin1String(c.covers));
        form.setAmount(QLatin1String(c.amount));
        dialogs.clear();
        EXPECT_FALSE(form.SaveOrderGrant()) << c.amount;
        EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(c.message)}) << c.amount;
    }
    // The whole available amount goes; the order and the grant follow at once.
    form.setAmount(QStringLiteral("10.00"));
    // Target, grant and cost type are still those of the last case, because a refused save leaves
    // them in place. Only the amount went from 10.01 to 10.00, which uses up the allotment
    // exactly.
    EXPECT_TRUE(form.SaveOrderGrant());
    EXPECT_EQ(number(QStringLiteral("SELECT SumPCostGrant FROM tblOrder")), 10);
    EXPECT_EQ(number(QStringLiteral("SELECT Balance FROM tblGrantXAgency")), 0);

    // Remove All takes every grant off the order, lines and charges alike.
    quiv::grants::ApplyGrantToOrderMisc(data->connection(), long(misc), long(grant),
                                        Money::fromUnits(20000),
                                        {QStringLiteral("ann"), nowLocal()});
    // The charge just received 20000 units, or 2.00, and the line holds 10 from the save above.
    // This form is opened for misc charges, yet RemoveAll must clear both.
    OrderGrantLogic charges(services());
    charges.Pop_frmForm(long(order), QStringLiteral("OrderMisc"));
    dialogs.queueYes();
    EXPECT_TRUE(charges.RemoveAll());
    // Sums are compared and not row counts, so the test leaves open how an application is undone.
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Applied) FROM tblOrderDetGrant")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Applied) FROM tblOrderMiscGrant")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT SumPCostGrant + SumMiscCostGrant FROM tblOrder")), 0);
}

TEST_F(GrantDesk, TheWindowListsTheOrderAndTheGrantsOpenToTheAgency)
{
    registerOrderGrantForm(test::programContext());
    EXPECT_TRUE(test::programContext().forms().has(QStringLiteral("frmOrderGrant")));
    auto form = std::make_unique<frmOrderGrant>(services());
    ASSERT_TRUE(form->Pop_frmForm(long(order), QStringLiteral("OrderDet")));
    // The grant qualifies through its allotment for the order's agency.
    EXPECT_EQ(form->grantGrid()->rowCount(), 1);
    grid::BandTreeModel *lines = form->orderGrid()->bandModel();
    ASSERT_EQ(lines->topRowCount(), 1);
    // The window applies the active grant to the active line, so both grids need an active row
    // before the button is pressed.
    lines->setActiveRow(lines->topRow(0));
    form->grantGrid()->setActiveRow(0);
    form->amountBox()->setText(QStringLiteral("4"));
    form->logic().setCovers(QStringLiteral("Service Fee"));
    // Button 1 applies the grant. The 4 lies within the line's service fee of 5 and the 10 left
    // for the agency.
    form->cmdAction_Click(1);
    EXPECT_EQ(number(QStringLiteral("SELECT SumSFeeGrant FROM tblOrder")), 4);
    // The window loads again: the applied grant shows under its line.
    EXPECT_EQ(lines->childRowCount(lines->topRow(0)), 1);
}

TEST_F(GrantDesk, GrantSaveChecksThenWritesHeaderAllotmentsAndAudit)
{
    GrantLogic form(grantServices());
    OpenRequest request;
    request.selected = Variant(QStringLiteral("NewGrant"));
    ASSERT_TRUE(form.Pop_frmForm(request));
    form.setText(kRef, QStringLiteral("pool1"));
    // A pooled grant must start with money, so an initial amount of zero is refused at saving.
    form.setText(kInitial, QStringLiteral("0"));
    form.setCheck(kPooled, true);
    form.edited();
    EXPECT_FALSE(form.SaveGrant());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("This is a pooled grant. There should be an "
                                                "initial amount!")));
    // Saving accepts the amount written as currency, with the dollar sign and the thousands
    // separator.
    form.setText(kInitial, QStringLiteral("$1,000.00"));
    ASSERT_TRUE(form.SaveGrant());
    // The key exists only after the save, so it is read here and not before.
    const long pooled = form.grantID();
    // The allotment is inserted directly, with the pool's full 1000 and no balance. The next save
    // of the grant has to bring it up to date.
    db.data_db().execute(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, "
                                        "InitialGrant) VALUES (%1, %2, 1000)")
                             .arg(pooled)
                             .arg(agency));
    // Another clerk cannot open it meanwhile.
    GrantLogic other(grantServices(QStringLiteral("bob")));
    // This form belongs to bob, while ann's form still has the grant open after her save and so
    // still holds the lock.
    OpenRequest open;
    open.selected = Variant(qint64(pooled));
    dialogs.clear();
    EXPECT_FALSE(other.Pop_frmForm(open));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by ann.")});

    form.setText(kInitial, QStringLiteral("1200"));
    form.edited();
    ASSERT_TRUE(form.SaveGrant());
    // Raising the pool from 1000 to 1200 must reach the allotment: its initial amount and its
    // balance both become 1200, which adds up to 2400.
    EXPECT_EQ(number(QStringLiteral("SELECT InitialGrant + Balance FROM tblGrantXAgency WHERE "
                                    "GrantID = %1")
                         .arg(pooled)),
              2400);
    // The audit keeps the grant as it was before the second save, hence the old amount of 1000.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblGrantAudit WHERE InitialGrant = "
                                    "1000")),
              1);
    // The reference was typed as pool1 and is stored in capitals.
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT GrantRef FROM tblGrant WHERE GrantID = %1").arg(pooled))
            .toString(),
        QStringLiteral("POOL1"));

    // An agency adjustment needs its agency.
    form.setTab(kAdjustTab);
    // Adjustment mode 2 is meant for one agency and none is chosen, so button 11 must refuse it.
    form.setAdjustMode(2);
    form.setText(kAdjAmount, QStringLiteral("-25"));
    dialogs.clear();
    form.cmdAction_Click(11);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please Enter the Agency to Adjust!")});
    // Mode 0 needs no agency, so the same -25 goes through. The currency format shows a negative
    // amount in parentheses.
    form.setAdjustMode(0);
    form.cmdAction_Click(11);
    EXPECT_EQ(form.draft().txtFields[kAdjs], QStringLiteral("($25.00)"));
    // With an adjustment on the grant, the initial amount is no longer open for typing.
    EXPECT_FALSE(form.draft().initialEnabled);
}

TEST_F(GrantDesk, DeleteAndCopy)
{
    GrantLogic form(grantServices());
    OpenRequest request;
    request.selected = Variant(grant);
    ASSERT_TRUE(form.Pop_frmForm(request));
    // 10000 units put 1.00 of the grant on the order line. That one application is enough to block
    // the delete.
    quiv::grants::ApplyGrantToOrderDet(data->connection(), long(line), long(grant),
                                       quiv::grants::kPurchaseCost, Money::fromUnits(10000),
                                       {QStringLiteral("ann"), nowLocal()});
    dialogs.clear();
    // Button 1 deletes. No answer is queued because the refusal comes before any question, as the
    // single message below shows.
    EXPECT_FALSE(form.cmdAction_Click(1));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("There are Orders using this Grant! Cannot Delete!")});

    // A copy: the dates asked until they are dates, the next reference, the source's rows.
    dialogs.clear();
    dialogs.queueYes();
    // Three answers serve two dates. Month 13 is refused and the question repeated, 1/1/2027
    // becomes the effective date, and the blank leaves the expiry date NULL.
    for (const char *answer : {"13/45/2020", "1/1/2027", ""})
        dialogs.queueInput(QLatin1String(answer));
    // Button 12 copies the grant on screen, and the form then shows the copy.
    form.cmdAction_Click(12);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Invalid Date")));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Copy Complete! You can now make changes.")));
    EXPECT_NE(form.grantID(), long(grant));
    EXPECT_EQ(form.draft().txtFields[kName], QStringLiteral("Copy of Grant"));
    // The source has one allotment, so the copy gets one, carrying the dates just entered and not
    // those of the source.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblGrantXAgency WHERE GrantID = %1 AND "
                                    "Effective = '2027-01-01' AND Expires IS NULL")
                         .arg(form.grantID())),
              1);
    // One lock for two grants: the form moved on to the copy and must not keep the source locked.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblRecordLocks WHERE TableName = "
                                    "'tblGrant'")),
              1);

    // The copy has no use: Delete asks and removes it with its rows.
    dialogs.queueYes();
    EXPECT_TRUE(form.cmdAction_Click(1));
    // What remains is the source grant with its own allotment.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblGrant")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblGrantXAgency")), 1);
}

TEST_F(GrantDesk, TheGrantWindowOpensOnItsTabs)
{
    registerGrantForm(test::programContext());
    registerGrantList(test::programContext());
    EXPECT_TRUE(test::programContext().forms().has(QStringLiteral("frmGrant")));
    GrantLogic::Services s = grantServices();
    QStringList menus;
    // The stub records the call and opens no menu, so the list shows how often a menu was asked
    // for and with which keys. It holds a reference to the list, which is declared first and so
    // outlives the form.
    s.popUpMenu = [&](const QString &context, long grantID, long detailID, const QString &) {
        menus << QStringLiteral("%1 %2 %3").arg(context).arg(grantID).arg(detailID);
    };
    auto form = std::make_unique<frmGrant>(s);
    OpenRequest request;
    request.selected = Variant(grant);
    ASSERT_TRUE(form->open(request));
    // A grant that cannot be saved offers no menu.
    form->logic().setText(kRef, QString());
    // With the reference blanked this call must add nothing. The comparison below covers it, since
    // the list may hold only the entry from the second call.
    form->logic().contextMenu();
    form->logic().setText(kRef, QStringLiteral("G"));
    form->logic().contextMenu(QStringLiteral("AGrantAgency"), long(agency));
    EXPECT_EQ(menus, QStringList{QStringLiteral("AGrantAgency %1 %2").arg(grant).arg(agency)});
    // SetUp gave the grant one allotment and one category, hence one row on each tab.
    form->showTab(kAgenciesTab);
    EXPECT_EQ(form->tabRows(kAgenciesTab)->grid().topRowCount(), 1);
    form->showTab(kCategoriesTab);
    EXPECT_EQ(form->tabRows(kCategoriesTab)->grid().topRowCount(), 1);

    // Memos and user codes are added in their grids; a second code is refused plainly.
    GrantLogic &l = form->logic();
    form->showTab(kMemoTab);
    GrantTabRows &memos = *form->tabRows(kMemoTab);
    // A new memo row comes with the user and the date already filled in; only the comment is left
    // to type.
    QModelIndex row = memos.addRow();
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(memos.grid().value(row, QStringLiteral("UserID")).toString(), QStringLiteral("ann"));
    EXPECT_TRUE(memos.grid().value(row, QStringLiteral("MemoDate")).toDate().isValid());
    memos.grid().editValue(row, QStringLiteral("Comment"), Variant(QStringLiteral("Renewed")));
    // Edits stay in the grid until commit writes them, so the table is read only afterwards.
    EXPECT_TRUE(memos.commit());
    EXPECT_EQ(dataValue(QStringLiteral("SELECT UserID || ' ' || Comment FROM tblGrantMemo "
                                       "WHERE GrantID = $1"),
                        {grant})
                  .toString(),
              QStringLiteral("ann Renewed"));
    // Deleting works on the active row, and the answer to its question has to be waiting already.
    memos.grid().setActiveRow(memos.grid().topRow(0));
    dialogs.queueYes();
    EXPECT_TRUE(memos.deleteSelected());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblGrantMemo")), 0);
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('UserDefGrant', 'VIP', 'Very Important')"));
    form->showTab(kUserTab);
    GrantTabRows &codes = *form->tabRows(kUserTab);
    // Both passes enter the same code. The first commit stores it and the second must be refused.
    for (int i = 0; i < 2; ++i) {
        row = codes.addRow();
        ASSERT_TRUE(row.isValid()) << i;
        // The cell is given the code's name, the text a user sees, and not the stored key VIP.
        EXPECT_EQ(codes.grid().setData(codes.grid().cellIndex(row, QStringLiteral("CodeID")),
                                       QStringLiteral("Very Important")),
                  true);
        // Cleared in each pass, so that only messages from the second commit are left to check
        // after the loop.
        dialogs.clear();
        EXPECT_EQ(codes.commit(), i == 0);
    }
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("This code is already on this Grant!")});
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblGrantXUser")), 1);
    // The refused row stays until it is mended or undone; until then the tab is not left.
    form->showTab(kExcludeTab);
    // Leaving a tab commits its pending row first. That fails here, so the request for the
    // exclusions tab is ignored and the codes tab stays.
    EXPECT_EQ(l.draft().tab, kUserTab);
    // Button 3 undoes the pending row. After that the tab holds just the stored code and can be
    // left.
    form->cmdAction_Click(3);
    EXPECT_EQ(codes.grid().topRowCount(), 1);

    // One exclusion at a time goes, after the question; exactly that grant, type and code.
    db.data_db().execute(QStringLiteral("INSERT INTO tblGrantExclude (GrantID, CodeTypeID, "
                                        "CodeID) VALUES ($1, 'PrCls', 'A'), ($1, 'PrSecHar', "
                                        "'A')"),
                         {grant});
    form->showTab(kExcludeTab);
    grid::GridView *excl = form->tabGrid(kExcludeTab);
    ASSERT_EQ(excl->rowCount(), 2);
    dialogs.clear();
    // The first argument is the number of selected rows; any count but one must be turned down
    // before something is deleted.
    EXPECT_FALSE(l.deleteExclusion(2, QStringLiteral("PrCls"), QStringLiteral("A")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please select one row at a time!")});
    // The test does not rely on the order of the two rows, so it takes the type from whichever
    // comes first.
    const QString type =
        excl->cellValue(0, excl->columnIndex(QStringLiteral("CodeTypeID"))).toString();
    dialogs.queueYes();
    // Both exclusions have the code A and differ only in their type. Deleting by code alone would
    // remove the two of them and break the count of 1 below.
    EXPECT_TRUE(l.deleteExclusion(1, type, QStringLiteral("A")));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblGrantExclude WHERE CodeTypeID = '")
                     + type + QStringLiteral("'")),
              0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblGrantExclude")), 1);

    // Hard Copy prints the stored grant through the report runner (none on this desk).
    dialogs.clear();
    l.cmdAction_Click(5);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Crystal Reports 2008 Runtime is not properly installed "
                                         "on this PC! Please contact technical support!")});
}

TEST_F(GrantDesk, UserDefinedGroupsChangeThroughTheEditorAndGoWithTheirValues)
{
    // The rows form a chain: a group that allows a single entry, a field in the group, a dated set
    // for the grant, and a value of the field in that set. Each insert needs the key returned by
    // the one before it or by SetUp.
    const qint64 group = insert(QStringLiteral("INSERT INTO tblUserDefinedGroup (GroupName, "
                                               "MoreThanOneEntry) VALUES ('Reports', 0) "
                                               "RETURNING UserDefinedGroupID"));
    const qint64 field = insert(QStringLiteral("INSERT INTO tblUserDefined (UserDefinedType, "
                                               "UserDefinedGroupID, CodeName) VALUES "
                                               "('UserDefGrant', $1, 'Due') RETURNING "
                                               "UserDefinedID"),
                                {group});
    const qint64 hdr = insert(QStringLiteral("INSERT INTO tblUserDefinedHdr (EntityID, HDRDate) "
                                             "VALUES ($1, '2026-06-30') RETURNING "
                                             "UserDefinedHdrID"),
                              {grant});
    db.data_db().execute(QStringLiteral("INSERT INTO tblUserDefinedDet (UserDefinedHDRID, "
                                        "UserDefinedID, DataValue) VALUES ($1, $2, 'June')"),
                         {hdr, field});
    // The same group linked to the grant and, apart, to the agency.
    db.data_db().execute(QStringLiteral("INSERT INTO tblEntityXUserDefinedGroup (EntityID, "
                                        "UserDefinedGroupID, UserDefinedType) VALUES "
                                        "($1, $3, 'UserDefGrant'), ($2, $3, 'UserDefAgency')"),
                         {grant, agency, group});
    // The list and the registry are declared before the form because it reaches both through
    // references and pointers; they have to outlive it.
    QStringList editors;
    FormRegistry forms;
    // Stands in for the editor window. It notes that it was asked for and returns no widget, so
    // the test sees the request without a window opening.
    forms.add(QStringLiteral("frmUserDefined"), [&editors](const OpenRequest &r) -> QWidget * {
        editors.append(r.pass.value(QStringLiteral("PassHdrOrDet")).toString());
        return nullptr;
    });
    GrantLogic::Services s = grantServices();
    s.common.forms = &forms;
    auto form = std::make_unique<frmGrant>(s);
    OpenRequest request;
    request.selected = Variant(grant);
    ASSERT_TRUE(form->open(request));
    form->showTab(kGroupsTab);
    auto *tab = form->findChild<GrantGroupsTab *>();
    ASSERT_NE(tab, nullptr);
    grid::EditableTreeModel &g = tab->grid();
    ASSERT_EQ(g.topRowCount(), 1);
    // The group row has the dated set of 30 June as its one child.
    ASSERT_EQ(g.childRowCount(g.topRow(0)), 1);
    // The group's name is shown here but cannot be changed from the grant.
    EXPECT_FALSE(
        g.editValue(g.topRow(0), QStringLiteral("GroupName"), Variant(QStringLiteral("x"))));

    // One entry allowed and there: refused, nothing opened; a new link opens the editor.
    g.setActiveRow(g.topRow(0));
    // add(1) asks for one more entry in the active group. The group has MoreThanOneEntry at 0 and
    // already one dated set, so the refusal must come before the registry is used.
    tab->add(1);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("You can only have one entry for this group!")));
    EXPECT_TRUE(editors.isEmpty());
    // add(0) asks for a new group link instead, which the one-entry rule does not stop.
    tab->add(0);
    EXPECT_EQ(editors.size(), 1);

    // Deleting the group takes its values, dated set and link; the agency's link stays.
    g.setActiveRow(g.topRow(0));
    dialogs.queueYes();
    tab->removeSelected();
    EXPECT_EQ(g.topRowCount(), 0);
    EXPECT_EQ(number("SELECT count(*) FROM tblUserDefinedDet"), 0);
    EXPECT_EQ(number("SELECT count(*) FROM tblUserDefinedHdr"), 0);
    // Two links to the same group went in and one is left, so the delete cannot go by the group
    // alone; it has to tell the grant's link from the agency's.
    EXPECT_EQ(number("SELECT count(*) FROM tblEntityXUserDefinedGroup"), 1);
    // The field belongs to the group's definition and not to this grant, so it survives.
    EXPECT_EQ(number("SELECT count(*) FROM tblUserDefined"), 1);
}

TEST_F(GrantDesk, AllotmentsAndCategoriesAreEditedInPlaceWithTheirBeforeImages)
{
    // Canned and Frozen join the category Dry from SetUp. The grant covers only Dry so far, which
    // leaves one category to pick by hand and one for the choice of all.
    const qint64 canned = insert("INSERT INTO tblProductCat (ProductCatName) VALUES ('Canned') "
                                 "RETURNING ProductCatID");
    insert("INSERT INTO tblProductCat (ProductCatName) VALUES ('Frozen') RETURNING ProductCatID");
    // The two defaults differ on purpose: a new category row must show 1 and 0, which would not
    // prove a copy if both were equal.
    db.data_db().execute(QStringLiteral("UPDATE tblGrant SET CoversCosts = 1, CoversServiceFees "
                                        "= 0 WHERE GrantID = $1"),
                         {grant});
    auto form = openGrant(grantServices());
    ASSERT_NE(form, nullptr);

    // An allotment row: eligibility and the initial amount change in place; the balance
    // follows and the row as it was is audited, once per write.
    form->showTab(kAgenciesTab);
    GrantTabRows &agencies = *form->tabRows(kAgenciesTab);
    grid::EditableTreeModel &a = agencies.grid();
    ASSERT_EQ(a.topRowCount(), 1);
    QModelIndex row = a.topRow(0);
    EXPECT_EQ(a.value(row, QStringLiteral("Agency Name")).toString(), QStringLiteral("Pantry"));
    // Name and totals are worked out or kept elsewhere, so the grid must not offer them for
    // editing.
    for (const char *key : {"Agency Name", "Adjustments", "Used", "Balance"})
        EXPECT_FALSE(a.flags(a.cellIndex(row, QLatin1String(key))) & Qt::ItemIsEditable) << key;
    EXPECT_TRUE(a.flags(a.cellIndex(row, QStringLiteral("InitialGrant"))) & Qt::ItemIsEditable);
    a.setActiveRow(row);
    EXPECT_TRUE(a.editValue(row, QStringLiteral("Eligible"), Variant(qint64(0))));
    EXPECT_TRUE(
        a.editValue(row, QStringLiteral("InitialGrant"), Variant(QStringLiteral("$25.50"))));
    // A date typed as month/day/year is turned into a real date at midnight.
    a.editValue(row, QStringLiteral("Expires"), Variant(QStringLiteral("7/31/2026")));
    EXPECT_EQ(a.value(row, QStringLiteral("Expires")).toDate(),
              QDateTime(QDate(2026, 7, 31), QTime(0, 0)));
    dialogs.clear();
    // A bad date is refused at the cell. The edits already made in the row stay and are written by
    // the commit.
    EXPECT_FALSE(a.editValue(row, QStringLiteral("Effective"), Variant(QStringLiteral("soon"))));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please enter a valid date!")});
    EXPECT_TRUE(agencies.commit());
    // Nothing has been used yet, so the balance equals the new initial amount of 25.50.
    EXPECT_EQ(number("SELECT Balance FROM tblGrantXAgency"), 25.5);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT Expires FROM tblGrantXAgency")).toDate(),
              QDateTime(QDate(2026, 7, 31), QTime(0, 0)));
    // The audit row holds the values from before the write: still eligible, still 10.00. Several
    // cells changed, but a single commit leaves a single image.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT UserName || ' ' || EditMode || ' ' || Eligible "
                                       "|| ' ' || InitialGrant::numeric(9,2) FROM "
                                       "tblGrantXAgencyAudit"))
                  .toString(),
              QStringLiteral("ann Update 1 10.00"));
    // The grid shows the new balance without a reload; 255000 ten-thousandths are 25.50.
    EXPECT_EQ(a.value(row, QStringLiteral("Balance")).currencyScaled(), 255000);
    // Used, the initial amount stays as it is; deleting is the allotment window's.
    db.data_db().execute(QStringLiteral("UPDATE tblGrantXAgency SET Balance = 20"));
    // The balance was changed behind the grid's back. Going to another tab and returning loads the
    // rows again; without that the grid would still see 25.50 and an unused allotment.
    form->showTab(kCategoriesTab);
    form->showTab(kAgenciesTab);
    row = a.topRow(0);
    // A balance of 20 against an initial amount of 25.50 means part of it is used, so the initial
    // amount is now fixed.
    EXPECT_FALSE(a.editValue(row, QStringLiteral("InitialGrant"), Variant(QStringLiteral("30"))));
    a.setActiveRow(row);
    dialogs.clear();
    EXPECT_FALSE(agencies.deleteSelected());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Use the Agency form to delete an agency "
                                                          "from this grant!")});
    // Still the one image from the commit: neither the refused edit nor the refused delete left a
    // trace.
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblGrantXAgencyAudit"), 1);

    // A category picked takes the grant's defaults; "all" adds the missing ones after asking.
    form->showTab(kCategoriesTab);
    GrantTabRows &cats = *form->tabRows(kCategoriesTab);
    grid::EditableTreeModel &c = cats.grid();
    row = cats.addRow();
    ASSERT_TRUE(row.isValid());
    // Picking the category is what fills in the two coverage flags from the grant.
    EXPECT_TRUE(c.editValue(row, QStringLiteral("ProductCatID"), Variant(canned)));
    EXPECT_EQ(c.value(row, QStringLiteral("CoversCosts")).toLong(), 1);
    EXPECT_EQ(c.value(row, QStringLiteral("CoversServiceFees")).toLong(), 0);
    EXPECT_TRUE(cats.commit());
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblGrantXProdCatAudit"), 0); // a new row: no image
    row = cats.addRow();
    // The text all is not a category, so the cell refuses it. The question is not asked inside
    // this call but later from the event loop, which is why the answer can be queued after it and
    // processEvents must run.
    EXPECT_FALSE(c.editValue(row, QStringLiteral("ProductCatID"), Variant(QStringLiteral("all"))));
    dialogs.queueYes();
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        dialogs.wasShown(QStringLiteral("Do you want to ADD ALL Categories to this Grant?")));
    // Dry had the flag from SetUp, Canned took it from the grant, and Frozen was added by the
    // choice of all with the same default.
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblGrantXProdCat WHERE CoversCosts = 1"), 3);
    // Three rows and not four: the empty row in which all was typed is gone.
    EXPECT_EQ(c.topRowCount(), 3);
    // Changing a stored row leaves its before-image.
    row = c.topRow(0);
    c.setActiveRow(row);
    EXPECT_TRUE(c.editValue(row, QStringLiteral("Comment"), Variant(QStringLiteral("winter"))));
    EXPECT_TRUE(cats.commit());
    // The image shows the comment as it was, empty, and not the new text.
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblGrantXProdCatAudit WHERE Comment = ''"), 1);
}

// A category the grant has (stored, or in a row not yet written) is refused as it is chosen:
// the grid never shows a second row of it, and the grant keeps one.
TEST_F(GrantDesk, ACategoryTheGrantHasIsRefusedAsItIsChosen)
{
    // The helper is used for a plain SELECT here, as it returns the first value of whatever the
    // statement yields. SetUp stored a single category, so the value is certain.
    const qint64 stored = insert("SELECT ProductCatID FROM tblGrantXProdCat");
    const qint64 frozen = insert(
        "INSERT INTO tblProductCat (ProductCatName) VALUES ('Frozen') RETURNING ProductCatID");
    auto form = openGrant(grantServices());
    ASSERT_NE(form, nullptr);
    form->showTab(kCategoriesTab);
    GrantTabRows &cats = *form->tabRows(kCategoriesTab);
    grid::EditableTreeModel &c = cats.grid();
    ASSERT_EQ(c.topRowCount(), 1);
    const QString taken = QStringLiteral("This Category is already on this Grant!");

    QModelIndex row = cats.addRow();
    ASSERT_TRUE(row.isValid());
    dialogs.clear();
    // The check runs when the cell is set. Waiting for commit would let the grid show the same
    // category twice.
    EXPECT_FALSE(c.editValue(row, QStringLiteral("ProductCatID"), Variant(stored)));
    EXPECT_EQ(dialogs.texts(), QStringList{taken});
    // The refused value must not stay in the cell; null and empty text both count as nothing
    // chosen.
    EXPECT_TRUE(c.value(row, QStringLiteral("ProductCatID")).isNull()
                || c.value(row, QStringLiteral("ProductCatID")).toString().isEmpty());
    // Another category goes in; the stored row may take its own category again.
    EXPECT_TRUE(c.editValue(row, QStringLiteral("ProductCatID"), Variant(frozen)));
    // The test does not assume where the new row is placed. Of the two rows, the one that is not
    // the new one is the stored row.
    const QModelIndex first = c.topRow(0) == row ? c.topRow(1) : c.topRow(0);
    dialogs.clear();
    // Setting a row to the category it already has must pass, so the search for duplicates has to
    // leave out the row being edited.
    EXPECT_TRUE(c.editValue(first, QStringLiteral("ProductCatID"), Variant(stored)));
    // ... but not the one the new row, not yet written, holds.
    EXPECT_FALSE(c.editValue(first, QStringLiteral("ProductCatID"), Variant(frozen)));
    // One message for two edits: the first was accepted silently and only the second was refused.
    EXPECT_EQ(dialogs.texts(), QStringList{taken});
    EXPECT_TRUE(cats.commit());
    // Equal totals here and in the DISTINCT count below mean that no category is stored twice.
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblGrantXProdCat"), 2);
    EXPECT_EQ(number("SELECT COUNT(DISTINCT ProductCatID) FROM tblGrantXProdCat"), 2);
}

// A clerk changes an allotment in the grid while another applies the grant on an order: the
// grid's write waits for the grant and the balance counts both.
TEST_F(GrantDesk, AnAllotmentChangedInTheGridWhileTheGrantIsAppliedKeepsBoth)
{
    auto form = openGrant(grantServices());
    ASSERT_NE(form, nullptr);
    form->showTab(kAgenciesTab);
    GrantTabRows &agencies = *form->tabRows(kAgenciesTab);
    grid::EditableTreeModel &a = agencies.grid();
    const QModelIndex row = a.topRow(0);
    a.setActiveRow(row);
    // The edit is pending in the grid only. It was made against a balance without the other
    // clerk's application, which is what makes the commit below interesting.
    ASSERT_TRUE(a.editValue(row, QStringLiteral("InitialGrant"), Variant(QStringLiteral("30"))));

    // The other clerk gets a data server, connection and dialogs of his own. Two transactions at
    // once need two connections, and the thread must not share the fixture's.
    clsDataServer other;
    ScriptedDialogs otherDialogs;
    ASSERT_TRUE(other.OpenCon_Data());
    other.setDialogs(&otherDialogs);
    // Tells the main thread that the lock is held, or that the attempt has failed.
    std::atomic<bool> holding{false};
    std::string failure;
    std::thread applier([&] {
        try {
            PgConnection &c = other.connection();
            Transaction tx(c);
            // FOR UPDATE locks the grant's row until the transaction ends, so another writer that
            // wants this row has to wait.
            c.query(QStringLiteral("SELECT 1 FROM tblGrant WHERE GrantID = $1 FOR UPDATE"),
                    {grant});
            quiv::grants::ApplyGrantToOrderDet(c, long(line), long(grant),
                                               quiv::grants::kPurchaseCost, Money::fromUnits(40000),
                                               {QStringLiteral("bob"), nowLocal()});
            // The balance is worked out again inside the open transaction. Until the commit no
            // other connection can see it: 10 - 4 = 6.
            other.Update_Sum_Grant(long(grant), long(agency));
            // Set only after the lock is taken and the changes are made, so the grid's commit
            // cannot get in first.
            holding = true;
            // The pause gives the main thread time to run into the lock while the transaction is
            // still open.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            tx.commit();
        } catch (const std::exception &e) {
            // An exception that left the thread would end the whole program, so its text is kept
            // for the check after the join. The flag is set here too, or the main thread would
            // wait forever.
            failure = e.what();
            holding = true;
        }
    });
    // Starting the commit before the lock is held would test two separate writes and not two that
    // overlap.
    while (!holding)
        std::this_thread::yield();
    EXPECT_TRUE(agencies.commit());
    // The text in failure is not guarded, so it may be read only once the thread has finished.
    applier.join();
    EXPECT_EQ(failure, std::string());
    EXPECT_EQ(number("SELECT InitialGrant FROM tblGrantXAgency"), 30);
    // 30 from the grid less the 4 applied by bob. Ignoring his application would leave 30, and
    // losing the grid's change would leave 6.
    EXPECT_EQ(number("SELECT Balance FROM tblGrantXAgency"), 26);
    EXPECT_EQ(a.value(row, QStringLiteral("Balance")).currencyScaled(), 260000);
}

TEST_F(GrantDesk, TheLedgerAccountAndTheAgencyPickLists)
{
    // A site that uses the ledger chooses the account from the ledger's list.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ZARNGLInUse = 1"));
    dialogs.clear();
    {
        auto form = openGrant(grantServices());
        ASSERT_NE(form, nullptr);
        // The ledger is switched on but its tables do not exist yet. The window must say so and
        // open all the same.
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("Could not open GL! Is it installed?")});
        form->logic().Form_Unload();
    }
    // The tables have to exist before the next window opens, since it reads the accounts on
    // opening.
    gl::createLedgerSchema(data->connection());
    const QString g = gl::ledger(data->connection());
    // The company's reference must be the one this site reports, or the accounts would belong to
    // some other company. Passing both texts in one arg call fills the placeholders in a single
    // pass, so a percent sign in a value is not taken for a placeholder.
    db.data_db().execute(
        QStringLiteral("INSERT INTO %1.tblGLComp (CoID, CoRef) VALUES (1, %2); "
                       "INSERT INTO %1.tblGLAcct (CoID, AcctNo, MaskedAcct, AcctDesc) VALUES "
                       "(1, '4100', '4100-00', 'Grant income'), (1, '4200', '4200-00', 'Other')")
            .arg(g, sql::text(gl::companyRef(data->connection()))));
    dialogs.clear();
    GrantLogic::Services s = grantServices();
    lists::PickTargets targets;
    s.common.pickTargets = &targets;
    QStringList picks;
    // Plays the pick list: it writes the chosen agency to the form's second cmbFields control
    // through the shared targets, as well as returning it.
    s.pickList = [&](const QString &name, const QString &) {
        picks << name;
        targets.write({QStringLiteral("frmGrant"), QStringLiteral("cmbFields"), 1,
                       lists::PickWrite::Property::BoundValue, QString::number(agency)});
        return long(agency);
    };
    auto form = std::make_unique<frmGrant>(s);
    OpenRequest request;
    request.selected = Variant(grant);
    ASSERT_TRUE(form->open(request));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    QComboBox *accounts = form->glAccountList();
    ASSERT_EQ(accounts->count(), 2);
    // The list is searched by the account number it stores with each entry, not by the text shown.
    accounts->setCurrentIndex(accounts->findData(QStringLiteral("4200")));
    form->logic().edited();
    // Button 0 saves the grant; what is stored is the plain number 4200 and not the masked
    // 4200-00.
    form->cmdAction_Click(0);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT GLAcctID FROM tblGrant")).toString(),
              QStringLiteral("4200"));

    // "?" on the adjustment's agency list: the pick list's choice is the agency.
    form->open(request);
    form->showTab(kAdjustTab);
    // The question mark is sent as a key press, because the list reacts to the key itself.
    QTest::keyClick(form->adjustAgencyList(), Qt::Key_Question, Qt::ShiftModifier);
    EXPECT_EQ(picks, QStringList{QStringLiteral("GrantAgency")});
    // The choice arrives as the entry's key, so the grant can use it as if it had been picked by
    // hand.
    EXPECT_EQ(form->adjustAgencyList()->currentData().toLongLong(), agency);

    // The allotment window: "?" picks from the active agencies; a wrong reference is refused.
    const qint64 other = insert("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('B', "
                                "'Shelter') RETURNING AgencyID");
    frmGrantAgency allot(services(), long(grant), 0, nullptr,
                         [&](const QString &name, const QString &) {
                             picks << name;
                             return long(other);
                         });
    allot.agencyBox()->setEditText(QStringLiteral("?"));
    // Called directly in place of moving the focus away; this is the step that reads what was
    // typed.
    allot.agencyLeft();
    EXPECT_EQ(picks.last(), QStringLiteral("Grant Agency"));
    EXPECT_EQ(allot.agencyBox()->currentData().toLongLong(), other);
    // The name box follows the agency that was picked.
    EXPECT_EQ(allot.txtFields[2]->text(), QStringLiteral("Shelter"));
    dialogs.clear();
    allot.agencyBox()->setEditText(QStringLiteral("ZZ"));
    allot.agencyLeft();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Agency Reference is incorrect!")});
    // The lower-case b must find the agency stored as B.
    allot.agencyBox()->setEditText(QStringLiteral("b"));
    allot.agencyLeft();
    allot.txtFields[4]->setText(QStringLiteral("40"));
    EXPECT_TRUE(allot.SaveGrantAgency());
    // The filter on the second agency matters, as the first one's allotment of 10 is in the same
    // table.
    EXPECT_EQ(number("SELECT InitialGrant FROM tblGrantXAgency WHERE AgencyID = "
                     + QString::number(other)),
              40);
}

// A right click on the tab strip offers the grant's menu; on a tab grid only a selected row of
// categories, agencies or exclusions has a menu, and every other grid shows none at all (not
// the form's either). A nutrition exclusion kept as "07" shows its nutrition's description.
TEST_F(GrantDesk, ARightClickOnATabGridShowsOnlyTheMenuOfItsRows)
{
    const qint64 nutrition = insert("INSERT INTO tblNutrition (NutritionDescription) VALUES "
                                    "('Low sodium') RETURNING NutritionID");
    // The code is the key with a zero in front, 7 giving 07, so a plain text comparison with the
    // key would find nothing.
    const QString code = QStringLiteral("0%1").arg(nutrition);
    // One row for each tab that needs one, so that a missing menu cannot be blamed on an empty
    // grid. The keys go into the text because several commands are sent at once; the code is
    // quoted as it is text.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblGrantExclude (GrantID, CodeTypeID, CodeID) VALUES ($1, "
                       "'Product Nutrition Value', $2); INSERT INTO tblGrantMemo (GrantID, "
                       "MemoDate, UserID, Comment) VALUES ($1, '2026-03-01', 'ann', 'Renewed'); "
                       "INSERT INTO tblGrantXUser (GrantID, CodeID) VALUES ($1, 'VIP'); "
                       "INSERT INTO tblGrantAdjust (GrantID, AgencyID, Amount, GrantAgency, "
                       "AdjustDate, UserName) VALUES ($1, 0, 5, 'GrantOnly', '2026-03-01', "
                       "'ann')")
            .replace(QLatin1String("$1"), QString::number(grant))
            .replace(QLatin1String("$2"), sql::text(code)));
    const qint64 cat = insert("SELECT ProductCatID FROM tblGrantXProdCat");
    GrantLogic::Services s = grantServices();
    QStringList menus;
    s.popUpMenu = [&](const QString &context, long grantID, long detailID, const QString &c) {
        // The parts are joined with single blanks, so an empty last part leaves a blank at the
        // end. The expected texts keep that blank.
        menus << QStringLiteral("%1 %2 %3 %4").arg(context).arg(grantID).arg(detailID).arg(c);
    };
    auto form = openGrant(s);
    ASSERT_NE(form, nullptr);
    form->show();
    // The event is sent straight to the widget, with matching local and global positions, so no
    // real mouse is needed.
    const auto rightClick = [&](QWidget *w) {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &click);
    };
    // Returns the menus asked for since the last call and forgets them. Two menus from one click
    // would come out joined by a bar and fail the comparison.
    const auto shown = [&] {
        const QString m = menus.join(QLatin1Char('|'));
        menus.clear();
        return m;
    };
    // Categories and agencies pass their key as the third part. An exclusion has no such key: it
    // passes 0 there and its code at the end. An empty text means that no menu may appear, not
    // even the form's own.
    struct Case
    {
        int tab;
        bool select;
        QString menu;
    } cases[] = {
        {kCategoriesTab, true, QStringLiteral("AGrantProdCat %1 %2 ").arg(grant).arg(cat)},
        {kCategoriesTab, false, {}},
        {kAgenciesTab, true, QStringLiteral("AGrantAgency %1 %2 ").arg(grant).arg(agency)},
        {kAgenciesTab, false, {}},
        {kExcludeTab, true, QStringLiteral("AGrantExclude %1 0 %2").arg(grant).arg(code)},
        {kExcludeTab, false, {}},
        {kAdjustTab, true, {}},
        {kMemoTab, true, {}},
        {kMemoTab, false, {}},
        {kUserTab, true, {}},
        {kGeneralTab, true, {}},
    };
    for (const Case &k : cases) {
        form->showTab(k.tab);
        QWidget *viewport = nullptr;
        // Tabs come with one of two kinds of grid. Where there is no editable view, the plain grid
        // is used, and it has its own calls for rows and selection.
        if (grid::EditableTreeView *view = form->tabView(k.tab)) {
            grid::EditableTreeModel &g = form->tabRows(k.tab)->grid();
            ASSERT_GT(g.topRowCount(), 0) << k.tab;
            // The active row and the selection are separate, so both are set or cleared together.
            g.setActiveRow(k.select ? g.topRow(0) : QModelIndex());
            g.setSelectedRows(k.select ? QList<QModelIndex>{g.topRow(0)} : QList<QModelIndex>{});
            viewport = view->viewport();
        } else {
            grid::GridView *g = form->tabGrid(k.tab);
            // The plain grid loads its rows in the background; counting them earlier could find
            // none.
            g->waitForLoad();
            // The general tab is exempt because the setup puts no rows in its grid for certain.
            if (k.tab != kGeneralTab) {
                ASSERT_GT(g->rowCount(), 0) << k.tab;
            }
            g->setActiveRow(k.select && g->rowCount() > 0 ? 0 : -1);
            if (!k.select)
                g->clearSelection();
            // Qt delivers mouse and menu events of a scrolling view to its viewport, so the click
            // has to go there and not to the view.
            viewport = g->viewport();
        }
        rightClick(viewport);
        EXPECT_EQ(shown(), k.menu) << "tab " << k.tab << (k.select ? " selected" : "");
    }
    // The groups tab's grid has no menu; the tab strip and the form offer the grant's.
    form->showTab(kGroupsTab);
    // This grid is looked up by object name, since the groups tab is a widget of its own.
    auto *groups = form->findChild<grid::EditableTreeView *>(QStringLiteral("gridGroups"));
    ASSERT_NE(groups, nullptr);
    rightClick(groups->viewport());
    EXPECT_EQ(shown(), QString());
    form->showTab(kMemoTab);
    rightClick(form->findChild<QTabWidget *>()->tabBar());
    // The grant's own menu carries no detail key and no code, hence the 0 and the blank at the
    // end.
    EXPECT_EQ(shown(), QStringLiteral("Grant %1 0 ").arg(grant));
    rightClick(form.get());
    EXPECT_EQ(shown(), QStringLiteral("Grant %1 0 ").arg(grant));

    // The exclusion's code "07" names nutrition 7: the tab shows its description.
    form->showTab(kExcludeTab);
    grid::GridView *excl = form->tabGrid(kExcludeTab);
    EXPECT_EQ(excl->cellValue(0, excl->columnIndex(QStringLiteral("Exclude Code"))).toString(),
              QStringLiteral("Low sodium"));
    form->logic().Form_Unload();
}

TEST_F(GrantDesk, TheGrantWindowsKeepTheUsersLayouts)
{
    // Layout files are sent to a temporary folder for this test, so they do not mix with those of
    // the person running it. The folder is deleted when the object goes out of scope.
    QTemporaryDir home;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    {
        auto form = openGrant(grantServices());
        ASSERT_NE(form, nullptr);
        form->showTab(kAgenciesTab);
        GrantTabRows &agencies = *form->tabRows(kAgenciesTab);
        // Puts Balance in front of Agency Ref, which must write the layout file at once.
        agencies.moveColumn({QStringLiteral("Balance"), QStringLiteral("Agency Ref")});
        EXPECT_TRUE(QFile::exists(agencies.layoutFile()));
        EXPECT_TRUE(agencies.layoutFile().endsWith(QLatin1String("/frmGrantTab2.ugd")));
        // Going to another tab and back loads the grid again, so the order checked next has to
        // survive the reload.
        form->showTab(kCategoriesTab);
        form->showTab(kAgenciesTab);
        const grid::EditableTreeModel &a = agencies.grid();
        EXPECT_EQ(a.columnOrder(0).mid(0, 2),
                  (QStringList{QStringLiteral("Balance"), QStringLiteral("Agency Ref")}));
        // Key columns stay hidden whatever the layout says.
        EXPECT_TRUE(a.column(0, QStringLiteral("AgencyID"))->hidden);
        form->logic().Form_Unload();
    }
    // The application window keeps the grant grid's layout per type.
    {
        auto form = std::make_unique<frmOrderGrant>(services());
        ASSERT_TRUE(form->Pop_frmForm(long(order), QStringLiteral("OrderMisc")));
        grid::GridView *grants = form->grantGrid();
        grants->setColumnHidden(grants->columnIndex(QStringLiteral("GrantRef")), true);
        // The column was hidden by code, so the signal that reports a change made by the user is
        // sent by hand to have the layout saved.
        emit grants->userLayoutChanged();
        EXPECT_TRUE(QFile::exists(common::Get_UserFolder(QStringLiteral("ann"))
                                  + QStringLiteral("/frmOrderGrantOrderMisc.ugd")));
        // A second window of the same type must pick up the hidden column as it opens.
        auto again = std::make_unique<frmOrderGrant>(services());
        ASSERT_TRUE(again->Pop_frmForm(long(order), QStringLiteral("OrderMisc")));
        EXPECT_TRUE(again->grantGrid()->isColumnHidden(
            again->grantGrid()->columnIndex(QStringLiteral("GrantRef"))));
        // The order lines have a layout of their own: the column hidden for misc charges must
        // still show here.
        auto lines = std::make_unique<frmOrderGrant>(services());
        ASSERT_TRUE(lines->Pop_frmForm(long(order), QStringLiteral("OrderDet")));
        EXPECT_FALSE(lines->grantGrid()->isColumnHidden(
            lines->grantGrid()->columnIndex(QStringLiteral("GrantRef"))));
    }
    // The variable belongs to the whole process, so it is put back for the tests that follow.
    qputenv("XDG_DATA_HOME", before);
}

// Tab walks the header as it reads, left to right and row by row: reference, name, the three
// boxes under them, first priority, both dates (here without one), expires priority, ledger
// account, the amounts.
// "Grant Ref" is disabled for the whole run on a site that locks references with numbering on,
// whether the form first opens a stored grant or a new one.
TEST_F(GrantDesk, ASiteThatLocksReferencesKeepsTheGrantRefDisabled)
{
    // Only the two settings together disable the box: locking on and a starting number set. With
    // -1 as the start, or with locking off, the reference stays open.
    const struct
    {
        int lock;
        int begin;
        bool enabled;
    } sites[] = {{1, 100, false}, {1, -1, true}, {0, 100, true}};
    for (const auto &site : sites) {
        // Both orders are tried because the state set by the first grant must not leak into the
        // second one opened in the same window.
        for (const bool storedFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(site.lock) + " " + std::to_string(site.begin)
                         + (storedFirst ? ", a stored grant first" : ", a new grant first"));
            db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET LockReferences = $1, "
                                                "GrantRefBegin = $2"),
                                 {site.lock, site.begin});
            frmGrant form(grantServices());
            OpenRequest first, second;
            first.selected = storedFirst ? Variant(grant) : Variant(QStringLiteral("NewGrant"));
            second.selected = storedFirst ? Variant(QStringLiteral("NewGrant")) : Variant(grant);
            auto *ref = form.findChild<QLineEdit *>(QStringLiteral("txtFields0"));
            ASSERT_NE(ref, nullptr);
            for (const OpenRequest &r : {first, second}) {
                // Nothing is edited between the two opens, so the second raises no question about
                // changes.
                ASSERT_TRUE(form.open(r));
                // The widget and the draft are checked separately, as the window has to carry over
                // what the logic decided.
                EXPECT_EQ(ref->isEnabled(), site.enabled);
                EXPECT_EQ(form.logic().draft().refEnabled, site.enabled);
            }
            form.logic().Form_Unload();
        }
    }
}

TEST_F(GrantDesk, TabWalksTheGrantHeaderAsItReads)
{
    auto form = openGrant(grantServices());
    ASSERT_NE(form, nullptr);
    form->show();
    form->activateWindow();
    // Keyboard focus exists only in the active window. Without this wait focusWidget could be null
    // when the first key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // A compound control may give the focus to an inner widget without a name. The search then
    // climbs to the nearest parent that has one, so the control is listed under its own name.
    const auto nameOf = [](QWidget *w) {
        if (!w)
            return QStringLiteral("none");
        QString name = w->objectName();
        for (QWidget *p = w->parentWidget(); name.isEmpty() && p; p = p->parentWidget())
            name = p->objectName();
        return name;
    };
    auto *name = form->findChild<QLineEdit *>(QStringLiteral("txtFields1"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QStringList walked{nameOf(QApplication::focusWidget())};
    // Ten steps from the name field give the eleven names expected below. The key goes to
    // whichever widget has the focus at that moment.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << nameOf(QApplication::focusWidget());
    }
    EXPECT_EQ(walked.join(QLatin1Char(' ')).toStdString(),
              "txtFields1 chkFields0 chkFields1 chkFields4 cmbFields1 dtpFields0 dtpFields1 "
              "txtFields2 txtFields3 txtFields4 txtFields5");
}

// The grant's totals in the currency format, worked out from its applications: initial
// 1,000.00, adjustments 250.00, 300.00 used on a line and 50.00 on a misc charge. "Misc Used"
// stays empty only while the grant was never applied to a misc charge.
TEST_F(GrantDesk, TheGrantTotalsShowWhatItsApplicationsLeave)
{
    GrantLogic form(grantServices());
    OpenRequest request;
    request.selected = Variant(grant);
    // Opens the grant again for each check, so the totals are worked out from the tables as they
    // are now. EXPECT is used because ASSERT cannot be used in a function that returns a value.
    const auto totals = [&] {
        EXPECT_TRUE(form.Pop_frmForm(request));
        const auto &t = form.draft().txtFields;
        return QStringList{t[kInitial], t[kAdjs], t[kUsed], t[kBalance], t[kMiscUsed]}.join(
            QLatin1Char('|'));
    };
    // The amount kept in AccumInterest is what the window shows as adjustments.
    db.data_db().execute(QStringLiteral("UPDATE tblGrant SET AccumInterest = 250"));
    EXPECT_EQ(totals(), QStringLiteral("$1,000.00|$250.00|$0.00|$1,250.00|"));
    // Inserts the application directly and leaves the allotment's balance alone. The totals
    // therefore have to come from the application rows.
    const auto apply = [&](const char *table, const char *target, qint64 key, double amount) {
        db.data_db().execute(QStringLiteral("INSERT INTO %1 (%2, OrderID, GrantID, Applied) "
                                            "VALUES (%3, %4, %5, %6)")
                                 .arg(QLatin1String(table), QLatin1String(target))
                                 .arg(key)
                                 .arg(order)
                                 .arg(grant)
                                 .arg(amount));
    };
    apply("tblOrderDetGrant", "OrderDetID", line, 300);
    apply("tblOrderMiscGrant", "OrderMiscID", misc, 50);
    // Used is 300 + 50 = 350, which leaves 1,000 + 250 - 350 = 900. The misc charge is part of
    // Used and is shown once more by itself.
    EXPECT_EQ(totals(), QStringLiteral("$1,000.00|$250.00|$350.00|$900.00|$50.00"));
    // The charge is taken back by an opposite row. The two add up to zero, but rows exist, so Misc
    // Used reads $0.00 and not blank.
    apply("tblOrderMiscGrant", "OrderMiscID", misc, -50);
    EXPECT_EQ(totals(), QStringLiteral("$1,000.00|$250.00|$300.00|$950.00|$0.00"));
}

// Leaving "Initial" of a new grant fills the totals as the grant would stand; a grant on file
// keeps its own.
TEST_F(GrantDesk, LeavingTheInitialAmountOfANewGrantShowsItsBalance)
{
    GrantLogic form(grantServices());
    OpenRequest request;
    request.selected = Variant(QStringLiteral("NewGrant"));
    ASSERT_TRUE(form.Pop_frmForm(request));
    // The balance is taken from the number at the start of the text, up to the first character
    // that does not fit: 12.5 units gives 12.50, and 1,500.25 stops at the comma and gives 1. The
    // text stays as typed, except that a blank becomes 0.
    const struct
    {
        const char *typed, *initial, *balance;
    } cases[] = {{"", "0", "$0.00"},
                 {"1500.25", "1500.25", "$1,500.25"},
                 {"$1,500.25", "$1,500.25", "$0.00"},
                 {"1,500.25", "1,500.25", "$1.00"},
                 {"12.5 units", "12.5 units", "$12.50"},
                 {"abc", "abc", "$0.00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        form.setText(kInitial, QLatin1String(c.typed));
        // Stands for the focus leaving the field, which is when the totals are filled in.
        form.initialLeft();
        const auto &t = form.draft().txtFields;
        EXPECT_EQ(t[kInitial], QLatin1String(c.initial));
        EXPECT_EQ(t[kAdjs] + QLatin1Char('|') + t[kUsed], QStringLiteral("0|0"));
        EXPECT_EQ(t[kBalance], QLatin1String(c.balance));
    }
    // The same form now shows a grant on file. Leaving the field blank must neither put a 0 in it
    // nor touch the balance.
    request.selected = Variant(grant);
    ASSERT_TRUE(form.Pop_frmForm(request));
    form.setText(kInitial, QString());
    form.initialLeft();
    EXPECT_EQ(form.draft().txtFields[kInitial], QString());
    EXPECT_EQ(form.draft().txtFields[kBalance], QStringLiteral("$1,000.00"));

    // In the window: typed, then left with Tab.
    frmGrant window(grantServices(QStringLiteral("bob")));
    request.selected = Variant(QStringLiteral("NewGrant"));
    ASSERT_TRUE(window.open(request));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *initial = window.findChild<QLineEdit *>(QStringLiteral("txtFields4"));
    ASSERT_NE(initial, nullptr);
    initial->setFocus();
    // The field may already hold text; selecting it makes the typed 250 replace it.
    initial->selectAll();
    QTest::keyClicks(initial, QStringLiteral("250"));
    // Tab moves the focus away, and that alone must fill the balance box, without a direct call to
    // the logic.
    QTest::keyClick(initial, Qt::Key_Tab);
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("txtFields7"))->text(),
              QStringLiteral("$250.00"));
}

} // namespace
