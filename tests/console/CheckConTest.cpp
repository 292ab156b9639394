/*
 * Exercises the connection editor's logic against real system tables, with scripted dialogs in
 * place of a user. A test hands CheckConLogic its services, picks a record with setPassSelected,
 * loads it with Pop_frmForm, edits numbered boxes and then saves, clicks or closes. The results
 * are read both from the logic's own state and from tblSystem1 and tblUser by direct SQL. The
 * order matters: the key is chosen before the load, and dialogs must be queued before the call
 * that asks.
 */
#include "console/shell/CheckConLogic.h"
#include "console/shell/frmCheckCon.h"
#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "tests/console/ShellFixture.h"

#include <QLineEdit>

using namespace quiv;
using namespace quiv::console;

// Supplies the editor's services and short helpers on top of the shared console database. The box
// numbers used throughout are the editor's own indexes, for example 1 for the database path, 6 for
// the program folder and 11 for the minimum password length.
class CheckCon : public test::ConsoleDb
{
protected:
    CheckConLogic::Services services()
    {
        CheckConLogic::Services s;
        // The logic borrows this pointer; the global values keep ownership, so they must outlive
        // the editor under test.
        s.sys = console::g().gSysServer.get();
        s.dialogs = &dialogs;
        s.userName = QStringLiteral("admin");
        s.sysID = 1;
        // Counts the requests for a system database check, which lets a test prove that a save
        // made exactly one, or none.
        s.checkSystemDatabase = [this] { ++checks; };
        return s;
    }

    // Connection 1 as the test cluster knows it.
    void openRecord(CheckConLogic &logic, const Variant &key)
    {
        // The key has to be set first, since Pop_frmForm loads whatever record is selected at that
        // moment.
        logic.setPassSelected(key);
        ASSERT_TRUE(logic.Pop_frmForm());
    }

    // Server boxes that reach the test cluster.
    void reachable(CheckConLogic &logic)
    {
        // The save tests the connection as well, so a test that expects no dialogs must first
        // point boxes 0 to 2 at a server that answers.
        logic.textEdited(0, test::connectString());
        logic.textEdited(1, db.businessDBPath());
        logic.textEdited(2, QStringLiteral("Provider=SQLOLEDB.1"));
    }

    // Reads the first column of the first row, so the statement must return at least one row;
    // aggregates such as count(*) do so even on an empty table.
    Variant column(const QString &sql) { return db.sys_db().query(sql).Fields(0); }

    int checks = 0;
};

