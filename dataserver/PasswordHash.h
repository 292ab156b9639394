#pragma once

#include <QDate>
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

// The form of `password` that the stored form whose parameters and salt are `prefix` (all of it
// up to its last "$", or "0x" for the old form) would hold: what the server compares. Empty for
// a prefix of another kind.
QString derivedPasswordForm(const QString &prefix, const QString &password);

// The sign-in check of the programs, made by the server: the stored form never leaves it. The
// server counts the failures, records the attempt and, after five failures in a row, makes each
// further check of the user wait longer. A right password kept in a stale form is stored again
// in the current one. Must run outside a transaction.
bool signInPasswordMatches(PgConnection &system, const QString &userName, long sysID,
                           const QString &password);

// Stores `newPassword` for the user once the server has found `oldPassword` right (counted as a
// sign-in check); false, and nothing changed, when it is not. Outside a transaction.
bool changeSignInPassword(PgConnection &system, const QString &userName, long sysID,
                          const QString &oldPassword, const QString &newPassword,
                          const QDate &changed);

// A password of `length` letters and digits from the system's random source, without the
// look-alikes (0/O, 1/l/I).
QString randomPassword(int length);

} // namespace quiv
