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
    enum class Tls { None, StartTls, Implicit };
    Tls tls = Tls::None; // StartTls: the server must take STARTTLS; Implicit: TLS from the start
    QString userName;    // both set: the server is signed in to; else anonymous
    QString password;
    int timeoutSeconds = 60;
    QString
        caFile; // a further trusted certificate file (a site's own authority); empty: the system's
};

// TLS as the settings row's SSL flag asks for it: implicit on the SMTPS port 465, else STARTTLS.
inline SmtpSettings::Tls tlsFor(bool useSsl, int port)
{
    if (!useSsl)
        return SmtpSettings::Tls::None;
    return port == 465 ? SmtpSettings::Tls::Implicit : SmtpSettings::Tls::StartTls;
}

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
// recipient.
void sendMail(const SmtpSettings &settings, const MailMessage &message);

} // namespace quiv::mail
