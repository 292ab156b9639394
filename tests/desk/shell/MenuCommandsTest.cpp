#include "desk/shell/MenuCommands.h"
#include "desk/shell/MenuLaunch.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quiv;
using namespace quiv::desk;

namespace {

TEST(MenuCommands, KeysMatchExactlyUserQueriesByPrefixAndDrawingResumesOnEveryPath)
{
    MenuCommands commands;
    QWidget window;
    commands.setLockedWindow(&window);
    QStringList ran;
    bool drawingDuringCommand = true;
    commands.add(QStringLiteral("mnuMaintDonor"), [&] {
        drawingDuringCommand = window.updatesEnabled();
        ran << QStringLiteral("donor");
    });
    commands.add(QStringLiteral("mnuFails"), [] { throw std::runtime_error("failed"); });

    EXPECT_FALSE(commands.has(QStringLiteral("MNUMAINTDONOR")));
    EXPECT_FALSE(commands.run(QStringLiteral("MNUMAINTDONOR")));
    EXPECT_FALSE(commands.run(QStringLiteral("mnuMaintDonor ")));
    EXPECT_TRUE(commands.run(QStringLiteral("mnuMaintDonor")));
    EXPECT_FALSE(drawingDuringCommand);
    EXPECT_TRUE(window.updatesEnabled());

    EXPECT_THROW(commands.run(QStringLiteral("mnuFails")), std::runtime_error);
    EXPECT_TRUE(window.updatesEnabled());

    // Without the user queries every "mnuQuery" key stays greyed.
    EXPECT_FALSE(commands.has(QStringLiteral("mnuQuery12")));
    commands.addPrefix(MenuCommands::kUserQueryPrefix, [&](const QString &key) { ran << key; });
    for (const char *key : {"mnuQuery12", "mnuQueryEditDonor"})
        EXPECT_TRUE(commands.run(QLatin1String(key)));
    EXPECT_FALSE(commands.has(QStringLiteral("mnuQuer")));
    EXPECT_FALSE(commands.run(QStringLiteral("mnuquery12")));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("donor"), QStringLiteral("mnuQuery12"),
                                QStringLiteral("mnuQueryEditDonor")}));
}

// The window a command locks counts the times it draws itself.
class CountingWindow : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

TEST(MenuCommands, TheWindowIsDrawnBeforeItsDrawingStops)
{
    MenuCommands commands;
    CountingWindow window;
    window.resize(200, 100);
    window.show();
    QCoreApplication::processEvents();
    commands.setLockedWindow(&window);
    window.paints = 0;
    int paintsBeforeCommand = -1;
    commands.add(QStringLiteral("mnuModal"), [&] { paintsBeforeCommand = window.paints; });
    EXPECT_TRUE(commands.run(QStringLiteral("mnuModal")));
    // The area of the menu that closed just before is drawn over before a modal window can
    // come up.
    EXPECT_EQ(paintsBeforeCommand, 1);

    // A window whose drawing some caller has already stopped is left as it is.
    window.setUpdatesEnabled(false);
    window.paints = 0;
    commands.run(QStringLiteral("mnuModal"));
    EXPECT_EQ(paintsBeforeCommand, 0);
}

class MenuLaunch : public ::testing::Test
{
protected:
    MenuLaunchLogic::Services services()
    {
        MenuLaunchLogic::Services s;
        s.dialogs = &dialogs;
        s.apLaunch = QStringLiteral("/opt/gl/payables --site \"North Bank\"");
        s.glLaunch = QStringLiteral("/opt/gl/ledger");
        s.glCoRef = QStringLiteral("FB01");
        s.foodBankRef = QStringLiteral("  17 ");
        s.serverName = QStringLiteral("dbhost\\SQLEXPRESS");
        s.storedPath = QStringLiteral("/srv/quiv/");
        s.userName = QStringLiteral("ann");
        s.programTitle = QStringLiteral("quivdesk");
        s.portalHost = QStringLiteral("portal.example.org");
        s.startProgram = [this](const QString &program, const QStringList &args) {
            started << (QStringList{program} + args);
            return startWorks;
        };
        s.openUrl = [this](const QString &address) {
            opened << address;
            return true;
        };
        return s;
    }

    ScriptedDialogs dialogs;
    QList<QStringList> started;
    QStringList opened;
    bool startWorks = true;
};

