#pragma once

namespace quiv::desk::donors {

// The indexes of the donor form's control arrays (txtFields, chkFields, mskFields, cmbFields1,
// dtpFields) and its tabs.
enum DonorText : int {
    kDonorRef = 0,
    kFADonorID = 1,
    kDonorName = 2,
    kAddress1 = 3,
    kAddress2 = 4,
    kCity = 5,
    kLastDonation = 6,
    kZip = 7,
    kCarrierRoute = 8,
    kContact = 9,
    kEmail = 10,
    kUnused = 11, // on the form, never shown nor saved
    kReceiptComments = 12,
    kSolicitorsComments = 13,
    kFADonorName = 14,
    kRoute = 15,
    kStopNumber = 16,
    kSuspendedReason = 17,
};

enum DonorCheck : int {
    kSuspended = 0,
    kAnonymous = 1,
    kSendThankYous = 2,
    kSendParentThankYous = 3,
    kSendToFA = 4,
    kFoodRescue = 5,
    kDefaultRetailPickup = 6,
    kDefaultFoodDrive = 7,
    kRetailPickup = 8,
    kAgencyPickup = 9,
    kInactive = 10,
};

enum DonorMasked : int {
    kPhone = 0,
    kFax = 1,
};

// The data combos.
enum DonorCombo : int {
    kParentDonor = 0,
    kDefaultOriginated = 1,
    kClassOfTrade = 2,
    kCounty = 3,
    kDonationType = 4,
    kDeliveredBy = 5,
};

enum DonorDate : int {
    kNextDonation = 0,
    kLastVisit = 1,
    kCreatedDate = 2,
    kDateSuspended = 3,
};

enum DonorTab : int {
    kGeneralTab = 0,
    kCommentsTab = 1,
    kContactsTab = 2,
    kAddressesTab = 3,
    kCategoriesTab = 4,
    kTypesTab = 5,
    kMemoTab = 6,
    kUserCodesTab = 7,
    kActionsTab = 8,
    kGroupsTab = 9,
};

// The form's own commands (cmdAction), beside the ones every record form runs alike
// (common::RecordCommand).
enum DonorCommand : int { kLetter = 11 };

} // namespace quiv::desk::donors
