#include "platform/dialogs/UnattendedDialogs.h"

#include <syslog.h>

namespace quiv {
namespace {

void journal(int priority, const QString &title, const QString &text)
{
    const QByteArray line = (title.isEmpty() ? text : title + QLatin1String(": ") + text).toUtf8();
    syslog(LOG_USER | priority, "%s", line.constData());
}

} // namespace

bool UnattendedDialogs::askYesNo(const QString &text, const QString &title)
{
    journal(LOG_NOTICE, title, text + QLatin1String(" [answered No]"));
    return false;
}

Dialogs::Answer UnattendedDialogs::askYesNoCancel(const QString &text, const QString &title)
{
    journal(LOG_NOTICE, title, text + QLatin1String(" [answered Cancel]"));
    return Answer::Cancel;
}

void UnattendedDialogs::inform(const QString &text, const QString &title, Icon icon)
{
    journal(icon == Icon::Critical ? LOG_ERR : LOG_WARNING, title, text);
}

QString UnattendedDialogs::input(const QString &prompt, const QString &title, const QString &)
{
    journal(LOG_NOTICE, title, prompt + QLatin1String(" [no input]"));
    return {};
}

} // namespace quiv
