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

} // namespace quiv::desk::orders::line
