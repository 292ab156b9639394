/*
 * Runs the maintenance of user accounts against a prepared database, first through UserLogic alone
 * and then through the windows built on it. The fixture seeds the same warehouse, users and menu
 * groups before each of its tests; a test opens a loaded UserLogic, calls its handlers as a window
 * would, and compares the record shown, the dialog texts and the stored rows. Dialog answers are
 * queued before the call that asks, and a question without a queued answer counts as No. User rows
 * are read with sysValue and audit rows with count, because they sit behind different connections.
 * The password rules are checked from a plain table without a database.
 */
#include "console/core/Globals.h"
#include "console/shell/frmMain.h"
#include "console/users/UserLogic.h"
#include "console/users/frmMenu.h"
#include "console/users/frmUser.h"
#include "dataserver/PasswordHash.h"
#include "tests/console/AdminFixture.h"
#include "tests/console/ProgramContext.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console;
using namespace quiv::test;

namespace {

// Holds the seed data and helpers shared by the tests. The connections, the database handle and
// the recorded dialogs come from AdminDb, so a UserLogic opened here reports into the same dialogs
// object that the test reads.
class Users : public AdminDb
{
protected:
    void SetUp() override
    {
        // Has to come first: the inserts below already go through db.
        prepare(true);
        // The database assigns the ID, so it is taken from RETURNING and kept; the user rows below
        // and several expectations need the same value.
        warehouse = db.data_db()
                        .query(QStringLiteral("INSERT INTO tblWarehouse (WarehouseRef, "
                                              "WarehouseName) VALUES ('01', 'Main') "
                                              "RETURNING WarehouseID"))
                        .Fields(0)
                        .toLong();
        // The mixed case of these names matters. Ordered without regard to case, "admin" precedes
        // "Administrator", while a plain byte order would put the capital A first.
        addUser(QStringLiteral("admin"), QStringLiteral("ADMINISTRATOR"), 1,
                QStringLiteral("adminpw"), warehouse);
        addUser(QStringLiteral("Administrator"), QStringLiteral("ADMINISTRATOR"), 1,
                QStringLiteral("x"), warehouse);
        addUser(QStringLiteral("amy"), QStringLiteral("CLERKS"), 1, QStringLiteral("old"),
                warehouse);
        addUser(QStringLiteral("zed"), QStringLiteral("CLERKS"), 1, QStringLiteral("zzz"),
                warehouse);
        // Another connection's user of the same name never shows here.
        addUser(QStringLiteral("aaron"), QStringLiteral("CLERKS"), 2, {}, warehouse);
        // Gives connection 1 the two groups that the group list is expected to offer.
        db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup VALUES "
                                           "('CLERKS', '1', 1), ('ADMINISTRATOR', '1', 1)"));
    }

    // Builds a UserLogic for connection 1, loads it and hands it over ready for use. It is given
    // raw pointers to the fixture's connections and dialogs. A test passes another name to be
    // signed in as somebody else, or calls this again after changing rows to get a fresh read.
    UserLogic open(const QString &signedIn = QStringLiteral("admin"))
    {
        UserLogic logic({sys.get(), data.get(), &dialogs, signedIn, 1});
        logic.Form_Load();
        return logic;
    }

    // Reads the stored hash as it stands, for matchPassword to compare with a clear password. The
    // SysID condition is needed because a user name is unique only within its connection.
    QString hashOf(const QString &user)
    {
        return sysValue(QStringLiteral("SELECT HashPassword FROM tblUser WHERE UserName = $1 "
                                       "AND SysID = 1"),
                        {user})
            .toString();
    }

    // Takes the first value of a query on the data connection, where the audit rows are. User rows
    // need sysValue instead.
    qint64 count(const QString &sql, const QList<Variant> &params = {})
    {
        return dataValue(sql, params).toLong();
    }

    // ID of the seeded warehouse; zero until SetUp has inserted it.
    qint64 warehouse = 0;
};

