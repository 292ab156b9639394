#pragma once

#include "platform/mail/SmtpClient.h"

#include <QString>

namespace quiv {
class Recordset;
}

namespace quiv::review {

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

} // namespace quiv::review
