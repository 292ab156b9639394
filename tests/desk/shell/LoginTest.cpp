/*
 * Drives the sign-in against the test schemas with scripted dialogs and a standing clock, and
 * checks what an attempt returns, says and leaves behind. The fixture opens the servers and stores
 * four users, whose states cover a normal account, an empty password, a disabled account and a
 * forced change. Tests sign in through one helper and then read the outcome from the result, the
 * shared globals, the stored settings and the tables. A second logic object over the same services
 * plays the next start of the client, since the remembered choices live in the settings.
 */
#include "console/users/UserLogic.h"
#include "dataserver/PasswordHash.h"
#include "desk/shell/LoginLogic.h"
#include "platform/settings/Settings.h"
#include "tests/desk/shell/DeskFixture.h"

#include <QDir>

namespace quiv::test {
namespace {

using desk::LoginLogic;
using desk::WarehouseChoice;
using Result = LoginLogic::Result;

QString clientSetting(const char *key)
{
    return settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                                QLatin1String(key));
}

class LoginTest : public DeskTest
{
protected:
    LoginTest()
    {
        // The servers come first: the users added next, and each sign-in after them, belong to the
        // system they open.
        openServers();
        addUser(QStringLiteral("ann"), QStringLiteral("Secret1"));
        addUser(QStringLiteral("blank"), QString());
        addUser(QStringLiteral("gone"), QStringLiteral("Secret1"), true);
        addUser(QStringLiteral("renew"), QStringLiteral("Secret1"), false, true);
    }

    Result signIn(const QString &user, const QString &password,
                  std::optional<WarehouseChoice> warehouse = WarehouseChoice{1, "Main"})
    {
        // Clearing first means that dialogs.texts() holds the messages of this attempt alone, so
        // tests can compare the whole list. The connection is 1 for each attempt; a warehouse of
        // std::nullopt means that none was picked.
        dialogs.clear();
        return logic.cmdOK(user, password, 1, warehouse);
    }

    // Built before the constructor's body runs, so services() is called before openServers(). The
    // services must therefore reach the servers through g at the time of use and not keep a
    // pointer taken here.
    LoginLogic logic{services()};
};

TEST_F(LoginTest, RefusalsAndTheirMessages)
{
    struct Row
    {
        const char *user;
        const char *password;
        bool warehouse;
        Result result;
        const char *message; // nullptr: none
    };
    // The rows also pin the order of the checks. "gone" with a wrong password is told about the
    // password, and hears that the account is disabled once the password is right. "secret1" and
    // "Secret1 " show that case and a trailing blank count, and "blank" that an empty entry does
    // not match an empty stored password. Both fields empty ends the program without a word.
    const Row rows[] = {
        {"nobody", "Secret1", true, Result::RetryUserName,
         "UserID not on file. See System Administrator!"},
        {"ann", "secret1", true, Result::RetryPassword, "Invalid Password, try again!"},
        {"ann", "Secret1 ", true, Result::RetryPassword, "Invalid Password, try again!"},
        {"blank", "", true, Result::RetryPassword, "Invalid Password, try again!"},
        {"ann", "Secret1", false, Result::RetryWarehouse, "Please select a warehouse!"},
        {"gone", "wrong", true, Result::RetryPassword, "Invalid Password, try again!"},
        {"gone", "Secret1", true, Result::EndProgram,
         "Your account is disabled. Please see your system Administrator"},
        {"renew", "Secret1", true, Result::Stay,
         "Your must change your password before you can log in. Please press change password"},
        {"", "", true, Result::EndProgram, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.user) + "/" + r.password);
        std::optional<WarehouseChoice> warehouse;
        if (r.warehouse)
            warehouse = WarehouseChoice{1, QStringLiteral("Main")};
        EXPECT_EQ(signIn(QString::fromUtf8(r.user), QString::fromUtf8(r.password), warehouse),
                  r.result);
        const QStringList expected =
            r.message ? QStringList{QString::fromUtf8(r.message)} : QStringList{};
        EXPECT_EQ(dialogs.texts(), expected);
    }
    // Holds for "gone" and "renew" too, whose password was right: the user name may go into the
    // globals once nothing can refuse the sign-in any more.
    EXPECT_EQ(mainWindows, 0);
    EXPECT_TRUE(g.gUserName.isEmpty());
}

