#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/StockLineKey.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace quiv {

class DataServerCore;
class PgConnection;
class Variant;

// The writes of placement rows (tblLogDetDet), of their pallets (tblPallet) and of the journal
// rows (tblLogAdjust) that the placement, "Move Product", location and warehouse-transfer
// windows make: each member one statement with its values apart, inside the caller's
// transaction. A member that moves stock of a product takes its stock lock first, in the lock
// order of DataServerStock.h; the others run under the locks their caller took through one.
// The writes report a failure under the data server's source; the reads under lock
// and locks (lockProduct, lockProductAndPallet, lockFreeAt, giveHeldRowsBack) and
// relinkPickedUp as the connection raised it.
class PlacementStock
{
public:
    explicit PlacementStock(PgConnection &c) : m_c(c) {}

    // Puts every row of a pallet (never pallet 0) on hold or takes it off, with the expiry date
    // (none when invalid).
    void setPalletHold(long palletID, bool onHold, const QDate &expireDate);
    // The stock locks of a product in a warehouse and of whatever else lies on a pallet (none
    // for pallet 0), in the lock order; lockProduct takes the product's alone.
    void lockProductAndPallet(long warehouseID, long productID, long palletID);
    void lockProduct(long warehouseID, long productID);
    // The rows of a pallet of one receipt go to a location.
    void movePallet(long locationID, long palletID, long logID);
    // The rows of a receipt line at one location go to another.
    void moveLineAt(long locationID, long productID, long productCatID, long logID,
                    long fromLocationID);
    // One placement row goes to a location.
    void movePlacement(long locationID, long logDetDetID);
    // The received weight of a pre-receipt line is what its placement rows hold.
    void setPreReceiptWeight(long logID, long productID);
    // One placement row goes on a pallet.
    void setPallet(long palletID, long logDetDetID);

    // A journal row of a placement change that moves no units.
    struct Journal : StockLineKey
    {
        long logDetDetID = 0;
        QDateTime date;
        QString userName;
        QString comment;
        QString fromLocation;
        QString toLocation;
        QString reason;
        double donorValue = 0;
        double weight = 0;
        long palletID = 0;
    };
    void insertJournal(const Journal &row);
    void deletePlacement(long logDetDetID);

    // "Move Product": the free rows (not picked up, not committed) of a location (pallet false)
    // or a pallet (never pallet 0) of a warehouse, after the stock locks of every product found
    // there, in the lock order; then those products' rows under their row locks, by key:
    // LogDetDetID, LogID, ProductID, LocationName, Quantity, PalletID. Stock of a product that
    // came there after the locks were taken is not under them and is left out.
    Recordset lockFreeAt(bool pallet, long key, long warehouseID);
    // The rows, while still free, go to a location (pallet false) or onto a pallet.
    void moveFree(bool pallet, long key, const QList<long> &logDetDetIDs);

    // Warehouse transfer: the stock locks of the products in both warehouses, in the lock order.
    void lockTransferStock(long fromWarehouseID, long toWarehouseID, const QList<long> &productIDs);
    // The free rows on hold of a product in a warehouse are set aside (FBODetID -1) while a
    // transfer moves its free stock; giveHeldRowsBack frees them again and gives their LogID and
    // ProductID.
    void setHeldRowsAside(long warehouseID, long productID);
    Recordset giveHeldRowsBack(long warehouseID, long productID);
    // The pallets of a transfer come off hold.
    void releaseTransferPallets(long transferID);

    // The rows of a location whose stock was picked up go to another, ahead of the location's
    // removal.
    void relinkPickedUp(long locationID, const Variant &toLocationID);
    // The service fee of the free rows of each receipt line of a product, restated from the
    // line's rates; the number of receipt lines and warehouses restated. Its own transaction.
    static int restateServiceFees(DataServerCore &data, long productID);

private:
    qint64 run(const QString &statement, const QList<Variant> &values);
    PgConnection &m_c;
};

} // namespace quiv
