#pragma once

namespace quiv::desk::finance::cash {

// The indexes of the cash receipt window's text boxes (txtFields).
enum ARDepositBox : int {
    kDepositRefNo = 0,
    kCheckNumber = 1,
    kCheckAmount = 2,
};

} // namespace quiv::desk::finance::cash
