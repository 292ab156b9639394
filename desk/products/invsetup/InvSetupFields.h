#pragma once

namespace quiv::desk::products::invsetup {

// The indexes of Inventory Setup's control arrays (cmbFields, txtFields, chkFields).
enum ComboField {
    kWarehouse = 0,
    kLocation = 1,
    kProduct = 2,
    kReceipt = 3,
    kPallet = 4,
    kPrinter = 5,
};
enum TextField { kQuantity = 0, kTagCount = 1, kCaseWeight = 2, kTotalWeight = 3 };
enum CheckField { kMixedProduct = 0 };

} // namespace quiv::desk::products::invsetup
