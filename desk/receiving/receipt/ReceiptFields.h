#pragma once

namespace quiv::desk::receiving::receipt {

// The indexes of the receipt form's control arrays (txtFields, chkFields, cmbFields, cmbFields1,
// dtpFields, cmdAction).
enum ReceiptText : int {
    kReceiptRef = 0,
    kDonorName = 1,
    kCityOfOrigin = 2,
    kDeliveredBy = 3,
    kTotalFreight = 4,
    kFaNumber = 5,
    kComments = 6, // a box of several lines on the comments tab
    kTotalLbs = 7,
    kEnteredBy = 8,
    kTotalBasePrice = 9,
    kTotalFbCost = 10,
    kTotalPallets = 11,
    kTotalQuantity = 12,
    kTotalCases = 13,
    kApprovedBy = 14,
    kBarrels = 15, // the containers' counts, in a row from here
    kCans = 16,
    kBoxes = 17,
    kTotes = 18,
    kBags = 19,
    kMoneyBox = 20,
    kDonationAmount = 21,
    kEnteredByShown = 22,
};

// The containers' count boxes, in a row from kBarrels: each with the column that stores it and
// the caption that names it.
struct Container
{
    int box;
    const char *column;
    const char *caption;
};
inline constexpr Container kContainers[] = {
    {kBarrels, "Barrels", "Barrels"}, {kCans, "Cans", "Cans"}, {kBoxes, "Boxes", "Boxes"},
    {kTotes, "Totes", "Totes"},       {kBags, "Bags", "Bags"}, {kMoneyBox, "MoneyBox", "Money Box"},
};

enum ReceiptCheck : int {
    kFromOffSite = 0,
    kReceiptPrinted = 1,
    kNoticePrinted = 2,
    kFaBluePrinted = 3,
    kClosed = 4,
    kApproved = 5,
    kBlueEmailToFa = 6,
    kRetailPickup = 7,
    kFoodDrive = 8,
};

enum ReceiptCombo : int {
    kWarehouse = 0,
    kDonor = 1,
    kDonationType = 2,
    kDeliveredByCode = 3,
    kOriginated = 4,
};

enum ReceiptTextCombo : int {
    kReceiptType = 0,
    kDeliveryStatus = 1,
    kFoodDriveName = 2,
};

enum ReceiptDate : int {
    kReceiptDate = 0,
    kExpectedDate = 1,
    kContainerDropoff = 2,
    kFoodDriveEnd = 3,
};

// After the bar's commands (common::RecordCommand up to Search Grid; its "&Delete" voids the
// receipt).
enum ReceiptCommand : int {
    kPrintReceipt = 5, // "&Print"
    kReceive = 6,      // "Receive", or "Create PreReceipt" of a PO
    kEMail = 7,        // "E-Mail Receipt", "EMail Receipt" or "EMail PO"
    kPrintPalletTags = 8,
    kViewPalletIDs = 9,
    kNotice = 10,
    kCreateOrder = 11,
    kConfirm = 12,
};

} // namespace quiv::desk::receiving::receipt
