/*
 * Checks the menu-group and menu-catalogue screens, mostly through their logic objects without
 * widgets and then through the real windows, driven by actions, key strokes and mouse clicks. A
 * test opens the logic on a prepared database, calls the handlers by button index, and compares
 * the lists the logic reports with the rows read back by direct SQL. Dialogs take their answers
 * from a queue, so a Yes must be queued before the call that asks.
 */
#include "console/users/MenuGroupLogic.h"
#include "console/users/MenuLogic.h"
#include "console/users/frmMenu.h"
#include "console/users/frmMenuGroup.h"
#include "tests/console/AdminFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console;
using namespace quiv::test;

namespace {

// A grant is one row of group, menu and connection. The seed gives BOSSES rows on connections 1
// and 2, so a statement that ignored SysID would show up as an extra or a lost grant.
class MenuGroups : public AdminDb
{
protected:
    void SetUp() override
    {
        prepare(false);
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) VALUES "
            "('BOSSES', '12', 2), ('BOSSES', '18', 2), ('BOSSES', '12', 1), ('STAFF', '11', 2)"));
        // Counted from the table instead of written as a number, so the expectations hold however
        // many menus the prepared database has.
        catalogue = sysValue(QStringLiteral("SELECT count(*) FROM tblMenu")).toLong();
    }

    // The logic of the window on connection 2, activated.
    MenuGroupLogic open()
    {
        // The 2 is the connection number and has to match the SysID of the seeded rows, otherwise
        // the window would show other groups.
        MenuGroupLogic logic({sys.get(), &dialogs, 2});
        logic.Form_Activate();
        return logic;
    }

    // Returns the granted menu IDs in text order, such as "12,18", so the order of insertion does
    // not matter. The aggregate over no rows is NULL, which becomes an empty string; a group
    // without grants therefore compares equal to QString().
    QString grants(const QString &group, long sysID = 2)
    {
        return sysValue(QStringLiteral("SELECT string_agg(MenuID, ',' ORDER BY MenuID) FROM "
                                       "tblMenuGroup WHERE GroupID = $1 AND SysID = $2"),
                        {group, qint64(sysID)})
            .toString();
    }

    // Builds a list entry with the same function the logic uses, so the tests select and compare
    // exact texts: menu 12 with the description "&Agency" gives "12- &Agency".
    QString item(const char *menuID)
    {
        const QString id = QString::fromLatin1(menuID);
        return MenuGroupLogic::itemText(
            id, sysValue(QStringLiteral("SELECT Description FROM tblMenu WHERE MenuID = $1"), {id})
                    .toString());
    }

    qint64 catalogue = 0;
};

TEST_F(MenuGroups, ActivationShowsTheFirstGroupOfTheConnection)
{
    MenuGroupLogic logic = open();
    EXPECT_EQ(logic.groups(), (QStringList{"BOSSES", "STAFF"}));
    EXPECT_EQ(logic.chosenGroup(), QStringLiteral("BOSSES"));
    EXPECT_EQ(logic.lstMenus(), (QStringList{item("12"), item("18")}));
    // The two lists split the catalogue: the two grants BOSSES has on this connection are missing
    // from the available ones. Its row on connection 1 must not count.
    EXPECT_EQ(logic.lstAvailMenus().size(), catalogue - 2);
    EXPECT_FALSE(logic.lstAvailMenus().contains(item("12")));
    EXPECT_EQ(MenuGroupLogic::itemKey(item("12")), QStringLiteral("12"));
    EXPECT_EQ(item("12"), QStringLiteral("12- &Agency"));

    logic.cmbGroupID_Click(QStringLiteral("STAFF"));
    EXPECT_EQ(logic.lstMenus(), (QStringList{item("11")}));
    EXPECT_EQ(logic.currentGroup(), QStringLiteral("STAFF"));
}

