#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"

#include <QString>

// The statements of the Transform / Move window. Keys enter as numbers, typed text only as a
// parameter; the list queries are kept as text because the product grid and the source pick
// list run them again.
namespace quiv::desk::products::transform::queries {

QString scaleTypes();
QString warehouses();
// Active products outside "Food Box", unordered (the grid's query); the TO product list adds
// the order by reference.
QString toProducts();
QString toProductsOrdered();
// Products with stock on hand on receipts of the warehouse.
QString fromProducts(long warehouseID);

// The lookup modes of the FROM source: 0 pallet, 1 location, 2 location and receipt.
QString fromSources(int mode, long productID, long warehouseID);

// The warehouse's count file holds rows of the product.
bool beingCounted(PgConnection &c, long productID, long warehouseID);
// Available quantity and weight of the product in the warehouse; `extra` adds OnOrderNC (1) or
// OnOrderNC and OnAlloc (2) for a move.
Recordset availability(PgConnection &c, long productID, long warehouseID, int extra);
Recordset receiptsSummary(PgConnection &c, long productID, long warehouseID);
Recordset toProduct(PgConnection &c, long productID);
Recordset toLocations(PgConnection &c, long warehouseID);
Recordset locationByName(PgConnection &c, long warehouseID, const QString &name);

// The free stock of the product at a location (or on a pallet), or at a location within one
// receipt (committed rows included): SOQuantity and SOWeight.
Recordset sourceQuantity(PgConnection &c, long productID, long warehouseID, long id, bool pallet);
Recordset sourceQuantityOfReceipt(PgConnection &c, long productID, long warehouseID, long id,
                                  long logID);

// Free units of the product on a pallet, at a location, or at the location of a reference.
long onPallet(PgConnection &c, long productID, long palletID);
long atLocation(PgConnection &c, long productID, long warehouseID, long locationID);
long atLocationRef(PgConnection &c, long productID, long warehouseID, const QString &ref);
Recordset settingsRow(PgConnection &c);
void updateTIHI(PgConnection &c, long productID, qint64 ti, qint64 hi);

// The clerk's incomplete pallets of the product at the location: PalletID, summed Quantity and
// Full (TI × HI), by pallet number.
Recordset incompletePallets(PgConnection &c, long productID, long warehouseID, long locationID,
                            const QString &userName);
void insertPallet(PgConnection &c, const QString &userName, long palletID, long productID,
                  long categoryID, long warehouseID);

// The FROM stock a run takes, in the order it takes it: the placement rows at the chosen
// source (`source` a pallet or location, `logID` 0 for any receipt), or every free row of the
// product grouped by receipt, pallet and kind of location.
struct StockChoice
{
    long productID = 0;
    long categoryID = 0;
    long warehouseID = 0;
    bool useSource = false;
    bool byPallet = false;
    long source = 0;
    long logID = 0;
    bool useBarcode = false;
    bool usePickLocations = false;
};
Recordset fromStock(PgConnection &c, const StockChoice &choice);

// The pallet tag rows of a pallet, one row for several receipts.
QString palletLabelRows(PgConnection &c, long palletID);
Recordset pallet(PgConnection &c, long palletID);

} // namespace quiv::desk::products::transform::queries
