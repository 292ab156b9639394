#pragma once

#include "desk/common/ClientContextFwd.h"

namespace quiv {
class PgConnection;
namespace grid {
class BandTreeModel;
}
} // namespace quiv

namespace quiv::desk::finance::cash {

// The cash-receipts list (menu "mnuActionsOPCash") and the Cash Receipt form
// ("frmARDeposit"), the Finance Charges form ("mnuActionsFinCharges") and the AR to GL run
// ("mnuActionsARToGL").
void registerCashReceipts(common::ClientContext &context);

// The cash-receipts list's columns: "ARClosed" as a check box in every level, and, where the
// ledger keeps several grants or projects, "Grant" and "Project" by their ledger names.
void lookOfCashReceipts(grid::BandTreeModel &tree, PgConnection &c);

} // namespace quiv::desk::finance::cash