TEST_F(MenuGroups, ANewGroupIsStoredInCapitalsWithItsFirstGrant)
{
    MenuGroupLogic logic = open();
    // Starting a new group writes nothing yet. With no grants to subtract, the whole catalogue is
    // on offer.
    logic.cmdAction_Click(2); // New Group
    ASSERT_TRUE(logic.namingNewGroup());
    EXPECT_TRUE(logic.lstMenus().isEmpty());
    EXPECT_EQ(logic.lstAvailMenus().size(), catalogue);
    logic.txtGroupID_Change(QStringLiteral("clerks"));
    // The first grant is what puts the typed name on file and ends the naming state, so the name
    // has to be set before this call.
    logic.cmdAction1_Click(0, {item("15")});
    EXPECT_FALSE(logic.namingNewGroup());
    EXPECT_EQ(logic.chosenGroup(), QStringLiteral("CLERKS"));
    EXPECT_EQ(grants(QStringLiteral("CLERKS")), QStringLiteral("15"));
    // There is no SysID condition here on purpose: a count of 1 shows that the grant went to one
    // connection only.
    EXPECT_EQ(sysValue(QStringLiteral("SELECT count(*) FROM tblMenuGroup WHERE GroupID = "
                                      "'CLERKS'"))
                  .toLong(),
              1);
    EXPECT_EQ(
        sysValue(QStringLiteral("SELECT GroupID FROM tblMenuGroup WHERE MenuID = '15'")).toString(),
        QStringLiteral("CLERKS"));
    EXPECT_EQ(logic.lstMenus(), (QStringList{item("15")}));
    EXPECT_FALSE(logic.lstAvailMenus().contains(item("15")));

    // "<" takes a grant back.
    logic.cmdAction1_Click(2, {}, {item("15")});
    EXPECT_EQ(grants(QStringLiteral("CLERKS")), QString());
    EXPECT_TRUE(logic.lstAvailMenus().contains(item("15")));
}

TEST_F(MenuGroups, ANameAlreadyOnFileShowsThatGroup)
{
    MenuGroupLogic logic = open();
    logic.cmdAction_Click(2);
    // The mixed-case name has to match the stored STAFF, which shows that the comparison is made
    // on the capitalised form.
    logic.txtGroupID_Change(QStringLiteral("Staff"));
    // Index 1 would grant the whole catalogue, but the name clash stops it first, so STAFF still
    // holds only menu 11 afterwards.
    logic.cmdAction1_Click(1);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Already on File!"));
    EXPECT_EQ(logic.chosenGroup(), QStringLiteral("STAFF"));
    EXPECT_EQ(logic.lstMenus(), (QStringList{item("11")}));
    EXPECT_EQ(grants(QStringLiteral("STAFF")), QStringLiteral("11"));
}

TEST_F(MenuGroups, AllOfTheCatalogueAndDeletingTheGroup)
{
    MenuGroupLogic logic = open();
    logic.cmbGroupID_Click(QStringLiteral("STAFF"));
    // STAFF already holds menu 11, so only the rest may be added. The count must come to the
    // catalogue size, neither one more nor a failure on the existing row.
    logic.cmdAction1_Click(1); // ">>"
    EXPECT_EQ(sysValue(QStringLiteral("SELECT count(*) FROM tblMenuGroup WHERE GroupID = "
                                      "'STAFF' AND SysID = 2"))
                  .toLong(),
              catalogue);
    EXPECT_TRUE(logic.lstAvailMenus().isEmpty());

    // Nothing is queued for this question, which counts as a refusal, so all the rows remain.
    logic.cmdAction1_Click(3); // "<<", answered No
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("OK to Delete Group?"));
    EXPECT_EQ(sysValue(QStringLiteral("SELECT count(*) FROM tblMenuGroup WHERE GroupID = "
                                      "'STAFF'"))
                  .toLong(),
              catalogue);

    logic.cmbGroupID_Click(QStringLiteral("BOSSES"));
    dialogs.queueYes();
    logic.cmdAction_Click(1); // Delete Group
    EXPECT_EQ(grants(QStringLiteral("BOSSES")), QString());
    // Another connection's rows of the same group stay.
    EXPECT_EQ(grants(QStringLiteral("BOSSES"), 1), QStringLiteral("12"));
    // After the delete the list is read afresh and the choice moves to the group that is left.
    EXPECT_EQ(logic.groups(), (QStringList{"STAFF"}));
    EXPECT_EQ(logic.chosenGroup(), QStringLiteral("STAFF"));

    dialogs.queueYes();
    // Taking every grant from the last group removes the group as well: no group is chosen and the
    // whole catalogue is available again.
    logic.cmdAction1_Click(3);
    EXPECT_TRUE(logic.groups().isEmpty());
    EXPECT_TRUE(logic.chosenGroup().isEmpty());
    EXPECT_EQ(logic.lstAvailMenus().size(), catalogue);
    EXPECT_EQ(
        sysValue(QStringLiteral("SELECT count(*) FROM tblMenuGroup WHERE SysID = 2")).toLong(), 0);
}

