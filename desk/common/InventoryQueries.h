#pragma once

#include <QString>

namespace quiv::desk::common {

// The stock summary statements: "InvWarehouseSum" (per warehouse and product, with what is held
// by allocations and open orders and what is available) and "InvProductSum" (per product and
// category over the receipt lines with stock on hand). Product key 0: every product. Any other
// key: empty text. No order: the list window sorts.
QString InventorySummarySQL(const QString &key, long productKey = 0);

// The adjustment journal rows (tblLogAdjust) whose reason is an "AdjReason" code, for a product;
// with a warehouse and a receipt as well when both are given.
QString InventoryAdjustmentSQL(long productKey, long warehouseKey, long receiptKey);

} // namespace quiv::desk::common
