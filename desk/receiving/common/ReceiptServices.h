#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/common/Services.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace quiv {
class Recordset;
}

namespace quiv::desk::receiving {

// What the receipt routines need of the program: the common services and the hooks into
// windows and routines of other folders. A hook left empty is "not there yet": the routine
// leaves that step out (and says so where the user would miss it).
struct ReceiptServices
{
    common::Services common;

    // The clock; empty: the workstation's.
    std::function<QDateTime()> now;
    // gTransDatesOverride: the user may confirm a date outside the transaction period.
    bool transDatesOverride = false;

    // modOrder.ConfirmAnOrder: confirms one order; false after its own message. Empty: the
    // order is not confirmed.
    std::function<bool(long agencyID, long orderID, const QDateTime &confirmDate)> confirmOrder;
    // The same on other services (a worker's connection and dialogs); empty: a run on a worker
    // leaves its orders unconfirmed.
    std::function<bool(const common::Services &on, long agencyID, long orderID,
                       const QDateTime &confirmDate)>
        confirmOrderOn;
    // Opens the order form on an order. Empty: through the form registry ("frmOrder").
    std::function<void(long orderID)> openOrder;
    // A pick list shown modally (PassName, PassSQL0 with ReturnID first): the chosen key, 0 for
    // none. Empty: through the shared pick list.
    std::function<long(const QString &name, const QString &sql)> pickList;

    QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTime(); }
};

// The running client's services from its context, with every hook that is registered.
ReceiptServices receiptServices(common::ClientContext &context);

// Title of the program's own notices.
inline const QString kProgramTitle = QStringLiteral("Orvindale");

// The settings row (tblFoodBank), read afresh.
Recordset foodBankRow(const common::Services &s);

} // namespace quiv::desk::receiving
