#include "desk/common/Access.h"
#include "desk/common/Services.h"
#include "desk/lists/ReminderLists.h"
#include "desk/lists/SearchLogic.h"
#include "desk/shell/Globals.h"
#include "desk/shell/LoginLogic.h"
#include "desk/shell/Startup.h"
#include "desk/shell/Workstation.h"
#include "desk/shell/frmLogin.h"
#include "desk/shell/frmMain.h"
#include "desk/shell/frmSplash.h"
#include "platform/startup/ProgramEnd.h"
#include "platform/startup/SingleInstance.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/MessageBoxDialogs.h"

#include <QApplication>

using namespace quiv;
using namespace quiv::desk;

namespace {

// Check_Permission without its message.
bool hasPermission(const QString &key)
{
    return common::Check_Permission(common::fromGlobals(), key, false);
}

void showMainWindow()
{
    auto *main = new frmMain(g());
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
}

// The user's due reminders: the open-reminder list window.
void showReminders() { lists::Show_Reminders(lists::searchServicesFromGlobals()); }

} // namespace

int main(int argc, char **argv)
{
    // A command that fails is reported and the program goes on.
    ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(kProgramTitle);
    MessageBoxDialogs dialogs(kProgramTitle);
    setDialogs(&dialogs);

    // A second copy ends here, before its splash form shows.
    SingleInstance instance;
    if (!instance.acquire(dialogs))
        return 1;

    StartEnv env = StartEnv::standard();
    env.showSplash = [] {
        (new frmSplash)->show();
        // The hourglass until the sign-in window takes over.
        ui::showHourglass();
        QCoreApplication::processEvents();
    };
    env.showSignIn = [&env, &dialogs] {
        LoginLogic::Services services;
        services.globals = &g();
        services.dialogs = &dialogs;
        services.revision = env.revision;
        services.userFolder = &common::Get_UserFolder;
        services.machineName = &Get_MachineName;
        services.hasPermission = &hasPermission;
        services.showMainWindow = &showMainWindow;
        services.showReminders = &showReminders;
        auto *login = new frmLogin(services);
        login->Form_Load();
        login->show();
    };

    const QString commandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    if (Main(g(), dialogs, env, commandLine) == StartResult::EndProgram)
        return 1;
    if (programEnding())
        return programExitCode();
    return QApplication::exec();
}
