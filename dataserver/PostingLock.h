#pragma once

#include <QString>

namespace quiv {

class PgConnection;

// The general-ledger and deposit postings hold this advisory lock (pg_advisory_lock of the
// expression, on the business connection) from taking ARToGLInProcess until they release it,
// so that a reset of the flag can tell a running posting from one that was cut off.
QString postingLockKeySql();

// Takes the posting lock for the running transaction of `business`; false when a posting
// holds it.
bool tryPostingLockForTransaction(PgConnection &business);

} // namespace quiv
