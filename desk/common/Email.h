#pragma once

#include "desk/common/Services.h"
#include "dataserver/review/SmtpSettings.h"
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

// The settings row's SMTP server and its stored password live with the data server's e-mail.
using review::kMailSource;
using review::smtpSettingsOf;
using review::storedSecret;

} // namespace quiv::desk::common
