#pragma once

#include "dataserver/Recordset.h"

#include <QString>

namespace quiv {
class PgConnection;
}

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

} // namespace quiv::desk::products::transform::queries