TEST_F(Users, OpensOnTheFirstUserOfTheConnection)
{
    UserLogic logic = open();
    // "aaron" would sort first if users of connection 2 were included, so this list checks the
    // filter as well as the order.
    EXPECT_EQ(logic.userNames(), (QStringList{"admin", "Administrator", "amy", "zed"}));
    EXPECT_EQ(logic.record().cmbUserName, QStringLiteral("admin"));
    EXPECT_EQ(logic.record().cmbGroupID, QStringLiteral("ADMINISTRATOR"));
    EXPECT_EQ(logic.record().cmbWarehouse.toLong(), warehouse);
    EXPECT_EQ(logic.groups(), (QStringList{"ADMINISTRATOR", "CLERKS"}));
    // Filling the fields during loading must not count as an edit, or closing an untouched window
    // would ask about saving.
    EXPECT_FALSE(logic.changed());
}

TEST_F(Users, AnEmptyPasswordBoxKeepsTheStoredHash)
{
    UserLogic logic = open();
    logic.cmbUserName_Click(QStringLiteral("amy"));
    // The apostrophe must reach the table unaltered; it would end the string early if the name
    // were pasted into the SQL text.
    logic.txtFullName_Change(QStringLiteral("Amy O'Neil"));
    logic.setChanged();
    ASSERT_TRUE(logic.SaveUser());
    // The password box was not touched, so "old" must still match after the save.
    EXPECT_EQ(matchPassword(hashOf(QStringLiteral("amy")), QStringLiteral("old")),
              PasswordMatch::Right);
    EXPECT_EQ(
        sysValue(QStringLiteral("SELECT FullName FROM tblUser WHERE UserName = 'amy'")).toString(),
        QStringLiteral("Amy O'Neil"));
    EXPECT_FALSE(logic.changed());
}

TEST_F(Users, ATypedPasswordGoesToThatUserOnlyAndOnlyAsItsHash)
{
    UserLogic logic = open();
    logic.cmbUserName_Click(QStringLiteral("amy"));
    logic.txtPassword_Change(QStringLiteral("N3w#pass"));
    // Choosing another user saves the one left.
    logic.cmbUserName_Click(QStringLiteral("zed"));
    // The new password belongs to amy, who was shown while it was typed. If the record moved on to
    // zed before saving, it would land on the wrong account.
    EXPECT_EQ(matchPassword(hashOf(QStringLiteral("amy")), QStringLiteral("N3w#pass")),
              PasswordMatch::Right);
    EXPECT_EQ(matchPassword(hashOf(QStringLiteral("zed")), QStringLiteral("zzz")),
              PasswordMatch::Right);
    // The box must be empty after the change of user; text left in it would be saved as zed's
    // password next.
    EXPECT_TRUE(logic.record().txtPassword.isEmpty());
    // Looks in both password columns and for every connection, so a clear copy anywhere in tblUser
    // is found.
    EXPECT_EQ(sysValue(QStringLiteral("SELECT count(*) FROM tblUser WHERE HashPassword = "
                                      "'N3w#pass' OR Password = 'N3w#pass'"))
                  .toLong(),
              0);
}

