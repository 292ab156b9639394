/*
 * Drives the program's start from its command line to the moment the sign-in window would show,
 * with that window and the launching of other programs replaced by callbacks that record the call.
 * A start looks up the system connection, checks logins and version, opens the business database
 * and then calls for the sign-in, or ends with a message. The report server's check follows as a
 * separate step whose result is handed back to the start-up code. Tests that open sessions ahead
 * wrap the start in a connection scope and compare counts of sessions or statements. Settings,
 * database and queued dialog answers are prepared before the start that reads them.
 */
#include "dataserver/SharedConnections.h"
#include "desk/shell/Startup.h"
#include "platform/settings/Settings.h"
#include "tests/desk/shell/DeskFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quiv::test {
namespace {

using desk::StartResult;

QString storedConnection()
{
    return settings::getSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                                QStringLiteral("SYSDBPath"));
}

class StartupTest : public DeskTest
{
protected:
    StartupTest()
    {
        env.programDir = QStringLiteral("/opt/quiv");
        env.revision = QStringLiteral("1.00.0000");
        env.showSignIn = [this] { ++signIns; };
        // Records a launch as one line, the program and its arguments joined by blanks, and
        // returns true as if it had worked, so nothing is really started.
        env.startDetached = [this](const QString &program, const QStringList &arguments) {
            started.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
            return true;
        };
    }

    // Imitates a fresh program run: messages and globals are reset, while the database, the stored
    // settings, signIns and started carry over. Answers queued for the dialogs are set before this
    // call and have to survive the clear().
    StartResult start(const QString &commandLine = {})
    {
        dialogs.clear();
        g = desk::Globals();
        return desk::Main(g, dialogs, env, commandLine);
    }

    desk::StartEnv env;
    // Adds up over all starts of a test, so a test that starts several times compares it with the
    // number that got as far as the sign-in.
    int signIns = 0;
    QStringList started;
};

TEST_F(StartupTest, ReachesTheSignInWithTheSettingsRowAndReportFolder)
{
    EXPECT_EQ(start(QStringLiteral("single")), StartResult::SignIn); // only the exact words
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(signIns, 1);
    EXPECT_FALSE(g.rstFoodBank.eof());
    // The report folder comes with the report server's check, once the sign-in window shows.
    EXPECT_TRUE(g.gReportsPath.isEmpty());
    EXPECT_EQ(desk::takeReportCheck(g, dialogs, desk::checkReports()), StartResult::SignIn);
    EXPECT_EQ(g.gReportsPath, QStringLiteral("/srv/reports"));
    EXPECT_EQ(g.gStoredPath, QStringLiteral("/srv/quiv"));
    EXPECT_TRUE(g.gSysServer->isOpen());
    // The word from the command line is kept as the server's name under ServerID.
    EXPECT_EQ(settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                                   QStringLiteral("ServerID")),
              QStringLiteral("single"));
}

TEST_F(StartupTest, TheSignInShowsOverTwoSessionsOpenedAheadAndTheReportCheckComesAfter)
{
    // The counter belongs to the class and also holds sessions opened before this point, so the
    // test works with differences from this value.
    const qint64 before = PgConnection::sessionsOpened();
    // Starts at -1 so that a callback that is not run cannot be mistaken for one that counted 0
    // sessions.
    qint64 atSignIn = -1;
    // Takes the place of the fixture's callback, so signIns stays as it is in this test. The count
    // is taken at the very moment the window would show, before later steps can add to it.
    env.showSignIn = [&] { atSignIn = PgConnection::sessionsOpened() - before; };
    {
        const ConnectionScope startUp;
        // Has to come inside the scope and before start(), which then takes over the sessions
        // opened here instead of opening its own; otherwise the count at the sign-in would exceed
        // 2.
        clsDataServer::openAhead();
        ASSERT_EQ(start(), StartResult::SignIn);
    }
    // The system and the business database: no session of the report server's yet.
    EXPECT_EQ(atSignIn, 2);
    EXPECT_TRUE(g.gSysServer->isOpen() && g.gDataServer->isOpen());
    const desk::ReportCheck check = desk::checkReports();
    // The third session is the report server's, opened by checkReports() and not by the start.
    EXPECT_EQ(PgConnection::sessionsOpened() - before, 3);
    EXPECT_FALSE(check.failure);
    EXPECT_EQ(check.reportsPath, QStringLiteral("/srv/reports"));

    // A user who signed in meanwhile keeps the folder of the record chosen.
    g.gUserName = QStringLiteral("clerk");
    // The check found /srv/reports, but a user name is set by now, so the folder already chosen
    // must not be overwritten.
    g.gReportsPath = QStringLiteral("/srv/other");
    EXPECT_EQ(desk::takeReportCheck(g, dialogs, check), StartResult::SignIn);
    EXPECT_EQ(g.gReportsPath, QStringLiteral("/srv/other"));
}

