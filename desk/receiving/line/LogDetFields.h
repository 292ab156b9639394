#pragma once

namespace quiv::desk::receiving::logdet {

// The indexes of the receipt line form's control arrays (txtFields, cmbFields, chkFields,
// dtpFields, and the labels of Label1 its logic changes).
enum LogDetText : int {
    kLogRef = 0,
    kWarehouseName = 1,
    kDonorName = 2,
    kProductName = 3,
    kQuantityRequested = 4,
    kDonorValue = 5,
    kSpecialCode = 6,
    kCondition = 7,
    kAgencyLimit = 8,
    kBasePrice = 9,
    kPallets = 10,
    kOverridePrice = 11,
    kQuantityReceived = 12,
    kUnitOfMeasure = 13,
    kChangeFrom = 14,
    kChangeTo = 15,
    kChangeComments = 16,
    kValueSource = 17,
    kReceivedWeight = 18,
    kDvPerPound = 19,
    kVapValue = 20,
    kUnitWeight = 21,
};

enum LogDetCombo : int {
    kProduct = 0,
    kFaProductCat = 1,
    kCategory = 2,
    kChangeReason = 3,
    kNutrition = 4,
};

enum LogDetCheck : int {
    kOnHold = 0,
    kAvailableToOrder = 1, // never shown: the row's AvailableToOrder passes through it
    kPalletTagsPrinted = 2,
    kUseOverridePrice = 3,
};

enum LogDetDate : int {
    kExpireDate = 0,
    kLastShipped = 1,
    kReceiptDate = 2,
    kDispositionDate = 3,
};

enum LogDetLabel : int {
    kLabelQuantityRequested = 4, // "See Code!", or "Order Qty"
    kLabelReceived = 18,         // "Received", "Qty Received" or "Returned"
    kLabelChange = 23,           // "Change Quantity", or "Change Service Fee"
    kLabelVapValue = 28,
    kLabelNutrition = 29,
    kLabelMeetsNutrition = 31, // "Meets Nutrition Policy"
};

// The form's own command of its bar (cmdAction), after the shared ones (common::RecordCommand up
// to Search Grid, which is hidden).
enum LogDetCommand : int { kPrintPalletTags = 5 };

} // namespace quiv::desk::receiving::logdet