TEST_F(LoginTest, AGoodSignInSetsTheUserAndRunsItsJobs)
{
    // The key comes from the database, so it is read back for the detail rows that hang on this
    // log row.
    const long logID =
        db.data_db()
            .query(QStringLiteral("INSERT INTO tblLog (LogRef, WarehouseID) VALUES ('R1', 1) "
                                  "RETURNING LogID"))
            .Fields(0)
            .toLong();
    // Quantity 0 for product 5 and 2 for product 6: one row is to go and one to stay, which the
    // count of 1 further down checks.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, "
                                        "ProductCatID, Quantity) VALUES ($1, 5, 1, 0), "
                                        "($1, 6, 1, 2)"),
                         {qint64(logID)});
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblRecordLocks (TableName, UserName, KeyField1) VALUES "
                       "('tblOrder', 'ann', '12'), ('tblOrder', 'bob', '13')"));
    // The name differs in case from both the stored "ann" and the typed "Ann", and still one
    // reminder list is expected.
    db.data_db().execute(QStringLiteral("INSERT INTO tblFollowUp (FollowUpUser, TransDate, "
                                        "Completed) VALUES ('ANN', '2024-03-04 17:00', 0)"));

    // Her right to date transactions on or before the close date.
    db.sys_db().execute(
        QStringLiteral("UPDATE tblUser SET TransDatesOverride = 1 WHERE UserName = 'ann'"));

    // Typed with a capital on purpose: the user is found as "ann", while the globals and the
    // remembered "User" keep the name as typed. The lock held under "ann" must go all the same.
    EXPECT_EQ(signIn(QStringLiteral("Ann"), QStringLiteral("Secret1")), Result::SignedIn);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(mainWindows, 1);
    EXPECT_EQ(reminderLists, 1);
    EXPECT_EQ(g.gUserName, QStringLiteral("Ann"));
    EXPECT_EQ(g.gSysID, 1);
    EXPECT_EQ(g.gWarehouseID, 1);
    EXPECT_EQ(g.gWarehouseName, QStringLiteral("Main"));
    EXPECT_EQ(g.gMachineName, QStringLiteral("ws-front"));
    EXPECT_EQ(g.gReportsPath, QStringLiteral("/srv/reports"));
    EXPECT_FALSE(g.rstUser.eof());
    EXPECT_FALSE(g.rstFoodBank.eof());
    EXPECT_TRUE(g.gTransDatesOverride);
    EXPECT_EQ(g.gConnectData, g.gDataServer->Connect_String());
    EXPECT_TRUE(QDir(db.configDir() + QStringLiteral("/userfolder")).exists());
    EXPECT_EQ(clientSetting("User"), QStringLiteral("Ann"));
    EXPECT_EQ(clientSetting("WarehouseID"), QStringLiteral("1"));
    EXPECT_EQ(clientSetting("SysID"), QStringLiteral("1"));

    // The empty placement row went, the user's own lock too; another user's lock stays.
    EXPECT_EQ(
        db.data_db().query(QStringLiteral("SELECT count(*) FROM tblLogDetDet")).Fields(0).toLong(),
        1);
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral("SELECT string_agg(UserName, ',') FROM tblRecordLocks"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("bob"));
}

TEST_F(LoginTest, AUserMadeInTheAdministrationProgramSignsInAndAnOldFormIsStoredAnew)
{
    // Works on the same two servers as the sign-in, so what SaveUser stores is what cmdOK reads.
    // The calls follow the order of the form: load, choose the action, fill the fields, save.
    console::UserLogic users(
        {g.gSysServer.get(), g.gDataServer.get(), &dialogs, QStringLiteral("ann"), 1});
    users.Form_Load();
    users.cmdAction_Click(2); // New User
    users.txtUserName_Change(QStringLiteral("carl"));
    users.txtPassword_Change(QStringLiteral("Carl#7777"));
    users.cmbGroupID_Change(QStringLiteral("CLERKS"));
    // Fatal, because without the stored user the sign-ins below would fail for a reason of their
    // own.
    ASSERT_TRUE(users.SaveUser()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    // Differs from the saved password in the case of one letter, so the administration program
    // must not fold case before it hashes.
    EXPECT_EQ(signIn(QStringLiteral("carl"), QStringLiteral("carl#7777")), Result::RetryPassword);
    EXPECT_EQ(signIn(QStringLiteral("carl"), QStringLiteral("Carl#7777")), Result::SignedIn)
        << dialogs.texts().join(QLatin1Char('|')).toStdString();

    // A password kept in the old unsalted form signs in once more and is stored salted.
    const auto stored = [this] {
        // Queries on each call, so the checks below see the row as it is before and after the
        // sign-in.
        return db.sys_db()
            .query(QStringLiteral("SELECT HashPassword FROM tblUser WHERE UserName = 'ann'"))
            .Fields(0)
            .toString();
    };
    db.sys_db().execute(QStringLiteral("UPDATE tblUser SET HashPassword = $1 WHERE UserName = "
                                       "'ann'"),
                        {legacyPasswordHash(QStringLiteral("Old#1"))});
    // A refused attempt must leave the old form in place, which the RightStale on the next line
    // confirms. The stored value can be renewed only when the right password has been typed, as a
    // hash does not give the password back.
    EXPECT_EQ(signIn(QStringLiteral("ann"), QStringLiteral("Secret1")), Result::RetryPassword);
    EXPECT_EQ(matchPassword(stored(), QStringLiteral("Old#1")), PasswordMatch::RightStale);
    EXPECT_EQ(signIn(QStringLiteral("ann"), QStringLiteral("Old#1")), Result::SignedIn);
    EXPECT_EQ(matchPassword(stored(), QStringLiteral("Old#1")), PasswordMatch::Right);
}

TEST_F(LoginTest, APasswordOlderThanTheRuleMustBeChanged)
{
    struct Row
    {
        int require;
        int lastChangeDaysAgo;
        Result result;
    };
    // The limit is 30 days and is itself still allowed: 31 days ago must change, 30 days ago signs
    // in. With the rule switched off, 100 days do not matter.
    const Row rows[] = {
        {1, 31, Result::Stay}, {1, 30, Result::SignedIn}, {0, 100, Result::SignedIn}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.lastChangeDaysAgo);
        db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET RequirePasswordChange = $1, "
                                           "PasswordChangeDays = 30"),
                            {r.require});
        // Counted back from the test's own clock, so the ages stay exact whatever day the test
        // runs.
        db.sys_db().execute(QStringLiteral("UPDATE tblUser SET LastPasswordChange = $1 "
                                           "WHERE UserName = 'ann'"),
                            {now.date().addDays(-r.lastChangeDaysAgo)});
        EXPECT_EQ(signIn(QStringLiteral("ann"), QStringLiteral("Secret1")), r.result);
        EXPECT_EQ(dialogs.texts(), r.result == Result::Stay
                                       ? QStringList{QStringLiteral("You must change your "
                                                                    "password!")}
                                       : QStringList{});
    }
}

