#pragma once

#include <QString>

namespace quiv::console {

// modConnect.GetCurrentSystemID: "Orvindale" / section / "CurrentSystemID" (default 1) as a
// number; raises a type-mismatch error when the value is not one.
long GetCurrentSystemID(const QString &section);

// modConnect.CheckSystemDatabase: converts a system database of the single-connection layout to
// several connections (once, in one transaction), then gives every connection row its name and
// package keys from its business database, its custom report folder, and the template
// connection's menu rights and administrators when it has none. A failure to open the system
// database or read tblSystem1, or a failed conversion, goes to the caller; later failures are
// passed over. True at the end.
bool CheckSystemDatabase(const QString &connectSys);

} // namespace quiv::console
