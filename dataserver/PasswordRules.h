#pragma once

#include <QString>

namespace quiv {

class PgConnection;

// Password rules of a connection record (tblSystem1); a rule that is Null imposes nothing.
struct PasswordRules
{
    int minChars = 1;
    int specialChars = 0;
    int numbers = 0;
    int caps = 0;

    // The rules of connection `sysID`, read on the system connection; the defaults when the
    // record is missing.
    static PasswordRules read(PgConnection &system, long sysID);
};

// The first rule a password breaks, as the message that says so, with its icon; an empty text
// when the password obeys them all. A password is never empty, whatever the length rule says.
struct PasswordRuleBreach
{
    QString message;
    bool exclamation = true;
    bool broken() const { return !message.isEmpty(); }
};
PasswordRuleBreach checkPasswordRules(const QString &password, const PasswordRules &rules);

// Said when a new password and its confirmation differ.
inline const QString kPasswordMismatch = QStringLiteral("New Password does not match Confirm New!");

} // namespace quiv
