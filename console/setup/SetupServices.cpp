/*
 * Connects the setup forms to the system around them: it lists print queues through lpstat, writes
 * to the system log, and turns database errors into a journal entry and a message for the user.
 */
#include "console/setup/SetupServices.h"

#include "dataserver/DataServerError.h"

#include <QProcess>

#include <syslog.h>

namespace quiv::console::setup {

// Blocks the caller while lpstat runs. Any failure gives an empty list, which looks the same as
// having no queues.
QStringList cupsPrinters()
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-e")});
    if (!lpstat.waitForStarted(3000))
        return {};
    if (!lpstat.waitForFinished(10000)) {
        lpstat.kill();
        // Gives the killed process a moment to end before the QProcess object is destroyed.
        lpstat.waitForFinished(1000);
        return {};
    }
    if (lpstat.exitStatus() != QProcess::NormalExit || lpstat.exitCode() != 0)
        return {};
    QStringList queues;
    for (const QString &line : QString::fromLocal8Bit(lpstat.readAllStandardOutput())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString queue = line.trimmed();
        if (!queue.isEmpty())
            queues.append(queue);
    }
    return queues;
}

void journalLine(const QString &text)
{
    const QByteArray line = text.toUtf8();
    // The fixed format keeps percent signs in the text from being read as format codes.
    syslog(LOG_USER | LOG_NOTICE, "%s", line.constData());
}

QString failureText(const SetupServices &services, const QString &what,
                    const DataServerError &error)
{
    // The error's detail goes only to the journal; the returned message names just the failed
    // action.
    const QString line = QStringLiteral("quivconsole setup: %1: %2").arg(what, error.display());
    if (services.journal)
        services.journal(line);
    else
        journalLine(line);
    if (error.kind() == ErrorKind::ConnectionLost)
        return QStringLiteral("%1: the connection to the database was lost. Please try again.")
            .arg(what);
    return QStringLiteral("%1 did not work. Please try again; the system journal holds the "
                          "details.")
        .arg(what);
}

} // namespace quiv::console::setup