TEST_F(MenuLaunch, CompanionProgramsGetTheirArgumentsAsAListAndNoPassword)
{
    MenuLaunchLogic logic(services());
    EXPECT_TRUE(logic.run(QStringLiteral("mnuLaunchAP")));
    EXPECT_TRUE(logic.run(QStringLiteral("mnuLaunchGL")));
    EXPECT_TRUE(logic.run(QStringLiteral("mnuLaunchQAC")));
    EXPECT_FALSE(logic.run(QStringLiteral("mnuLaunchap")));
    ASSERT_EQ(started.size(), 3);
    EXPECT_EQ(started[0], (QStringList{"/opt/gl/payables", "--site", "North Bank",
                                       "dbhost\\SQLEXPRESS", "FB01", "ann"}));
    EXPECT_EQ(started[1], (QStringList{"/opt/gl/ledger", "dbhost\\SQLEXPRESS", "FB01", "ann"}));
    EXPECT_EQ(started[2], QStringList{"/srv/quiv/quivconsole"});
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // An empty column starts nothing and says nothing.
    MenuLaunchLogic::Services s = services();
    s.apLaunch.clear();
    started.clear();
    MenuLaunchLogic(s).run(QStringLiteral("mnuLaunchAP"));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A program that cannot start: one box, the payables command line on its second line.
    startWorks = false;
    MenuLaunchLogic(services()).run(QStringLiteral("mnuLaunchGL"));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].text,
              QStringLiteral("53 - File not found: /opt/gl/ledger\n/opt/gl/payables --site "
                             "\"North Bank\""));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("quivdesk"));
    EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Icon::None);

    dialogs.clear();
    MenuLaunchLogic(services()).run(QStringLiteral("mnuLaunchOFR"));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("This function is no longer available!")});
    EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Icon::Critical);
}

TEST_F(MenuLaunch, WebPagesOnTheServerHostAndThePortal)
{
    struct Case
    {
        const char *server, *connect, *host;
    } cases[] = {
        {"dbhost\\SQLEXPRESS", "", "dbhost"},
        {"dbhost", "Data Source=other;PROVIDER=x", "dbhost"},
        {"", "Initial Catalog=quivdata;Data Source=db2\\INST;PROVIDER=SQLOLEDB.1", "db2"},
        {"", "Data Source=db3,5433;Initial Catalog=quivdata", "db3"},
        {"", "data source=db4;PROVIDER=x", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MenuLaunchLogic::barCodeHost(QLatin1String(c.server), QLatin1String(c.connect)),
                  QLatin1String(c.host))
            << c.server << " / " << c.connect;

    MenuLaunchLogic(services()).run(QStringLiteral("mnuLaunchBarCode"));
    MenuLaunchLogic(services()).run(QStringLiteral("mnuLaunchOOL"));
    EXPECT_EQ(opened,
              (QStringList{"http://dbhost/pIntermec", "http://portal.example.org/ool.php?fb=17"}));

    // No host to be found: the one box of these commands, nothing opened.
    MenuLaunchLogic::Services s = services();
    s.serverName.clear();
    s.portalHost.clear();
    opened.clear();
    MenuLaunchLogic(s).run(QStringLiteral("mnuLaunchBarCode"));
    MenuLaunchLogic(s).run(QStringLiteral("mnuLaunchOOL"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dialogs.shown().size(), 2);
}

// The administration program is found where a build or an install puts it; the ledger and
// payables entries are off while their command line is not set.
TEST_F(MenuLaunch, CompanionsAreFoundAndUnsetProgramsAreOff)
{
    QTemporaryDir tree;
    QDir(tree.path()).mkpath(QStringLiteral("desk"));
    QDir(tree.path()).mkpath(QStringLiteral("console"));
    QFile console(tree.filePath(QStringLiteral("console/quivconsole")));
    ASSERT_TRUE(console.open(QIODevice::WriteOnly));
    console.close();
    console.setPermissions(console.permissions() | QFileDevice::ExeOwner);
    const QString found =
        findSiblingProgram(QStringLiteral("quivconsole"), tree.filePath(QStringLiteral("desk")));
    EXPECT_EQ(found, QFileInfo(console.fileName()).canonicalFilePath());

    MenuLaunchLogic::Services s = services();
    s.findProgram = [&](const QString &name) {
        return findSiblingProgram(name, tree.filePath(QStringLiteral("desk")));
    };
    MenuLaunchLogic(s).run(QStringLiteral("mnuLaunchQAC"));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], QStringList{found});

    EXPECT_TRUE(MenuLaunchLogic(s).available(QStringLiteral("mnuLaunchGL")));
    s.glLaunch = QStringLiteral("  ");
    s.apLaunch.clear();
    EXPECT_FALSE(MenuLaunchLogic(s).available(QStringLiteral("mnuLaunchGL")));
    EXPECT_FALSE(MenuLaunchLogic(s).available(QStringLiteral("mnuLaunchAP")));
    EXPECT_TRUE(MenuLaunchLogic(s).available(QStringLiteral("mnuLaunchQAC")));

    // A command that is off greys its entry; it is there again once it is on.
    bool on = false;
    MenuCommands commands;
    commands.add(
        QStringLiteral("mnuLaunchGL"), [] {}, [&on] { return on; });
    EXPECT_FALSE(commands.has(QStringLiteral("mnuLaunchGL")));
    on = true;
    EXPECT_TRUE(commands.has(QStringLiteral("mnuLaunchGL")));
}

} // namespace
