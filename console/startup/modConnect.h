#pragma once

#include <QString>

namespace quiv::console {

// modConnect.GetCurrentSystemID: "Orvindale" / section / "CurrentSystemID" (default 1) as a
// number; raises a type-mismatch error when the value is not one.
long GetCurrentSystemID(const QString &section);

} // namespace quiv::console
