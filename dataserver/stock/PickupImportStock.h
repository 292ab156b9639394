#pragma once

// The stock work of the import of agency pickups, each received and shipped at once, as the
// bodies of statements that the import sends in its round trips. Each runs over the import's
// rows: `pk` (seq, agency, logid, orderid and day of each pickup) and `i` (seq, product,
// category, fa and qty of each item), the warehouse $3.
#include <QString>

namespace quiv::stock::pickupimport {

// The stock lock of every product of the items in the warehouse, in the lock order: after the
// agencies, before the receipt headers.
QString stockLocks();
// The receipt lines of the pickups with their donor values; $4 the time they are written.
QString receiptLines();
// Each receipt line's received quantity as one placement row, at the product's receiving
// location in the warehouse, else the warehouse's default.
QString placements();
// The sums of the receipt lines just written.
QString receiptLineSums();

// Every free placement row of the receipts committed to the order line of its product, with
// its purchase cost, service fee and unit weight: the tables `with` names, then the body.
struct Statement
{
    QString tables;
    QString body;
};
Statement commitPlacements();
// The placement rows of the order lines that `lines` selects stamped as shipped on $4.
QString shippedStamp(const QString &lines);
// The availability of the items' products in the warehouse.
QString availability();

} // namespace quiv::stock::pickupimport
