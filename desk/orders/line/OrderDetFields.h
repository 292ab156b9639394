#pragma once

namespace quiv::desk::orders::line {

// The indexes of the order line form's text boxes (txtFields) and its two zero boxes.
enum OrderDetText : int {
    kDescription = 0,
    kCategory = 1,
    kQuantity = 2,
    kServiceFee = 3,
    kUnitPrice = 4,
    kNotes = 5, // a box of several lines on the notes tab
    kWeight = 6,
    kWeightPerUnit = 7,
};

enum OrderDetZero : int {
    kPriceZero = 0,
    kServiceZero = 1,
};

// The Details tab's product facts (Label3) beside their captions.
enum OrderDetFact : int {
    kSharedMaint = 0, // "Shared Maint. :", the service fee of one unit
    kFactUnitPrice = 1,
    kTotalPerUM = 2,
    kUnitWeight = 3,
    kLimit = 4,
    kAvailable = 5,
    kPacking = 6,
    kUnitOfMeasure = 7,
};

// The Details tab's totals (txtFields1): the line's estimate, then the order's.
enum OrderDetTotal : int {
    kItemMisc = 0,
    kItemServiceFee = 1,
    kItemPrice = 2,
    kItemTotal = 3,
    kItemWeight = 4,
    kOrderMisc = 5,
    kOrderServiceFee = 6,
    kOrderPrice = 7,
    kOrderTotal = 8,
    kOrderWeight = 9,
};

} // namespace quiv::desk::orders::line
