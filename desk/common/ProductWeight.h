#pragma once

#include "desk/common/Services.h"

#include <QString>

namespace quiv::desk::common {

// Whether a product's unit weight may still be changed: not when it is distributed by the pound,
// has an adjustment other than a pure move, or is on an order line. Errors are shown; false then.
bool Check_ProductInUse(const Services &s, long productKey);

// Carries a new unit weight into the product, its placement rows and receipt lines (not for
// mixed products or products distributed by the pound, which keep their weights), recomputes
// the lines' sums and, on real receipts, their original weight. All of it or nothing: a failure
// is shown and leaves every row as it was; false then.
bool Update_ProductWeight(const Services &s, long productKey, double unitWeight);

// The weight of a product (in a category) still available to an order at a warehouse: the
// available stock less what open order lines hold; with an edit mode other than "AddNew" the
// order's own lines count back in. May be negative.
double Get_AvailableWeight(const Services &s, long warehouseKey, long productKey, long categoryKey,
                           long orderKey, const QString &editMode);

} // namespace quiv::desk::common