TEST_F(LoginTest, ListsAndRememberedChoices)
{
    addWarehouse(QStringLiteral("Annex"), true);
    // Main and the inactive Annex make two here; choosing the database below narrows the list to
    // Main.
    logic.Form_Load();
    EXPECT_EQ(logic.warehouses().size(), 2); // the first list has inactive warehouses too
    EXPECT_EQ(logic.selectedWarehouseID(), 1L); // nothing remembered yet: warehouse 1
    ASSERT_EQ(logic.connections().size(), 1);
    EXPECT_EQ(logic.selectedSysID(), 1L);
    EXPECT_EQ(logic.sharedFolder(), QStringLiteral("/srv/quiv"));
    EXPECT_EQ(logic.versionLabel(), QStringLiteral("Local version: 1.00.0000"));

    // Another database: its active warehouses only, warehouse 1 preselected.
    ASSERT_TRUE(logic.cmbDatabase_Change(1));
    ASSERT_EQ(logic.warehouses().size(), 1);
    EXPECT_EQ(logic.selectedWarehouseID(), 1L);

    ASSERT_EQ(signIn(QStringLiteral("ann"), QStringLiteral("Secret1")), Result::SignedIn);
    // A new object holds nothing from the sign-in above, so the name and warehouse it shows must
    // come from the settings.
    LoginLogic next(services());
    next.Form_Load();
    EXPECT_EQ(next.storedUserName(), QStringLiteral("ann"));
    EXPECT_EQ(next.selectedWarehouseID(), 1L);
}

TEST_F(LoginTest, TheWarehouseListStartsOnTheRememberedWarehouseOrElseWarehouseOne)
{
    // The key is given by the database and kept, as two of the cases expect it.
    const long annex = addWarehouse(QStringLiteral("Annex"));
    struct Case
    {
        const char *what;
        QString stored;      // the remembered "WarehouseID"
        bool keepMain;       // warehouse 1 still on file
        bool addDepot;       // a third warehouse on file
        std::optional<long> chosen;
    };
    // The order of the rows matters, because they share one database. The fifth removes Main,
    // leaving Annex alone; the sixth adds Depot to that, so two remain and neither is warehouse 1.
    // A row that needs Main has to stand before the fifth.
    const Case cases[] = {
        {"nothing remembered", {}, true, false, 1L},
        {"the remembered one", QString::number(annex), true, false, annex},
        {"a remembered one since removed", QStringLiteral("999"), true, false, 1L},
        {"not a number", QStringLiteral("x"), true, false, 1L},
        {"the only warehouse of the site", {}, false, false, annex},
        {"two warehouses, neither of them 1", {}, false, true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Written for each case, so no choice carries over from the one before; "nothing
        // remembered" is stored as an empty value.
        settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                              QStringLiteral("WarehouseID"), c.stored);
        if (!c.keepMain)
            db.data_db().execute(QStringLiteral("DELETE FROM tblWarehouse WHERE WarehouseID = 1"));
        if (c.addDepot)
            addWarehouse(QStringLiteral("Depot"));
        LoginLogic load(services());
        load.Form_Load();
        // The remembered warehouse wins if it is on file, then warehouse 1, then a sole warehouse,
        // and otherwise nothing is chosen. "999" and "x" both fall through to 1.
        EXPECT_EQ(load.selectedWarehouseID(), c.chosen);
    }
}

} // namespace
} // namespace quiv::test
