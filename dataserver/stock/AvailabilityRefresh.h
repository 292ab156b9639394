#pragma once

// Recomputes of the figures the placement rows give: a product's availability in a warehouse
// and a receipt line's sums, for a caller that changed what they follow without a stock member
// (an order line deleted, an order voided, a receipt line edited in its own window).
#include <QList>

namespace quiv {
class DataServerCore;
class PgConnection;
class Variant;
} // namespace quiv

namespace quiv::stock {

// The availability of the product in the warehouse, its open orders counted.
void refreshAvailability(PgConnection &c, long warehouseID, long productID);
// The same for several products of one warehouse, in one statement.
void refreshAvailabilityOf(PgConnection &c, const Variant &warehouseID,
                           const QList<qint64> &productIDs);
// The sums of every line of the receipt; a failure is raised under the data server's source.
void recomputeReceiptLines(DataServerCore &ds, qint64 logID);

} // namespace quiv::stock