// Loading must not count as editing: changed() is still false afterwards, and SaveConnection
// returns false because there is nothing to write.
TEST_F(CheckCon, OpensARecordByKey)
{
    CheckConLogic logic(services());
    openRecord(logic, Variant(1));
    EXPECT_EQ(logic.caption(), QStringLiteral("Edit Connection for 'Main'"));
    EXPECT_EQ(logic.editMode(), QStringLiteral("Update"));
    EXPECT_EQ(logic.text(1), db.businessDBPath());
    EXPECT_EQ(logic.text(5), QStringLiteral("1.00.0000"));
    EXPECT_EQ(logic.text(11), QStringLiteral("1"));
    EXPECT_EQ(logic.text(12), QStringLiteral("999"));
    EXPECT_FALSE(logic.changed());
    EXPECT_FALSE(logic.check(0));

    // Saving without a change writes nothing and tests nothing.
    EXPECT_FALSE(logic.SaveConnection());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// A text key instead of a number puts the editor into AddNew mode. Nothing is saved here; the test
// looks at the proposed defaults and at how a failing connection test is reported.
TEST_F(CheckCon, ANewRecordStartsFromTheDefaults)
{
    CheckConLogic logic(services());
    logic.setPassSelected(Variant(QStringLiteral("NewCheckCon")));
    logic.Pop_frmForm();
    EXPECT_EQ(logic.caption(), QStringLiteral("Create New Connection"));
    EXPECT_EQ(logic.editMode(), QStringLiteral("AddNew"));
    // PostgreSQL connection strings: the system database's server, the default business
    // schema; a version older than every program's, so the next start upgrades the database.
    EXPECT_EQ(logic.text(1), QStringLiteral("Initial Catalog=quivdata"));
    EXPECT_FALSE(logic.text(0).contains(QLatin1String("Initial Catalog"), Qt::CaseInsensitive));
    EXPECT_FALSE(logic.text(0).contains(QLatin1String("SQLOLEDB")));
    // Compares just the dbname part, because the two strings may differ in other parts and still
    // name the same database.
    EXPECT_EQ(ConnectionString(logic.text(0)).value(QStringLiteral("dbname")),
              ConnectionString(db.sysConnect()).value(QStringLiteral("dbname")));
    EXPECT_EQ(logic.text(2), QStringLiteral("Provider=PostgreSQL"));
    EXPECT_EQ(logic.text(5), QStringLiteral("0.00.0000"));
    // The client boxes 7 and 8 start as copies of the server boxes 1 and 0.
    EXPECT_EQ(logic.text(7), logic.text(1));
    EXPECT_EQ(logic.text(8), logic.text(0));
    EXPECT_EQ(logic.text(6), QStringLiteral("/srv/quiv"));
    EXPECT_EQ(logic.text(3), QStringLiteral("/srv/reports"));
    EXPECT_EQ(logic.text(10), QStringLiteral("User ID=USERID;Password=PASSWORD"));
    // Passwords of eight characters at least, as a new site's record has them.
    EXPECT_EQ(logic.text(11), QStringLiteral("8"));
    // Masking happens in displayText alone; text(10) above still returns the real password.
    EXPECT_EQ(CheckConLogic::displayText(10, logic.text(10)),
              QStringLiteral("User ID=USERID;Password=****"));

    // The default business schema does not exist here: the test fails with the editor's
    // message.
    EXPECT_FALSE(logic.CheckConnection(false));
    ASSERT_EQ(dialogs.shown().size(), 1);
    // The message ends with the step that failed, after a carriage return. The next check makes
    // sure that it opens with words and not with an error number, positive or negative.
    EXPECT_TRUE(dialogs.shown()[0].text.endsWith(QStringLiteral("\rOpen DATA Database")));
    EXPECT_FALSE(dialogs.shown()[0].text.front().isDigit()
                 || dialogs.shown()[0].text.front() == u'-');
}

// Follows a new record through its first save: the editor switches from AddNew to Update and takes
// over the new key, so the second save updates that row instead of inserting a third.
TEST_F(CheckCon, SavingANewConnectionAddsItsAdministrators)
{
    CheckConLogic logic(services());
    logic.setPassSelected(Variant(QStringLiteral("NewCheckCon")));
    logic.Pop_frmForm();
    // Box 9 has to be filled by hand, because a blank one stops the save.
    logic.textEdited(9, QStringLiteral("/srv/custom"));
    ASSERT_TRUE(logic.SaveConnection());

    const Variant key = logic.passSelected();
    // The fixture already holds record 1, so the insert gets key 2, and passSelected now returns
    // that number in place of the text key.
    EXPECT_EQ(key, Variant(2));
    EXPECT_EQ(logic.editMode(), QStringLiteral("Update"));
    EXPECT_FALSE(logic.changed());
    EXPECT_EQ(checks, 1);
    // The connection test failed, so the new connection is stored inactive.
    EXPECT_TRUE(logic.check(0));
    EXPECT_EQ(column("SELECT Inactive FROM tblSystem1 WHERE SysID = 2"), Variant(1));
    EXPECT_TRUE(column("SELECT ConnectionName FROM tblSystem1 WHERE SysID = 2")
                    .toString()
                    .startsWith(QStringLiteral("Created at ")));
    EXPECT_TRUE(column("SELECT ConnectionName FROM tblSystem1 WHERE SysID = 2")
                    .toString()
                    .endsWith(QStringLiteral(" by admin")));
    EXPECT_EQ(column("SELECT PasswordChangeDays FROM tblSystem1 WHERE SysID = 2"), Variant(999));
    // In PostgreSQL, joining text with NULL gives NULL, and string_agg skips NULLs. A user with a
    // NULL hash would therefore vanish from the list, while "Administrator:" proves a row whose
    // hash is empty text.
    EXPECT_EQ(column("SELECT string_agg(UserName || ':' || HashPassword, ',' ORDER BY UserName) "
                     "FROM tblUser WHERE SysID = 2"),
              Variant(QStringLiteral("admin:ABCDEF,Administrator:")));

    // A second save changes the same record.
    logic.textEdited(5, QStringLiteral("1.01.0000"));
    ASSERT_TRUE(logic.SaveConnection());
    EXPECT_EQ(column("SELECT count(*) FROM tblSystem1"), Variant(2));
    EXPECT_EQ(column("SELECT CurrentVersion FROM tblSystem1 WHERE SysID = 2"),
              Variant(QStringLiteral("1.01.0000")));
}

// Checks that a new connection and its users are written as a whole or not at all.
TEST_F(CheckCon, AFailedNewSaveLeavesNothingBehind)
{
    // Takes the name Administrator under key 2 in advance, the key the next record will get, so
    // the save fails when it adds its own administrators.
    db.sys_db().execute(QStringLiteral("INSERT INTO tblUser (UserName, GroupID, SysID) "
                                       "VALUES ('Administrator', 'ADMINISTRATOR', 2)"));
    CheckConLogic logic(services());
    logic.setPassSelected(Variant(QStringLiteral("NewCheckCon")));
    logic.Pop_frmForm();
    logic.textEdited(9, QStringLiteral("/srv/custom"));
    EXPECT_FALSE(logic.SaveConnection());
    EXPECT_TRUE(logic.changed());
    EXPECT_EQ(logic.editMode(), QStringLiteral("AddNew"));
    // Neither the connection nor the user admin may remain, and the editor stays in AddNew with
    // its changes, ready for another try.
    EXPECT_EQ(column("SELECT count(*) FROM tblSystem1"), Variant(1));
    EXPECT_EQ(column("SELECT count(*) FROM tblUser WHERE SysID = 2 AND UserName = 'admin'"),
              Variant(0));
    EXPECT_EQ(dialogs.shown().last().icon, Dialogs::Icon::Critical);
    EXPECT_EQ(checks, 0);
}

// Runs each bad value through a fresh editor, then shows the neighbouring values that are allowed.
// Two blanks count as blank, 2.5 is not whole, and 40000 lies above 32767, the top of the 16-bit
// range.
TEST_F(CheckCon, RefusesBlankBoxesAndRulesThatAreNoWholeNumbers)
{
    const struct
    {
        int box;
        const char *text;
        const char *message;
    } rows[] = {
        {6, "  ", "This field should not be blank!"},
        {9, "", "This field should not be blank!"},
        {11, "2.5", "Password Min Characters must be a whole number from -32768 to 32767."},
        {15, "40000", "No of Numbers must be a whole number from -32768 to 32767."},
    };
    for (const auto &r : rows) {
        CheckConLogic logic(services());
        openRecord(logic, Variant(1));
        // Clears messages from the previous row, because the comparison below expects exactly one
        // text.
        dialogs.clear();
        logic.textEdited(r.box, QString::fromUtf8(r.text));
        // The box has the focus when the message about it shows.
        int focused = -1;
        // The callback runs while the save is under way. Finding no dialog text at that moment
        // proves that the focus moves before the message appears.
        logic.setFocusBox([&](int box) {
            focused = box;
            EXPECT_TRUE(dialogs.texts().isEmpty());
        });
        EXPECT_FALSE(logic.SaveConnection()) << r.box;
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(r.message)});
        EXPECT_EQ(logic.focusField(), r.box);
        EXPECT_EQ(focused, r.box);
        EXPECT_TRUE(logic.changed());
    }
    // The report connection may stay empty; a text with blanks around it is no blank text.
    CheckConLogic logic(services());
    openRecord(logic, Variant(1));
    // Without a reachable server the connection test would add its own message and break the check
    // for an empty dialog list.
    reachable(logic);
    dialogs.clear();
    logic.textEdited(4, QString());
    logic.textEdited(3, QStringLiteral(" /srv/reports2 "));
    ASSERT_TRUE(logic.SaveConnection());
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // Trimming in SQL makes the check hold whether or not the surrounding blanks are stored.
    EXPECT_EQ(column("SELECT trim(ReportsPath) FROM tblSystem1 WHERE SysID = 1"),
              Variant(QStringLiteral("/srv/reports2")));
}

