#include "console/FirstRun.h"
#include "console/frmLogin.h"
#include "console/modMain.h"
#include "dataserver/PasswordHash.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/TestDatabase.h"

#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

namespace quiv::test {
namespace {

// A new site: empty schemas (the test's own two), quivconsole.ini naming the system one.
class FirstRunTest : public ::testing::Test
{
protected:
    FirstRunTest()
    {
        QFile ini(programDir.path() + QStringLiteral("/quivconsole.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(db.sysConnect().toUtf8() + '\n');
        ini.close();
        // The national donor lists that a first upgrade reads beside the program.
        for (const char *list : {"FADonorIDs.txt", "FADonorChanges.txt"}) {
            QFile f(programDir.path() + QLatin1Char('/') + QLatin1String(list));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        options.programDir = programDir.path();
        options.businessSchema = db.data();
        options.masterDir = QStringLiteral(QUIV_SOURCE_DIR "/database/querytool");
    }

    int run()
    {
        out.clear();
        err.clear();
        QTextStream o(&out);
        QTextStream e(&err);
        const int code = console::FirstRun(options).run(o, e);
        o.flush();
        e.flush();
        return code;
    }

    Recordset query(const QString &sql) { return db.sys_db().query(sql); }

    TestSchemas db;
    QTemporaryDir programDir;
    console::FirstRun::Options options;
    QString out;
    QString err;
};

TEST_F(FirstRunTest, CreatesTheDatabasesAConnectionAndTheTypedAdministratorOnce)
{
    QStringList answers{QStringLiteral("O'Brien"), QStringLiteral("one"), QStringLiteral("two"),
                        QStringLiteral("it's mine"), QStringLiteral("it's mine")};
    options.ask = [&](const QString &, bool) { return answers.takeFirst(); };
    ASSERT_EQ(run(), 0) << err.toStdString();
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(out.contains(QStringLiteral("Administrator: O'Brien")));
    EXPECT_FALSE(out.contains(QStringLiteral("it's mine")));

    const Recordset rows = query(QStringLiteral("SELECT SysID, CurrentVersion, DBPath FROM "
                                                "tblSystem1"));
    ASSERT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(rows.Fields(1).toString(), console::programVersion());
    const Recordset user = query(QStringLiteral(
        "SELECT GroupID, HashPassword, PasswordChangeRequired FROM tblUser"));
    ASSERT_EQ(user.RecordCount(), 1);
    EXPECT_EQ(user.Fields(0).toString(), QStringLiteral("ADMINISTRATOR"));
    EXPECT_EQ(user.Fields(1).toString(), passwordHash(QStringLiteral("it's mine")));
    EXPECT_EQ(user.Fields(2).toLong(), 0);
    // The business schema holds the tables and the query tool's catalogue.
    EXPECT_FALSE(db.data_db()
                     .query(QStringLiteral("SELECT 1 FROM tblTable WHERE BaseTable = 'tblAgency'"))
                     .eof());

    options.ask = [](const QString &, bool) -> QString {
        ADD_FAILURE() << "nothing is asked the second time";
        return {};
    };
    ASSERT_EQ(run(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("set up already")));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM tblUser")).Fields(0).toLong(), 1);
}

TEST_F(FirstRunTest, WithNobodyToAskAPrintedPasswordMustBeChangedAtSignIn)
{
    ASSERT_EQ(run(), 0) << err.toStdString();
    const QString marker = QStringLiteral("must be changed at the first sign-in): ");
    const int at = out.indexOf(marker);
    ASSERT_GE(at, 0) << out.toStdString();
    const QString password = out.mid(at + marker.size()).trimmed();
    EXPECT_EQ(password.size(), 16);

    console::resetProgramEnd();
    console::Globals g;
    ScriptedDialogs dialogs;
    g.gConnectSys = db.sysConnect();
    g.gSysServer = std::make_unique<clsSYSServer>();
    g.gSysServer->OpenCon_SYS();
    console::LoginLogic logic(g, dialogs, programDir.path());
    bool asked = false;
    logic.askNewPassword = [&](QString &pw) {
        asked = true;
        pw = QStringLiteral("brand new");
        return true;
    };
    const long sysID =
        long(query(QStringLiteral("SELECT SysID FROM tblSystem1")).Fields(0).toLong());
    EXPECT_EQ(logic.cmdOK(QStringLiteral("admin"), password, sysID),
              console::LoginLogic::Result::SignedIn)
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked);
    EXPECT_EQ(logic.cmdOK(QStringLiteral("ADMIN"), QStringLiteral("brand new"), sysID),
              console::LoginLogic::Result::SignedIn);
}

TEST_F(FirstRunTest, TheFirstAdministratorSignsInToTheMainWindow)
{
    QStringList answers{QStringLiteral("boss"), QStringLiteral("pw"), QStringLiteral("pw")};
    options.ask = [&](const QString &, bool) { return answers.takeFirst(); };
    ASSERT_EQ(run(), 0) << err.toStdString();

    // The program's own values: the main window reads them.
    console::resetProgramEnd();
    console::Globals &g = console::g();
    g = console::Globals{};
    g.gSysID = long(query(QStringLiteral("SELECT SysID FROM tblSystem1")).Fields(0).toLong());
    g.gSysServer = std::make_unique<clsSYSServer>();
    g.gSysServer->OpenCon_SYS();
    ScriptedDialogs dialogs;
    auto *login = new console::frmLogin(g, dialogs, programDir.path());
    ASSERT_TRUE(login->Form_Load());
    login->show();
    QTest::keyClicks(login->txtUserName, QStringLiteral("boss"));
    QTest::keyClicks(login->txtPassword, QStringLiteral("pw"));
    QTest::keyClick(login->txtPassword, Qt::Key_Return);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(g.mainWindow, nullptr);
    EXPECT_TRUE(g.mainWindow->isVisible());
    EXPECT_TRUE(g.mainWindow->windowTitle().startsWith(QStringLiteral("Orvindale QAC")));
    EXPECT_EQ(g.gUserName, QStringLiteral("boss"));
    delete g.mainWindow;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g = console::Globals{};
}

} // namespace
} // namespace quiv::test
