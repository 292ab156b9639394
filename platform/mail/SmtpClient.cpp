/*
 * Sends one message through libcurl, whose functions are called through the table that curlLibrary
 * returns. sendMail checks the settings and gathers the URL, recipients, message bytes and
 * certificate file before it contacts the server; readChunk then feeds the bytes to the transfer.
 * Failures found here and failures reported by libcurl both leave as SmtpError with a libcurl
 * code, so callers handle one kind of exception. The handle and the recipient list are owned by
 * guards that free them on those throws too.
 */
#include "platform/mail/SmtpClient.h"

#include "platform/loading/CurlLibrary.h"
#include "platform/settings/Settings.h"

#include <curl/curl.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstring>
#include <memory>

namespace quiv::mail {
namespace {

// The message bytes and how far libcurl has read them; 0 <= offset <= data.size() holds
// throughout.
struct Upload
{
    QByteArray data;
    qsizetype offset = 0;
};

// libcurl calls this again and again for the next piece. With 20000 bytes and room for 16384 it
// gives 16384, then 3616, then 0, which tells libcurl that the message is complete.
size_t readChunk(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(u->data.size() - u->offset);
    const size_t n = qMin(room, left);
    std::memcpy(buffer, u->data.constData() + u->offset, n);
    u->offset += qsizetype(n);
    return n;
}

// An address as the envelope takes it; the message's own checks keep anything else out.
QByteArray envelope(const QString &address)
{
    return '<' + headerSafe(address).remove(QLatin1Char(' ')).toUtf8() + '>';
}

} // namespace

QString siteCaFile()
{
    return settings::getSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                                kCaFileKey)
        .trimmed();
}

// The text is kept twice: as UTF-8 for what(), and as a QString for callers that show it.
SmtpError::SmtpError(int code, const QString &description)
    : std::runtime_error(description.toStdString()), m_code(code), m_description(description)
{}

