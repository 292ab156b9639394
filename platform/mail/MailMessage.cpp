/*
 * Turns a MailMessage into the bytes that go over the wire. User text reaches the header lines
 * through headerSafe, then goes out as plain ASCII or, where it has other characters, in an
 * encoded form; bodies and attachments go out as base64. buildMessage joins these pieces and nests
 * the MIME parts: the alternative part for text and HTML lies inside the mixed part that carries
 * the attachments. The helpers share no state, so their results depend on their arguments alone.
 */
#include "platform/mail/MailMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QUuid>

namespace quiv::mail {
namespace {

// MIME allows at most 76 characters in a base64 line, not counting the CRLF.
constexpr qsizetype kLine = 76;

bool isPlainAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// RFC 2047 encoded words, each short enough for a header line, split between whole characters.
QByteArray encodedWords(const QString &text)
{
    QByteArray out;
    QString chunk;
    // Closes the current word. From the second word on it first folds the header: CRLF and a blank
    // continue the same header line, and readers drop that blank between two encoded words.
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString piece(text.at(i));
        // A surrogate pair is kept as one piece; cut in two, its halves would not convert to valid
        // UTF-8.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            piece += text.at(++i);
        // 45 bytes become 60 base64 characters, and with the 12 of the frame a word has 72, within
        // the 75 that RFC 2047 allows. The limit counts bytes, not characters: of 24 "é" (2 bytes
        // each) the first word takes 22 and the second 2.
        if ((chunk + piece).toUtf8().size() > 45)
            flush();
        chunk += piece;
    }
    flush();
    return out;
}

QByteArray headerText(const QString &text)
{
    const QString safe = headerSafe(text);
    // toLatin1 loses nothing here, since each character was found to be ASCII.
    return isPlainAscii(safe) ? safe.toLatin1() : encodedWords(safe);
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    // Room for the text, two bytes of CRLF for each full line and two more for a shorter last one.
    out.reserve(b.size() + b.size() / kLine * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += kLine)
        out += b.mid(i, kLine) + "\r\n";
    return out;
}

QByteArray textPart(const QString &text, const char *subtype)
{
    // The part begins with its own header lines and the blank line that ends them, so the caller
    // can put it after a boundary or straight after the message's head.
    return QByteArray("Content-Type: text/") + subtype
           + "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           + base64Lines(text.toUtf8());
}

// A file name parameter: RFC 2231 for names outside plain ASCII, quoted otherwise; quotes and
// backslashes cannot end the quoted string early.
QByteArray fileNameParam(const char *param, const QString &name)
{
    const QString safe = headerSafe(name);
    if (isPlainAscii(safe)) {
        QString q = safe;
        // Backslashes first: in the other order the backslash put before a quote would be doubled
        // too. A name a"b becomes a\"b.
        q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        q.replace(QLatin1Char('"'), QLatin1String("\\\""));
        return QByteArray(param) + "=\"" + q.toLatin1() + '"';
    }
    return QByteArray(param) + "*=UTF-8''" + safe.toUtf8().toPercentEncoding();
}

QByteArray rfc2822Date(const QDateTime &d)
{
    const QLocale c = QLocale::c();
    // Minutes east of UTC. The sign is taken apart from the digits, so that -12600 seconds, or
    // -210 minutes, gives "-0330".
    const int offset = d.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps the day and month names English, whatever language the user works in.
    return (c.toString(d, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

QByteArray mailboxList(const QList<Mailbox> &boxes)
{
    QByteArray out;
    for (const Mailbox &b : boxes) {
        if (!out.isEmpty())
            out += ",\r\n ";
        out += formatMailbox(b);
    }
    return out;
}

} // namespace

QString headerSafe(const QString &text)
{
    QString s = text;
    // One blank for each character replaced, so the length stays the same; a CRLF becomes two
    // blanks.
    for (QChar &c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return s;
}

QByteArray formatMailbox(const Mailbox &box)
{
    // Blanks go as well, including those that headerSafe put in place of line breaks, so the
    // address is one unbroken word.
    const QByteArray address = headerSafe(box.address).remove(QLatin1Char(' ')).toUtf8();
    const QString name = headerSafe(box.name);
    if (name.isEmpty())
        return address;
    QByteArray shown;
    if (isPlainAscii(name)) {
        QString q = name;
        q.replace(QLatin1Char('"'), QLatin1String("\"\""));
        q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        shown = '"' + q.toLatin1() + '"';
    } else {
        shown = encodedWords(name);
    }
    return shown + " <" + address + '>';
}

QByteArray buildMessage(const MailMessage &m, const QDateTime &date, const QByteArray &boundarySeed)
{
    // A caller's seed fixes the boundaries; the Message-ID below stays random even then.
    const QByteArray seed =
        boundarySeed.isEmpty() ? QUuid::createUuid().toByteArray(QUuid::Id128) : boundarySeed;
    QByteArray head;
    head += "Date: " + rfc2822Date(date) + "\r\n";
    head += "From: " + formatMailbox(m.from) + "\r\n";
    if (!m.to.isEmpty())
        head += "To: " + mailboxList(m.to) + "\r\n";
    if (!m.cc.isEmpty())
        head += "Cc: " + mailboxList(m.cc) + "\r\n";
    head += "Subject: " + headerText(m.subject) + "\r\n";
    // All after the first "@"; empty when the address has none.
    const QString domain = m.from.address.section(QLatin1Char('@'), 1);
    head += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::Id128) + '@'
            + headerSafe(domain).remove(QLatin1Char(' ')).toUtf8() + ">\r\n";
    head += "MIME-Version: 1.0\r\n";

    QByteArray body;
    // The body carries its own Content-Type line. It can therefore follow the head directly,
    // ending the message's headers, or stand as the first part of a mixed message.
    if (m.htmlBody.isEmpty()) {
        body = textPart(m.textBody, "plain");
    } else {
        const QByteArray alt = "alt-" + seed;
        body = "Content-Type: multipart/alternative; boundary=\"" + alt + "\"\r\n\r\n";
        // Plain text before HTML: in multipart/alternative the last part a reader can show is the
        // preferred one.
        body += "--" + alt + "\r\n" + textPart(m.textBody, "plain");
        body += "--" + alt + "\r\n" + textPart(m.htmlBody, "html");
        body += "--" + alt + "--\r\n";
    }

    QList<QByteArray> parts;
    QMimeDatabase mimes;
    for (const QString &path : m.attachments) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString name = QFileInfo(path).fileName();
        QByteArray part = "Content-Type: " + mimes.mimeTypeForFile(path).name().toLatin1() + "; "
                          + fileNameParam("name", name) + "\r\n";
        part += "Content-Transfer-Encoding: base64\r\n";
        part += "Content-Disposition: attachment; " + fileNameParam("filename", name) + "\r\n\r\n";
        part += base64Lines(f.readAll());
        parts.append(part);
    }
    // Also reached when attachments were named but none could be opened.
    if (parts.isEmpty())
        return head + body;

    // The prefixes keep the outer boundary apart from the inner one, which shares its seed. Base64
    // has no "-", so no encoded line can look like a boundary.
    const QByteArray mixed = "mix-" + seed;
    QByteArray out = head + "Content-Type: multipart/mixed; boundary=\"" + mixed + "\"\r\n\r\n";
    out += "--" + mixed + "\r\n" + body;
    for (const QByteArray &p : parts)
        out += "--" + mixed + "\r\n" + p;
    out += "--" + mixed + "--\r\n";
    return out;
}

} // namespace quiv::mail
