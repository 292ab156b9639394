#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QString>

namespace quiv {

class PgConnection;

// The set-based writes of receipt lines and placement rows that the administration program's
// maintenance commands make, each one statement on the run's connection, inside its transaction.
class MaintenanceStock
{
public:
    // Pallets without a number, grouped by product, warehouse, location and whether the rows are
    // committed to an order line, get the numbers the counter rule hands out next: the counter
    // plus one upwards, skipping numbers already on placement rows; the counter follows. One
    // statement, so a group count of any size costs the same.
    static void numberLoosePallets(PgConnection &c);
    // Receipt lines take their product's national-network category; a product without one
    // leaves its lines alone.
    static void copyNetworkCategories(PgConnection &c);
    // Deletes the receipts among `keys` (an integer array) dated on or before `cutOff` whose
    // every placement row went to an order line that no longer exists (a receipt without
    // placement rows too), with all their rows, read again under the receipts' row locks; the
    // receipts deleted come back (LogID).
    static Recordset purgeReceipts(PgConnection &c, const Variant &keys, const Variant &cutOff);
    // That statement, as a failure report names it.
    static const QString &purgeReceiptsStatement();
    // The statements that take the stock locks, in the lock order, of every (warehouse, product)
    // of the orders, or of the receipts, whose keys are $1 (an integer array), for a run that
    // recomputes their sums; their one row counts the locks. The orders' locks are shared
    // (several slices of one order run hold them together), the receipts' exclusive.
    static const QString &orderStockLocks();
    static const QString &receiptStockLocks();
};

} // namespace quiv
