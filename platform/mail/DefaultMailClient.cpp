/*
 * Hands a new message to the desktop's mail program by starting xdg-email as a detached process.
 * composeMail takes its argument list from composeMailArguments, which starts nothing itself,
 * while composeMailTo passes its address on as given. Neither waits for the program, so true means
 * that the process started, not that a message was opened or sent.
 */
#include "platform/mail/DefaultMailClient.h"

#include "platform/mail/MailMessage.h"

#include <QProcess>

namespace quiv::mail {

QStringList composeMailArguments(const QStringList &to, const QString &subject, const QString &body,
                                 const QStringList &attachments, const QStringList &cc)
{
    QStringList args{QStringLiteral("--utf8")};
    // An empty subject or body drops its option altogether. The subject is a single line, so
    // headerSafe blanks its line breaks; the body keeps its own.
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << headerSafe(subject);
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    for (const QString &a : attachments)
        args << QStringLiteral("--attach") << a;
    // Each address behind --to, so that none is read as an option.
    for (const QString &address : to)
        if (!address.trimmed().isEmpty())
            args << QStringLiteral("--to") << headerSafe(address).trimmed();
    for (const QString &address : cc)
        if (!address.trimmed().isEmpty())
            args << QStringLiteral("--cc") << headerSafe(address).trimmed();
    return args;
}

bool composeMail(const QStringList &to, const QString &subject, const QString &body,
                 const QStringList &attachments, const QStringList &cc)
{
    return QProcess::startDetached(QStringLiteral("xdg-email"),
                                   composeMailArguments(to, subject, body, attachments, cc));
}

bool composeMailTo(const QString &mailtoUrl)
{
    return QProcess::startDetached(QStringLiteral("xdg-email"),
                                   {QStringLiteral("--utf8"), mailtoUrl});
}

} // namespace quiv::mail