TEST_F(MenuGroups, AGrantAddedElsewhereMeanwhileIsNoFailure)
{
    MenuGroupLogic logic = open();
    // The row is inserted behind the back of the open logic, whose list still offers menu 15.
    db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup VALUES ('BOSSES', '15', 2)"));
    // Menu 15 is already stored and 16 is not. The duplicate must neither raise a dialog nor keep
    // 16 from being written, so the result is 12, 15, 16 and 18.
    logic.cmdAction1_Click(0, {item("15"), item("16")});
    EXPECT_EQ(grants(QStringLiteral("BOSSES")), QStringLiteral("12,15,16,18"));
    EXPECT_EQ(dialogs.shown().size(), 0);
}

class MenuCatalogue : public AdminDb
{
protected:
    void SetUp() override { prepare(false); }

    MenuLogic open()
    {
        MenuLogic logic({sys.get(), &dialogs});
        logic.Form_Load();
        return logic;
    }

    // Finds a row by the key in column 0 and gives -1 when it is absent. Row numbers shift when
    // rows are added or deleted, so the tests look them up by key.
    int rowOf(const MenuLogic &logic, const QString &menuID)
    {
        for (int i = 0; i < logic.rowCount(); ++i)
            if (logic.value(i, 0).toString() == menuID)
                return i;
        return -1;
    }

    // Concatenating a NULL would make the whole text NULL, so a missing description is spelled out
    // as <null>. That also keeps it apart from an empty description.
    QString row(const QString &menuID)
    {
        return sysValue(QStringLiteral("SELECT MenuName || '|' || COALESCE(Description, '<null>') "
                                       "FROM tblMenu WHERE MenuID = $1"),
                        {menuID})
            .toString();
    }
};

TEST_F(MenuCatalogue, EditsAreWrittenWhenTheRowIsLeftOrSaved)
{
    MenuLogic logic = open();
    const int r = rowOf(logic, QStringLiteral("12"));
    ASSERT_GE(r, 0);
    EXPECT_EQ(logic.rowCount(), sysValue(QStringLiteral("SELECT count(*) FROM tblMenu")).toLong());
    // Columns are numbered 0 for the ID, 1 for the name and 2 for the description. The change
    // stays pending in the row until updateRow writes it.
    logic.setValue(r, 2, QStringLiteral("A&gencies"));
    EXPECT_TRUE(logic.pending(r));
    EXPECT_TRUE(logic.updateRow(r));
    EXPECT_EQ(row(QStringLiteral("12")), QStringLiteral("mnuMaintAgency|A&gencies"));

    // "New Menu" saves the active row and adds one for typing; "&Save and Close" writes it.
    int added = -1;
    // The result says whether the window may close: false for adding a row, true for a successful
    // save and close.
    EXPECT_FALSE(logic.cmdAction_Click(2, r, {}, &added));
    ASSERT_EQ(added, logic.rowCount() - 1);
    logic.setValue(added, 0, QStringLiteral("8300"));
    logic.setValue(added, 1, QStringLiteral("tabTest"));
    EXPECT_TRUE(logic.cmdAction_Click(0, added, {}));
    // The description was never typed, so it is stored as NULL and not as empty text.
    EXPECT_EQ(row(QStringLiteral("8300")), QStringLiteral("tabTest|<null>"));
}

TEST_F(MenuCatalogue, ARefusedRowKeepsTheWindowOpenAndIsDiscarded)
{
    MenuLogic logic = open();
    int added = -1;
    // With -1 there is no active row to save before the new one is added.
    logic.cmdAction_Click(2, -1, {}, &added);
    logic.setValue(added, 0, QStringLiteral("12")); // a key that exists
    logic.setValue(added, 1, QStringLiteral("mnuDuplicate"));
    // Taken while the added row is still in the list, so rows - 1 below means that the refused row
    // was dropped.
    const int rows = logic.rowCount();
    EXPECT_FALSE(logic.cmdAction_Click(0, added, {}));
    EXPECT_TRUE(logic.error());
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(logic.rowCount(), rows - 1);
    EXPECT_EQ(sysValue(QStringLiteral("SELECT count(*) FROM tblMenu WHERE MenuID = '12'")).toLong(),
              1);
    // "New Menu" after a refusal adds no row.
    const int r = rowOf(logic, QStringLiteral("11"));
    // Adding a row saves the active one first. Giving menu 11 the key of menu 12 makes that save
    // fail, so no row is added and the old key comes back.
    logic.setValue(r, 0, QStringLiteral("12"));
    EXPECT_FALSE(logic.cmdAction_Click(2, r, {}, &added));
    EXPECT_EQ(logic.rowCount(), rows - 1);
    EXPECT_EQ(logic.value(r, 0).toString(), QStringLiteral("11"));
}

