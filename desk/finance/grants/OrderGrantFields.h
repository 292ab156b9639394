#pragma once

namespace quiv::desk::finance::grants {

// The indexes of the grant application's entry boxes (txtFields, and the window's boxes and
// captions beside them).
enum OrderGrantBox : int {
    kTargetName = 0, // the product or misc charge
    kTargetCategory = 1,
    kTargetCost = 2,
    kTargetFee = 3,
    kGrantName = 4,
    kGrantAmount = 5,
};

// The window's commands (cmdAction).
enum OrderGrantCommand : int {
    kOrderGrantClose = 0,
    kOrderGrantSave = 1,
    kOrderGrantRemoveAll = 2,
};

// Where a refused save puts the focus, beside the amount box (kGrantAmount).
enum OrderGrantFocus : int {
    kNoFocus = -1,
    kCoversFocus = 6, // the "Covers" list
};

} // namespace quiv::desk::finance::grants
