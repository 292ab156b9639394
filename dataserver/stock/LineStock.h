#pragma once

#include "dataserver/Recordset.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quiv {

class PgConnection;

// The writes of one receipt line (tblLogDet), of its placement rows (tblLogDetDet), pallets and
// journal rows (tblLogAdjust) that the receipt-line window makes, on the connection of its save:
// each a step of the caller's transaction, which takes the line's row lock (lineForUpdate) after
// the stock lock of its product, in the lock order of DataServerStock.h.
class LineStock
{
public:
    explicit LineStock(PgConnection &c) : m_c(c) {}

    // The stock lock of the line's product in the receipt's warehouse, which a save takes first.
    void lockProductStock(long warehouseID, long productID);
    // The line's row locked for the save, with its current sums.
    Recordset lineForUpdate(long logID, long productID, long productCatID);
    // The line's row with `columns` (the program's own names: LogID, ProductID, ProductCatID
    // first, the key) set to the values in their order.
    void insertLine(const QStringList &columns, const QList<Variant> &values);
    // The same values, the key's row rewritten; the rows written.
    qint64 updateLine(const QStringList &columns, const QList<Variant> &values);
    // The debit rows written after `after` get the memo's key.
    void markDebits(const QString &memoKey, const Variant &after, long logID, long productID,
                    const QString &reason);
    void setSystemReceivedDate(long logID, long productID, long productCatID);
    // A pre-receipt line's received weight from its placements, when it has some.
    void setPreReceiptWeight(long logID, long productID);
    // The journal row of placements over what the line received. The values: LogID, ProductID,
    // ProductCatID, WarehouseID, TransDate, UserName, OrigQty, AdjQty, AdjWeight.
    void journalExtraPlacements(const QList<Variant> &values);
    void setPallets(qint64 count, long logID, long productID, long productCatID);
    // Delete (the key: LogID, ProductID, ProductCatID).
    // Holds the line's placements.
    void lockPlacements(const QList<Variant> &key);
    // The line with its fees, markups, journal, placements and pallets, then the product's sums and
    // availability in the warehouse.
    void deleteLine(const QList<Variant> &key, long warehouseID);
    void setPalletTagsPrinted(const Variant &logID, const Variant &productID);
    // The journal row of a fee change on a confirmed receipt.
    void journalFeeChange(long logID, long productID, long warehouseID, long serviceFeeID,
                          const QString &userName, const QString &comment, const Variant &before,
                          const Variant &after);
    // The fee of the placements of the receipt's product in its warehouse that no agency order line
    // holds: the fee rows are the product's on the receipt, so every category's line takes it, and
    // so does stock a food-box line holds.
    void setFreePlacementFee(double fee, long logID, long productID, long warehouseID);

private:
    PgConnection &m_c;
};

} // namespace quiv
