#pragma once

namespace quiv::desk::agencies::limits {

// The indexes of the limit form's control arrays: the product and category combos (cmbFields),
// the "Use Dates", "Allow Over Limit" and "Limit by Month" boxes (chkFields), the effective and
// expiry dates (dtpFields).
enum LimitCombo : int { kLimitProduct = 0, kLimitCategory = 1 };
enum LimitCheck : int { kUseDates = 0, kAllowOverLimit = 1, kLimitByMonth = 2 };
enum LimitDate : int { kEffectiveDate = 0, kExpiresDate = 1 };

// The form's own commands (cmdAction) after its bar's (common::RecordCommand): Print Setup, which
// does nothing and is not shown, and "&Add Codes" beside the amounts.
enum LimitCommand : int { kPrintSetup = 5, kAddCodes = 6 };

} // namespace quiv::desk::agencies::limits
