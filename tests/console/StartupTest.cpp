/*
 * Follows the console's start-up from the lock that keeps a second copy out, through the
 * connection file and the system database, to the sign-in window. Some tests call
 * OpenSystemDatabase alone; others call Main and judge the whole path by its StartResult, the
 * scripted dialogs and the state left in g. The connection string is saved to the settings after
 * the file is read and before the database is opened, which decides what a failed start leaves
 * behind. The session tests compare PgConnection::sessionsOpened() before and after, since it is a
 * running total.
 */
#include "tests/console/ConsoleFixture.h"

#include "console/core/Program.h"
#include "console/startup/frmLogin.h"
#include "console/startup/modConnect.h"
#include "console/startup/modMain.h"
#include "dataserver/SharedConnections.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quiv::test {
namespace {

using console::StartResult;

// Reads back the entry OpenSystemDatabase writes, so a test can tell which connection file was
// used even when the database behind it cannot be opened. It is empty as long as nothing was
// written.
QString sysdbPath()
{
    return settings::getSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                                QStringLiteral("SYSDBPath"));
}

TEST(SingleInstanceTest, SecondCopyIsToldAndTheFirstKeepsRunning)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    console::SingleInstance first(dir.path());
    ASSERT_TRUE(first.acquire(dialogs));
    {
        // The inner block destroys the refused copy before the first is asked again, so the last
        // check also shows that a refused copy does not release a lock it never held.
        console::SingleInstance second(dir.path());
        EXPECT_FALSE(second.acquire(dialogs));
    }
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("I'm already running!")});
    EXPECT_TRUE(first.acquire(dialogs)); // still held by the first copy
}

TEST(SingleInstanceTest, ALockFileLeftByACopyThatEndedIsTaken)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    {
        // Leaving the block destroys the holder and so gives up the lock, while its file remains
        // in the folder.
        console::SingleInstance ended(dir.path());
        ASSERT_TRUE(ended.acquire(dialogs));
    }
    // The file stays behind, as after a crash, with a process number that is not running.
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.lock")});
    ASSERT_EQ(files.size(), 1);
    QFile left(dir.filePath(files.first()));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Eleven digits, longer than a process number, so a leftover would show. Writing "1234" and a
    // line end over it without cutting the file would leave "1234", then a second line "999999".
    left.write("99999999999\n");
    left.close();
    console::SingleInstance next(dir.path());
    EXPECT_TRUE(next.acquire(dialogs));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The holder's number alone, none of the longer one before it.
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), QByteArray::number(qint64(QCoreApplication::applicationPid())) + '\n');
}

TEST(VersionTest, FormattedAsTheSplashShowsIt)
{
    // The minor number is padded to two digits and the revision to four, so 49 becomes 0049. A
    // major number of 0 is left out altogether, which makes 0, 5, 3 start with the point.
    EXPECT_EQ(console::formatVersion(1, 11, 49), QStringLiteral("1.11.0049"));
    EXPECT_EQ(console::formatVersion(0, 5, 3), QStringLiteral(".05.0003"));
    EXPECT_TRUE(console::revisionLabel().startsWith(QStringLiteral("REV ")));
}

using StartupTest = ConsoleTest;

