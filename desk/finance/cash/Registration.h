#pragma once

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::finance::cash {

// The cash-receipts list (menu "mnuActionsOPCash") and the Cash Receipt form
// ("frmARDeposit"), the Finance Charges form ("mnuActionsFinCharges") and the AR to GL run
// ("mnuActionsARToGL").
void registerCashReceipts(common::ClientContext &context);

} // namespace quiv::desk::finance::cash
