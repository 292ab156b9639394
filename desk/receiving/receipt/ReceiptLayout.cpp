#include "desk/receiving/receipt/ReceiptLayout.h"

#include "desk/receiving/receipt/ReceiptFields.h"
#include "desk/receiving/receipt/ReceiptShared.h"

namespace quiv::desk::receiving::receipt {
namespace {

// The commands and flags every type of header sets: a purchase order shows its closed and
// approval flags where the others show the notice, the order from the receipt and the printed
// flags. An empty `receive` hides the receive command and leaves its caption.
void showCommands(ReceiptLook &l, bool purchaseOrder, const QString &receive, const QString &eMail)
{
    l.cmdVisible[kReceive] = !receive.isEmpty();
    if (!receive.isEmpty())
        l.cmdCaption[kReceive] = receive;
    l.cmdVisible[kEMail] = true;
    l.cmdCaption[kEMail] = eMail;
    l.cmdVisible[kNotice] = l.cmdVisible[kCreateOrder] = !purchaseOrder;
    l.chkVisible[kReceiptPrinted] = l.chkVisible[kNoticePrinted] = !purchaseOrder;
    l.chkVisible[kClosed] = purchaseOrder;
    l.chkVisible[kApproved] = purchaseOrder;
    l.txtVisible[kApprovedBy] = purchaseOrder;
    l.approvedByLabelVisible = purchaseOrder;
}

} // namespace

void layOutByType(ReceiptLook &l, const QString &t, bool glInventory, bool blueShown)
{
    const QString eMailReceipt = QStringLiteral("EMail Receipt");
    if (t == kPreReceipt) {
        l.totalsHeading = QStringLiteral("Expected Receipt LBS ");
        l.dtpVisible[kExpectedDate] = true;
        showCommands(l, false, QStringLiteral("Receive"), eMailReceipt);
        l.cmdVisible[kConfirm] = false;
        l.chkVisible[kBlueEmailToFa] = false;
    } else if (t == kReceipt || t == kDebitMemo) {
        l.totalsHeading = QStringLiteral("Total LBS");
        l.dtpVisible[kExpectedDate] = false;
        showCommands(l, false, {}, eMailReceipt);
        l.cmdVisible[kConfirm] = true;
        if (glInventory)
            l.deleteVisible = false;
        l.chkVisible[kBlueEmailToFa] = blueShown;
    } else if (t == kPO) {
        showCommands(l, true, QStringLiteral("Create PreReceipt"), QStringLiteral("EMail PO"));
        l.cmdVisible[kPrintPalletTags] = false;
        l.cmdVisible[kViewPalletIDs] = false;
        l.cmdVisible[kConfirm] = false;
        l.chkVisible[kBlueEmailToFa] = false;
        l.txtEnabled[kApprovedBy] = false;
    }
}

} // namespace quiv::desk::receiving::receipt
