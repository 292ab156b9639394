#pragma once

#include "desk/batch/BatchFrame.h"

class QWidget;

namespace quiv::desk::lists {
class frmSearch;
}

// The receipt batches of the Actions menu: confirming printed receipts, receiving pre-receipts
// and turning the web portal's agency pickups into orders. Each list opener returns its window
// (nullptr when it refuses to open); `parent` (tests) keeps it out of the main window.
namespace quiv::desk::batch {

// "Receipts To Confirm": the printed, unconfirmed receipts and debit memos, none ticked.
lists::frmSearch *List_ConfirmReceipts(const BatchServices &s, QWidget *parent = nullptr);
// Confirms each ticked receipt now, with every header that shares its reference, then says
// "Done Confirming Receipts!". A receipt that cannot be confirmed is named and the run goes on.
void Run_ConfirmReceipts(const BatchServices &s, lists::frmSearch &list);

// "Receive Pre-Receipts": the pre-receipts of the user's warehouse that have placements;
// refused while one of them is locked for editing.
lists::frmSearch *List_ReceivePreReceipts(const BatchServices &s, QWidget *parent = nullptr);
// Receives each ticked pre-receipt (under the bar-code option only with all its stock on
// pallets); with the donor receipts asked for, prints them in one report and then marks them
// printed. True when the list may close: the run reached its end and the report printed.
bool Run_ReceivePreReceipts(const BatchServices &s, lists::frmSearch &list);

// "Agency Pickup Receipts To Orders": the portal's agency pickups not confirmed yet, all ticked.
lists::frmSearch *Show_ReceiptsToOrders(const BatchServices &s, QWidget *parent = nullptr);
// Turns each ticked pickup into a confirmed order of its agency and confirms the receipt, then
// says "Done Processing Receipts To Orders!". False when an error ended the run.
bool Run_ReceiptsToOrders(const BatchServices &s, lists::frmSearch &list);

} // namespace quiv::desk::batch