TEST_F(StartupTest, OpenSystemDatabaseReadsTheCurrentConnectionRow)
{
    // Picks the tblSystem1 row that supplies the business database and the reports folder. It is
    // set by hand because Main, which works out the current id, is not run here.
    g.gSysID = 1;
    ASSERT_TRUE(console::OpenSystemDatabase(g, dialogs, programDir()));
    EXPECT_EQ(g.gConnectSys, db.sysConnect());
    EXPECT_EQ(sysdbPath(), db.sysConnect());
    EXPECT_TRUE(g.gConnectDataAdmin.endsWith(db.businessDBPath() + QStringLiteral(";")));
    EXPECT_EQ(g.gReportsPathAdmin, QStringLiteral("/srv/reports/"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(StartupTest, MissingConnectionRowEndsWithTheOpenSystemDatabaseMessage)
{
    addConnection(QStringLiteral("Other"));
    // No record has this id although the table has rows, so the lookup itself must fail and not
    // fall back on another connection.
    g.gSysID = 7;
    EXPECT_FALSE(console::OpenSystemDatabase(g, dialogs, programDir()));
    ASSERT_EQ(dialogs.texts().size(), 1);
    // The message is the error number, its text in quotes, then the step that failed. The text in
    // the middle is left open.
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Main: 3021 '")))
        << dialogs.texts().first().toStdString();
    EXPECT_TRUE(dialogs.texts().first().endsWith(QStringLiteral("'\nOpen SYSTEM Database")));
}

TEST_F(StartupTest, AnInstalledProgramReadsTheUsersOrTheWorkstationsConnectionFile)
{
    // Nothing beside the program: the user's config folder, then the workstation's /etc/quiv.
    QFile::remove(programDir() + QStringLiteral("/quivconsole.ini"));
    const QString etc = qEnvironmentVariable("QUIV_ETC_DIR");
    const QString user = db.configDir();
    // Serves to tell the two files apart: the saved string shows which one was read, and the
    // database need not open for that.
    const QString broken = connectString(QStringLiteral("no_such_schema"));
    // The order matters. The workstation's file is written first and is read while it stands
    // alone; then the user's file is added beside it and must win.
    const struct
    {
        QString folder;
        QString line;
    } files[] = {{etc, db.sysConnect()}, {user, broken}};
    for (const auto &f : files) {
        QDir().mkpath(f.folder);
        QFile ini(f.folder + QStringLiteral("/quivconsole.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(f.line.toUtf8() + '\n');
        ini.close();
        g.gSysID = 1;
        dialogs.clear();
        // The result is not checked, as the second pass is bound to fail on its missing schema.
        // What counts is the line that was saved.
        console::OpenSystemDatabase(g, dialogs, programDir());
        EXPECT_EQ(sysdbPath(), f.line) << f.folder.toStdString();
    }
    // The list was cleared at the start of the second pass, so this is that pass's message.
    // value(0) gives an empty string when there is none, where first() would not be allowed.
    EXPECT_TRUE(dialogs.texts().value(0).endsWith(QStringLiteral("Open SYSTEM Database")));
}

TEST_F(StartupTest, ConnectionFileProblemsEndBeforeTheRegistryIsWritten)
{
    QFile::remove(programDir() + QStringLiteral("/quivconsole.ini"));
    EXPECT_FALSE(console::OpenSystemDatabase(g, dialogs, programDir()));
    // First the file is missing, then it is there but has no connection string in it. Both give
    // one message, and neither may put an empty or old string into the settings.
    writeIni(QString());
    EXPECT_FALSE(console::OpenSystemDatabase(g, dialogs, programDir()));
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(sysdbPath().isEmpty());
}

TEST_F(StartupTest, RegistryIsWrittenEvenWhenTheSystemDatabaseCannotBeOpened)
{
    const QString broken = connectString(QStringLiteral("no_such_schema"));
    writeIni(broken);
    // The file itself is readable, so its line is saved first and the failure comes from opening
    // the schema.
    EXPECT_FALSE(console::OpenSystemDatabase(g, dialogs, programDir()));
    EXPECT_EQ(sysdbPath(), broken);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().endsWith(QStringLiteral("Open SYSTEM Database")));
}

TEST_F(StartupTest, CurrentSystemIdThatIsNoNumberEndsTheProgram)
{
    settings::saveSetting(QStringLiteral("Orvindale"), QStringLiteral("Default"),
                          QStringLiteral("CurrentSystemID"), QStringLiteral("abc"));
    EXPECT_EQ(console::Main(g, dialogs, env, {}), StartResult::EndProgram);
    ASSERT_EQ(dialogs.texts().size(), 1);
    // The error number and its description.
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("13 - CurrentSystemID ")))
        << dialogs.texts().first().toStdString();
    // With the entry gone the id falls back to 1, so a bad value can be cured by removing it.
    settings::deleteSetting(QStringLiteral("Orvindale"), QStringLiteral("Default"));
    EXPECT_EQ(console::GetCurrentSystemID(QStringLiteral("Default")), 1);
}

TEST_F(StartupTest, StartUpOpensTheServersAndTheSignInWindow)
{
    int signIns = 0;
    // Main calls this in place of showing a window, so the count tells whether and how often the
    // sign-in was reached.
    env.showSignIn = [&] { ++signIns; };
    // This lower-case argument still leads to the sign-in. The test that runs the statements
    // passes "ExecuteFile" and puts the file beside the program.
    EXPECT_EQ(console::Main(g, dialogs, env, QStringLiteral("executefile")), StartResult::SignIn);
    EXPECT_EQ(signIns, 1);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(g.gSysServer && g.gDataServer);
    EXPECT_TRUE(g.gDataServer->isOpen());
}

TEST_F(StartupTest, TheWayToTheSignInWindowTakesOneSessionPerDatabase)
{
    addConnection(QStringLiteral("Second"), console::programVersion());
    console::LoginLogic login(g, dialogs, programDir());
    // Form_Load runs inside Main, while the shared sessions are still held, so whatever it opens
    // is part of the count below.
    env.showSignIn = [&] { EXPECT_TRUE(login.Form_Load()); };
    // Taken after the fixture and addConnection have done their work, so their sessions are not
    // counted.
    const qint64 sessions = PgConnection::sessionsOpened();
    {
        const ConnectionScope startUp;
        // The two sessions open ahead, and are the ones start-up goes on with.
        console::OpenAhead(programDir());
        // Asking for the same connection text inside the scope hands back the session already
        // open, so the difference stays at 2.
        EXPECT_TRUE(openShared(db.sysConnect())->isOpen());
        EXPECT_EQ(PgConnection::sessionsOpened() - sessions, 2);
        ASSERT_EQ(console::Main(g, dialogs, env, {}), StartResult::SignIn);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(login.connections().size(), 2);
    // The system database, and the business database that both connection records name; the
    // servers keep them.
    EXPECT_EQ(PgConnection::sessionsOpened() - sessions, 2);
    // The scope has ended by now; the sessions live on because the servers hold them.
    ASSERT_TRUE(g.gSysServer->isOpen() && g.gDataServer->isOpen());
    // Each check once, though start-up reaches them three times.
    EXPECT_LE(g.gSysServer->connection().statementCount()
                  + g.gDataServer->connection().statementCount(),
              30);
    // The checks ran all the same: the second record got its name.
    EXPECT_EQ(db.sys_db()
                  .query(QStringLiteral("SELECT count(*) FROM tblSystem1 WHERE ConnectionName IS "
                                        "NULL OR CustomReportsPath = ''"))
                  .Fields(0)
                  .toLong(),
              0);
}

// A site as its first run makes it: the connection file and the record name the login, so the
// business session the servers ask for (the record's, with the workstation's login) and the
// record's client session that the check of the connection records reads are two texts.
TEST_F(StartupTest, TheChecksOfASiteWhoseFilesNameTheLoginOpenNoSessionBeyondThoseOpenedAhead)
{
    const QString user = qEnvironmentVariable("PGUSER");
    // Without a login name there would be nothing to append, and the two texts this test is about
    // would not differ.
    if (user.isEmpty())
        GTEST_SKIP() << "the test cluster names no login";
    const QString named = QStringLiteral(";User ID=") + user;
    // The login is appended to both paths of the record. The name is cleared so that the check has
    // something to fill in, which proves at the end that it ran.
    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET FileDSNPath = FileDSNPath || $1, "
                                       "ClientFileDSNPath = ClientFileDSNPath || $1, "
                                       "ConnectionName = NULL"),
                        {named});
    writeIni(db.sysConnect() + named);
    // Declared outside the scope so that it can be checked afterwards; -1 cannot be mistaken for a
    // count.
    qint64 ahead = -1;
    const qint64 sessions = PgConnection::sessionsOpened();
    {
        const ConnectionScope startUp;
        console::OpenAhead(programDir());
        EXPECT_TRUE(openShared(db.sysConnect() + named)->isOpen());
        ahead = PgConnection::sessionsOpened() - sessions;
        ASSERT_EQ(console::Main(g, dialogs, env, {}), StartResult::SignIn);
        // Main and its checks may add nothing to what OpenAhead opened, whatever that number is;
        // the number itself is checked after the scope.
        EXPECT_EQ(PgConnection::sessionsOpened() - sessions, ahead);
    }
    // The system database, the business one and the record's client session.
    EXPECT_EQ(ahead, 3);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The check read the settings row over it all the same: the record got its name.
    EXPECT_EQ(
        db.sys_db()
            .query(QStringLiteral("SELECT ConnectionName FROM tblSystem1 WHERE SysID = 1"))
            .Fields(0)
            .toString(),
        db.data_db().query(QStringLiteral("SELECT Name FROM tblFoodBank")).Fields(0).toString());
}

TEST_F(StartupTest, ExecuteFileRunsTheStatementsUpToTheFirstEmptyLine)
{
    QFile file(programDir() + QStringLiteral("/ExecuteFile.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One statement to a line. The empty third line ends the run, so the second INSERT is not
    // reached and the table holds one row, not two.
    file.write("CREATE TABLE tblExec (n integer)\nINSERT INTO tblExec VALUES (1)\n\n"
               "INSERT INTO tblExec VALUES (2)\n");
    file.close();
    int signIns = 0;
    env.showSignIn = [&] { ++signIns; };
    EXPECT_EQ(console::Main(g, dialogs, env, QStringLiteral("ExecuteFile")),
              StartResult::EndProgram);
    EXPECT_EQ(signIns, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("File Loaded!")});
    EXPECT_EQ(db.data_db().query(QStringLiteral("SELECT count(*) FROM tblExec")).Fields(0).toLong(),
              1);
}

TEST_F(StartupTest, AConnectionNamedByItsDatabaseKeyStillOpensTheSignIn)
{
    // The record names its database as a key with a value, not as a bare path, and start-up must
    // get through with that form as well.
    db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET ClientDBPath = $1"),
                        {QStringLiteral("Database=") + db.data()});
    EXPECT_EQ(console::Main(g, dialogs, env, {}), StartResult::SignIn);
}

} // namespace
} // namespace quiv::test
