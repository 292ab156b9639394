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
        env.startDetached = [this](const QString &program, const QStringList &arguments) {
            started.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
            return true;
        };
    }

    StartResult start(const QString &commandLine = {})
    {
        dialogs.clear();
        g = desk::Globals();
        return desk::Main(g, dialogs, env, commandLine);
    }

    desk::StartEnv env;
    int signIns = 0;
    QStringList started;
};

TEST_F(StartupTest, ReachesTheSignInWithTheSettingsRowAndReportFolder)
{
    EXPECT_EQ(start(QStringLiteral("single")), StartResult::SignIn); // only the exact words
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(signIns, 1);
    EXPECT_FALSE(g.rstFoodBank.eof());
    EXPECT_EQ(g.gReportsPath, QStringLiteral("/srv/reports"));
    EXPECT_EQ(g.gStoredPath, QStringLiteral("/srv/quiv"));
    EXPECT_TRUE(g.gSysServer->isOpen());
    EXPECT_EQ(settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                                   QStringLiteral("ServerID")),
              QStringLiteral("single"));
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
    EXPECT_EQ(signIns, 1);
}

TEST_F(StartupTest, AnotherRevisionHandsOverToTheUpdater)
{
    for (const char *stored : {"1.00.0001", "0.99.0000"}) {
        db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET CurrentVersion = $1"),
                            {QString::fromLatin1(stored)});
        started.clear();
        EXPECT_EQ(start(), StartResult::EndProgram) << stored;
        EXPECT_EQ(started, QStringList{QStringLiteral("/opt/quiv/quivupdater /srv/quiv/quivdesk")});
        EXPECT_TRUE(dialogs.texts().value(0).startsWith(
            QStringLiteral("There is a new version of the Dazi Dive Rirurada available")));
        EXPECT_FALSE(g.gDataServer);
    }
    EXPECT_EQ(signIns, 0);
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
    ini.write(db.sysConnect().toUtf8() + "\nnot read\n");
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
    EXPECT_TRUE(storedConnection().isEmpty());

    dialogs.queueInput(QStringLiteral("srv1"));
    EXPECT_EQ(start(), StartResult::SignIn);
    EXPECT_EQ(storedConnection(), db.sysConnect());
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
    const QString down = QStringLiteral("Data Source=/nonexistent/socket/dir;Initial Catalog=x");
    const QString etc = qEnvironmentVariable("QUIV_ETC_DIR");
    QDir().mkpath(etc);
    QFile ini(etc + QStringLiteral("/quivconsole.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(down.toUtf8() + '\n');
    ini.close();

    db.setRegistry(down);
    dialogs.queueYes();
    dialogs.queueInput(QStringLiteral("dbhost"));
    EXPECT_EQ(start(), StartResult::EndProgram);
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Set to run dataserver locally?"));
    EXPECT_EQ(storedConnection(), QStringLiteral("Data Source=dbhost;Initial Catalog=quivsystem"));

    // No: the failure itself, titled as the start-up's.
    db.setRegistry(down);
    dialogs.queueNo();
    EXPECT_EQ(start(), StartResult::EndProgram);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown().at(1).text.startsWith(QStringLiteral("-2147467259 ' ")));
    EXPECT_EQ(dialogs.shown().at(1).title, QStringLiteral("modMain"));
}

} // namespace
} // namespace quiv::test
