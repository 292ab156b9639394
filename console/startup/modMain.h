#pragma once

#include "console/core/Globals.h"
#include "console/core/StartEnv.h"

#include <QString>

namespace quiv {
class Dialogs;
}

namespace quiv::console {

// How start-up ended.
enum class StartResult {
    SignIn,     // the sign-in window is open; the program runs on
    EndProgram, // the program ends (failure shown, upgrade done or command-line mode run)
};

// modMain.Main without its first step (the single-instance guard lives as long as main()).
StartResult Main(Globals &g, Dialogs &dialogs, const StartEnv &env, const QString &commandLine);

// Within start-up's ConnectionScope: opens on a worker the system session of the connection
// file, the business session of its record 1 and the record's client session, which start-up
// asks for first; nothing when the file cannot be read (OpenSystemDatabase then tells why).
void OpenAhead(const QString &programDir);

// modMain.OpenSystemDatabase: re-reads the current connection row into `g`. False after its
// "Open SYSTEM Database" message (or the message about quivconsole.ini): the program must end.
bool OpenSystemDatabase(Globals &g, Dialogs &dialogs, const QString &programDir);

} // namespace quiv::console