TEST_F(StartupTest, TheSignInLoadsAfterOneReadOfTheConnectionRecord)
{
    qint64 atSignIn = -1;
    // Made before start() replaces the contents of g, so it must not rely on anything from g until
    // Form_Load() runs in the callback, when the servers are open.
    desk::LoginLogic login{services()};
    env.showSignIn = [&] {
        login.Form_Load();
        // Counted after Form_Load(), so the number covers the start and the loading of the sign-in
        // together. An extra read added to either one raises it above 4.
        atSignIn = g.gSysServer->connection().statementCount();
    };
    {
        const ConnectionScope startUp;
        clsDataServer::openAhead();
        ASSERT_EQ(start(), StartResult::SignIn);
    }
    // Over the one system session: its opening's check, the record read ahead, the logins check
    // and the list of connections.
    EXPECT_EQ(atSignIn, 4);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(g.gStoredPath, QStringLiteral("/srv/quiv"));
    EXPECT_EQ(login.sharedFolder(), QStringLiteral("/srv/quiv"));

    // Outside the start-up that read it, the record is read again where it is needed.
    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET EXEPath = '/srv/moved'"));
    desk::LoginLogic again{services()};
    again.Form_Load();
    EXPECT_EQ(again.sharedFolder(), QStringLiteral("/srv/moved"));
    // Opening the business database again also refreshes the stored path, so the new folder shows
    // up on the data server that was already in use.
    g.gDataServer->OpenCon_Data();
    EXPECT_EQ(g.gDataServer->StoredPath(), QStringLiteral("/srv/moved"));
}

// Start-up and the sign-in take the rows their worker read while the window system started
// (here, a food bank renamed and a warehouse added after it read them are not seen yet); outside
// that start-up the same reads go to the server again.
TEST_F(StartupTest, StartUpAndTheSignInTakeTheRowsReadAheadWithTheirSessions)
{
    desk::LoginLogic login{services()};
    env.showSignIn = [&] { login.Form_Load(); };
    const auto names = [](const QList<desk::WarehouseChoice> &warehouses) {
        QStringList list;
        for (const desk::WarehouseChoice &w : warehouses)
            list.append(w.name);
        return list;
    };
    // Added before the worker reads, so finding North later shows that the list really was filled
    // and that South is missing only because it came afterwards.
    addWarehouse(QStringLiteral("North"));
    {
        const ConnectionScope startUp;
        desk::openSessionsAhead();
        // Waits for the worker.
        ASSERT_TRUE(openShared(db.sysConnect())->isOpen());
        // These three changes come after the worker has finished. Moved up before the wait, they
        // could reach the database before the worker reads, and the checks on the old values would
        // depend on timing.
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET Name = 'Renamed'"));
        addWarehouse(QStringLiteral("South"));
        db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET ConnectionName = 'Moved'"));
        ASSERT_EQ(start(), StartResult::SignIn);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(g.rstFoodBank.Fields(QStringLiteral("Name")).toString(), QStringLiteral("Test"));
    EXPECT_TRUE(names(login.warehouses()).contains(QStringLiteral("North")));
    EXPECT_FALSE(names(login.warehouses()).contains(QStringLiteral("South")));
    ASSERT_EQ(login.connections().size(), 1);
    EXPECT_NE(login.connections().front().name, QStringLiteral("Moved"));

    // The scope has ended, so a new sign-in object reads from the server and sees South and the
    // new connection name; the start further down does the same for the food bank's name.
    desk::LoginLogic again{services()};
    again.Form_Load();
    EXPECT_TRUE(names(again.warehouses()).contains(QStringLiteral("South")));
    ASSERT_EQ(again.connections().size(), 1);
    EXPECT_EQ(again.connections().front().name, QStringLiteral("Moved"));
    EXPECT_EQ(start(), StartResult::SignIn);
    EXPECT_EQ(g.rstFoodBank.Fields(QStringLiteral("Name")).toString(), QStringLiteral("Renamed"));
}

TEST_F(StartupTest, AReportCheckThatFailsAfterTheSignInShowsEndsTheProgramWithItsMessage)
{
    const struct
    {
        const char *column;
    } rows[] = {{"ReportsDSN"}, {"ReportsPath"}};
    for (const auto &r : rows) {
        // Both columns are restored first, so that in each round just one of them is null and the
        // message can be tied to it.
        db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET ReportsDSN = 'DSN=Reports', "
                                           "ReportsPath = '/srv/reports'"));
        // A column name cannot be passed as a query parameter, so it is put into the text; the
        // names come from the table above.
        db.sys_db().execute(
            QStringLiteral("UPDATE tblSystem1 SET %1 = NULL").arg(QLatin1String(r.column)));
        // The null does not stop the start itself. It surfaces in checkReports() and becomes a
        // message when takeReportCheck() is given the result, with the sign-in already showing.
        ASSERT_EQ(start(), StartResult::SignIn) << r.column;
        EXPECT_TRUE(dialogs.texts().isEmpty()) << r.column;
        EXPECT_EQ(desk::takeReportCheck(g, dialogs, desk::checkReports()),
                  StartResult::EndProgram)
            << r.column;
        ASSERT_EQ(dialogs.shown().size(), 1) << r.column;
        EXPECT_TRUE(dialogs.texts().first().contains(
            QStringLiteral("Invalid use of Null (%1)").arg(QLatin1String(r.column))))
            << dialogs.texts().first().toStdString();
        EXPECT_EQ(dialogs.shown().first().title, QStringLiteral("modMain"));
        EXPECT_EQ(dialogs.shown().first().icon, Dialogs::Icon::Critical);
    }
}

