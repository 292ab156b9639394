#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace quiv::mail {

struct Mailbox
{
    QString name; // display name; may be empty
    QString address;
};

// One message as the programs hand it to the mail layer. The text fields are the users' own:
// building the message keeps them from adding or splitting header lines.
struct MailMessage
{
    Mailbox from;
    QList<Mailbox> to;
    QList<Mailbox> cc;
    QString subject;
    QString textBody;
    QString htmlBody;        // empty for none
    QStringList attachments; // paths of files to attach
};

// A header value with every line break and other control character turned into a blank, so no
// text can start a header line of its own.
QString headerSafe(const QString &text);

// A mailbox as a header shows it: a quoted display name (double quotes doubled, as the mail
// component of the original wrote them) and the address in angle brackets; a name outside
// US-ASCII as an RFC 2047 encoded word; without a name, the bare address.
QByteArray formatMailbox(const Mailbox &box);

// The whole message in Internet message format (CRLF line ends), MIME multipart when it has
// an HTML part or attachments. Attachments that cannot be read are left out.
QByteArray buildMessage(const MailMessage &message,
                        const QDateTime &date = QDateTime::currentDateTime(),
                        const QByteArray &boundarySeed = {});

} // namespace quiv::mail
