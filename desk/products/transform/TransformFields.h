#pragma once

namespace quiv::desk::products::transform {

// The indexes of the transform's control arrays (txtFields, cmbFields, cmbFields2, chkFields,
// cmdAction).

// txtFields of the window, by role.
enum TextField {
    kToUnitWeight = 0,
    kToQuantity = 1,
    kToUnit = 2,
    kToDescription = 3,
    kToCategory = 4,
    kFromCategory = 5,
    kToPallet = 6,
    kFromUnitWeight = 7,
    kFromQuantity = 8,
    kFromUnit = 9,
    kFromDescription = 10,
    kFromAvailable = 11,
    kFromPacking = 12,
    kToPacking = 13,
    kFromAvailableWeight = 14,
    kFromWeight = 15,
    kToWeight = 16,
    kTI = 17,
    kHI = 18,
    kVAP = 19,
};
// cmbFields of the window (the FROM product is cmbFields2(2), kFromProduct).
enum ComboField {
    kToProduct = 0,
    kWarehouse = 1,
    kToLocation = 2,
    kFromSource = 3,
    kScaleType = 4
};
enum CheckField {
    kUseThis = 0,
    kFromMixed = 1,
    kToMixed = 2,
    kLockFrom = 3,
    kClearToRef = 4,
    kPrintPalletTag = 5,
};
// cmbFields2 of the window: only its third element is used.
enum FromComboField { kFromProduct = 2 };
// cmdAction of the window, and the captions and states the logic keeps for it.
enum CommandField : int {
    kTransform = 0, // "&Transform/Move", then "&Transform" or "&MOVE"
    kClear = 1,
    kSetScale = 2,   // "Set": the scale's port settings
    kUpdateTiHi = 3, // "Update"
};
// The window's captions shown and hidden together with a box: m_tiHiLabels beside TI and HI,
// m_palletLabels before and after the TO pallet.
enum TiHiLabel : int { kTILabel = 0, kHILabel = 1 };
enum PalletLabel : int { kPalletLabel = 0, kPalletHintLabel = 1 };
// The FROM product's list where a command names a list by its cmbFields index.
enum : int { kFromProductBox = -1 };

} // namespace quiv::desk::products::transform
