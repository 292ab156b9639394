#pragma once

#include "console/startup/Globals.h"
#include "platform/startup/ProgramEnd.h"
#include "platform/startup/ProgramVersion.h"
#include "platform/startup/SingleInstance.h"

#include <QString>

#include <functional>

namespace quiv {
class Dialogs;
}

namespace quiv::console {

// The program's title: caption of message boxes, application name of its own settings.
inline const QString kProgramTitle = QStringLiteral("quivconsole");

using quiv::endProgram;
using quiv::formatVersion;
using quiv::programEnding;
using quiv::programExitCode;
using quiv::programVersion;
using quiv::resetProgramEnd;
using quiv::revisionLabel;
using quiv::SingleInstance;

// Where start-up looks for its files and how it reaches its windows; tests replace the parts.
struct StartEnv
{
    QString programDir; // paths::programFilesDir: quivconsole.ini, ExecuteFile.txt, upgrade files
    QString version;    // program version string
    std::function<void()> showSplash;
    std::function<void()> showSignIn;
    std::function<void(const QString &connection, const QString &status)> splashProgress;
    std::function<void()> unloadSplash;
    std::function<void(const QString &url)> openUrl; // update report page
    // A line for the terminal that started the program, when start-up ends it.
    std::function<void(const QString &line)> note;

    static StartEnv standard();
};

// How start-up ended.
enum class StartResult {
    SignIn,     // the sign-in window is open; the program runs on
    EndProgram, // the program ends (failure shown, upgrade done or command-line mode run)
};

// modMain.Main without its first step (the single-instance guard lives as long as main()).
StartResult Main(Globals &g, Dialogs &dialogs, const StartEnv &env, const QString &commandLine);

// modMain.OpenSystemDatabase: re-reads the current connection row into `g`. False after its
// "Open SYSTEM Database" message (or the message about quivconsole.ini): the program must end.
bool OpenSystemDatabase(Globals &g, Dialogs &dialogs, const QString &programDir);
// The same for the running program: g(), the program-wide Dialogs and the program's folder.
bool OpenSystemDatabase();

} // namespace quiv::console
