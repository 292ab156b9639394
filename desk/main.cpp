#include "dataserver/Recordset.h"
#include "dataserver/SharedConnections.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/common/Export.h"
#include "desk/common/PrinterChoice.h"
#include "desk/common/Services.h"
#include "desk/lists/ReminderLists.h"
#include "desk/lists/SearchLogic.h"
#include "desk/shell/ContextMenu.h"
#include "desk/shell/Globals.h"
#include "desk/shell/LoginLogic.h"
#include "desk/shell/Startup.h"
#include "desk/shell/Workstation.h"
#include "desk/shell/frmLogin.h"
#include "desk/shell/frmMain.h"
#include "desk/shell/frmSplash.h"
#include "desk/windows/ProgramServices.h"
#include "desk/windows/Windows.h"
#include "grid/GridView.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Settings.h"
#include "platform/startup/FontsAhead.h"
#include "platform/startup/ProgramEnd.h"
#include "platform/startup/ProgramVersion.h"
#include "platform/startup/SingleInstance.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/MessageBoxDialogs.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <optional>

using namespace quiv;
using namespace quiv::desk;

namespace {

// Check_Permission without its message.
bool hasPermission(common::ClientContext &context, const QString &key)
{
    return common::Check_Permission(context.services(), key, false);
}

void showMainWindow(common::ClientContext &client)
{
    Globals &gl = g();
    frmMain::Services s;
    s.globals = &gl;
    MainLogic::Services &l = s.logic;
    l.data = gl.gDataServer.get();
    l.sys = gl.gSysServer.get();
    l.dialogs = &dialogs();
    l.programTitle = kProgramTitle;
    l.userName = gl.gUserName;
    l.sysID = gl.gSysID;
    l.serverName = gl.gServerName;
    l.userFolder = [] { return common::Get_UserFolder(g().gUserName); };
    l.autoVoidRunning = [] { return g().gAutoVoidRunning; };
    // The current warehouse's printers, asked tag type by tag type.
    l.setBCPrinters = [&client] { common::Get_BCPrinter(client.services()); };
    l.setDefaultWarehouse = [&client] {
        common::Services services = client.services();
        common::Set_DefaultWarehouse(services);
    };
    l.supportSite = settings::getSetting(kProgramTitle, QStringLiteral("Settings"),
                                         QStringLiteral("SupportURL"));
    s.hasPermission = [&client](const QString &key) { return hasPermission(client, key); };
    s.getBCPrinter = [&client] { common::Get_BCPrinter(client.services()); };
    s.exportToExcel = [&client](grid::GridView &grid) {
        common::Export_ToExcel(client.services(), grid);
    };
    s.setReportComponent = &common::setReportComponent;
    s.helpCommand = settings::getSetting(kProgramTitle, QStringLiteral("Settings"),
                                         QStringLiteral("HelpCommand"));
    s.programDir = paths::programDir();
    s.versionText = QStringLiteral("Ver ") + programVersion();
    s.forms = &client.forms();
    s.menu = &client.menu();

    auto *main = new frmMain(std::move(s));
    main->setAttribute(Qt::WA_DeleteOnClose);
    // The windows made from here on find it in the context; it leaves the context when it goes.
    client.claimMainWindow(main);
    // The shared context menu; its fixed items run the standard commands.
    auto *context = new ContextMenu(
        main, [main](const QString &key) { main->Menu_Action(key); },
        [&client] { return contextServicesFromGlobals(client); });
    main->contextMenu = [context](const QString &c) { context->LetsPopUpMenu(c); };
    main->contextCommand = [context](const QString &key) { context->runEditFind(key); };
    main->contextCommandAvailable = [context](const QString &key) {
        return context->available(key);
    };
    if (!main->Form_Load()) {
        delete main;
        endProgram(1);
        return;
    }
    main->show();
}

// The user's due reminders: the open-reminder list window.
void showReminders(common::ClientContext &context)
{
    lists::Show_Reminders(lists::searchServices(context));
}

} // namespace

int main(int argc, char **argv)
{
    // The version of an installed copy, without a display or a database.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quivdesk %s\n", qPrintable(programVersion()));
        return 0;
    }

    // The font configuration that the splash form's and the sign-in window's text need is read
    // on a worker while the window system starts.
    FontsAhead fonts;

    // Start-up up to the sign-in window works over one session per database; the first two
    // open on a worker while the window system starts.
    std::optional<ConnectionScope> sessions(std::in_place);
    openSessionsAhead();

    // A command that fails is reported and the program goes on.
    ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(kProgramTitle);
    // The splash form's picture is painted on a worker while the windows are registered and the
    // form is made.
    SplashPicture splashPicture;
    // Every window of the run is made with this context: the servers, the signed-in user and the
    // warehouse as the start-up and the sign-in set them, read when a window asks.
    common::ClientContext context(&fromGlobals);
    windows::registerWindows(context);
    windows::wireHooks(context);
    MessageBoxDialogs dialogs(kProgramTitle);
    setDialogs(&dialogs);

    // A second copy ends here, before its splash form shows.
    SingleInstance instance;
    if (!instance.acquire(dialogs))
        return 1;

    StartEnv env = StartEnv::standard();
    env.showSplash = [&splashPicture] {
        (new frmSplash(nullptr, &splashPicture))->show();
        // The hourglass until the sign-in window takes over.
        ui::showHourglass();
        QCoreApplication::processEvents();
    };
    env.showSignIn = [&env, &dialogs, &context] {
        LoginLogic::Services services;
        services.values = signInValues(g());
        services.dialogs = &dialogs;
        services.revision = env.revision;
        services.userFolder = &common::Get_UserFolder;
        services.machineName = &Get_MachineName;
        services.hasPermission = [&context](const QString &key) {
            return hasPermission(context, key);
        };
        services.showMainWindow = [&context] { showMainWindow(context); };
        services.showReminders = [&context] { showReminders(context); };
        auto *login = new frmLogin(services);
        login->Form_Load();
        login->show();
    };

    const QString commandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    if (Main(g(), dialogs, env, commandLine) == StartResult::EndProgram)
        return 1;
    sessions.reset();
    if (programEnding())
        return programExitCode();
    checkReportsWhenSignInShows(g(), dialogs);
    return QApplication::exec();
}
