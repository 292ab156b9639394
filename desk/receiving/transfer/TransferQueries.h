#pragma once

#include "dataserver/Recordset.h"
#include "desk/receiving/placement/PlacementQueries.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quiv {
class clsDataServer;
}

// The statements of "Warehouse Transfer". They go through the data server's members, keys as
// numbers and texts through the literal helpers.
namespace quiv::desk::receiving::transfer::TransferQueries {

Recordset transfer(clsDataServer &data, long transferID);
// Copies of the transfer report (no row: none set).
Recordset reportCopies(clsDataServer &data);
// Whether the warehouse prints outbound pallet tags (so when it is not on file).
bool usesOutboundPalletTags(clsDataServer &data, long warehouseID);
// Active locations of a warehouse by name: LocationID, LocationName.
Recordset locations(clsDataServer &data, long warehouseID);
// The warehouse's default location; 0 when none.
long defaultLocation(clsDataServer &data, long warehouseID);

// The two grids: the free stock that can leave the warehouse, by receipt or by pallet, and the
// lines already on the transfer.
QString fromStockSql(bool barcode, long warehouseID);
QString linesSql(bool barcode, long transferID);

// The header as the form writes it.
struct Header
{
    QString ref;
    long fromWarehouseID = 0;
    long toWarehouseID = 0;
    QDate date;
    QString enteredBy;
    bool closed = false;
    long toLocationID = 0;
    qint64 palletTags = 0;
    bool pickedComplete = false;
};
// A new transfer; its key.
long insertTransfer(clsDataServer &data, const Header &header);
void updateTransfer(clsDataServer &data, long transferID, const Header &header);
// The transfer held for a posting: Closed (no row: it is gone).
Recordset lockTransfer(clsDataServer &data, long transferID);
void closeTransfer(clsDataServer &data, long transferID);

// Whether a physical count of the product runs in the warehouse: the placement's own question.
using placement::PlacementQueries::productCounted;
// Free stock of a grid row by location in the warehouse (a pallet under bar codes, else a
// receipt; pallet 0 is no pallet): SumAvailable, SumWeight, LocationName, LocationID,
// LocationType, MixedProduct. `onlyLocation` other than 0 keeps that location's stock not on
// hold.
Recordset stockByLocation(clsDataServer &data, long productID, long productCatID, long warehouseID,
                          bool barcode, long palletID, long logID, const QString &locationName,
                          long onlyLocation);
// Takes the stock locks of the products in both warehouses, in the stock engine's order.
void lockStock(clsDataServer &data, long fromWarehouseID, long toWarehouseID,
               const QList<long> &productIDs);
// The products with free stock that "Transfer ALL" takes: not on hold, not under a count.
Recordset productsToTransferAll(clsDataServer &data, long warehouseID);
// That stock by receipt line and location: LogID, ProductID, ProductCatID, LocationID, OnHand,
// TotalWeight.
Recordset stockToTransferAll(clsDataServer &data, long warehouseID);

// Free rows of the product on hold are marked taken for the running transaction only, and
// given back afterwards; the rows given back (LogID, ProductID).
void setHeldRowsAside(clsDataServer &data, long warehouseID, long productID);
Recordset giveHeldRowsBack(clsDataServer &data, long warehouseID, long productID);
void updateSums(clsDataServer &data, long logID, long productID);

// Receiving: the transferred pallets leave their hold; their receipt lines (LogID, ProductID).
void releasePallets(clsDataServer &data, long transferID);
Recordset palletLines(clsDataServer &data, long warehouseID, long transferID);

// Outbound pallet tags of the transfer.
long outboundPallets(clsDataServer &data, long transferID);
void insertOutboundPallet(clsDataServer &data, long palletID, long transferID);
// The pallets without a staging location get the warehouse's default one.
void stageOutboundPallets(clsDataServer &data, long warehouseID, long transferID);
QString outboundTagsSql(long transferID);
void setOutboundPrinted(clsDataServer &data, long transferID);
// The pick list of the transfer's outbound pallets.
QString outboundPalletsSql(long transferID);

} // namespace quiv::desk::receiving::transfer::TransferQueries
