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
        l.cmdVisible[kReceive] = true;
        l.cmdCaption[kReceive] = QStringLiteral("Receive");
        l.cmdVisible[kEMail] = true;
        l.cmdCaption[kEMail] = QStringLiteral("EMail Receipt");
        l.cmdVisible[kNotice] = true;
        l.cmdVisible[kCreateOrder] = true;
        l.cmdVisible[kConfirm] = false;
        l.chkVisible[kReceiptPrinted] = l.chkVisible[kNoticePrinted] = true;
        l.chkVisible[kClosed] = false;
        l.chkVisible[kBlueEmailToFa] = false;
        approval(false);
    } else if (t == kReceipt || t == kDebitMemo) {
        l.totalsHeading = QStringLiteral("Total LBS");
        l.dtpVisible[kExpectedDate] = false;
        l.cmdVisible[kReceive] = false;
        l.cmdVisible[kEMail] = true;
        l.cmdCaption[kEMail] = QStringLiteral("EMail Receipt");
        l.cmdVisible[kNotice] = true;
        l.cmdVisible[kCreateOrder] = true;
        l.cmdVisible[kConfirm] = true;
        if (glInventory)
            l.deleteVisible = false;
        l.chkVisible[kReceiptPrinted] = l.chkVisible[kNoticePrinted] = true;
        l.chkVisible[kClosed] = false;
        l.chkVisible[kBlueEmailToFa] = blueShown;
        approval(false);
    } else if (t == kPO) {
        l.cmdVisible[kReceive] = true;
        l.cmdCaption[kReceive] = QStringLiteral("Create PreReceipt");
        l.cmdVisible[kEMail] = true;
        l.cmdCaption[kEMail] = QStringLiteral("EMail PO");
        l.cmdVisible[kPrintPalletTags] = false;
        l.cmdVisible[kViewPalletIDs] = false;
        l.cmdVisible[kNotice] = false;
        l.cmdVisible[kCreateOrder] = false;
        l.cmdVisible[kConfirm] = false;
        l.chkVisible[kReceiptPrinted] = l.chkVisible[kNoticePrinted] = false;
        l.chkVisible[kClosed] = true;
        l.chkVisible[kBlueEmailToFa] = false;
        approval(true);
        l.txtEnabled[kApprovedBy] = false;
    }
}

} // namespace quiv::desk::receiving::receipt
