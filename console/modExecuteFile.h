#pragma once

#include <QString>

namespace quiv {
class clsDataServer;
class Dialogs;
} // namespace quiv

namespace quiv::console {

// Runs a statement file of the program's folder: one statement a line, up to the first empty
// line. A failing statement, or a file that cannot be opened, stops the run with a message that
// shows the error and the statement; statements already run stay applied. True when every
// statement ran.
bool RunStatementFile(clsDataServer &dataServer, Dialogs &dialogs, const QString &path);

// Execute Text File: "ExecuteFile.txt" of the program's folder, then "File Loaded!".
void ExecuteTextFile(clsDataServer &dataServer, Dialogs &dialogs, const QString &programDir);

} // namespace quiv::console
