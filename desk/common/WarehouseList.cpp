#include "desk/common/WarehouseList.h"

#include "dataserver/PgConnection.h"
#include "desk/common/StaticRows.h"

namespace quiv::desk::common {
namespace {

const QString kByName =
    QStringLiteral("SELECT WarehouseID, WarehouseName FROM tblWarehouse ORDER BY WarehouseName");

} // namespace

QList<KeyedText<long>> warehouseList(PgConnection &c) { return keyedTexts<long>(c.query(kByName)); }

QList<KeyedText<long>> warehouseList(clsDataServer &data)
{
    return keyedTexts<long>(staticRows(data, kByName));
}

} // namespace quiv::desk::common
