#pragma once

namespace quiv::desk::finance::cash {

// The indexes of the finance charge window's text boxes (txtFields).
enum FinanceChargeBox : int {
    kChargeRate = 0,    // "Percentage to Apply (decimal)"
    kMinimumCharge = 1, // "Minimum Finance Charge $"
    kDaysOld = 2,       // "Calculate on items ... days old or more."
};

} // namespace quiv::desk::finance::cash
