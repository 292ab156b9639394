/*
 * Runs the first set-up of a site from empty schemas and checks what it leaves behind: databases,
 * connection record, warehouse, administrator and printed messages. The fixture keeps one set of
 * options and a run() helper that captures both output streams, so a test can run the set-up again
 * and see what a repeat does. Prompts are answered from a prepared list, or not at all when no ask
 * callback is set. Later tests take the result further, into the connection editor, the sign-in
 * and user maintenance.
 */
#include "console/startup/FirstRun.h"
#include "console/core/Program.h"
#include "console/shell/CheckConLogic.h"
#include "console/shell/frmMain.h"
#include "console/startup/frmLogin.h"
#include "console/users/UserLogic.h"
#include "dataserver/PasswordHash.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/console/ProgramContext.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <utility>

namespace quiv::test {
namespace {

// Stands for a run killed at a prompt: nothing after it happens.
struct Killed : std::runtime_error
{
    // Thrown from inside the ask callback, it unwinds through FirstRun::run, so whatever the run
    // has committed by then stays in the database.
    Killed() : std::runtime_error("killed") {}
};

// A new site: empty schemas (the test's own two), quivconsole.ini naming the system one.
class FirstRunTest : public ::testing::Test
{
protected:
    FirstRunTest()
    {
        // The ini file must name the system schema before a run starts; the business schema is
        // passed through the options instead.
        writeFirstRunFolder(programDir.path(), db.sysConnect());
        options.programDir = programDir.path();
        options.businessSchema = db.data();
        options.masterDir = QStringLiteral(QUIV_SOURCE_DIR "/database/querytool");
        options.dataDir = dataDir.path();
    }

    // Executes one complete run and returns its exit code. The captured texts are cleared first,
    // so the checks after a second run cannot match output of the first.
    int run()
    {
        out.clear();
        err.clear();
        QTextStream o(&out);
        QTextStream e(&err);
        const int code = console::FirstRun(options).run(o, e);
        // QTextStream buffers its writes, so out and err are complete only after a flush.
        o.flush();
        e.flush();
        return code;
    }

    // Answers the prompts in turn; a prompt beginning with `killAt` ends the run there.
    void answer(QStringList answers, const QString &killAt = {})
    {
        // The lambda is mutable because it takes answers off its own copy of the list; the flag
        // passed along with the prompt is ignored.
        options.ask = [answers, killAt](const QString &prompt, bool) mutable {
            if (!killAt.isEmpty() && prompt.startsWith(killAt))
                throw Killed();
            // Running out of answers is recorded as a failure and answered with an empty text,
            // since takeFirst on an empty list is not allowed.
            if (answers.isEmpty()) {
                ADD_FAILURE() << "unexpected prompt " << prompt.toStdString();
                return QString();
            }
            return answers.takeFirst();
        };
    }

    Recordset query(const QString &sql) { return db.sys_db().query(sql); }
    qint64 count(PgConnection &c, const QString &sql) { return c.query(sql).Fields(0).toLong(); }
    long sysID()
    {
        // Relies on there being a connection record; with several, the one returned would be
        // arbitrary.
        return long(query(QStringLiteral("SELECT SysID FROM tblSystem1")).Fields(0).toLong());
    }

    // Signs in with the sign-in's own checks; the forced change picks `newPassword`.
    console::LoginLogic::Result signIn(console::Globals &g, ScriptedDialogs &dialogs,
                                       const QString &user, const QString &password,
                                       const QString &newPassword = {})
    {
        // The caller owns the Globals. Passing a fresh one gives each sign-in its own server
        // object, opened here before the login logic uses it.
        g.gConnectSys = db.sysConnect();
        g.gSysServer = std::make_unique<clsSYSServer>();
        g.gSysServer->OpenCon_SYS();
        console::LoginLogic logic(g, dialogs, programDir.path());
        logic.setAskNewPassword([newPassword](QString &pw, QString &confirmation) {
            pw = confirmation = newPassword;
            // An empty new password declines the change. A sign-in made without one therefore
            // succeeds only if no change is demanded, which some tests use as proof.
            return !newPassword.isEmpty();
        });
        return logic.cmdOK(user, password, sysID());
    }

