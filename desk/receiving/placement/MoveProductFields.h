#pragma once

namespace quiv::desk::receiving::placement {

// The indexes of Move Product's control arrays (cmbFields, txtFields, optFields).
enum MoveCombo : int {
    kFromLocation = 0,
    kMoveWarehouse = 1,
    kToLocation = 2,
};

enum MoveText : int {
    kFromPallet = 0,
    kToPallet = 1,
};

enum MoveOption : int {
    kFromLocationOption = 0,
    kFromPalletOption = 1,
    kUnusedOption = 2, // hidden as designed
    kToLocationOption = 3,
    kToPalletOption = 4,
};

} // namespace quiv::desk::receiving::placement
