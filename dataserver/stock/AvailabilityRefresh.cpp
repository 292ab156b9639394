/*
 * Has database procedures recompute the stock figures, so nothing is calculated here. The
 * availability calls run on the connection passed in, the receipt recompute on the data server's
 * own.
 */
#include "dataserver/stock/AvailabilityRefresh.h"

#include "dataserver/DataServerCore.h"
#include "dataserver/KeyArray.h"
#include "dataserver/PgConnection.h"
#include "dataserver/ServerBasics.h"
#include "dataserver/Variant.h"

namespace quiv::stock {

void refreshAvailability(PgConnection &c, long warehouseID, long productID)
{
    c.executePrepared(QStringLiteral("SELECT procUpdateAvailable($1::integer, $2::integer, 2)"),
                      {qint64(warehouseID), qint64(productID)});
}

void refreshAvailabilityOf(PgConnection &c, const Variant &warehouseID,
                           const QList<qint64> &productIDs)
{
    // The warehouse is repeated once per product so that the two arrays pair up by position:
    // products 4, 8 and 9 in warehouse 7 go as {7,7,7} beside {4,8,9}.
    c.execute(QStringLiteral("SELECT procUpdateAvailableSet(array_fill($1::integer, "
                             "ARRAY[$3::integer]), $2::integer[], 2)"),
              {warehouseID, sql::keyArray(productIDs), qint64(productIDs.size())});
}

void recomputeReceiptLines(DataServerCore &ds, qint64 logID)
{
    underSource(DataServerCore::kSource, [&] {
        ds.connection().execute(QStringLiteral("CALL procUpdateSumLogDet($1, 0)"),
                                {Variant(logID)});
    });
}

} // namespace quiv::stock