// A failed connection test marks other records inactive, but record 1 keeps Inactive = 0; the user
// still sees the failure message.
TEST_F(CheckCon, TheFirstConnectionIsNeverStoredInactive)
{
    CheckConLogic logic(services());
    openRecord(logic, Variant(1));
    logic.textEdited(1, QStringLiteral("Initial Catalog=nowhere;Data Source=ServerGoesHere"));
    ASSERT_TRUE(logic.SaveConnection());
    EXPECT_FALSE(logic.check(0));
    EXPECT_EQ(column("SELECT Inactive FROM tblSystem1 WHERE SysID = 1"), Variant(0));
    // value(0) returns an empty string when nothing was shown, so the test fails normally instead
    // of reading past the end of the list.
    EXPECT_TRUE(dialogs.texts().value(0).endsWith(QStringLiteral("\rOpen DATA Database")));
}

// Uses the form as well as its logic, since the mask is what the text box shows while the logic
// holds the real string.
TEST_F(CheckCon, MasksPasswordsAndKeepsThemWhenOtherPartsChange)
{
    db.sys_db().execute(QStringLiteral(
        "UPDATE tblSystem1 SET WebDSNPath = 'User ID=web;Password=s3cret;Timeout=5'"));
    frmCheckCon form(services());
    form.setPassSelected(Variant(1));
    form.Pop_frmForm();
    EXPECT_EQ(form.txtFields[10]->text(), QStringLiteral("User ID=web;Password=****;Timeout=5"));
    // A password part that comes back as the mask is replaced by the stored one: web becomes web2
    // and s3cret survives. A different password, as in the next edit, is taken as typed.
    form.logic().textEdited(10, QStringLiteral("User ID=web2;Password=****;Timeout=5"));
    EXPECT_EQ(form.logic().text(10), QStringLiteral("User ID=web2;Password=s3cret;Timeout=5"));
    form.logic().textEdited(10, QStringLiteral("User ID=web2;Password=new"));
    EXPECT_EQ(form.logic().text(10), QStringLiteral("User ID=web2;Password=new"));
}

