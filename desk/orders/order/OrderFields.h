#pragma once

namespace quiv::desk::orders {

// The indexes of the order form's control arrays (txtFields, cmbFields, chkFields, dtpFields).
enum OrderText : int {
    kInvoice = 0,
    kClerk = 1,
    kNotes = 2, // a box of several lines on the notes tab
    kAgencyName = 4,
    kContact = 5,
    kAgencySize = 6,
    kPantrySize = 7,
    kSiteSize = 8,
    kPallets = 11,
    kCreditLimit = 12,
    kArBalance = 13,
    kTotalGrants = 14,
    kGrantsUsed = 15,
    kGrantBalance = 16,
    kPriceAndFee = 17,
    kMiscCost = 18,
    kGrantsProduct = 19,
    kGrantsMisc = 20,
    kPayments = 21,
    kBalance = 22,
    kWeight = 23,
    kLastPayment = 24,
    kCaseCount = 25,
    kOrderTexts = 26,
};

enum OrderCombo : int {
    kWarehouse = 0,
    kAgency = 1,
    kShipVia = 2,
    kPickUpBy = 3,
    kPickupWarehouse = 4,
    kProject = 5,
    kOrderCombos = 6,
};

enum OrderCheck : int {
    kHandBill = 0,
    kRetailPickup = 1,
    kMobilePantryDrop = 2,
    kOrderChecks = 3,
};

enum OrderDate : int {
    kOrderDate = 0,
    kDeliverPickup = 1,
    kPostGlDate = 2,
    kOrderDates = 3,
};

// The tabs of SSTab1: two of header fields, then the six that share the grid.
enum OrderTab : int {
    kGeneralTab = 0,
    kNotesTab = 1,
    kProductTab = 2,
    kMiscChargeTab = 3,
    kGrantsProductTab = 4,
    kGrantsMiscTab = 5,
    kPaymentTab = 6,
    kCreditTab = 7,
};

} // namespace quiv::desk::orders