    TestSchemas db;
    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    console::FirstRun::Options options;
    QString out;
    QString err;
};

// Covers a full set-up with typed answers, then a repeat that must change nothing. In the rights
// query, concat_ws skips NULLs, so an unset right would shorten the text and fail the comparison;
// that is also why UserDisabled goes through COALESCE.
TEST_F(FirstRunTest, MakesTheDatabasesTheWarehouseAndTheTypedAdministratorOnce)
{
    // A password the new connection's rules refuse is asked again, as one typed twice
    // differently is.
    answer({QStringLiteral("North Depot"), QStringLiteral("O'Brien"), QStringLiteral("pw"),
            QStringLiteral("it's mine"), QStringLiteral("first-one"), QStringLiteral("second-one"),
            QStringLiteral("Its-mine!"), QStringLiteral("Its-mine!")});
    // The eight answers are used in order: warehouse, user name, "pw" refused for its length,
    // "it's mine" refused for the apostrophe, two that differ, and finally a matching pair. The
    // refused ones take no confirmation answer. The apostrophe in the user name is accepted.
    ASSERT_EQ(run(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(
        QStringLiteral("New password must be at least 8 characters long! Please try again.")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Character ''' is not allowed in a password")));
    EXPECT_TRUE(err.contains(QStringLiteral("The two passwords differ")));
    EXPECT_TRUE(out.contains(QStringLiteral("Administrator: O'Brien")));
    EXPECT_TRUE(out.contains(QStringLiteral("Sign in to quivconsole as \"O'Brien\"")))
        << out.toStdString();
    // The typed password must not appear in the output; the run prints a password only when it
    // made one up itself.
    EXPECT_FALSE(out.contains(QStringLiteral("Its-mine!")));

    const Recordset rows =
        query(QStringLiteral("SELECT SysID, CurrentVersion, PasswordMinChars FROM tblSystem1"));
    ASSERT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(rows.Fields(1).toString(), console::programVersion());
    EXPECT_EQ(rows.Fields(2).toLong(), 8);

    // The first warehouse, its first location "DOCK" + key as both of its defaults.
    PgConnection &data = db.data_db();
    // The join goes through DefaultLocationID and the last column compares DefaultPickLocID with
    // the same location, so one row with true proves that both defaults point to it.
    const Recordset w = data.query(QStringLiteral(
        "SELECT w.WarehouseID, w.WarehouseName, l.LocationRef, l.LocationName, l.LocationType, "
        "w.DefaultPickLocID = l.LocationID FROM tblWarehouse w "
        "JOIN tblLocation l ON l.LocationID = w.DefaultLocationID"));
    ASSERT_EQ(w.RecordCount(), 1);
    // The location is named after the warehouse key: key 1 gives DOCK1.
    const QString dock = QStringLiteral("DOCK%1").arg(w.Fields(0).toLong());
    EXPECT_EQ(w.Fields(1).toString(), QStringLiteral("North Depot"));
    EXPECT_EQ(w.Fields(2).toString(), dock);
    EXPECT_EQ(w.Fields(3).toString(), dock);
    EXPECT_EQ(w.Fields(4).toString(), QStringLiteral("PICK"));
    EXPECT_TRUE(w.Fields(5).toBool());

    // The administrator, whose default warehouse it is; the group holds the whole catalogue.
    const Recordset user = query(QStringLiteral(
        "SELECT GroupID, HashPassword, PasswordChangeRequired, WarehouseID FROM tblUser"));
    ASSERT_EQ(user.RecordCount(), 1);
    EXPECT_EQ(user.Fields(0).toString(), QStringLiteral("ADMINISTRATOR"));
    // Checks the stored value through matchPassword, so the test does not depend on how the hash
    // is written.
    EXPECT_EQ(matchPassword(user.Fields(1).toString(), QStringLiteral("Its-mine!")),
              PasswordMatch::Right);
    EXPECT_EQ(user.Fields(2).toLong(), 0);
    EXPECT_EQ(user.Fields(3).toLong(), w.Fields(0).toLong());
    // Every rights box of User Maintenance is ticked for it; the account is not disabled.
    EXPECT_EQ(query(QStringLiteral("SELECT concat_ws(',', TransDatesOverride, "
                                   "UserAllowChangePrice, UserAllowChangeSFee, UserAllowChangeDV, "
                                   "UserAllowDeleteLogDet, COALESCE(UserDisabled, 0)) FROM tblUser"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("1,1,1,1,1,0"));
    // Equal counts show that the group has as many rights as the menu catalogue has entries.
    EXPECT_EQ(count(db.sys_db(), QStringLiteral("SELECT count(*) FROM tblMenuGroup WHERE GroupID "
                                                "= 'ADMINISTRATOR'")),
              count(db.sys_db(), QStringLiteral("SELECT count(*) FROM tblMenu")));
    // The business schema holds the tables and the query tool's catalogue.
    EXPECT_FALSE(
        data.query(QStringLiteral("SELECT 1 FROM tblTable WHERE BaseTable = 'tblAgency'")).eof());
    // The pallet counter stands where six-digit pallet numbers begin; new products are
    // covered by grants.
    EXPECT_EQ(count(data, QStringLiteral("SELECT PalletID FROM tblFoodBank")), 100000);
    EXPECT_EQ(count(data, QStringLiteral("SELECT DefaultProductCoveredByGrant FROM tblFoodBank")),
              1);

    // With an empty answer list, any prompt during the second run is reported as a failure.
    answer({});
    ASSERT_EQ(run(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("set up already")));
    EXPECT_TRUE(out.contains(QStringLiteral("Sign in to quivconsole as \"O'Brien\"")));
    EXPECT_EQ(count(db.sys_db(), QStringLiteral("SELECT count(*) FROM tblUser")), 1);
    EXPECT_EQ(count(data, QStringLiteral("SELECT count(*) FROM tblWarehouse")), 1);
}

// Opens the record written by the set-up in the connection editor and saves it, which passes only
// if the editor finds no blank required box and the connection works.
TEST_F(FirstRunTest, TheRecordItWritesSavesAsItStandsInTheConnectionEditor)
{
    ASSERT_EQ(run(), 0) << err.toStdString();
    clsSYSServer sys;
    db.setRegistry(db.sysConnect());
    sys.OpenCon_SYS();
    ScriptedDialogs dialogs;
    console::CheckConLogic::Services s;
    s.sys = &sys;
    s.dialogs = &dialogs;
    s.userName = QStringLiteral("admin");
    s.sysID = sysID();
    s.checkSystemDatabase = [] {};
    console::CheckConLogic editor(s);
    editor.setPassSelected(Variant(qint64(sysID())));
    ASSERT_TRUE(editor.Pop_frmForm());
    // Box 4 is left out because the report connection may be empty.
    for (int i = 0; i < console::CheckConLogic::kTexts; ++i)
        if (i != 4) {
            EXPECT_FALSE(editor.text(i).trimmed().isEmpty())
                << console::CheckConLogic::kTextColumns[i];
        }
    // The text stays the same, but the call is needed: SaveConnection returns false for a record
    // without changes.
    editor.textEdited(10, editor.text(10)); // marks the record changed, as typing does
    EXPECT_TRUE(editor.SaveConnection()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(editor.check(0)); // it connects, so it stays active
}

// Checks which folders go into the record, by precedence: a folder named by the site, then the
// shared folders, then the data directory. At the end, a missing value, a relative path and an
// unknown option must each give exit code 2.
TEST_F(FirstRunTest, TheSitesFoldersAreOnesEveryWorkstationReaches)
{
    QTemporaryDir share;
    const QString site = share.path() + QStringLiteral("/site");
    // Both the options and the expected values come from SiteFolders::under, so the test fixes
    // which root is chosen and not the layout below it.
    const console::SiteFolders installed =
        console::SiteFolders::under(share.path() + QStringLiteral("/usr"));
    const struct
    {
        const char *name;
        QString siteFolder;
        console::SiteFolders shared;
        console::SiteFolders expected;
        QString cannotMake;
    } cases[] = {
        // A build of the user's own: its own private site.
        {"own build", {}, {}, console::SiteFolders::under(dataDir.path()), {}},
        // Installed: the shared data folders of the packages, whoever runs the first run.
        {"installed", {}, installed, installed, {}},
        // A folder the site names wins over both.
        {"site folder", site, installed, console::SiteFolders::under(site), {}},
        {"site folder out of reach", QStringLiteral("/proc/quiv-site"), installed,
         console::SiteFolders::under(QStringLiteral("/proc/quiv-site")),
         QStringLiteral("/proc/quiv-site/reports/")},
    };
    // True just for the first case. std::exchange reads it and sets it to false in one step, so
    // the rows are deleted before each later case but not before the first.
    bool first = true;
    for (const auto &c : cases) {
        // Each case a new site: its record goes, the databases stay.
        if (!std::exchange(first, false))
            db.sys_db().execute(QStringLiteral("DELETE FROM tblUser; DELETE FROM tblSystem1"));
        options.siteFolder = c.siteFolder;
        options.sharedFolders = c.shared;
        // A folder that cannot be created is reported but does not fail the run: the /proc case
        // also returns 0 and still writes its paths to the record.
        ASSERT_EQ(run(), 0) << c.name << ": " << err.toStdString();
        const Recordset row =
            query(QStringLiteral("SELECT ReportsPath, CustomReportsPath, EXEPath FROM tblSystem1"));
        ASSERT_EQ(row.RecordCount(), 1) << c.name;
        EXPECT_EQ(row.Fields(0).toString(), c.expected.reports) << c.name;
        EXPECT_EQ(row.Fields(1).toString(), c.expected.customReports) << c.name;
        EXPECT_EQ(row.Fields(2).toString(), c.expected.programs) << c.name;
        // A program folder below one user's home directory would be out of reach for other
        // workstations.
        EXPECT_FALSE(row.Fields(2).toString().startsWith(QDir::homePath() + QLatin1Char('/')))
            << c.name;
        if (c.cannotMake.isEmpty()) {
            for (const QString &folder :
                 {c.expected.reports, c.expected.customReports, c.expected.programs})
                EXPECT_TRUE(QFileInfo(folder).isDir()) << c.name << ": " << folder.toStdString();
        } else {
            // No directory can be made under /proc, so this case has to name the folder that was
            // refused.
            EXPECT_TRUE(err.contains(
                QStringLiteral("the folder %1 could not be created").arg(c.cannotMake)))
                << c.name << ": " << err.toStdString();
        }
    }

    // The command line names the site's folder by an absolute path, or nothing.
    for (const QStringList &wrong :
         {QStringList{QStringLiteral("--site-folder")},
          QStringList{QStringLiteral("--site-folder"), QStringLiteral("shared/quiv")},
          QStringList{QStringLiteral("--other")}})
        EXPECT_EQ(console::runFirstRun(wrong), 2) << wrong.join(QLatin1Char(' ')).toStdString();
}

// With no ask callback the run uses its defaults, the warehouse "Main Warehouse" and the user
// admin, and prints a password it generated. The test reads that password from the output and
// signs in twice.
TEST_F(FirstRunTest, WithNobodyToAskAPrintedPasswordMustBeChangedAtSignIn)
{
    ASSERT_EQ(run(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("First warehouse: Main Warehouse")));
    const QString marker = QStringLiteral("must be changed at the first sign-in): ");
    const int at = out.indexOf(marker);
    ASSERT_GE(at, 0) << out.toStdString();
    // Takes the text after the marker up to the end of the line, which is the password alone.
    const QString password = out.mid(at + marker.size()).section(QLatin1Char('\n'), 0, 0);
    EXPECT_EQ(password.size(), 16);
    EXPECT_TRUE(out.contains(QStringLiteral("as \"admin\"")));
    EXPECT_TRUE(out.contains(QStringLiteral("with the password shown above")));

    // The program-end state is shared by the whole process, so it is reset before a sign-in that
    // may follow other tests.
    console::resetProgramEnd();
    console::Globals g;
    ScriptedDialogs dialogs;
    // The forced change is answered with "brand-new", whose nine characters satisfy the minimum of
    // 8.
    EXPECT_EQ(signIn(g, dialogs, QStringLiteral("admin"), password, QStringLiteral("brand-new")),
              console::LoginLogic::Result::SignedIn)
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    console::Globals again;
    // No new password is supplied, so success proves that the change is no longer demanded. The
    // capitals in ADMIN show that the user name is matched without regard to case.
    EXPECT_EQ(signIn(again, dialogs, QStringLiteral("ADMIN"), QStringLiteral("brand-new")),
              console::LoginLogic::Result::SignedIn);
}

// The papers print the settings row's name: the run says where the stand-in is replaced, and
// stops saying so once it is.
TEST_F(FirstRunTest, SaysWhereTheFoodBanksNameIsSetWhileItIsTheStandIn)
{
    const QString note = QStringLiteral(
        "The food bank is named \"Test\" until its name and address are set in quivconsole "
        "(Setup › Foodbank)");
    ASSERT_EQ(run(), 0) << err.toStdString();
    EXPECT_EQ(
        db.data_db().query(QStringLiteral("SELECT Name FROM tblFoodBank")).Fields(0).toString(),
        QStringLiteral("Test"));
    EXPECT_TRUE(out.contains(note)) << out.toStdString();
    // The site is complete by now, yet the note has to appear again because the name is still
    // unchanged.
    ASSERT_EQ(run(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(note)) << out.toStdString();

    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET Name = 'Harbor Food Bank'"));
    ASSERT_EQ(run(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("set up already")));
    // Searches for the opening words alone, so a note that quoted the new name would be caught as
    // well.
    EXPECT_FALSE(out.contains(QStringLiteral("The food bank is named"))) << out.toStdString();
}

// An interrupted set-up must be resumable: the next run keeps the record already written and adds
// what is missing, without making a second site.
TEST_F(FirstRunTest, ARunKilledAtThePasswordPromptIsFinishedByTheNextOne)
{
    // The two answers cover the warehouse and the user name; the next prompt, which begins with
    // "Password", throws before an answer is taken.
    answer({QStringLiteral("Depot"), QStringLiteral("boss")}, QStringLiteral("Password"));
    EXPECT_THROW(run(), Killed);
    // The databases and the record are there, stamped; nobody can sign in yet.
    EXPECT_EQ(query(QStringLiteral("SELECT CurrentVersion FROM tblSystem1")).Fields(0).toString(),
              console::programVersion());
    EXPECT_EQ(count(db.sys_db(), QStringLiteral("SELECT count(*) FROM tblUser")), 0);

    // The questions start over, this time with a blank answer for the warehouse, and exactly one
    // warehouse must exist afterwards.
    answer({QStringLiteral(""), QStringLiteral("boss"), QStringLiteral("boss-pass"),
            QStringLiteral("boss-pass")});
    ASSERT_EQ(run(), 0) << err.toStdString();
    EXPECT_EQ(count(db.sys_db(), QStringLiteral("SELECT count(*) FROM tblSystem1")), 1);
    EXPECT_EQ(count(db.data_db(), QStringLiteral("SELECT count(*) FROM tblWarehouse")), 1);
    console::Globals g;
    ScriptedDialogs dialogs;
    // No new password is offered here, so signing in shows that a password typed during set-up
    // does not have to be changed.
    EXPECT_EQ(signIn(g, dialogs, QStringLiteral("boss"), QStringLiteral("boss-pass")),
              console::LoginLogic::Result::SignedIn)
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

// Brings a finished site back to a state with an administrator but no warehouse. The next run has
// to create one and assign it to the existing user instead of asking for a name and password
// again.
TEST_F(FirstRunTest, ASiteFromBeforeTheWarehouseGetsOneForItsAdministrators)
{
    ASSERT_EQ(run(), 0) << err.toStdString();
    db.data_db().execute(QStringLiteral("DELETE FROM tblLocation; DELETE FROM tblWarehouse"));
    db.sys_db().execute(QStringLiteral("UPDATE tblUser SET WarehouseID = NULL"));
    answer({QStringLiteral("Depot")}); // only the warehouse is asked for
    ASSERT_EQ(run(), 0) << err.toStdString();
    // The column was set to NULL above, so a count of 1 shows that this run filled it in.
    EXPECT_EQ(count(db.sys_db(), QStringLiteral("SELECT count(*) FROM tblUser WHERE WarehouseID "
                                                "IS NOT NULL")),
              1);
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral("SELECT WarehouseName FROM tblWarehouse"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("Depot"));
}

// Two runs on the same schemas must take turns: one does the set-up and the other finds it done,
// and both return 0.
TEST_F(FirstRunTest, TwoFirstRunsAtOnceMakeOneSite)
{
    QString outs[2];
    QString errs[2];
    // Starting at -1 tells a run that never stored its result from one that succeeded.
    int codes[2] = {-1, -1};
    // Each thread has its own FirstRun, streams and array slot. The options are shared, but no ask
    // callback is set, so the runs do not compete for answers.
    auto runOne = [&](int i) {
        QTextStream o(&outs[i]);
        QTextStream e(&errs[i]);
        codes[i] = console::FirstRun(options).run(o, e);
    };
    std::thread first(runOne, 0);
    std::thread second(runOne, 1);
    // Both threads must be joined before their results are read, and before the local arrays they
    // write to go out of scope.
    first.join();
    second.join();
    EXPECT_EQ(codes[0], 0) << errs[0].toStdString();
    EXPECT_EQ(codes[1], 0) << errs[1].toStdString();
    // The sum has to be exactly 1: a 0 would mean that both runs set the site up, and a 2 that
    // neither did.
    EXPECT_EQ(int(outs[0].contains(QStringLiteral("set up already")))
                  + int(outs[1].contains(QStringLiteral("set up already"))),
              1);
    EXPECT_EQ(count(db.sys_db(), QStringLiteral("SELECT count(*) FROM tblSystem1")), 1);
    EXPECT_EQ(count(db.sys_db(), QStringLiteral("SELECT count(*) FROM tblUser")), 1);
    EXPECT_EQ(count(db.data_db(), QStringLiteral("SELECT count(*) FROM tblWarehouse")), 1);
}

// Drives the real login window and then the user maintenance logic, to show that a new site has
// what daily work needs: rights, a default warehouse and an open data server.
TEST_F(FirstRunTest, TheFirstAdministratorSignsInAndSavesHimselfInUserMaintenance)
{
    answer({QString(), QStringLiteral("boss"), QStringLiteral("boss-pass"),
            QStringLiteral("boss-pass")});
    ASSERT_EQ(run(), 0) << err.toStdString();

    // The program's own values: the main window reads them.
    console::resetProgramEnd();
    // This is the process-wide object and not a local one. It is emptied before use and again at
    // the end, so nothing passes between tests.
    console::Globals &g = console::g();
    g = console::Globals{};
    g.gSysID = sysID();
    g.gSysServer = std::make_unique<clsSYSServer>();
    g.gSysServer->OpenCon_SYS();
    ScriptedDialogs dialogs;
    // Has to happen before the sign-in, because a successful login opens the main window.
    console::registerShellWindows(consoleContext());
    auto *login = new console::frmLogin(g, dialogs, programDir.path());
    ASSERT_TRUE(login->Form_Load());
    login->show();
    QTest::keyClicks(login->txtUserName, QStringLiteral("boss"));
    QTest::keyClicks(login->txtPassword, QStringLiteral("boss-pass"));
    // Return in the password box submits the login, as it would for a user at the keyboard.
    QTest::keyClick(login->txtPassword, Qt::Key_Return);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    QMainWindow *main = consoleContext().mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->windowTitle().startsWith(QStringLiteral("Orvindale QAC")));
    // The user name is read from the globals, which shows that the sign-in stored it there for the
    // windows that follow.
    EXPECT_EQ(g.gUserName, QStringLiteral("boss"));

    // Everything a save needs is there: a save of the administrator, then a second user.
    console::UserLogic users(
        {g.gSysServer.get(), g.gDataServer.get(), &dialogs, g.gUserName, g.gSysID});
    users.Form_Load();
    // Loading shows the signed-in user's own record, and the warehouse in it is the one assigned
    // by the set-up.
    EXPECT_EQ(users.record().cmbUserName, QStringLiteral("boss"));
    EXPECT_FALSE(users.record().cmbWarehouse.isNull());
    users.txtFullName_Change(QStringLiteral("The Boss"));
    EXPECT_TRUE(users.SaveUser()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(users.groups(), QStringList{QStringLiteral("ADMINISTRATOR")});
    // Action 2 starts a new user, so the following edits and the save add clerk and leave boss as
    // he was.
    users.cmdAction_Click(2);
    users.txtUserName_Change(QStringLiteral("clerk"));
    users.txtPassword_Change(QStringLiteral("Clerk#123"));
    users.cmbGroupID_Change(QStringLiteral("ADMINISTRATOR"));
    EXPECT_TRUE(users.SaveUser()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(users.userNames(), (QStringList{QStringLiteral("boss"), QStringLiteral("clerk")}));

    // The windows go first, then the deletions they have queued are carried out, and only then are
    // the globals cleared. The servers held there thus outlive the windows that may still use
    // them.
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g = console::Globals{};
}

} // namespace
} // namespace quiv::test
