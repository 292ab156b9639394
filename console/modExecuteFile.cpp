/*
 * Feeds a text file to the data server line by line, with no transaction of its own around the
 * run.
 */
#include "console/modExecuteFile.h"

#include "dataserver/DataServerError.h"
#include "dataserver/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"

#include <QFile>

namespace quiv::console {

bool RunStatementFile(clsDataServer &dataServer, Dialogs &dialogs, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        dialogs.inform(QStringLiteral("53 - File not found: %1 (%2)\r\n")
                           .arg(path, file.errorString()),
                       {}, Dialogs::Icon::None);
        return false;
    }
    while (!file.atEnd()) {
        QString statement = QString::fromUtf8(file.readLine());
        // readLine() keeps the line end, and text mode has already reduced "\r\n" to "\n", so one
        // chop is enough. The last line may have none.
        if (statement.endsWith(QLatin1Char('\n')))
            statement.chop(1);
        // A line of spaces is not empty and is sent as a statement.
        if (statement.isEmpty())
            break;
        try {
            dataServer.Execute_SQL(statement);
        } catch (const DataServerError &e) {
            dialogs.inform(e.display() + QStringLiteral("\r\n") + statement, {},
                           Dialogs::Icon::None);
            return false;
        }
    }
    return true;
}

void ExecuteTextFile(clsDataServer &dataServer, Dialogs &dialogs, const QString &programDir)
{
    // An empty file also counts as success, since nothing failed.
    if (RunStatementFile(dataServer, dialogs, programDir + QStringLiteral("/ExecuteFile.txt")))
        dialogs.inform(QStringLiteral("File Loaded!"));
}

} // namespace quiv::console
