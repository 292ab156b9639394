#include "console/maintenance/modExecuteFile.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"

#include <QFile>

namespace quiv::console {

bool RunStatementFiles(clsDataServer &dataServer, Dialogs &dialogs, const QStringList &paths)
{
    // Read first: a missing file runs nothing at all.
    QStringList statements;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            dialogs.inform(
                QStringLiteral("53 - File not found: %1 (%2)\r\n").arg(path, file.errorString()),
                {}, Dialogs::Icon::None);
            return false;
        }
        while (!file.atEnd()) {
            QString statement = QString::fromUtf8(file.readLine());
            if (statement.endsWith(QLatin1Char('\n')))
                statement.chop(1);
            if (statement.isEmpty())
                break;
            statements << statement;
        }
    }
    QString running;
    try {
        PgConnection &c = dataServer.connection();
        Transaction tx(c);
        for (const QString &statement : std::as_const(statements)) {
            running = statement;
            dataServer.Execute_SQL(statement);
        }
        tx.commit();
    } catch (const DataServerError &e) {
        dialogs.inform(numberedText(e, Joiner::Dash) + QStringLiteral("\r\n") + running
                           + QStringLiteral("\r\n\r\nNo statement of the file was applied."),
                       {}, Dialogs::Icon::None);
        return false;
    }
    return true;
}

bool RunStatementFile(clsDataServer &dataServer, Dialogs &dialogs, const QString &path)
{
    return RunStatementFiles(dataServer, dialogs, {path});
}

void ExecuteTextFile(clsDataServer &dataServer, Dialogs &dialogs, const QString &programDir)
{
    if (RunStatementFile(dataServer, dialogs, programDir + QStringLiteral("/ExecuteFile.txt")))
        dialogs.inform(QStringLiteral("File Loaded!"));
}

} // namespace quiv::console