TEST_F(Users, ANewUserWithAnEmptyPasswordIsRefusedWithTheRulesMessage)
{
    UserLogic logic = open();
    logic.cmdAction_Click(2); // New User
    ASSERT_TRUE(logic.enteringNewUser());
    logic.txtUserName_Change(QStringLiteral("newbie"));
    logic.cmbGroupID_Change(QStringLiteral("CLERKS"));
    // A new connection asks for eight characters.
    for (const char *typed : {"", "a", "seven77"}) {
        // The values have 0, 1 and 7 characters, all short of eight, so the same message is due
        // each time. A refusal keeps the entry open, which lets the loop simply type the next
        // value.
        logic.txtPassword_Change(QString::fromLatin1(typed));
        EXPECT_FALSE(logic.SaveUser()) << typed;
        EXPECT_EQ(dialogs.texts().last(),
                  QStringLiteral("New password must be at least 8 characters long! Please try "
                                 "again."))
            << typed;
    }
    EXPECT_TRUE(logic.enteringNewUser());
    EXPECT_EQ(
        sysValue(QStringLiteral("SELECT count(*) FROM tblUser WHERE UserName = 'newbie'")).toLong(),
        0);

    // The connection's own rules apply; a password that obeys them is stored as its hash.
    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET PasswordMinChars = 6, "
                                       "PasswordNumbers = 1 WHERE SysID = 1"));
    // The minimum changed from 8 to 6 after the form was loaded, so the message below also shows
    // that saving uses the rules as stored now. "abc" lacks a digit too, but the length is
    // reported first.
    logic.txtPassword_Change(QStringLiteral("abc"));
    EXPECT_FALSE(logic.SaveUser());
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("New password must be at least 6 characters long! Please try "
                             "again."));
    // Seven characters with one digit: enough under the new rules, though too short under the
    // former minimum of eight.
    logic.txtPassword_Change(QStringLiteral("abcdef1"));
    ASSERT_TRUE(logic.SaveUser());
    EXPECT_FALSE(logic.enteringNewUser());
    // After a successful save the new user becomes the one shown.
    EXPECT_EQ(logic.record().cmbUserName, QStringLiteral("newbie"));
    EXPECT_EQ(matchPassword(hashOf(QStringLiteral("newbie")), QStringLiteral("abcdef1")),
              PasswordMatch::Right);
    // The group chosen for it, and the warehouse of the user shown before.
    EXPECT_EQ(sysValue(QStringLiteral("SELECT GroupID || ':' || WarehouseID FROM tblUser "
                                      "WHERE UserName = 'newbie' AND SysID = 1"))
                  .toString(),
              QStringLiteral("CLERKS:%1").arg(warehouse));
}

