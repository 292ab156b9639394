#pragma once

#include "dataserver/Recordset.h"

#include <QString>

namespace quiv {
class clsDataServer;
}

namespace quiv::desk::common {

// The rows of a statement read through the data server's GetRst_Static, which reports a failure
// as its members do.
Recordset staticRows(clsDataServer &data, const QString &statement);

} // namespace quiv::desk::common
