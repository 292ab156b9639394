#pragma once

#include "dataserver/Recordset.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <array>

namespace quiv {

class PgConnection;

// The writes of receipt lines (tblLogDet), their placement rows (tblLogDetDet) and pallets
// (tblPallet) that the receipt window, the pre-receipt of a purchase order, receipt to order and
// the pickup import make, on the connection of their work: each a step of the caller's
// transaction, which holds the receipt's row lock (and the stock locks that lockLooseStock
// takes, in the lock order of DataServerStock.h, before the rows it reads).
class ReceiptStock
{
public:
    explicit ReceiptStock(PgConnection &c) : m_c(c) {}

    // Sets the quantity to receive of a purchase-order line.
    void setQtyToReceive(qint64 logID, qint64 productID, qint64 categoryID, qint64 quantity);
    // The placements under lock: LogDetDetID, Quantity, PalletID, OrderDetID, FBODetID.
    Recordset lockPlacements(qint64 logID);
    // The lines, placements, fees and markups go; the header stays, marked deleted.
    void deleteReceipt(qint64 logID);
    // The receipt's lines tick their pallet-tag boxes.
    void setPalletTagFlags(qint64 logID);
    // The lines to make pallets for, under lock: ProductID, ProductCatID, the pallets wanted (one
    // per line when pallets are assigned by themselves) and those made.
    Recordset palletLines(qint64 logID, bool automatic);
    // The line's placements on no pallet go on the pallet.
    void assignPallet(qint64 palletID, qint64 logID, qint64 productID);
    // The stock locks of the products whose placements on the receipt are on no pallet.
    void lockLooseStock(qint64 logID);
    // The receipt's free placements on no pallet, locked, in key order: LogDetDetID, ProductID,
    // ProductCatID, Quantity.
    Recordset looseRows(qint64 logID);
    // Puts free placements on no pallet on the pallet: `whole` rows as they stand, and of the row
    // `split` (0: none) `take` units, the rest of it staying on no pallet; the pallet's original
    // quantity becomes `total`. Fails as a change of stock when a row is no longer as read.
    void fillPallet(qint64 palletID, const QList<QPair<qint64, qint64>> &whole, qint64 split,
                    qint64 splitQuantity, qint64 take, qint64 total);
    // The pallets (ProductID, ProductCatID, PalletID) of a printed tag job are marked printed,
    // and the receipt's lines ticked for their tags.
    void setPalletsPrinted(qint64 logID, const QList<std::array<qint64, 3>> &pallets);

    // Receiving a purchase order into a pre-receipt: the order's line of a product takes what it
    // was to receive as received; then the pre-receipt's lines untick their tags and count the
    // pallets their received quantity fills (rounded up), by the product's pallet size.
    void receiveOrdered(qint64 poLogID, qint64 productID);
    void countPreReceiptPallets(qint64 logID);

    // The receipt's lines count as sent to the national network (an imported pickup's).
    void markSentToNetwork(qint64 logID);

    // Receipt to order: the free placement rows of the receipt with their line's key, locked to
    // the end of the caller's transaction, by product then key: LogDetDetID, ProductID,
    // ProductCatID, PalletID, Quantity, Weight.
    Recordset lockFreeRows(qint64 logID);
    // A placement row without pallet goes on a new pallet, whose record counts as printed.
    void palletRow(const QString &userName, qint64 palletID, const QDateTime &created, qint64 logID,
                   qint64 productID, qint64 productCatID, qint64 warehouseID, qint64 logDetDetID);
    // The pre-receipt becomes a receipt received on `received`, its sums recomputed.
    void receiveOn(qint64 logID, const QDateTime &received, const QDateTime &now);

private:
    // A statement whose failure comes under the data server's source.
    void run(const QString &statement, const QList<Variant> &values);
    PgConnection &m_c;
};

} // namespace quiv
