#pragma once

#include <vector>

namespace quiv::console {

// The indexed control sets of the Food Bank Setup window; a set and an index name a control.
enum class ControlSet { Txt, Chk, Cmb, Msk, Dtp, Time };

// Sizes of the sets: txtFields(0..68), chkFields(0..69), cmbFields1(0..4), mskFields(0..1),
// dtpFields(0..4), DTPicker1(0..3). txtFields(68) is the pallet counter; chkFields(66..69) are
// switches that other windows read and no other window sets.
constexpr int kTxtFields = 69;
constexpr int kChkFields = 70;
constexpr int kCmbFields = 5;
constexpr int kMskFields = 2;
constexpr int kDtpFields = 5;
constexpr int kTimeFields = 4;

// The indexes of the controls the window and its logic name outside the table of bindings.
namespace foodbank {

enum FoodBankText : int {
    kNumber = 0,
    kName = 1,
    kAddress1 = 2,
    kAddress2 = 3,
    kCity = 4,
    kZip = 5,
    kEmail = 6,
    kCreditApplyPrompt = 41,
    kDaysBetweenStats = 50,
    kSmtpPort = 54,
    kLeadTime = 55,     // NextMonitoredLeadTime
    kClosedReason = 64, // of the closed date shown, not of the settings row
    kPalletID = 68,     // the pallet counter
};

enum FoodBankCheck : int {
    kStatisticsRequired = 42,
    kInvAdjByProdCat = 53,
    kOpenSaturdays = 55,
    kOpenSundays = 56,
};

enum FoodBankCombo : int {
    kState = 0,
    kPickupTimeDefault = 1,
    kUseARConfirmedDate = 2,
    kGrantPostDate = 3,
    kAgencyPickupReviewDay = 4,
};

enum FoodBankMasked : int { kPhone = 0, kFax = 1 };

enum FoodBankDate : int {
    kTransCloseDate = 0,
    kTransEndDate = 1,
    kClosedDate = 2, // the closed dates', as kClosedReason
    kClosedThroughDate = 3,
    kAgencyPickupLastReviewed = 4,
};

// The portal row's appointment times (DTPicker1).
enum FoodBankTime : int {
    kFirstAppointment = 0,
    kLunchStart = 1,
    kAfterLunch = 2,
    kLastAppointment = 3,
};

// The window's own commands in its cmdAction set are the record bar's Save and Close and Undo
// (client::RecordCommand); the closed dates' page has 9 to 13 (ClosedDatesLogic::Button).

} // namespace foodbank

// How a stored value reaches its control.
enum class LoadRule {
    Text,    // the value as text
    Tick,    // ticked when not zero
    TickNot, // ticked when zero
    Masked,  // telephone text in the masked box
    Combo,   // the stored text as the combo's text
    Code,    // the entry the stored code selects (codeEntries())
    Date,    // a date (and time) in a date box
    Time,    // "HH:mm" text in a time box
    Secret,  // the stored password, unprotected, in a masked box
};

// What the save sends for a control.
enum class SaveRule {
    NotSaved,  // shown only
    Text,      // the text unchanged (the writer trims it and converts it to the column's type)
    Upper,     // the text in upper case
    Long,      // a signed 32-bit whole number, halves to even; passed over when not convertible
    Short,     // the same in 16 bits
    Val,       // the number the text begins with, 0 when none
    Trimmed,   // the text without leading and trailing blanks
    FirstChar, // the first character of the combo's text
    ReviewDay, // "Sunday" 1 .. "Saturday" 7; passed over for any other text
    Flag,      // 1 ticked, 0 not
    FlagNot,   // 0 ticked, 1 not
    Date,      // the date box's value, or NULL
    Secret,    // the text in the protected form
    Entry,     // the number of the chosen entry of the combo's list from 0; passed over for none
    Counter,   // the pallet counter: written by a statement of its own, never below a number
               // in use
};

// Page of the identity fields above the tab pages.
constexpr int kHeaderPage = -1;

struct FieldBinding
{
    enum Flag : unsigned {
        Hidden = 1,    // never shown
        ReadOnly = 2,  // never enabled
        MultiLine = 4, // a memo box
        Portal = 8,    // a column of tblFoodbankPortal, written by its own statement
    };

    ControlSet set;
    int index;
    const char *column;
    const char *caption; // the label's text or the check box's own; "" when it has none
    int width;           // most characters the user may type; 0 for no limit
    int page;            // tab page, kHeaderPage for the identity fields
    LoadRule load;
    SaveRule save;
    unsigned flags = 0;
    const char *toolTip = nullptr;
};

// Every bound control: first the 135 columns of the settings row's field list in the order the
// save fills it, then the switches that only this window sets, then the settings columns shown
// but not saved, then the six appointment controls of the portal row.
const std::vector<FieldBinding> &fieldBindings();
// The binding of a control, or nullptr when none is bound to it.
const FieldBinding *bindingOf(ControlSet set, int index);

// Entries of the five combo lists (the state list cmbFields1(0) comes from the database).
const std::vector<const char *> &comboEntries(int index);

} // namespace quiv::console
