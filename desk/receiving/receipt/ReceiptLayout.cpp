#include "desk/receiving/receipt/ReceiptLayout.h"

#include "desk/receiving/receipt/ReceiptFields.h"
#include "desk/receiving/receipt/ReceiptShared.h"

namespace quiv::desk::receiving::receipt {

void layOutByType(ReceiptLook &l, const QString &t, bool glInventory, bool blueShown)
{
    auto approval = [&](bool shown) {
        l.chkVisible[kApproved] = shown;
        l.txtVisible[kApprovedBy] = shown;
        l.approvedByLabelVisible = shown;
    };
    if (t == kPreReceipt) {
        l.totalsHeading = QStringLiteral("Expected Receipt LBS ");
        l.dtpVisible[kExpectedDate] = true;
        l.cmdVisible[6] = true;
        l.cmdCaption[6] = QStringLiteral("Receive");
        l.cmdVisible[7] = true;
        l.cmdCaption[7] = QStringLiteral("EMail Receipt");
        l.cmdVisible[10] = true;
        l.cmdVisible[11] = true;
        l.cmdVisible[12] = false;
        l.chkVisible[kReceiptPrinted] = l.chkVisible[kNoticePrinted] = true;
        l.chkVisible[kClosed] = false;
        l.chkVisible[kBlueEmailToFa] = false;
        approval(false);
    } else if (t == kReceipt || t == kDebitMemo) {
        l.totalsHeading = QStringLiteral("Total LBS");
        l.dtpVisible[kExpectedDate] = false;
        l.cmdVisible[6] = false;
        l.cmdVisible[7] = true;
        l.cmdCaption[7] = QStringLiteral("EMail Receipt");
        l.cmdVisible[10] = true;
        l.cmdVisible[11] = true;
        l.cmdVisible[12] = true;
        if (glInventory)
            l.deleteVisible = false;
        l.chkVisible[kReceiptPrinted] = l.chkVisible[kNoticePrinted] = true;
        l.chkVisible[kClosed] = false;
        l.chkVisible[kBlueEmailToFa] = blueShown;
        approval(false);
    } else if (t == kPO) {
        l.cmdVisible[6] = true;
        l.cmdCaption[6] = QStringLiteral("Create PreReceipt");
        l.cmdVisible[7] = true;
        l.cmdCaption[7] = QStringLiteral("EMail PO");
        l.cmdVisible[8] = false;
        l.cmdVisible[9] = false;
        l.cmdVisible[10] = false;
        l.cmdVisible[11] = false;
        l.cmdVisible[12] = false;
        l.chkVisible[kReceiptPrinted] = l.chkVisible[kNoticePrinted] = false;
        l.chkVisible[kClosed] = true;
        l.chkVisible[kBlueEmailToFa] = false;
        approval(true);
        l.txtEnabled[kApprovedBy] = false;
    }
}

} // namespace quiv::desk::receiving::receipt
