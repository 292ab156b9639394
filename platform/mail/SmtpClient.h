#pragma once

#include "platform/mail/MailMessage.h"

#include <QString>

#include <stdexcept>

namespace quiv::mail {

// How to reach the SMTP server: the SMTP columns of the settings row.
struct SmtpSettings
{
    QString server = QStringLiteral("localhost"); // host name or address
    int port = 25;
    // StartTls: the server must take STARTTLS; Implicit: TLS from the start; WhenOffered:
    // STARTTLS when the server offers it (required when a password is sent); None: plain text,
    // and never with a password.
    enum class Tls { None, WhenOffered, StartTls, Implicit };
    Tls tls = Tls::WhenOffered;
    QString userName; // both set: the server is signed in to; else anonymous
    QString password;
    int timeoutSeconds = 60;
    // The certificate file of the site's own authority, trusted besides the system's; empty:
    // the workstation's setting (siteCaFile).
    QString caFile;
};

// TLS as the settings row's SSL flag asks for it: implicit on the SMTPS port 465, else STARTTLS;
// without the flag STARTTLS when the server offers it.
inline SmtpSettings::Tls tlsFor(bool useSsl, int port)
{
    if (!useSsl)
        return SmtpSettings::Tls::WhenOffered;
    return port == 465 ? SmtpSettings::Tls::Implicit : SmtpSettings::Tls::StartTls;
}

// The setting that names the certificate file of the site's mail server authority:
// application "QUIVDataServer", section "Settings", key "SMTPCAFile" (empty: none).
inline const QString kCaFileKey = QStringLiteral("SMTPCAFile");
QString siteCaFile();

// A failure of the mail transfer: the transfer library's code and its description.
class SmtpError : public std::runtime_error
{
public:
    SmtpError(int code, const QString &description);
    int code() const { return m_code; }
    const QString &description() const { return m_description; }

private:
    int m_code;
    QString m_description;
};

// Sends a message to every To and Cc address in one SMTP transaction (through libcurl).
// Raises SmtpError when the server cannot be reached, refuses the sign-in or accepts no
// recipient, and before anything is sent when a password would go without TLS.
void sendMail(const SmtpSettings &settings, const MailMessage &message);

} // namespace quiv::mail
