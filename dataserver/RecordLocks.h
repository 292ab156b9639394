#pragma once

#include <QString>

namespace quiv {

class PgConnection;

// The record-lock rows of tblRecordLocks on one connection; shared by the data server and the
// general-ledger class. Both raise DataServerError; the callers decide what a failure means.

// Takes the lock unless one exists for that lock name and the given key parts (empty parts do not
// restrict the look-up); false then, with the holder's name in `userName`. Check and insert are one
// step for everyone asking for the same record.
bool takeRecordLock(PgConnection &conn, const QString &table, QString &userName,
                    const QString &key1, const QString &key2, const QString &key3);

// Deletes the locks of a lock name, narrowed by every part given; without a lock name, every lock
// of the user.
void removeRecordLocks(PgConnection &conn, const QString &table, const QString &userName,
                       const QString &key1, const QString &key2, const QString &key3);

} // namespace quiv
