#pragma once

#include <QString>

namespace quiv {
class PgConnection;
}

namespace quiv::schema {

// The sign-in and the password change of the programs' logins, which may not read the stored
// hashes. The client asks for the parameters and salt of the user's stored form
// (procSignInSalt), derives the same form from the typed password and hands it in
// (procSignInSubmit); the server compares, counts the failures and keeps the outcome under a
// ticket that only a later transaction may read (procSignInResult, procChangePassword), so the
// count is committed before the answer is known. After five failures in a row each check waits,
// holding the user's count, until the last failure is fnSignInWait old: the delay doubles up to
// a minute, and checks of the same user one after another wait their turn.
// Made in `schema` (its tables tblUser, tblSignInAttempt, tblSignInAudit and tblSignInTicket
// exist), again on every upgrade.
void createSignInFunctions(PgConnection &c, const QString &schema);

} // namespace quiv::schema
