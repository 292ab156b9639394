#include "engine/JournalDialogs.h"

#include "dataserver/ConnectionString.h"

#include <QRegularExpression>

#include <unistd.h>

namespace quiv::engine {

void JournalDialogs::journal(int priority, const QString &line)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    QString text = ConnectionString::masked(line).replace(breaks, QStringLiteral(" "));
    // Under the service manager a "<N>" prefix gives the line its priority.
    if (qEnvironmentVariableIsSet("JOURNAL_STREAM"))
        text.prepend(QStringLiteral("<%1>").arg(priority));
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    // One write per line, so that lines of objects on other threads never mix.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(STDERR_FILENO, bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace quiv::engine
