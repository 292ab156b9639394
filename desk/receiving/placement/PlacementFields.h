#pragma once

namespace quiv::desk::receiving::placement {

// The indexes of Location Maintenance's text boxes and combos (txtFields, cmbFields).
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

} // namespace quiv::desk::receiving::placement
