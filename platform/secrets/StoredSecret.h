#pragma once

#include <QString>

#include <stdexcept>

// Secrets that the programs keep in database columns (the SMTP password of the settings row):
// stored encrypted with libsodium's secretbox (XSalsa20-Poly1305) under a key that never enters
// the database, so a reader of the table, a list, an export or a backup sees no password.
//
// The key is 32 random bytes, base64 on one line, in a file only its owner may read: the file
// named by the setting "SecretKeyFile" (application "QUIVDataServer", section "Settings"), by
// default secret.key in the settings folder. protect() makes it when it is missing; every
// workstation whose programs read the secrets needs a copy of the same file.
namespace quiv::secrets {

class SecretError : public std::runtime_error
{
public:
    explicit SecretError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The stored form of `clear`; the empty text stays empty (no secret). Raises SecretError when
// the key file cannot be read or made.
QString protect(const QString &clear);

// The secret of a stored value. A value that is not in the protected form is one written in the
// clear by an earlier version and comes back as it is. Raises SecretError when the value is
// protected but cannot be opened (another key, a damaged value) or the key cannot be read.
QString unprotect(const QString &stored);

// True when `stored` is in the protected form.
bool isProtected(const QString &stored);

// The key file in use.
QString keyFilePath();

} // namespace quiv::secrets
