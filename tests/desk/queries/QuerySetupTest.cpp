// The setup window of a query group: its lists, new, renamed and deleted queries, deleted
// conditions, the group's menu in the main window, and failures that leave it usable.
#include "desk/queries/QueryLogic.h"
#include "desk/queries/Registration.h"
#include "desk/queries/RunUserQuery.h"
#include "desk/queries/frmAddingNewQuery.h"
#include "desk/queries/frmQuery.h"
#include "desk/queries/frmQueryDet.h"
#include "desk/shell/Globals.h"
#include "desk/shell/frmMain.h"
#include "grid/GridView.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/queries/QueryFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::queries;

namespace {

// Adds to the query fixture a logic set to the donor group and two ways to look at results: the
// names in a list, and the number of rows a query has left in its tables. The logic is built with
// the fixture's own services, so menu refreshes are recorded in menusRebuilt unless a test puts in
// its own function.
class QuerySetup : public test::QueryDb
{
protected:
    QueryLogic logic(const QString &user = QStringLiteral("ann"))
    {
        QueryLogic l(queryServices(user));
        // The group decides which queries are listed, so it is set before the logic is handed out.
        l.setGroup(QStringLiteral("Donor"));
        return l;
    }

    static QStringList names(const Recordset &r)
    {
        // Keeps the order of the recordset, so a comparison checks the sorting too.
        QStringList out;
        for (int i = 0; i < r.RecordCount(); ++i)
            out << r.value(i, r.fieldIndex(QStringLiteral("UsersQueryName"))).toString();
        return out;
    }

    long rowsOf(long query)
    {
        // Adds up the query's own row, its conditions and ranges, and its display columns. A sum
        // of 0 means that nothing of it is left in the three tables.
        return count(QStringLiteral("SELECT (SELECT count(*) FROM tblUserQuery WHERE UserQueryID "
                                    "= $1) + (SELECT count(*) FROM tblUserQueryDet WHERE "
                                    "UserQueryID = $1) + (SELECT count(*) FROM "
                                    "tblUserQueryFields WHERE UserQueryID = $1)"),
                     {qint64(query)});
    }
};

TEST_F(QuerySetup, ListsOwnAndSharedQueriesButNotTheShippedOnes)
{
    addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QStringLiteral("Mine"));
    addQuery(QStringLiteral("bob"), test::kDonorsTemplate, QStringLiteral("Bob's"));
    addQuery(QStringLiteral("bob"), test::kDonorsTemplate, QStringLiteral("Shared"), false);
    // Belongs to the same user but uses another template, so it must not appear in the donor
    // group's list.
    addQuery(QStringLiteral("ann"), 2, QStringLiteral("Agencies"));
    // Bob's private query is left out, while the one he stored with Private off is listed for ann.
    EXPECT_EQ(names(logic().queries()),
              (QStringList{QStringLiteral("Mine"), QStringLiteral("Shared")}));
    // Shows that the shipped query does exist under the user name Standard. Its absence from the
    // list above is therefore the list's doing and not a lack of data.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblUserQuery WHERE UserName = "
                                   "'Standard' AND QueryTemplateID = 1")),
              1);
}

