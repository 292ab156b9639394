#pragma once

// The rows of pallet numbers: receipt and product pallets (tblPallet) and an order's outbound
// pallets (tblOBPallet).
#include "dataserver/ServersFwd.h"
#include "dataserver/StockLineKey.h"
#include "dataserver/Variant.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quiv::stock {

// New pallet rows of these numbers, made now by the user, of a receipt line (or, logID 0, of a
// product without receipt; both 0 for generic pallets) in a warehouse. A step of the caller's
// running transaction.
void insertPallets(PgConnection &c, const QString &userName, const QList<qint64> &palletIDs,
                   long logID, long productID, long productCatID, long warehouseID);
// One new pallet row of a receipt line (logID 0: of a product without receipt) in a warehouse,
// made by the user, and how its writer stamps it: made at the caller's time to the second or,
// without one, at the server's clock (to the millisecond, or to the nearest second); the bar
// code and original quantity it starts with (null: left unset).
struct NewPallet : StockLineKey
{
    NewPallet(const QString &user, qint64 pallet, qint64 log, qint64 product, qint64 category,
              qint64 warehouse)
        : StockLineKey{log, product, category, warehouse}, userName(user), palletID(pallet)
    {
    }

    QString userName;
    qint64 palletID = 0;
    std::optional<QDateTime> created;
    bool serverSeconds = false;
    Variant barcode = Variant::null();
    Variant originalQty = Variant::null();
};
// A step of the caller's running transaction.
void insertPallet(PgConnection &c, const NewPallet &row);
// Marks unprinted again those of the pallets that belong to a receipt.
void keepReceiptPalletsUnprinted(PgConnection &c, const QList<qint64> &palletIDs);

// Makes the order's outbound pallet rows up to `wanted`, numbered from the counter
// "OPALLETID", and puts those without a staging place at the warehouse's default staging
// location. One transaction, with the order's row locked so that two presses do not both add
// the difference.
void addOrderPallets(DataServerCore &ds, long orderID, long warehouseID, long wanted);
// Marks printed those of the order's outbound pallets that were not.
void markOrderPalletsPrinted(PgConnection &c, long orderID, const QList<qint64> &palletIDs);

} // namespace quiv::stock