void sendMail(const SmtpSettings &s, const MailMessage &message)
{
    const Curl *api = curlLibrary();
    if (!api)
        throw SmtpError(CURLE_FAILED_INIT,
                        QStringLiteral("The mail transfer could not start: the system's mail "
                                       "transfer library (libcurl) is not installed."));
    // Frees the handle on every way out, including the throws below.
    std::unique_ptr<CURL, void (*)(CURL *)> curl(api->easyInit(), api->easyCleanup);
    if (!curl)
        throw SmtpError(CURLE_FAILED_INIT, QStringLiteral("The mail transfer could not start."));

    const bool implicitTls = s.tls == SmtpSettings::Tls::Implicit;
    QUrl url;
    // The smtps scheme starts TLS with the connection. The other modes begin in plain text and may
    // change over by STARTTLS, set further down.
    url.setScheme(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(s.server.trimmed());
    // A port of 0 or less counts as not set and becomes 25.
    url.setPort(s.port > 0 ? s.port : 25);
    if (!url.isValid() || url.host().isEmpty())
        throw SmtpError(
            CURLE_URL_MALFORMAT,
            QStringLiteral("The mail server '%1' is not a valid host name.").arg(s.server));
    const QByteArray urlText = url.toEncoded();

    curl_slist *rcpt = nullptr;
    // To and Cc are alike in the envelope. An address found in both lists is added twice.
    for (const QList<Mailbox> *list : {&message.to, &message.cc})
        for (const Mailbox &b : *list)
            rcpt = api->slistAppend(rcpt, envelope(b.address).constData());
    // libcurl keeps the pointer to this list and makes no copy, so the guard has to outlive the
    // transfer.
    std::unique_ptr<curl_slist, void (*)(curl_slist *)> rcptGuard(rcpt, api->slistFreeAll);
    if (!rcpt)
        throw SmtpError(CURLE_SEND_ERROR, QStringLiteral("The message has no recipient."));

    Upload upload{buildMessage(message), 0};
    const QByteArray from = envelope(message.from.address);
    const QByteArray user = s.userName.trimmed().toUtf8();
    const QByteArray password = s.password.trimmed().toUtf8();
    // A user name without a password, or the reverse, means an anonymous session, not an error.
    // Both are trimmed first, so a password of blanks counts as none.
    const bool signIn = !user.isEmpty() && !password.isEmpty();
    const QString host = url.host();
    // Refused before any connection is made. WhenOffered passes this point because signing in
    // makes TLS a requirement below.
    if (signIn && s.tls == SmtpSettings::Tls::None)
        throw SmtpError(CURLE_USE_SSL_FAILED,
                        QStringLiteral("The message to the mail server '%1' was not sent: the "
                                       "SMTP password is never sent without encryption.")
                            .arg(host));
    // The caller's file goes before the workstation's setting; when both are empty, libcurl's own
    // default stays in force.
    const QString caFile = s.caFile.isEmpty() ? siteCaFile() : s.caFile;
    // Checked here so that the message can name the file and the setting, ahead of any TLS error
    // from the transfer.
    if (!caFile.isEmpty() && !QFileInfo(caFile).isReadable())
        throw SmtpError(CURLE_SSL_CACERT_BADFILE,
                        QStringLiteral("The certificate file '%1' of the mail server's "
                                       "authority (setting %2) cannot be read.")
                            .arg(caFile, kCaFileKey));
    const QByteArray ca = QFile::encodeName(caFile);

    CURL *c = curl.get();
    char error[CURL_ERROR_SIZE] = {0};
    // The buffer starts out empty; that is how the end of this method sees whether libcurl wrote a
    // text.
    api->easySetopt(c, CURLOPT_ERRORBUFFER, error);
    api->easySetopt(c, CURLOPT_URL, urlText.constData());
    api->easySetopt(c, CURLOPT_MAIL_FROM, from.constData());
    api->easySetopt(c, CURLOPT_MAIL_RCPT, rcpt);
    api->easySetopt(c, CURLOPT_READFUNCTION, readChunk);
    api->easySetopt(c, CURLOPT_READDATA, &upload);
    api->easySetopt(c, CURLOPT_UPLOAD, 1L);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    api->easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    // The casts to long matter: the options are variadic arguments, and libcurl reads a long for
    // these. A timeout of 0 becomes 1 second and 900 becomes 600.
    api->easySetopt(c, CURLOPT_CONNECTTIMEOUT, long(qBound(1, s.timeoutSeconds, 600)));
    // The whole transfer gets five times the connect limit: 300 seconds for the default of 60.
    api->easySetopt(c, CURLOPT_TIMEOUT, long(qBound(1, s.timeoutSeconds, 600) * 5));
    // A password goes only over TLS: without the SSL flag STARTTLS is then still required.
    const bool tlsRequired =
        s.tls == SmtpSettings::Tls::StartTls || (s.tls == SmtpSettings::Tls::WhenOffered && signIn);
    // CURLUSESSL_ALL fails the transfer when STARTTLS is not to be had, while CURLUSESSL_TRY goes
    // on in plain text. Implicit needs neither, because its scheme has already chosen TLS.
    if (tlsRequired)
        api->easySetopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    else if (s.tls == SmtpSettings::Tls::WhenOffered)
        api->easySetopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!ca.isEmpty())
        api->easySetopt(c, CURLOPT_CAINFO, ca.constData());
    if (signIn) {
        api->easySetopt(c, CURLOPT_USERNAME, user.constData());
        api->easySetopt(c, CURLOPT_PASSWORD, password.constData());
    }

    const CURLcode rc = api->easyPerform(c);
    // WhenOffered fails this way only with a sign-in, as TLS is optional otherwise; hence the text
    // about the password. The next check words the same code for the SSL setting.
    if (rc == CURLE_USE_SSL_FAILED && s.tls == SmtpSettings::Tls::WhenOffered)
        throw SmtpError(int(rc),
                        QStringLiteral("The mail server '%1' offers no encrypted connection "
                                       "(STARTTLS), and the SMTP password is never sent without "
                                       "one: the message was not sent.")
                            .arg(host));
    if (rc == CURLE_USE_SSL_FAILED)
        throw SmtpError(int(rc), QStringLiteral("The mail server '%1' does not offer STARTTLS, "
                                                "which the SSL setting asks for: the message was "
                                                "not sent.")
                                     .arg(host));
    if (rc == CURLE_PEER_FAILED_VERIFICATION)
        throw SmtpError(int(rc),
                        QStringLiteral("The certificate of the mail server '%1' could not be "
                                       "verified (%2); a site whose mail server has a certificate "
                                       "of its own authority names that authority's file in the "
                                       "setting %3.")
                            .arg(host, QString::fromUtf8(error).trimmed(), kCaFileKey));
    if (rc != CURLE_OK) {
        // The buffer has the details of this transfer; the general text for the code stands in
        // when it is empty.
        QString text = QString::fromUtf8(error);
        if (text.isEmpty())
            text = QString::fromUtf8(api->easyStrerror(rc));
        throw SmtpError(int(rc), text);
    }
}

} // namespace quiv::mail
