#pragma once

#include <QString>

namespace quiv {
class clsSYSServer;
}

namespace quiv::desk {

// DCount: the number of rows of a system-database table that satisfy a criteria (all rows
// without one); 0 when the statement yields no row or fails. The texts enter the statement as
// they are: callers build them from fixed text and stored keys, never from what a user typed.
long DCount(clsSYSServer &sys, const QString &expression, const QString &table,
            const QString &criteria = {});

// The menu builder's question whether an entry has entries beneath it: the catalogue rows from
// its MenuID + "1" to its MenuID + "9" as text, without the permission rows "154" and "181",
// whoever may use them.
long menuChildCount(clsSYSServer &sys, const QString &menuID);

} // namespace quiv::desk