TEST_F(Users, ANewUserKeepsTheGroupOfTheUserShownBeforeUnlessItIsTheAdministrators)
{
    UserLogic logic = open();
    logic.cmbUserName_Click(QStringLiteral("amy")); // of the CLERKS group
    logic.cmdAction_Click(2);
    ASSERT_TRUE(logic.enteringNewUser());
    // The group is carried over from amy without being chosen; the save below relies on that, as
    // cmbGroupID_Change is not called.
    EXPECT_EQ(logic.record().cmbGroupID, QStringLiteral("CLERKS"));
    logic.txtUserName_Change(QStringLiteral("newbie"));
    logic.txtPassword_Change(QStringLiteral("long-enough"));
    ASSERT_TRUE(logic.SaveUser()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(sysValue(QStringLiteral("SELECT GroupID FROM tblUser WHERE UserName = 'newbie'"))
                  .toString(),
              QStringLiteral("CLERKS"));
}

TEST_F(Users, ANewUserStartsWithoutAGroupAndIsNotSavedWithoutOne)
{
    UserLogic logic = open(); // shows "admin", of the ADMINISTRATOR group
    ASSERT_EQ(logic.record().cmbGroupID, QStringLiteral("ADMINISTRATOR"));
    logic.cmdAction_Click(2);
    // The administrators' group is the exception to carrying values over: it is blanked, while the
    // warehouse of the same user is kept.
    EXPECT_TRUE(logic.record().cmbGroupID.isEmpty());
    EXPECT_FALSE(logic.record().cmbWarehouse.isNull());
    logic.txtUserName_Change(QStringLiteral("newbie"));
    logic.txtPassword_Change(QStringLiteral("long-enough"));
    for (const char *group : {"", "  "}) {
        logic.cmbGroupID_Change(QString::fromLatin1(group));
        // Emptied in each round so that the comparison below sees just the messages of this one
        // save.
        dialogs.clear();
        EXPECT_FALSE(logic.SaveUser());
        // Two spaces are refused like an empty text, so a group made of blanks does not get past
        // the check.
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Menu Group cannot be blank!")});
        EXPECT_TRUE(logic.wantsGroupFocus());
        EXPECT_TRUE(logic.enteringNewUser());
    }
    EXPECT_EQ(
        sysValue(QStringLiteral("SELECT count(*) FROM tblUser WHERE UserName = 'newbie'")).toLong(),
        0);
    // An administrator is made only by choosing the group.
    logic.cmbGroupID_Change(QStringLiteral("ADMINISTRATOR"));
    ASSERT_TRUE(logic.SaveUser()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(sysValue(QStringLiteral("SELECT GroupID FROM tblUser WHERE UserName = 'newbie'"))
                  .toString(),
              QStringLiteral("ADMINISTRATOR"));
    // A user stored without a group (from before) is still saved as it is.
    db.sys_db().execute(QStringLiteral("UPDATE tblUser SET GroupID = NULL WHERE UserName = 'zed'"));
    logic.cmbUserName_Click(QStringLiteral("zed"));
    // Any edit will do here. The row already exists, so the demand for a group that stops a new
    // entry does not apply to it.
    logic.txtFullName_Change(QStringLiteral("Zed"));
    EXPECT_TRUE(logic.SaveUser()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

// Checks the order in which broken rules are reported: length, characters that are not allowed,
// then special characters, numbers and capital letters. An empty message means the password is
// accepted.
TEST(PasswordRules, FirstBrokenRuleIsTold)
{
    // Minimum length 6, and one each of special characters, numbers and capital letters. "abcdef"
    // meets the length exactly and breaks the other three, so the first of those is told; each
    // following row repairs one more until "Abc#de1" passes.
    const PasswordRules all{6, 1, 1, 1};
    // A minimum of 0 behaves like 1, as the first two rows expect the same message for an empty
    // password.
    const struct
    {
        const char *password;
        PasswordRules rules;
        const char *message;
    } rows[] = {
        {"", {0, 0, 0, 0}, "New password must be at least 1 character long! Please try again."},
        {"", {1, 0, 0, 0}, "New password must be at least 1 character long! Please try again."},
        {"a", {2, 0, 0, 0}, "New password must be at least 2 characters long! Please try again."},
        {"ab'c",
         {6, 0, 0, 0},
         "New password must be at least 6 characters long! Please try again."},
        {"abc def", {1, 0, 0, 0}, "Character ' ' is not allowed in a password"},
        {"ab_cd", {1, 0, 0, 0}, "Character '_' is not allowed in a password"},
        {"abcdef", all, "You do not have the required number of Special characters!"},
        {"abc#def", all, "You do not have the required number of Number characters!"},
        {"abc#de1", all, "You do not have the required number of Capital letters!"},
        {"Abc#de1", all, ""},
        {"lowercase", {1, 0, 0, 0}, ""},
    };
    for (const auto &r : rows) {
        // Names the password of the failing row in the test output, since all rows share one
        // expectation.
        SCOPED_TRACE(r.password);
        EXPECT_EQ(checkPasswordRules(QString::fromUtf8(r.password), r.rules).message,
                  QString::fromUtf8(r.message));
    }
}

// An audit row keeps the value the right had before the change: granting it writes 0, taking it
// away writes 1. Saves without a change of the right add nothing, so the four saves here leave
// three rows.
TEST_F(Users, TheOverrideRightWritesOneAuditRowPerChange)
{
    // The comment text ends with the name of the signed-in user, not of the user edited, so it
    // depends on open() signing in "admin".
    const QString audit = QStringLiteral(
        "SELECT count(*) FROM tblFoodbankAudit WHERE UserName = $1 AND TransDatesOverride = $2 "
        "AND Comment = 'tblUser change to Allow Override of Orvindale Close Date by admin'");
    UserLogic logic = open();
    logic.cmbUserName_Click(QStringLiteral("amy"));
    logic.chkFields_Click(UserLogic::kOverrideFlag, true);
    ASSERT_TRUE(logic.SaveUser());
    EXPECT_EQ(count(audit, {QStringLiteral("amy"), 0}), 1);
    EXPECT_EQ(sysValue(QStringLiteral("SELECT TransDatesOverride FROM tblUser WHERE UserName = "
                                      "'amy'"))
                  .toLong(),
              1);

    ASSERT_TRUE(logic.SaveUser()); // no change of the right: no row
    // Counts without a filter, so an extra row with other contents would be noticed too.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFoodbankAudit")), 1);

    logic.chkFields_Click(UserLogic::kOverrideFlag, false);
    ASSERT_TRUE(logic.SaveUser());
    EXPECT_EQ(count(audit, {QStringLiteral("amy"), 1}), 1);

    // A new user has no earlier value; being created with the right counts as a change from 0 and
    // is audited like one.
    logic.cmdAction_Click(2);
    logic.txtUserName_Change(QStringLiteral("nina"));
    logic.txtPassword_Change(QStringLiteral("secret-1"));
    logic.cmbGroupID_Change(QStringLiteral("CLERKS"));
    logic.chkFields_Click(UserLogic::kOverrideFlag, true);
    ASSERT_TRUE(logic.SaveUser());
    EXPECT_EQ(count(audit, {QStringLiteral("nina"), 0}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFoodbankAudit")), 3);
}

TEST_F(Users, AUserRowAndItsAuditRowAreWrittenTogetherOrNotAtAll)
{
    UserLogic logic = open();
    logic.cmbUserName_Click(QStringLiteral("amy"));
    // Another administrator changes the row meanwhile: the write must fail, and with it the
    // audit row.
    db.sys_db().execute(QStringLiteral("UPDATE tblUser SET GroupID = 'BOSSES' WHERE UserName = "
                                       "'amy'"));
    logic.chkFields_Click(UserLogic::kOverrideFlag, true);
    EXPECT_FALSE(logic.SaveUser());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Row cannot be located for updating. Some values "
                                                "may have been changed since it was last read.")));
    // User and audit row go through different connections, so a refused user row has to undo the
    // audit row as well.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFoodbankAudit")), 0);
    // Group and right are read as one text: "BOSSES" followed by 0 means the other administrator's
    // change stands and the right was not granted.
    EXPECT_EQ(sysValue(QStringLiteral("SELECT GroupID || TransDatesOverride FROM tblUser WHERE "
                                      "UserName = 'amy'"))
                  .toString(),
              QStringLiteral("BOSSES0"));
    // The user is shown as stored now.
    EXPECT_EQ(logic.record().cmbGroupID, QStringLiteral("BOSSES"));
    // The refused tick is dropped when the user is read again, so the window does not show a right
    // that is not stored.
    EXPECT_FALSE(logic.record().chkFields[UserLogic::kOverrideFlag]);

    // A duplicate name in the connection writes nothing either; it says which name is taken
    // and keeps the entry for another name.
    logic.cmdAction_Click(2);
    // Differs from the seeded "zed" only in case, and still counts as taken.
    logic.txtUserName_Change(QStringLiteral("ZED"));
    logic.txtPassword_Change(QStringLiteral("pass-word"));
    logic.cmbGroupID_Change(QStringLiteral("CLERKS"));
    // Ticked so that a row in the audit table would betray a partial write; without it the count
    // below would be zero in any event.
    logic.chkFields_Click(UserLogic::kOverrideFlag, true);
    EXPECT_FALSE(logic.SaveUser());
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("The user name ZED is already in use. Enter another one."));
    EXPECT_TRUE(logic.enteringNewUser());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFoodbankAudit")), 0);
}

// A refused save reads the users again; when that fails too, the window says it shows them as
// read before instead of passing them off as stored.
TEST_F(Users, AUserListThatCannotBeReadAgainAfterARefusedSaveIsSaid)
{
    UserLogic logic = open();
    logic.cmbUserName_Click(QStringLiteral("amy"));
    // Makes the coming save fail, as the stored group no longer matches the one loaded.
    db.sys_db().execute(QStringLiteral("UPDATE tblUser SET GroupID = 'BOSSES' WHERE UserName = "
                                       "'amy'"));
    // Reading the users needs this table for the failed sign-ins, so the read that follows the
    // refused save fails while tblUser itself stays usable.
    db.sys_db().execute(QStringLiteral("ALTER TABLE tblSignInAttempt RENAME TO tblAttemptAway"));
    logic.chkFields_Click(UserLogic::kOverrideFlag, true);
    EXPECT_FALSE(logic.SaveUser());
    db.sys_db().execute(QStringLiteral("ALTER TABLE tblAttemptAway RENAME TO tblSignInAttempt"));
    // First the refusal, then the failed read. The check must stop the test on a wrong count,
    // because the next one indexes the second text.
    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(
        dialogs.texts()[1].startsWith(QStringLiteral("The users could not be read again (")))
        << dialogs.texts()[1].toStdString();
    // The record still has the group read at the start, whereas the table holds BOSSES; the second
    // message tells the user about that difference.
    EXPECT_EQ(logic.record().cmbGroupID, QStringLiteral("CLERKS"));
    EXPECT_EQ(sysValue(QStringLiteral("SELECT GroupID || TransDatesOverride FROM tblUser WHERE "
                                      "UserName = 'amy'"))
                  .toString(),
              QStringLiteral("BOSSES0"));
}

TEST_F(Users, TheAdministratorAccountCannotBeDeleted)
{
    UserLogic logic = open();
    // Neither of the other refusals fits this user: "admin" is signed in, and "admin" also remains
    // as an administrator. The account is protected by its name.
    logic.cmbUserName_Click(QStringLiteral("Administrator"));
    logic.cmdAction_Click(1);
    EXPECT_EQ(dialogs.shown().last().text, QStringLiteral("You cannot delete the Administrator!"));
    EXPECT_EQ(dialogs.shown().last().icon, Dialogs::Icon::Critical);
    EXPECT_EQ(sysValue(QStringLiteral("SELECT count(*) FROM tblUser WHERE UserName = "
                                      "'Administrator'"))
                  .toLong(),
              1);
}

TEST_F(Users, TheWindowShowsEachUsersFailedSignInsAndADeletedUserTakesThemAlong)
{
    // The row for zed belongs to connection 2, so zed must show 0 here; admin has no row at all
    // and shows 0 as well.
    db.sys_db().execute(QStringLiteral("INSERT INTO tblSignInAttempt (UserName, SysID, Failures) "
                                       "VALUES ('amy', 1, 7), ('zed', 2, 3)"));
    UserLogic logic = open();
    const QList<QPair<const char *, int>> rows = {{"amy", 7}, {"zed", 0}, {"admin", 0}};
    for (const auto &[user, failures] : rows) {
        SCOPED_TRACE(user);
        logic.cmbUserName_Click(QString::fromLatin1(user));
        EXPECT_EQ(logic.record().signInFailures, failures);
    }
    logic.cmbUserName_Click(QStringLiteral("amy"));
    // Must be queued before the deletion is started, which asks for confirmation.
    dialogs.queueYes();
    logic.cmdAction_Click(1);
    // This runs on the data connection, so the table is qualified with the name from db.sys(). The
    // SysID condition leaves out zed's row of connection 2, which is not affected by deleting amy.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1.tblSignInAttempt WHERE SysID = 1")
                        .arg(db.sys())),
              0);
}