TEST_F(StartupTest, RefusalsEndTheProgramWithTheirMessage)
{
    EXPECT_EQ(start(QStringLiteral("ServerName")), StartResult::EndProgram);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "You have your server name set to 'ServerName'! Please set "
                                   "this on the shortcut for this application!")});

    // LoginsDisabled counts on the first connection record only.
    db.sys_db().execute(QStringLiteral(
        "INSERT INTO tblSystem1 (ConnectionName, LoginsDisabled) VALUES ('Other', 1)"));
    EXPECT_EQ(start(), StartResult::SignIn);
    // Without a WHERE clause this reaches the first record too, which is what now turns the start
    // away; before, the flag stood on the added record alone and the start went through.
    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET LoginsDisabled = 1"));
    EXPECT_EQ(start(), StartResult::EndProgram);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Logins are disabled. Try again later.")});

    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET LoginsDisabled = 0"));
    db.data_db().execute(QStringLiteral("DELETE FROM tblFoodBank"));
    EXPECT_EQ(start(), StartResult::EndProgram);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Cannot find a valid tblFoodbank record")});
    EXPECT_EQ(dialogs.shown().last().icon, Dialogs::Icon::Critical);
    // Of the four starts above, the second alone reached the sign-in.
    EXPECT_EQ(signIns, 1);
}

