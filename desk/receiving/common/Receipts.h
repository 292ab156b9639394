#pragma once

#include "desk/receiving/common/ReceiptServices.h"

#include <QDateTime>
#include <QString>

// The routines that act on whole receipt headers: confirmation, pre-receipts from purchase
// orders, and the receipt's PDF and e-mail. The receipt form's buttons and the batch actions
// call them.
namespace quiv::desk::receiving {

// Marks one receipt printed and confirmed with the date given. Only the header of this key is
// touched (a transfer leaves receipts with one reference in several warehouses). False, with
// nothing changed, when there is no such receipt.
bool Confirm_Receipt(const ReceiptServices &s, long logID, const QDateTime &confirmDate);

// Receives the open quantities (QtyToReceive) of a purchase order as a new pre-receipt
// "<PO ref>-<n>", books them as received on the order and closes the order when nothing is
// short. One transaction under a lock of the order, so two clerks never receive it twice.
// True when a pre-receipt was made (its key in *newLogID); false after a message otherwise.
bool Create_PreReceipt(const ReceiptServices &s, long poLogID, long *newLogID = nullptr);

// The pallets a received quantity fills: the quantity over the pallet capacity (QtyPerPallet
// times HIValue, or QtyPerPallet alone when HIValue is 0), rounded up; 0 without QtyPerPallet.
// SQL expression over tblLogDet and tblProduct.
QString palletCountExpression();

// Exports the printed form of a receipt (by its type's report) as "<LogRef>.PDF" into the
// user's folder. The path, with `message` "A PDF of Receipt <ref> is attached."; empty (and
// an empty message) when nothing was exported.
QString Export_ReceiptPDF(const ReceiptServices &s, long logID, QString &message);

// E-mails the receipt's PDF to the donor's "Receipt EMail" contacts: over SMTP when the
// settings row names a valid sender and an SMTP user, else through the default mail client.
// Every outcome is shown to the user.
void SendReceiptEMail(const ReceiptServices &s, long logID);

} // namespace quiv::desk::receiving
