#include "console/core/ClientContext.h"
#include "console/core/Globals.h"
#include "console/core/ProgramServices.h"
#include "console/core/Program.h"
#include "console/shell/frmMain.h"
#include "console/startup/FirstRun.h"
#include "console/startup/frmLogin.h"
#include "console/startup/frmSplash.h"
#include "console/startup/modMain.h"
#include "dataserver/SharedConnections.h"
#include "platform/settings/Paths.h"
#include "platform/startup/FontsAhead.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/MessageBoxDialogs.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <optional>

using namespace quiv::console;

int main(int argc, char **argv)
{
    // The version of an installed copy, without a display or a database.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quivconsole %s\n", qPrintable(programVersion()));
        return 0;
    }

    // A new site's databases, from the terminal (./quiv run); no window.
    if (argc >= 2 && std::strcmp(argv[1], "--first-run") == 0) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(kProgramTitle);
        return runFirstRun(QCoreApplication::arguments().mid(2));
    }

    // The font configuration that the splash form's and the sign-in window's text need is read
    // on a worker while the window system starts.
    quiv::FontsAhead fonts;

    // Start-up up to the sign-in window works over one session per database; the first two
    // open on a worker while the window system starts.
    std::optional<quiv::ConnectionScope> sessions(std::in_place);
    OpenAhead(quiv::paths::programFilesDir());

    // A command that fails is reported and the program goes on.
    quiv::ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(kProgramTitle);
    quiv::MessageBoxDialogs dialogs(kProgramTitle);
    quiv::setDialogs(&dialogs);

    SingleInstance instance;
    if (!instance.acquire(dialogs, [] {
            std::fputs("quivconsole is already running; this one ends.\n", stderr);
        }))
        return 1;

    // Every window of the run is made with this context: the servers and the signed-in user as
    // the start-up and the sign-in set them, read when a window asks.
    ClientContext context(&fromGlobals);
    registerShellWindows(context);
    StartEnv env = StartEnv::standard();
    env.note = [](const QString &line) {
        std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
    };
    env.showSplash = [] {
        (new frmSplash)->show();
        QCoreApplication::processEvents();
    };
    env.splashProgress = [](const QString &connection, const QString &status) {
        if (!QApplication::overrideCursor())
            QApplication::setOverrideCursor(Qt::WaitCursor);
        if (frmSplash *splash = frmSplash::current())
            splash->showProgress(connection, status);
    };
    env.unloadSplash = [] {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        frmSplash::unload();
    };
    env.showSignIn = [&env, &dialogs] {
        auto *login = new frmLogin(g(), dialogs, env.programDir);
        if (!login->Form_Load()) {
            delete login;
            endProgram(1);
            return;
        }
        login->show();
    };

    const QString commandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    if (Main(g(), dialogs, env, commandLine) == StartResult::EndProgram || programEnding())
        return programExitCode();
    sessions.reset();
    return QApplication::exec();
}
