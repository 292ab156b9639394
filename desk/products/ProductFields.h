/*
 * Gives names to the positions in the product form's control arrays, so that ProductLogic's load,
 * checks and save reach a control by the same number; a value has meaning only together with its
 * array, since each enumeration starts again at 0.
 */
#pragma once

namespace quiv::desk::products {

// The indexes of the product form's control arrays (txtFields, cmbFields, chkFields).
enum ProductText : int {
    kProductRef = 0,
    kProductName = 1,
    kLastShipped = 2,
    kReorderPoint = 3,
    kQtyPerPallet = 4, // TI where bar codes are used
    kMarkup = 5,
    kPacking = 6,
    kUnitWeight = 7,
    kReorderQty = 8,
    kUpcCode = 9,
    kFoodBankCost = 10,
    kCube = 11,
    kWarehouseLoc = 12,
    kBasePrice = 13,
    kOverridePrice = 14,
    kDescription = 15,
    kNonInventoryWeight = 16,
    // 17 and 18 have no name here. Focus names such as txtFields(7) carry these numbers as text,
    // so renumbering would misdirect them.
    kDonorValueSource = 19,
    kHi = 20,
};

enum ProductCombo : int {
    kUnitOfMeasure = 0,
    kFaType = 1,
    kCategory = 2,
    kStorage = 3,
    kClass = 4,
    kCycleCount = 5,
    kDisposition = 6,
    kFaProductCat = 7,
    kNutritionValue = 8,
};

enum ProductCheck : int {
    kCoveredByGrant = 0,
    kInactive = 1,
    kShoppingList = 2,
    kDefaultBasePrice = 3,
    kUseOverridePrice = 4,
    kOnSite = 5,
    kOffSite = 6,
    kFoodRescue = 7,
    kFoodDrive = 8,
    kRecurringOrders = 9,
    kMixedProduct = 10,
    kDefaultDonorValue = 11,
    kKosher = 12,
    kCoveredByStateGrant = 13,
    kBomInactive = 14,
    kRetailPickup = 15,
    kAgencyPickup = 16,
    kNonInventory = 17,
};

} // namespace quiv::desk::products
