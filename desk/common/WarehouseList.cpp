/*
 * Reads the pick lists of warehouses and product categories. The two warehouse readers share
 * statement and conversion and differ in the route, straight over the connection or through the
 * data server.
 */
#include "desk/common/WarehouseList.h"

#include "dataserver/PgConnection.h"
#include "desk/common/StaticRows.h"

namespace quiv::desk::common {

QList<KeyedText<long>> warehouseList(PgConnection &c)
{
    return keyedTexts<long>(c.query(QString::fromLatin1(kWarehouseListSQL)));
}

QList<KeyedText<long>> warehouseList(clsDataServer &data)
{
    return keyedTexts<long>(staticRows(data, QString::fromLatin1(kWarehouseListSQL)));
}

Recordset categoryList(PgConnection &c) { return c.query(QString::fromLatin1(kCategoryListSQL)); }

} // namespace quiv::desk::common
