#pragma once

#include "desk/common/Services.h"
#include "platform/mail/SmtpClient.h"

#include <QString>
#include <QStringList>

namespace quiv {
class Recordset;
}

namespace quiv::desk::common {

// Whether a text is an acceptable e-mail address: one at sign not in front, a domain with a dot
// that is neither its first nor its last character, no two dots in a row, none of
// "!#$%^&*()=+{}[]|\;:'/?>,< " nor a double quote, and no control character (a line break in an
// address could add header lines).
bool Is_ValidEmail(const QString &address);

// Sends one message over SMTP with the settings row's server (TLS and sign-in as it says), to
// every valid address of `toAddresses` with the display name of the same index; attachments
// that are not ordinary files are left out. An HTML body (text, or "file://" naming a page)
// goes from the signed-in user, who is copied. False, after a message, when the sender, the
// user's address or every recipient is not valid; a failure of the transfer or of the data
// access is raised as a DataServerError.
bool Send_Email(const Services &s, const QString &textBody, const QString &fromAddress,
                const QStringList &toAddresses, const QStringList &toNames, const QString &subject,
                const QStringList &attachments, const QString &htmlBody = {});

// The SMTP server of a settings row with EmailServer, SMTPPort, SMTPUseSSL, SMTPUserName and
// SMTPPassword: signed in only when both the user name and the password are not blank. A blank
// server gives the mail layer's default.
mail::SmtpSettings smtpSettingsOf(const Recordset &bank);

// The SMTP password as stored in the settings row (sealed by the Food Bank Setup window), ready
// for use. Values written in the clear by earlier versions are read as they are; a sealed value
// that this workstation's key cannot open is raised as a DataServerError.
QString storedSecret(const QString &stored);

// Source of the errors of the mail transfer.
inline const QString kMailSource = QStringLiteral("SMTP");

} // namespace quiv::desk::common
