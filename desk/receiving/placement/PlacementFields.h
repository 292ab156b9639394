#pragma once

namespace quiv::desk::receiving::placement {

// The indexes of Location Maintenance's text boxes, combos and labels (txtFields, cmbFields,
// Label1).
enum PlacementText : int {
    kQuantity = 0, // "Adjust Quantity"
    kComments = 1,
    kQtyPerPallet = 2,
    kPalletID = 3,
    kBoxWeight = 4,
    kCaseWeight = 5,
    kTotalWeight = 7, // "Adjust Total Weight"
    kEnteredBy = 14,
};

enum PlacementCombo : int {
    kLocation = 0,
    kReason = 1,
};

// A caption's label, or the label showing the value beside it (kShown*).
enum PlacementLabel : int {
    kLabelQuantity = 0, // "Adjust Quantity"
    kLabelReason = 1,
    kLabelComments = 2,
    kLabelLocation = 3,
    kLabelProductName = 4,
    kLabelProductRef = 5,
    kLabelDonorValue = 6,
    kShownProductRef = 7,
    kShownProductName = 8,
    kShownDonorValue = 9,
    kLabelReceipt = 10,
    kLabelQtyPerPallet = 12,
    kLabelPalletID = 13,
    kLabelBoxWeight = 14,
    kLabelCaseWeight = 15,
    kLabelTotalWeight = 17, // "Adjust Total Weight"
    kLabelExpireDate = 22,
    kShownReceipt = 26,
    kLabelEnteredBy = 27,
    kLabelOrder = 28,
    kShownOrder = 29,
};

// The form's own command of its bar (cmdAction), after the shared ones (common::RecordCommand up
// to Search Grid, which is hidden).
enum PlacementCommand : int { kPrintTag = 5 };

} // namespace quiv::desk::receiving::placement
