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

// Whether a run holds the posting flag ARToGLInProcess: any value but 0 on any settings row. One
// statement that the session plans once.
bool postingFlagSet(PgConnection &business);
// The one statement of postingFlagSet (a row of one boolean), for a batch or query that reads the
// flag with other things.
QString postingFlagSetSql();

// What a posting about to start finds at the flag. Free (nearly always) costs the one statement
// of postingFlagSet. A flag whose run's session is gone (its program was killed, or the server
// restarted under it) is cleared on the way, with the lines that run had staged, in a
// transaction of its own; a run still connected, this session's own too, leaves it set. Outside
// a transaction only.
struct PostingGate
{
    bool busy = false; // a run that is still connected holds the posting
    // The holder of the run that was cleared ("ann on DESK1 since 2026-03-01 09:30", or "another
    // workstation" when it is not known); empty when nothing was cleared.
    QString cleared;
    // "The AR to GL run of ... was cleared: that workstation is no longer connected."; empty
    // when nothing was cleared.
    QString clearedText() const;
};
PostingGate postingGate(PgConnection &business);

// For a run that holds the flag as `holder`: true while this session still holds the posting
// lock. A session opened again after a lost connection takes the lock again when the flag
// still names `holder`; false when another run has taken over since.
bool postingStillHeld(PgConnection &business, const QString &holder);

} // namespace quiv