TEST_F(StartupTest, ANewerDatabaseHandsOverToTheUpdaterAndAnOlderOneIsRefused)
{
    const QString installed = QStringLiteral("/opt/quiv/quivdesk");
    QStringList owned; // the files a package installed, as the start-up asks about them
    // Captured by reference, so the loop can switch between a packaged and an unpackaged program
    // by refilling the list. An empty answer means that no package owns the file.
    env.packageOwner = [&owned](const QString &path) {
        return owned.contains(path) ? QStringLiteral("quiv-desk") : QString();
    };
    // The message need only contain the text in says, so some rows give a fragment. The installed
    // program is 1.00.0000: a stored 1.00.0001 or 2.00.0000 is newer and calls the updater,
    // 0.99.0000 or an empty version is older and is refused without it.
    const struct
    {
        const char *stored;
        bool packaged;
        bool updater;
        const char *says;
    } rows[] = {
        // A build of the user's own: the shared folder's program is copied.
        {"1.00.0001", false, true,
         "There is a new version of the Dazi Dive Rirurada available and it will be copied to "
         "your computer now.\nWait for the message box that tells you to restart the Dazi Dive "
         "Rirurada!"},
        // A packaged program is installed from the site's packages, not copied over.
        {"1.00.0001", true, true,
         "There is a new version of the Dazi Dive Rirurada available (1.00.0001). It is "
         "installed from the site's packages only where an administrator consents, with the "
         "rights to install programs on this computer.\nWait for the message box that tells you "
         "whether it was installed."},
        {"2.00.0000", true, true, "available (2.00.0000)"},
        // A program newer than its database waits for quivconsole, whoever installed it.
        {"0.99.0000", false, false,
         "This workstation's Dazi Dive Rirurada (version 1.00.0000) is newer than the site's "
         "database (version 0.99.0000).\nThe database must be upgraded first: an administrator "
         "starts quivconsole of version 1.00.0000, which upgrades it. Then start the Dazi Dive "
         "Rirurada again."},
        {"0.99.0000", true, false, "is newer than the site's database (version 0.99.0000)"},
        {"", true, false, "is newer than the site's database (which has no version yet)"},
    };
    for (const auto &r : rows) {
        db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET CurrentVersion = $1"),
                            {QString::fromLatin1(r.stored)});
        owned = r.packaged ? QStringList{installed} : QStringList{};
        // start() does not empty this list, so launches of an earlier row would otherwise be
        // compared with this one.
        started.clear();
        EXPECT_EQ(start(), StartResult::EndProgram) << r.stored;
        ASSERT_EQ(dialogs.texts().size(), 1) << r.stored;
        EXPECT_TRUE(dialogs.texts().first().contains(QString::fromUtf8(r.says)))
            << r.stored << ": " << dialogs.texts().first().toStdString();
        EXPECT_EQ(dialogs.shown().first().icon, Dialogs::Icon::Critical);
        // The updater is told where the site's files are and which version the site has.
        EXPECT_EQ(started, r.updater ? QStringList{QStringLiteral("/opt/quiv/quivupdater "
                                                                  "/srv/quiv/quivdesk ")
                                                   + QString::fromLatin1(r.stored)}
                                     : QStringList{})
            << r.stored;
        // The version is settled before the business database is opened, so a mismatched program
        // does not touch it.
        EXPECT_FALSE(g.gDataServer) << r.stored;
    }
    EXPECT_EQ(signIns, 0);

    // The same version, written without its leading zeros, is no other version.
    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET CurrentVersion = '1.0.0'"));
    started.clear();
    EXPECT_EQ(start(), StartResult::SignIn);
    EXPECT_TRUE(started.isEmpty());
    // A folder that already ends in a slash must not lead to two slashes in the path.
    EXPECT_EQ(desk::sharedFile(QStringLiteral("/srv/quiv/"), QStringLiteral("quivdesk")),
              QStringLiteral("/srv/quiv/quivdesk"));
}

TEST_F(StartupTest, TheServerShareGivesTheConnectionWhenNoneIsStored)
{
    QTemporaryDir net;
    qputenv("QUIV_NET_ROOT", net.path().toUtf8());
    QDir().mkpath(net.path() + QStringLiteral("/srv1/zarn/OrvindaleSvr"));
    QFile ini(net.path() + QStringLiteral("/srv1/zarn/OrvindaleSvr/quivconsole.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The connection is the first line; the second is there to show that what follows it is
    // ignored.
    ini.write(db.sysConnect().toUtf8() + "\nnot read\n");
    // Closing writes the buffered text to disk. Without it the start could find an empty file.
    ini.close();

    // No server given and none typed: nothing found, nothing stored.
    db.setRegistry(QString());
    dialogs.queueInput(QString());
    EXPECT_EQ(start(), StartResult::EndProgram);
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Enter the server name"),
                                            QStringLiteral("You do not have the connection "
                                                           "string set for this application! "
                                                           "Please contact technical support!")}));
    // A name that would lead the path out of the share root is no server.
    EXPECT_EQ(start(QStringLiteral("../srv1/zarn/OrvindaleSvr/..")), StartResult::EndProgram);
    // Checked after both refusals, so neither the empty answer nor the rejected name has left a
    // setting that would make the next start succeed for the wrong reason.
    EXPECT_TRUE(storedConnection().isEmpty());

    dialogs.queueInput(QStringLiteral("srv1"));
    EXPECT_EQ(start(), StartResult::SignIn);
    EXPECT_EQ(storedConnection(), db.sysConnect());
    // The variable belongs to the whole test process, so tests that run later would otherwise look
    // for shares in this temporary folder.
    qunsetenv("QUIV_NET_ROOT");
}

