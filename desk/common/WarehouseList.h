#pragma once

#include "desk/common/KeyedText.h"

#include <QList>

namespace quiv {
class PgConnection;
class clsDataServer;
} // namespace quiv

namespace quiv::desk::common {

// Every warehouse by its name, keyed by WarehouseID, as the forms' warehouse lists offer them.
QList<KeyedText<long>> warehouseList(PgConnection &c);
// The same read through the data server's GetRst_Static, which reports a failure as its members
// do.
QList<KeyedText<long>> warehouseList(clsDataServer &data);

} // namespace quiv::desk::common