TEST_F(MenuCatalogue, SelectedRowsAreDeletedAfterTheQuestion)
{
    MenuLogic logic = open();
    const QList<int> selected{rowOf(logic, QStringLiteral("910")),
                              rowOf(logic, QStringLiteral("920"))};
    // No answer is queued, so the delete is declined and both rows must still be there.
    logic.cmdAction_Click(1, selected[0], selected); // No
    EXPECT_EQ(sysValue(QStringLiteral("SELECT count(*) FROM tblMenu WHERE MenuID IN ('910', "
                                      "'920')"))
                  .toLong(),
              2);
    dialogs.queueYes();
    const int before = logic.rowCount();
    logic.cmdAction_Click(1, selected[0], selected);
    EXPECT_EQ(sysValue(QStringLiteral("SELECT count(*) FROM tblMenu WHERE MenuID IN ('910', "
                                      "'920')"))
                  .toLong(),
              0);
    EXPECT_EQ(logic.rowCount(), before - 2);
    EXPECT_EQ(rowOf(logic, QStringLiteral("910")), -1);
}

} // namespace

namespace {

// Runs the new-group steps through the widgets. The window's button arrays use the same indexes as
// the logic's handlers.
TEST_F(MenuGroups, TheWindowNamesANewGroupAndMovesTheSelection)
{
    frmMenuGroup form({sys.get(), &dialogs, 2});
    form.Form_Activate();
    EXPECT_EQ(form.cmbGroupID->count(), 2);
    EXPECT_EQ(form.lstMenus->count(), 2);

    form.cmdAction[2]->trigger(); // New Group
    // The text field and the combo box are pages of one stacked widget, so the field's parent
    // tells which of the two is in front.
    auto *stack = qobject_cast<QStackedWidget *>(form.txtGroupID->parentWidget());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), form.txtGroupID);
    QTest::keyClicks(form.txtGroupID, QStringLiteral("clerks"));
    const QList<QListWidgetItem *> found =
        form.lstAvailMenus->findItems(item("15"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // The click passes on the selected entries, so the selection has to be made first.
    found[0]->setSelected(true);
    QTest::mouseClick(form.cmdAction1[0], Qt::LeftButton);
    EXPECT_EQ(grants(QStringLiteral("CLERKS")), QStringLiteral("15"));
    EXPECT_EQ(stack->currentWidget(), form.cmbGroupID);
    EXPECT_EQ(form.cmbGroupID->currentText(), QStringLiteral("CLERKS"));
    ASSERT_EQ(form.lstMenus->count(), 1);
    EXPECT_EQ(form.lstMenus->item(0)->text(), item("15"));
}

TEST_F(MenuCatalogue, TheGridWritesARowWhenItIsLeft)
{
    frmMenu form({sys.get(), &dialogs});
    form.Form_Load();
    QAbstractItemModel *model = form.gridMenu->model();
    const int r = rowOf(form.logic(), QStringLiteral("12"));
    form.gridMenu->setCurrentIndex(model->index(r, 2));
    // Setting the data changes only the grid's copy; the table still holds the old description on
    // the next line.
    model->setData(model->index(r, 2), QStringLiteral("&Agencies"));
    EXPECT_EQ(row(QStringLiteral("12")), QStringLiteral("mnuMaintAgency|&Agency"));
    // Moving to another row triggers the write. This needs a row after menu 12 in the grid.
    form.gridMenu->setCurrentIndex(model->index(r + 1, 2));
    EXPECT_EQ(row(QStringLiteral("12")), QStringLiteral("mnuMaintAgency|&Agencies"));
}

} // namespace
