#pragma once

#include "desk/lists/SearchLogic.h"
#include "desk/receiving/common/ReceiptServices.h"

class QWidget;

namespace quiv::desk::lists {
class frmSearch;
}

// The receipt batch lists: the agency pickups of the portal to turn into orders, and the
// routines the batch lists' buttons run over their ticked rows ("Run_ReceiptsToOrders",
// "Run_ConfirmReceipts", registered with the list buttons).
namespace quiv::desk::receiving {

// Caption of the receipts-to-orders list, also its layout name.
inline const QString kReceiptsToOrdersCaption = QStringLiteral("Agency Pickup Receipts To Orders");

// The portal's agency pickups (pre-receipts of origin OWWAgencyPickup) not confirmed yet, every
// row ticked; kept for the program run and filled afresh, all ticked again, on every call.
lists::frmSearch *Show_ReceiptsToOrders(const lists::SearchServices &services,
                                        QWidget *parent = nullptr);

// Turns every ticked receipt of the list into an agency order (batch mode, confirmed), then
// says "Done Processing Receipts To Orders!". A receipt that cannot be turned was told by the
// conversion; the others still run.
void Run_ReceiptsToOrders(const ReceiptServices &services, lists::frmSearch &list);

// Confirms every ticked receipt of the list with the present date and time, then says "Done
// Confirming Receipts!".
void Run_ConfirmReceipts(const ReceiptServices &services, lists::frmSearch &list);

} // namespace quiv::desk::receiving