// Ticking the box asks first and then updates the users of the connection straight away, without a
// save. Unticking clears their flags with no question.
TEST_F(CheckCon, RequirePasswordChangeActsOnTheUsersAtOnce)
{
    CheckConLogic logic(services());
    openRecord(logic, Variant(1));
    const QString flags = QStringLiteral(
        "SELECT string_agg(UserName || '=' || PasswordChangeRequired, ',' ORDER BY UserName) "
        "FROM tblUser WHERE SysID = 1");

    logic.checkClicked(1, true); // unanswered: No
    EXPECT_EQ(column(flags), Variant(QStringLiteral("admin=0,ADMINISTRATOR=0,clerk=0")));
    // Declining spares the users but leaves the box ticked, so box and users can differ.
    EXPECT_TRUE(logic.check(1));
    dialogs.queueYes();
    logic.checkClicked(1, true);
    // After Yes, admin and clerk are flagged while the user named ADMINISTRATOR is left out.
    EXPECT_EQ(column(flags), Variant(QStringLiteral("admin=1,ADMINISTRATOR=0,clerk=1")));
    dialogs.clear();
    logic.checkClicked(1, false);
    EXPECT_EQ(column(flags), Variant(QStringLiteral("admin=0,ADMINISTRATOR=0,clerk=0")));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(logic.changed());

    // On a new record the box changes only the record.
    CheckConLogic fresh(services());
    fresh.setPassSelected(Variant(QStringLiteral("NewCheckCon")));
    fresh.Pop_frmForm();
    dialogs.clear();
    fresh.checkClicked(1, true);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The selected key and the loaded record can differ once the list selection moves. Updates must
// follow the loaded one, here record 1, although key 2 is selected.
TEST_F(CheckCon, StatementsActOnTheRecordShownNotTheListsActiveRow)
{
    db.sys_db().execute(QStringLiteral(
        "INSERT INTO tblSystem1 (ConnectionName, CustomReportsPath, WebDSNPath) "
        "VALUES ('Spare', '/srv/c', 'x'); "
        "INSERT INTO tblUser (UserName, GroupID, SysID) VALUES ('temp', 'STAFF', 2)"));
    CheckConLogic logic(services());
    openRecord(logic, Variant(1));
    logic.setPassSelected(Variant(2)); // the user clicked another row of the list
    // Sets the flag for all users, so that clearing it shows which connection the click reached:
    // clerk drops to 0 and temp keeps 1.
    db.sys_db().execute(QStringLiteral("UPDATE tblUser SET PasswordChangeRequired = 1"));
    logic.checkClicked(1, false);
    EXPECT_EQ(column("SELECT PasswordChangeRequired FROM tblUser WHERE UserName = 'temp'"),
              Variant(1));
    EXPECT_EQ(column("SELECT PasswordChangeRequired FROM tblUser WHERE UserName = 'clerk'"),
              Variant(0));

    // The first connection stays active even so.
    logic.textEdited(1, QStringLiteral("Initial Catalog=nowhere;Data Source=ServerGoesHere"));
    ASSERT_TRUE(logic.SaveConnection());
    EXPECT_EQ(column("SELECT Inactive FROM tblSystem1 WHERE SysID = 1"), Variant(0));
    // Record 2 was inserted without a DBPath, so a NULL here proves that the save did not land on
    // it.
    EXPECT_EQ(column("SELECT DBPath FROM tblSystem1 WHERE SysID = 2"), Variant::null());
}

// queryUnload returns true when the window may close. Cancel and a failed save both return false,
// No drops the edits, and Yes closes once the save has succeeded.
TEST_F(CheckCon, ClosingWithChangesAsks)
{
    CheckConLogic logic(services());
    openRecord(logic, Variant(1));
    EXPECT_TRUE(logic.queryUnload()); // unchanged: no question
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // An empty box 6 makes the edit one that cannot be saved, which the Yes answer below relies
    // on.
    logic.textEdited(6, QString());
    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(logic.queryUnload());
    dialogs.queueYes(); // the save stops at the blank box
    EXPECT_FALSE(logic.queryUnload());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Could not save data!")));
    dialogs.queueNo();
    EXPECT_TRUE(logic.queryUnload());
    EXPECT_EQ(column("SELECT EXEPath FROM tblSystem1 WHERE SysID = 1"),
              Variant(QStringLiteral("/srv/quiv")));

    // The same editor goes on with its edits after the No; a working server and a filled box 6 now
    // let the save through.
    reachable(logic);
    logic.textEdited(6, QStringLiteral("/opt/quiv"));
    dialogs.queueYes();
    EXPECT_TRUE(logic.queryUnload());
    EXPECT_EQ(column("SELECT EXEPath FROM tblSystem1 WHERE SysID = 1"),
              Variant(QStringLiteral("/opt/quiv")));
}

TEST_F(CheckCon, AMissingSystemDatabaseReachesTheList)
{
    CheckConLogic::Services s = services();
    // A null system server must surface as DataServerError from the load, so that the caller can
    // handle it.
    s.sys = nullptr;
    CheckConLogic logic(s);
    logic.setPassSelected(Variant(3));
    EXPECT_THROW(logic.Pop_frmForm(), DataServerError);
}
