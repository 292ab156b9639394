#pragma once

#include "dataserver/ServersFwd.h"

#include <QString>
#include <QStringList>

namespace quiv::console {

// Runs statement files of the program's folder, each one statement a line up to its first
// empty line, all in one transaction: a failing statement, or a file that cannot be opened,
// undoes every statement of the run and is shown with the error and the statement (or the
// file). True when every statement ran.
bool RunStatementFiles(clsDataServer &dataServer, Dialogs &dialogs, const QStringList &paths);
bool RunStatementFile(clsDataServer &dataServer, Dialogs &dialogs, const QString &path);

// Execute Text File: "ExecuteFile.txt" of the program's folder, then "File Loaded!".
void ExecuteTextFile(clsDataServer &dataServer, Dialogs &dialogs, const QString &programDir);

} // namespace quiv::console
