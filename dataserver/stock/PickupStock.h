#pragma once

// The stock work of the pickup of several orders at once, as statements that the confirmation
// sends in its round trips. $1 of each is the orders' keys (an integer array) in the run's order.
#include "dataserver/PgConnection.h"
#include "dataserver/Variant.h"

#include <QList>

namespace quiv::stock {

// The first locks of the pickup in the lock order (DataServerStock.h): the orders' agencies and
// their families' heads, then the orders, each kind in key order. The first gives the agencies
// locked, the second each order's agency (0 for none) as it stands now.
QList<PgConnection::Statement> pickupOrderLocks(const Variant &orderKeys);
// The locks that follow those of the orders in the lock order (DataServerStock.h), as
// procLockOrderStock takes them for one order: the stock lock of every product of the orders'
// lines in their warehouse and in the warehouse of each receipt that gave them stock, then
// those receipts and their lines of those products.
QList<PgConnection::Statement> pickupLocks(const Variant &orderKeys);
// What procConfirmOrderLogDets does for one order, for all of them: the receipt lines' sums,
// each shipped line's last ship date the pickup date of the last order that shipped from it,
// and the availability of the products. Run after the orders are stamped picked up.
QList<PgConnection::Statement> pickupSums(const Variant &orderKeys);

} // namespace quiv::stock
