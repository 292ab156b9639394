#pragma once

#include "dataserver/Recordset.h"

#include <QString>
#include <QtGlobal>

namespace quiv {
class PgConnection;
}

namespace quiv::desk::receiving::receipt {

// The donor of the donor box: by its key when one was found already, else by the reference
// typed, and a number typed short by its reference of six digits. Empty (at its end) when no
// donor has the number; DataServerError when the key is gone (3021) or the text is neither a
// reference nor a number (13).
Recordset donorRow(PgConnection &c, qint64 donorID, const QString &typed);

} // namespace quiv::desk::receiving::receipt
