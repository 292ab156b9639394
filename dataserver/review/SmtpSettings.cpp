/*
 * Turns a settings row into the mail layer's connection settings: text columns are read with null
 * as empty, the password is unsealed, and a blank server skips every other column, leaving the
 * defaults.
 */
#include "dataserver/review/SmtpSettings.h"

#include "dataserver/DataServerError.h"
#include "dataserver/Recordset.h"
#include "platform/secrets/StoredSecret.h"

namespace quiv::review {
namespace {

QString text(const Recordset &r, const char *column)
{
    const Variant v = r.Fields(QLatin1String(column));
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString storedSecret(const QString &stored)
{
    try {
        return secrets::unprotect(stored);
    } catch (const secrets::SecretError &e) {
        throw DataServerError(
            err::ItemNotFound, kMailSource,
            QStringLiteral("The SMTP password cannot be read: %1").arg(e.message()));
    }
}

mail::SmtpSettings smtpSettingsOf(const Recordset &bank)
{
    mail::SmtpSettings smtp;
    const QString server = text(bank, "EmailServer").trimmed();
    if (!server.isEmpty()) {
        smtp.server = server;
        bool ok = false;
        const int port = text(bank, "SMTPPort").trimmed().toInt(&ok);
        // A blank, "abc" or "70000" gives 25, while "587" is kept.
        smtp.port = ok && port > 0 && port < 65536 ? port : 25;
        // Needs the final port, so it follows the fallback above.
        smtp.tls =
            mail::tlsFor(bank.Fields(QStringLiteral("SMTPUseSSL")).toDouble() != 0, smtp.port);
        const QString user = text(bank, "SMTPUserName").trimmed();
        // Unsealed before the user name is tested, so an unreadable password raises even when that
        // name is blank.
        const QString password = storedSecret(text(bank, "SMTPPassword")).trimmed();
        if (!user.isEmpty() && !password.isEmpty()) {
            smtp.userName = user;
            smtp.password = password;
        }
    }
    return smtp;
}

} // namespace quiv::review
