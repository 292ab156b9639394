#pragma once

namespace quiv::desk::products::phyinv {

// The indexes of the physical count's control arrays (txtFields, cmbFields, chkFields, Label1).
enum PhyInvText : int {
    kPickThreshold = 0, // "Pick Location <"
};

enum PhyInvCombo : int {
    kFromList = 0,
    kToList = 1,
    kWarehouseList = 2,
    kCategoryList = 3,
};

enum PhyInvCheck : int {
    kAllCategories = 0,
};

enum PhyInvLabel : int {
    kLabelFrom = 0,
    kLabelTo = 1, // "TO:"
    kLabelWarehouse = 2,
    kLabelSteps = 3,
    kLabelRecords = 4,
};

} // namespace quiv::desk::products::phyinv