TEST_F(Users, DeletionAsksAndKeepsAnAdministrator)
{
    // Lists the remaining users of connection 1 in one text, in a fixed order, so one comparison
    // shows both who went and who stayed.
    const QString users = QStringLiteral(
        "SELECT string_agg(UserName, ',' ORDER BY lower(UserName)) FROM tblUser WHERE SysID = 1");
    UserLogic logic = open();

    logic.cmbUserName_Click(QStringLiteral("admin")); // the signed-in administrator
    logic.cmdAction_Click(1);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("You cannot delete yourself!"));

    logic.cmbUserName_Click(QStringLiteral("zed"));
    logic.cmdAction_Click(1); // unscripted: No
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("OK to Delete?"));
    EXPECT_EQ(sysValue(users).toString(), QStringLiteral("admin,Administrator,amy,zed"));

    dialogs.queueYes();
    logic.cmdAction_Click(1);
    EXPECT_EQ(sysValue(users).toString(), QStringLiteral("admin,Administrator,amy"));
    // With the shown user gone, the record returns to the first one in the list.
    EXPECT_EQ(logic.record().cmbUserName, QStringLiteral("admin"));
    EXPECT_FALSE(logic.userNames().contains(QStringLiteral("zed")));

    // Signed in from elsewhere, the last administrator of the connection stays.
    db.sys_db().execute(QStringLiteral("DELETE FROM tblUser WHERE UserName = 'Administrator'"));
    // "visitor" is not among the users, so the refusal to delete oneself cannot apply, and "admin"
    // is now the only administrator left.
    UserLogic other = open(QStringLiteral("visitor"));
    other.cmbUserName_Click(QStringLiteral("admin"));
    // Even a waiting Yes must not get the last administrator deleted.
    dialogs.queueYes();
    other.cmdAction_Click(1);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("You cannot delete the last ADMINISTRATOR!"));
    EXPECT_EQ(sysValue(users).toString(), QStringLiteral("admin,amy"));
}

