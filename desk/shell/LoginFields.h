#pragma once

namespace quiv::desk {

// The indexes of the sign-in window's control arrays: its two lists (cmbFields) and the captions
// of its four rows (lblLabels), which change mode relabels.
enum LoginList : int {
    kWarehouse = 0,
    kDatabase = 1,
};

enum LoginCaption : int {
    kUserNameCaption = 0,
    kPasswordCaption = 1,
    kWarehouseCaption = 2,
    kDatabaseCaption = 3,
};

} // namespace quiv::desk
