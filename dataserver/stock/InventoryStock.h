#pragma once

#include "dataserver/Variant.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace quiv {

class PgConnection;

// The writes of the inventory set-up window: pallet tags (tblPallet) assigned to stock, the
// stock's placement rows (tblLogDetDet) put on pallets or moved, and the entries of
// mixed-product cases (tblMPCase), on the connection of its run. The run takes the stock locks
// of every product it touches first (lockStockOf), in the lock order of DataServerStock.h.
class InventoryStock
{
public:
    explicit InventoryStock(PgConnection &c) : m_c(c) {}

    // The stock locks of these (warehouse, product) pairs, in the lock order.
    void lockStockOf(QList<std::pair<long, long>> warehouseProducts);
    // Holds the number for the rest of the transaction, so that two assignments of one number
    // queue and the second sees the first's stock.
    void lockPallet(long palletID);
    // Takes a free generic tag of the warehouse for the receipt, product and quantity; false when
    // it was no longer free.
    bool takeFreeTag(long palletID, long warehouseID, long logID, long productID, long quantity);
    // (WarehouseID, ProductID) of the food-box stock still without pallet on orders not yet
    // shipped, in every warehouse, in the order of the stock locks.
    QList<std::pair<long, long>> foodBoxStock();
    // Puts each (warehouse, product, food-box line) group of that stock on a pallet of its own,
    // numbered by `newPallet`, with a printed tag row in the stock's warehouse; gives the number of
    // groups.
    int palletiseFoodBoxes(const QString &userName, const std::function<long()> &newPallet);
    // The pallet's stock goes to a location.
    void moveToLocation(long palletID, long locationID);
    // The pallet's tag row names the receipt, product and quantity it was assigned.
    void fillTagRow(long palletID, long logID, long productID, long quantity);
    // The warehouse's tags count as printed; gives how many.
    qint64 setPrinted(long warehouseID);
    // The entries of mixed-product cases of one window (scanFrom) and warehouse: a new one, made
    // now.
    void insertCase(const QString &scanFrom, long warehouseID, long productID, long quantity,
                    double caseWeight, const QString &userName, const QString &logRef);
    // Deletes the warehouse's entries of those keys; gives how many went.
    qint64 deleteCases(const QString &scanFrom, long warehouseID, const QList<long> &caseIDs);
    // Sets one editable column (LogRef, Quantity or CaseWeight) of an entry; false when the entry
    // is gone.
    bool updateCase(const QString &scanFrom, long caseID, const QString &column,
                    const Variant &value);

private:
    PgConnection &m_c;
};

} // namespace quiv
