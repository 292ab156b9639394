#pragma once

#include "dataserver/PgConnection.h"

#include <QString>

namespace quiv {

// The settings lock: an advisory lock of the business schema for the running transaction. A save
// that decides on the settings row (the transaction period, the value and cost limits, the
// switches that change what it writes) holds it shared while it writes, having read the row
// under it; a change of those settings holds it alone, taken before anything else. So a change
// waits for the saves in flight, and a save after it reads what it wrote: none writes into a
// period closed while it was writing.
//
// Its exclusive holders take it first and then only the settings row, so a save may take it
// shared at any point of its lock order without closing a circle.
QString settingsLockKeySql();

// The statement that takes the lock shared, for a round trip of the save's transaction.
PgConnection::Statement settingsSharedLock();

// Takes the lock alone for the running transaction of `business`.
void lockSettingsAlone(PgConnection &business);

} // namespace quiv