TEST_F(QuerySetup, NewRenameAndDeleteFollowTheMenuAsTheyShould)
{
    // The main window takes its forms and menu from the program context, so the registration has
    // to come before the window is made.
    registerUserQueries(test::programContext());
    // The main window of a user holding the donor query menu.
    addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
    for (const char *id : {"5", "51", "519"})
        db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                                           "VALUES ('CLERKS', $1, 1)"),
                            {QString::fromLatin1(id)});
    // Declared before the main window because the window's services hold a pointer to it.
    Globals gl;
    gl.gUserName = QStringLiteral("ann");
    frmMain::Services ms;
    ms.logic.data = data.get();
    ms.logic.sys = sys.get();
    ms.logic.dialogs = &dialogs;
    ms.logic.userName = QStringLiteral("ann");
    ms.globals = &gl;
    ms.forms = &test::programContext().forms();
    ms.menu = &test::programContext().menu();
    frmMain main(std::move(ms));
    ASSERT_TRUE(main.Form_Load());
    QMenu *band = main.band(QStringLiteral("mnuQueryDonor"));
    ASSERT_TRUE(band);
    // Writes each entry as name=text without the "&" marks and adds a note to disabled ones. One
    // comparison thus covers order, names, captions and state.
    auto tools = [band] {
        QStringList out;
        for (QAction *a : band->actions())
            out << a->objectName() + QLatin1Char('=') + a->text().remove(QLatin1Char('&'))
                       + (a->isEnabled() ? "" : " (greyed)");
        return out;
    };
    // The id is given out by the database, so it is looked up and not written down here.
    const QString standard =
        QStringLiteral("mnuQuery%1=Donors Basic")
            .arg(count(QStringLiteral("SELECT UserQueryID FROM tblUserQuery WHERE UserName = "
                                      "'Standard' AND QueryTemplateID = 1")));
    const QString edit = QStringLiteral("mnuQueryEditDonor=Edit Donor / Vendor");
    // Before the user has a query of their own, the menu holds the shipped one followed by the
    // edit entry.
    EXPECT_EQ(tools(), (QStringList{standard, edit}));

    UserQueryServices s = queryServices();
    // Replaces the recording function with the real refresh of the main window, so that the
    // changes below can be seen in its menu. This is done before the logic receives the services.
    s.refreshQueryMenu = [&main](const QString &group) { main.Refresh_QueryMenu(group); };
    QueryLogic l(s);
    l.setGroup(QStringLiteral("Donor"));
    // Without a template, or without a name, nothing is made.
    EXPECT_EQ(l.addQuery(QStringLiteral("Nothing"), QStringLiteral("0"), QStringLiteral("1")), 0);
    EXPECT_EQ(l.addQuery(QString(), QStringLiteral("1"), QStringLiteral("1")), 0);
    // Null texts stand for a cancelled dialog.
    EXPECT_EQ(l.addQuery(QStringLiteral("Cancelled"), QString(), QString()), 0);

    // The apostrophe has to come through the SQL and the menu caption unchanged.
    const long id =
        l.addQuery(QStringLiteral("O'Hara's donors"), QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_NE(id, 0);
    const QString mine = QStringLiteral("mnuQuery%1=O'Hara's donors").arg(id);
    // The new query is placed between the shipped one and the edit entry, without a separate call
    // to refresh the menu.
    EXPECT_EQ(tools(), (QStringList{standard, mine, edit}));

    // A rename shows in the menu only when it is built again.
    EXPECT_FALSE(l.changeQuery(id, QStringLiteral("Ignored"), QString()));
    // The second text is the Private flag, here switched off. The call before it has none and
    // changes nothing.
    EXPECT_TRUE(l.changeQuery(id, QStringLiteral("Renamed"), QStringLiteral("0")));
    EXPECT_EQ(names(l.queries()), QStringList{QStringLiteral("Renamed")});
    // The menu still shows the old caption, while the list, read from the database, already has
    // the new name.
    EXPECT_EQ(tools(), (QStringList{standard, mine, edit}));

    // Gives the query one condition, one range and one display column, so that the deletion has
    // something to remove in each table.
    addCondition(id, 1, QStringLiteral("City"), QStringLiteral("TEXT"), QStringLiteral("="),
                 QStringLiteral("Akron"));
    addRange(id, QStringLiteral("State"), QStringLiteral("TEXT"), QStringLiteral(">="),
             QStringLiteral("A"));
    addField(id, QStringLiteral("City"));
    // The answer is queued before the call because the question is asked inside it.
    dialogs.queueNo();
    EXPECT_FALSE(l.deleteQuery(id));
    // 1 query + 1 condition + 1 range + 1 display column = 4; after "No" all of them are still
    // there.
    EXPECT_EQ(rowsOf(id), 4);
    dialogs.queueYes();
    EXPECT_TRUE(l.deleteQuery(id));
    EXPECT_EQ(rowsOf(id), 0);
    EXPECT_EQ(dialogs.shown().last().text,
              QStringLiteral("Are your sure you want to delete this query?"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Delete Query"));
    // Unlike a rename, a deletion rebuilds the menu at once, and the entry disappears.
    EXPECT_EQ(tools(), (QStringList{standard, edit}));
}

TEST_F(QuerySetup, ADeletedConditionLeavesAGapAndAFailedDeleteKeepsEverything)
{
    const long q = addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QStringLiteral("Q"));
    for (int section : {1, 2, 3})
        addCondition(q, section, QStringLiteral("City"), QStringLiteral("TEXT"),
                     QStringLiteral("="), QStringLiteral("x"));
    QueryLogic l = logic();
    dialogs.queueYes();
    EXPECT_TRUE(l.deleteCondition(q, 2));
    EXPECT_EQ(dialogs.shown().last().text,
              QStringLiteral("Are your sure you want to delete this query condition?"));
    const Recordset left = l.conditions(q);
    ASSERT_EQ(left.RecordCount(), 2);
    // The second row left has section 3: the remaining conditions keep their numbers and do not
    // move up.
    EXPECT_EQ(left.value(1, left.fieldIndex(QStringLiteral("SectionID"))).toLong(), 3);

    // The query goes whole or not at all; the failure is told.
    db.data_db().execute(
        QStringLiteral("CREATE FUNCTION quiv_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'kept'; END $$;"
                       "CREATE TRIGGER keep BEFORE DELETE ON tblUserQuery FOR EACH ROW "
                       "EXECUTE FUNCTION quiv_refuse()"));
    // Empties the record of dialogs, so that the two counted below are the question and the error
    // message.
    dialogs.clear();
    dialogs.queueYes();
    EXPECT_FALSE(l.deleteQuery(q));
    // The query and its two remaining conditions. The trigger blocks only the query's own row, so
    // the conditions survive because the whole deletion is taken back.
    EXPECT_EQ(rowsOf(q), 3);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown()[1].text.contains(QStringLiteral("kept")));
    // Neither the deleted condition nor the failed deletion asked for a new menu.
    EXPECT_TRUE(menusRebuilt.isEmpty());
}

