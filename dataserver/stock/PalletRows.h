#pragma once

// The rows of pallet numbers: receipt and product pallets (tblPallet) and an order's outbound
// pallets (tblOBPallet).
#include <QList>
#include <QString>

namespace quiv {
class DataServerCore;
class PgConnection;
} // namespace quiv

namespace quiv::stock {

// New pallet rows of these numbers, made now by the user, of a receipt line (or, logID 0, of a
// product without receipt; both 0 for generic pallets) in a warehouse. A step of the caller's
// running transaction.
void insertPallets(PgConnection &c, const QString &userName, const QList<qint64> &palletIDs,
                   long logID, long productID, long productCatID, long warehouseID);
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
