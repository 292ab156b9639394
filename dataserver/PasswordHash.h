#pragma once

#include <QString>

namespace quiv {

// The stored form of a user's password: the SHA-1 digest of the password as UTF-16LE text (what
// the original's HashBytes('SHA1', CONVERT(nvarchar(4000), password)) hashed), kept as "0x" and
// upper-case hex digits because the database cannot hold the raw digest bytes as text.
QString passwordHash(const QString &password);

} // namespace quiv