TEST_F(Users, AUserWithoutWarehouseCannotBeSavedButTheNextOneLoads)
{
    db.sys_db().execute(QStringLiteral("UPDATE tblUser SET WarehouseID = NULL WHERE UserName = "
                                       "'amy'"));
    UserLogic logic = open();
    logic.cmbUserName_Click(QStringLiteral("amy"));
    // Marks the record as changed, so that choosing another user tries to save amy first.
    logic.txtEmail_Change(QStringLiteral("amy@example.org"));
    logic.cmbUserName_Click(QStringLiteral("zed"));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Default Warehouse cannot be blank!")));
    // The refused save does not hold the user on amy: zed is loaded and the edit of the address is
    // lost, as the NULL below confirms.
    EXPECT_EQ(logic.record().cmbUserName, QStringLiteral("zed"));
    EXPECT_TRUE(
        sysValue(QStringLiteral("SELECT EMail FROM tblUser WHERE UserName = 'amy'")).isNull());
}

TEST_F(Users, ClosingWithChangesAsks)
{
    UserLogic logic = open();
    logic.cmbUserName_Click(QStringLiteral("amy"));
    // QueryUnload returns true when the window may close.
    EXPECT_TRUE(logic.QueryUnload()); // nothing changed

    logic.txtEmail_Change(QStringLiteral("amy@example.org"));
    logic.setChanged();
    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(logic.QueryUnload());

    // Yes with a save that is refused keeps the window open.
    logic.cmbWarehouse_Click(Variant::null());
    dialogs.queueYes();
    EXPECT_FALSE(logic.QueryUnload());
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Could not save data!"));

    // Puts back the valid warehouse. The address typed earlier has survived both refused closings
    // and is stored by this save.
    logic.cmbWarehouse_Click(Variant(warehouse));
    dialogs.queueYes();
    EXPECT_TRUE(logic.QueryUnload());
    EXPECT_EQ(
        sysValue(QStringLiteral("SELECT EMail FROM tblUser WHERE UserName = 'amy'")).toString(),
        QStringLiteral("amy@example.org"));
}

} // namespace