TEST_F(QuerySetup, TheWindowsButtonsActOnTheActiveRows)
{
    const long q = addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QStringLiteral("Q"));
    addCondition(q, 4, QStringLiteral("City"), QStringLiteral("TEXT"), QStringLiteral("="),
                 QStringLiteral("Akron"));
    QStringList openedForms;
    // Tells the two dialogs apart by their type. The condition window is only noted with its query
    // and section; the name window is filled in and confirmed.
    drive = [&](QDialog &d) {
        if (auto *det = qobject_cast<frmQueryDet *>(&d)) {
            openedForms << QStringLiteral("condition %1 %2")
                               .arg(det->logic().userQueryID())
                               .arg(det->logic().sectionID());
        } else if (auto *add = qobject_cast<frmAddingNewQuery *>(&d)) {
            // The old name is noted before it is overwritten, which proves that the dialog opened
            // with the current one.
            openedForms << QStringLiteral("query ") + add->txtFields->text();
            add->txtFields->setText(QStringLiteral("Renamed"));
            add->chkFields->setChecked(false);
            add->cmdAction[0]->click();
        }
    };
    frmQuery w(queryServices());
    // The window loads its lists for this group, so it is set before Form_Load().
    w.PassGroup = QStringLiteral("Donor");
    w.Form_Load();
    // The only query is active right after loading, without a click.
    ASSERT_EQ(w.activeQuery(), q);
    // The column is hidden but remains in the grid, where it can still be found by name.
    EXPECT_TRUE(w.gridOpen->isColumnHidden(w.gridOpen->columnIndex(QStringLiteral("UserQueryID"))));
    EXPECT_TRUE(w.gridConditions->isColumnHidden(
        w.gridConditions->columnIndex(QStringLiteral("FieldType"))));
    EXPECT_EQ(w.gridConditions->rowCount(), 1);

    // "&Change" needs a condition.
    w.cmdAction[1]->click();
    // No condition is active yet, so the button opened nothing.
    EXPECT_TRUE(openedForms.isEmpty());
    // This button opens the condition window for a new condition, which shows as section 0 in the
    // list below.
    w.cmdAction[3]->click();
    // Makes the condition with section 4 active, so the same button that did nothing before now
    // opens it.
    w.gridConditions->setActiveRow(0);
    w.cmdAction[1]->click();
    w.renameQuery();
    EXPECT_EQ(openedForms,
              (QStringList{QStringLiteral("condition %1 0").arg(q),
                           QStringLiteral("condition %1 4").arg(q), QStringLiteral("query Q")}));
    // Joins name and flag into one text: the new name, and 0 because the dialog unticked the box.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT UsersQueryName || '/' || Private FROM "
                                       "tblUserQuery WHERE UserQueryID = $1"),
                        {qint64(q)})
                  .toString(),
              QStringLiteral("Renamed/0"));
    // The template is shown when renaming, but it cannot be changed there.
    EXPECT_EQ(w.renameDialog()->cmbFields->currentText(), QStringLiteral("Donors Basic"));
    EXPECT_FALSE(w.renameDialog()->cmbFields->isEnabled());

    // The group's setup window through its edit key.
    QStringList setups;
    // The earlier function does not know the setup window, so another one takes its place. It
    // notes the group and the number of queries listed.
    drive = [&](QDialog &d) {
        if (auto *setup = qobject_cast<frmQuery *>(&d))
            setups << setup->PassGroup + QLatin1Char(' ')
                          + QString::number(setup->gridOpen->rowCount());
    };
    // An edit key opens the setup dialog and no result window, hence the null result.
    EXPECT_EQ(RunUserQuery(queryServices(), QStringLiteral("mnuQueryEditDonor")), nullptr);
    EXPECT_EQ(setups, QStringList{QStringLiteral("Donor 1")});
}

} // namespace
