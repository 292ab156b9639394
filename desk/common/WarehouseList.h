#pragma once

#include "dataserver/Recordset.h"
#include "desk/common/KeyedText.h"

#include <QList>

namespace quiv {
class PgConnection;
class clsDataServer;
} // namespace quiv

namespace quiv::desk::common {

// The statements of the lists the forms offer to pick a warehouse and a product category from:
// WarehouseID and WarehouseName, ProductCatID and ProductCatName, each by its name.
inline constexpr char kWarehouseListSQL[] =
    "SELECT WarehouseID, WarehouseName FROM tblWarehouse ORDER BY WarehouseName";
inline constexpr char kCategoryListSQL[] =
    "SELECT ProductCatID, ProductCatName FROM tblProductCat ORDER BY ProductCatName";

// Every warehouse by its name, keyed by WarehouseID, as the forms' warehouse lists offer them.
QList<KeyedText<long>> warehouseList(PgConnection &c);
// The same read through the data server's GetRst_Static, which reports a failure as its members
// do.
QList<KeyedText<long>> warehouseList(clsDataServer &data);

// Every product category by its name: ProductCatID, ProductCatName.
Recordset categoryList(PgConnection &c);

} // namespace quiv::desk::common
