#include "dataserver/Recordset.h"
#include "desk/receiving/common/ReceiptToOrder.h"
#include "desk/receiving/common/Receipts.h"
#include "desk/receiving/receipt/ReceiptLogic.h"

namespace quiv::desk::receiving {

namespace {

// The receipt form's workflow buttons run the shared receipt routines of the running client.
// Only quivdesk links this file; the form's own tests fill the hooks themselves.
const bool wired = [] {
    ReceiptHooks &h = ReceiptHooks::instance();
    h.confirmReceipt = [](qint64 logID, const QDateTime &when) {
        Confirm_Receipt(receiptServicesFromGlobals(), long(logID), when);
    };
    h.createPreReceipt = [](const Recordset &purchaseOrder) {
        return Create_PreReceipt(receiptServicesFromGlobals(),
                                 long(purchaseOrder.Fields(QStringLiteral("LogID")).toLong()));
    };
    h.sendReceiptEMail = [](qint64 logID) {
        SendReceiptEMail(receiptServicesFromGlobals(), long(logID));
    };
    h.createOrderFromReceipt = [](const QString &mode, qint64 logID, const QDateTime &when,
                                  qint64 agencyID, int confirm, const QString &text) {
        QString notes = text;
        return Create_OrderFromReceipt(receiptServicesFromGlobals(), mode, long(logID), when,
                                       long(agencyID), confirm != 0, notes);
    };
    return true;
}();

} // namespace

} // namespace quiv::desk::receiving
