#pragma once

namespace quiv::desk::products::invsetup {

// The indexes of Inventory Setup's control arrays (cmbFields, txtFields, chkFields, Label1).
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
// A caption's label, or the label showing a value (kShown*).
enum LabelField : int {
    kLabelWarehouse = 0,
    kLabelLocation = 1,
    kLabelProduct = 2, // "Product (?)"
    kLabelReceipt = 3,
    kLabelPallet = 4,
    kLabelQuantity = 5,
    kShownProductName = 6,
    kShownDonorName = 7,
    kLabelAvailable = 8, // "Pallet IDs Available:"
    kShownAvailable = 9,
};

} // namespace quiv::desk::products::invsetup
