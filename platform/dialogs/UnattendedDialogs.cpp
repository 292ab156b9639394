/*
 * Answers each question at once, after writing its text and the answer given to the journal. A
 * question with No as its default comes through askYesNo by way of the base class.
 */
#include "platform/dialogs/UnattendedDialogs.h"

#include <syslog.h>

namespace quiv {
namespace {

QString lineOf(const QString &title, const QString &text)
{
    return title.isEmpty() ? text : title + QLatin1String(": ") + text;
}

} // namespace

void UnattendedDialogs::journal(int priority, const QString &line)
{
    // The line is an argument, not the format, so a percent sign in it is written as it stands.
    syslog(LOG_USER | priority, "%s", line.toUtf8().constData());
}

bool UnattendedDialogs::askYesNo(const QString &text, const QString &title)
{
    journal(LOG_NOTICE, lineOf(title, text + QLatin1String(" [answered No]")));
    return false;
}

Dialogs::Answer UnattendedDialogs::askYesNoCancel(const QString &text, const QString &title)
{
    journal(LOG_NOTICE, lineOf(title, text + QLatin1String(" [answered Cancel]")));
    return Answer::Cancel;
}

void UnattendedDialogs::inform(const QString &text, const QString &title, Icon icon)
{
    journal(icon == Icon::Critical ? LOG_ERR : LOG_WARNING, lineOf(title, text));
}

// The default value is ignored, so the caller sees the same empty text as after a cancel.
QString UnattendedDialogs::input(const QString &prompt, const QString &title, const QString &)
{
    journal(LOG_NOTICE, lineOf(title, prompt + QLatin1String(" [no input]")));
    return {};
}

} // namespace quiv
