#pragma once

namespace quiv::desk::products::phyinv {

// The indexes of the physical count's control arrays (txtFields, cmbFields, chkFields).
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

} // namespace quiv::desk::products::phyinv