namespace {

TEST_F(Users, TheWindowShowsTheLogicAndHandsEditsToIt)
{
    // Given the same connections, dialogs and user as open(), but here the input goes through the
    // widgets, which checks that their signals reach the logic.
    frmUser form({sys.get(), data.get(), &dialogs, QStringLiteral("admin"), 1});
    form.Form_Load();
    EXPECT_EQ(form.cmbUserName->count(), 4);
    EXPECT_EQ(form.cmbUserName->currentText(), QStringLiteral("admin"));
    EXPECT_EQ(form.cmbGroupID->currentText(), QStringLiteral("ADMINISTRATOR"));
    EXPECT_EQ(form.txtPassword->echoMode(), QLineEdit::Password);

    form.cmdAction[2]->trigger(); // New User
    // The box for a new name and the list of users share one stack, so just one of them is
    // visible. The stack is reached as the parent of the box and must exist before it is used
    // below.
    auto *stack = qobject_cast<QStackedWidget *>(form.txtUserName->parentWidget());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), form.txtUserName);
    // Real key events, so the handlers run for each character. "Typed123" has exactly the eight
    // characters required.
    QTest::keyClicks(form.txtUserName, QStringLiteral("typist"));
    QTest::keyClicks(form.txtPassword, QStringLiteral("Typed123"));
    form.cmbGroupID->setEditText(QStringLiteral("CLERKS"));
    QTest::mouseClick(form.chkFields[UserLogic::kOverrideFlag], Qt::LeftButton);
    EXPECT_TRUE(form.logic().changed());
    form.cmdAction[0]->trigger(); // Save and Close
    EXPECT_EQ(matchPassword(hashOf(QStringLiteral("typist")), QStringLiteral("Typed123")),
              PasswordMatch::Right);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFoodbankAudit WHERE UserName = "
                                   "'typist'")),
              1);
    // Saving ends the entry, so the stack turns back to the list, with the new user selected in
    // it.
    EXPECT_EQ(stack->currentWidget(), form.cmbUserName);
    EXPECT_EQ(form.cmbUserName->currentText(), QStringLiteral("typist"));
}

