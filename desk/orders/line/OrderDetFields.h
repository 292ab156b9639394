#pragma once

namespace quiv::desk::orders::line {

// The header boxes the order line form and the misc-charge form both show above their fields.
enum OrderLineHeader : int {
    kHeaderAgencyRef = 0,
    kHeaderAgencyName = 1,
    kHeaderInvoice = 2,
};

// The order line form's pages (SSTab1) that show the receipt pieces list.
enum OrderDetPage : int {
    kPageCommitted = 2,
    kPageAvailable = 3,
    kPageScannedCases = 5,
};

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

// The order line form's own command (cmdAction) after its bar's (common::RecordCommand), shown
// while the line's product uses box inventory; the misc charge form has only the bar's first four.
enum OrderDetCommand : int { kPrintBoxLabel = 5 };

} // namespace quiv::desk::orders::line