TEST_F(StartupTest, AWorkstationsConnectionFileServesWhenNoServerIsNamed)
{
    db.setRegistry(QString());
    const QString etc = qEnvironmentVariable("QUIV_ETC_DIR");
    QDir().mkpath(etc);
    QFile ini(etc + QStringLiteral("/quivconsole.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(db.sysConnect().toUtf8() + "\nnot read\n");
    ini.close();

    EXPECT_EQ(start(), StartResult::SignIn);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedConnection(), db.sysConnect());

    // A server named on the command line is its share's, not the workstation's file.
    db.setRegistry(QString());
    EXPECT_EQ(start(QStringLiteral("srv9")), StartResult::EndProgram);
    EXPECT_TRUE(storedConnection().isEmpty());
}

TEST_F(StartupTest, AnUnreachableServerOffersALocalConnection)
{
    // The server named everywhere the data server looks is down.
    const QString down = QStringLiteral("Data Source=/nonexistent/socket/dir;port=5999;User "
                                        "ID=quiv;sslmode=verify-full;sslrootcert=/etc/quiv/"
                                        "root.crt;Initial Catalog=x");
    // The workstation's file names the same unreachable server, so the start cannot recover by
    // finding a working connection there.
    const QString etc = qEnvironmentVariable("QUIV_ETC_DIR");
    QDir().mkpath(etc);
    QFile ini(etc + QStringLiteral("/quivconsole.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(down.toUtf8() + '\n');
    ini.close();

    db.setRegistry(down);
    // The answers are used in turn: yes to running locally, then the host to use. The program ends
    // even so, but the new connection is stored for the next start.
    dialogs.queueYes();
    dialogs.queueInput(QStringLiteral("dbhost"));
    EXPECT_EQ(start(), StartResult::EndProgram);
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Set to run dataserver locally?"));
    // The local server is reached as the site's was: same TLS mode, CA, user, port, schema.
    EXPECT_EQ(storedConnection(),
              QStringLiteral("host=dbhost;port=5999;User ID=quiv;sslmode=verify-full;"
                             "sslrootcert=/etc/quiv/root.crt;Initial Catalog=x"));

    // No: the failure itself, titled as the start-up's.
    db.setRegistry(down);
    dialogs.queueNo();
    EXPECT_EQ(start(), StartResult::EndProgram);
    // The first message is the question about a local server, the second the failure shown because
    // it was declined.
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown().at(1).text.startsWith(QStringLiteral("-2147467259 ' ")));
    EXPECT_EQ(dialogs.shown().at(1).title, QStringLiteral("modMain"));
}

// Answering the local offer moves the site's record too, where it names the server that failed.
TEST(LocalConnection, TheRecordsConnectionsMoveOnlyFromTheServerThatFailed)
{
    const QString failed = QStringLiteral("host=old.lan;port=5432;User ID=quiv;sslmode=verify-full;"
                                          "Initial Catalog=quivsystem");
    // The second row names the failed server under another key and in capitals, and still counts
    // as the same one; its key becomes host and the remaining parts are kept. A record for another
    // server, or an empty one, gives an empty result, meaning nothing is to be changed.
    const struct
    {
        const char *record;
        const char *moved; // empty: left as it is
    } rows[] = {
        {"host=old.lan;port=5432;sslmode=verify-full;sslrootcert=/etc/quiv/root.crt",
         "host=db.lan;port=5432;sslmode=verify-full;sslrootcert=/etc/quiv/root.crt"},
        {"Data Source=OLD.lan;User ID=quiv", "host=db.lan;User ID=quiv"},
        {"host=other.lan;port=5432", ""},
        {"", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(desk::movedToServer(QString::fromLatin1(r.record), failed,
                                      QStringLiteral("db.lan")),
                  QString::fromLatin1(r.moved))
            << r.record;
}

TEST_F(StartupTest, AMissingConnectionRecordIsNamedToTheAdministrator)
{
    // Another record is on file, not the first one start-up reads.
    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET SysID = 2"));
    // The table is not empty, so this shows that the start looks for record 1 itself and does not
    // fall back on whichever record is there.
    EXPECT_EQ(start(), StartResult::EndProgram);
    ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs.texts().value(0),
              QStringLiteral("The system database has no connection record 1 (table tblSystem1), "
                             "which names the business database to use.\nAn administrator sets "
                             "it up with quivconsole; then start the program again."));
    EXPECT_EQ(dialogs.shown().at(0).icon, Dialogs::Icon::Critical);
    EXPECT_EQ(signIns, 0);
}

} // namespace
} // namespace quiv::test