TEST_F(Users, TheMainWindowOpensItsUserAndMenuWindows)
{
    // The main window takes its connections and signed-in user from the globals, so these must be
    // filled before it is built.
    auto &gl = g();
    gl.gSysServer = std::make_unique<clsSYSServer>();
    gl.gSysServer->OpenCon_SYS();
    gl.gDataServer = std::make_unique<clsDataServer>();
    gl.gDataServer->OpenCon_Data();
    gl.gUserName = QStringLiteral("admin");
    gl.gSysID = 1;
    setDialogs(&dialogs);
    // Runs on every way out, including a failed ASSERT, which returns early. The dialogs object
    // belongs to the fixture, so a pointer to it must not stay behind for later tests.
    const auto reset = qScopeGuard([&gl] {
        setDialogs(nullptr);
        gl.gSysServer.reset();
        gl.gDataServer.reset();
        gl.gUserName.clear();
    });
    {
        // Built after the guard, and therefore destroyed before it: the windows are gone by the
        // time the servers are released.
        frmMain main(consoleContext());
        // Counts the open subwindows whose inner widget has the given object name. A subwindow may
        // have no widget, hence the check before the name is read.
        auto windows = [&main](const char *name) {
            int n = 0;
            for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
                n += sub->widget() && sub->widget()->objectName() == QLatin1String(name);
            return n;
        };
        for (const char *entry : {"mnuUsersMaint", "mnuUsersGroup"}) {
            QAction *a = main.menuAction(QLatin1String(entry));
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(a->isEnabled()) << entry;
            a->trigger();
            a->trigger(); // the open window comes forward, no second one
        }
        // Its entry is hidden, so not triggerable.
        EXPECT_FALSE(main.menuAction(QStringLiteral("mnuDBMenu"))->isVisible());
        // Called directly because the menu entry is hidden. The second call must bring no second
        // window, as with the two entries above.
        ShowMenuMaintenance(main);
        ShowMenuMaintenance(main);
        EXPECT_EQ(windows("frmUser"), 1);
        EXPECT_EQ(windows("frmMenuGroup"), 1);
        EXPECT_EQ(windows("frmMenu"), 1);
        for (const char *entry : {"mnuActionsEnableDisable", "mnuActionsReset",
                                  "mnuSetLastDonation", "mnuZeroBalanceGrants"})
            EXPECT_TRUE(main.menuAction(QLatin1String(entry))->isEnabled()) << entry;
        // Only the maintenance user's, and no maintenance user is set here.
        EXPECT_FALSE(main.menuAction(QStringLiteral("mnuActionsSetPalletID"))->isEnabled());
        main.menuAction(QStringLiteral("mnuActionsReset"))->trigger(); // answered No
        EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("This will delete")));
        // Closes the child windows while the main window, the dialogs and both servers still
        // exist.
        main.mdiArea()->closeAllSubWindows();
    }
}

} // namespace
