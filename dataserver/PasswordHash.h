#pragma once

#include <QString>

namespace quiv {

class PgConnection;

// The stored form of a user's password (tblUser.HashPassword): a salted, slow Argon2id hash in
// libsodium's text form ("$argon2id$v=19$m=...,t=...,p=...$salt$hash").
QString passwordHash(const QString &password);

// The form earlier versions stored: the SHA-1 digest of the password as UTF-16LE text, kept as
// "0x" and forty upper-case hex digits. Still accepted once, at the next sign-in.
QString legacyPasswordHash(const QString &password);

enum class PasswordMatch {
    Wrong,      // not the password (an empty stored form never matches)
    Right,      // the password, stored in the current form
    RightStale, // the password, stored in the old form or with weaker parameters
};
PasswordMatch matchPassword(const QString &stored, const QString &password);

// The sign-in check of both programs. `stored` is the HashPassword read with the user's row.
// True when `password` is the user's; a right password kept in a stale form is stored again in
// the current one, only while the row still holds the form compared (a change made meanwhile
// wins). Failing to store the new form does not refuse the sign-in.
bool verifyAndUpgradePassword(PgConnection &system, const QString &userName, long sysID,
                              const QString &stored, const QString &password);

} // namespace quiv
