#pragma once

namespace quiv::desk::agencies::limits {

// The indexes of the limit form's control arrays: the product and category combos (cmbFields),
// the "Use Dates", "Allow Over Limit" and "Limit by Month" boxes (chkFields), the effective and
// expiry dates (dtpFields).
enum LimitCombo : int { kLimitProduct = 0, kLimitCategory = 1 };
enum LimitCheck : int { kUseDates = 0, kAllowOverLimit = 1, kLimitByMonth = 2 };
enum LimitDate : int { kEffectiveDate = 0, kExpiresDate = 1 };

// The form's commands (cmdAction): the bar, then "&Add Codes" beside the amounts.
enum LimitCommand : int {
    kSaveAndClose = 0,
    kDelete = 1,
    kNewLimit = 2,
    kUnDo = 3,
    kSearchGrid = 4,
    kAddCodes = 6,
};

} // namespace quiv::desk::agencies::limits
