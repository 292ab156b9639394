#include "console/setup/SetupServices.h"

#include <QProcess>

#include <syslog.h>

namespace quiv::console::setup {

QStringList cupsPrinters()
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-e")});
    if (!lpstat.waitForStarted(3000))
        return {};
    if (!lpstat.waitForFinished(10000)) {
        lpstat.kill();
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
    syslog(LOG_USER | LOG_NOTICE, "%s", line.constData());
}

} // namespace quiv::console::setup
