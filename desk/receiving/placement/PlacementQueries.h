#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/stock/PlacementStock.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quiv {
class clsDataServer;
}

// The statements of the placement window ("Location Maintenance"). They go through the data
// server's members, keys as numbers and texts through the literal helpers; the writes of
// placement rows, pallets and journal rows are the stock members' (PlacementStock).
namespace quiv::desk::receiving::placement::PlacementQueries {

// UseBarCode, ChangeAllLocationsPrompt, DebugMode (one row; none when missing).
Recordset settings(clsDataServer &data);
Recordset placement(clsDataServer &data, long logDetDetID);
// The receipt line with its receipt, warehouse and product facts.
Recordset line(clsDataServer &data, long logID, long productID, long productCatID);
// Active locations of the warehouse by name: LocationName, LocationID.
Recordset locations(clsDataServer &data, long warehouseID);
// The reasons a user may choose: not the system's reserved codes nor the transfer codes.
Recordset adjustReasons(clsDataServer &data);
// Whether a physical count of the product runs in the warehouse.
bool productCounted(clsDataServer &data, long productID, long warehouseID);
// The warehouse's location with the product's default reference or name (no row: none).
Recordset locationNamed(clsDataServer &data, long warehouseID, const QString &refOrName);
// The quantity placed of a receipt line (Null: none).
Recordset placed(clsDataServer &data, long logID, long productID, long productCatID);
// The highest pallet of the product on the receipt.
Recordset lastPallet(clsDataServer &data, long productID, long logID);
// The order a committed placement belongs to: OrderRef.
Recordset orderOf(clsDataServer &data, long orderDetID);
Recordset availableQuantity(clsDataServer &data, long productID, long warehouseID);

// ---- The save
// Every row of the pallet takes its hold and expiry.
void setPalletHold(clsDataServer &data, long palletID, bool onHold, const QDate &expireDate);
// The receipt lines with the pallet's rows that no confirmed order holds: LogID, ProductID.
Recordset palletLines(clsDataServer &data, long palletID);
// The receipt lines with rows on the pallet: LogID, ProductID, ProductCatID.
Recordset linesOnPallet(clsDataServer &data, long palletID);
// Moves of a pallet on its receipt, of a line's rows at a location, or of one placement.
void movePallet(clsDataServer &data, long locationID, long palletID, long logID);
void moveLineAt(clsDataServer &data, long locationID, long productID, long productCatID, long logID,
                long fromLocationID);
void movePlacement(clsDataServer &data, long locationID, long logDetDetID);
// The free row an adjustment of the line at the location (and pallet, 0: any) takes.
Recordset rowToAdjust(clsDataServer &data, long productID, long productCatID, long logID,
                      long warehouseID, long locationID, long palletID);
// A pre-receipt line's received weight from its placements.
void setPreReceiptWeight(clsDataServer &data, long logID, long productID);
void insertPallet(clsDataServer &data, const QString &userName, long palletID, long logID,
                  long productID, long productCatID, long warehouseID);
void updateSums(clsDataServer &data, long logID, long productID);
// The newest free placement of the line at the location on the pallet: LogDetDetID.
Recordset newestPlacement(clsDataServer &data, long logID, long productID, long productCatID,
                          long locationID, long palletID);

// ---- Pallets
// Whether another product is on the pallet.
bool palletOfOtherProduct(clsDataServer &data, long palletID, long productID);
// The receipt line's rows on the pallet: LocationID, PalletID.
Recordset lineRowsOnPallet(clsDataServer &data, long palletID, long logID, long productID);
void setPallet(clsDataServer &data, long palletID, long logDetDetID);
// The tag of the placement's pallet.
QString palletTagSql(long logDetDetID);

// ---- Journal and delete
using JournalRow = PlacementStock::Journal;
void insertJournal(clsDataServer &data, const JournalRow &row);
void deletePlacement(clsDataServer &data, long logDetDetID);

} // namespace quiv::desk::receiving::placement::PlacementQueries
