#pragma once

#include "dataserver/PgConnection.h"

#include <QList>
#include <QString>

namespace quiv {

// The record-lock rows of tblRecordLocks on one connection; shared by the data server and the
// general-ledger class. Both raise DataServerError; the callers decide what a failure means.
//
// A lock carries its holder's database session: the session holds an advisory lock named by
// sessionLockKey() for as long as it lives, so a lock whose session is gone (a killed client, a
// lost connection) is known to be stale and is taken over by the next one who asks.

// Takes the lock unless one exists for that lock name and the given key parts (empty parts do not
// restrict the look-up); false then, with the holder's name in `userName`. Check and insert are one
// step for everyone asking for the same record. A stale lock in the way is removed first; its
// holder's name is then in `cleared` (when given).
bool takeRecordLock(PgConnection &conn, const QString &table, QString &userName,
                    const QString &key1, const QString &key2, const QString &key3,
                    QString *cleared = nullptr);

// Who keeps others from a record, for forms that check a lock they do not take: the holder of a
// live lock on it (narrowed by every key part given), other than `exceptUser` when given; empty
// when none. Locks of the record whose session is gone are deleted on the way and their holders
// named in `cleared`, so that the user can be told once the transaction has ended.
struct LiveLock
{
    QString holder;
    QString cleared;
};
LiveLock liveLockHolder(PgConnection &conn, const QString &table, const QString &key1,
                        const QString &exceptUser = {}, const QString &key2 = {},
                        const QString &key3 = {});
// The same, with reads of the caller's sent in the same round trip; their rows in `thenRows`.
LiveLock liveLockHolder(PgConnection &conn, const QString &table, const QString &key1,
                        const QList<PgConnection::Statement> &then, QList<Recordset> &thenRows);

// Deletes the locks of a lock name, narrowed by every part given; without a lock name, every lock
// of the user.
void removeRecordLocks(PgConnection &conn, const QString &table, const QString &userName,
                       const QString &key1, const QString &key2, const QString &key3);

// SQL of this session's key, and the statement that marks this session alive under it; the
// value to store in tblRecordLocks.SessionKey with a lock row written elsewhere.
QString sessionLockKeySql();
qint64 markSessionAlive(PgConnection &conn);

} // namespace quiv
