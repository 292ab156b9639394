/*
 * Builds the bundle of services and hooks that the receipt routines work with, and reads the
 * settings row. Some hooks hold a reference to the client context, so the context must outlive
 * each copy of the bundle. The clock hook stays empty, which makes currentTime use the
 * workstation's clock.
 */
#include "desk/receiving/common/ReceiptServices.h"

#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ClientContext.h"
#include "desk/lists/RecordServices.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/orders/workflow/WorkflowGlobals.h"
#include "desk/shell/FormRegistry.h"

namespace quiv::desk::receiving {

// Takes the row with the lowest FoodBankID; an empty table gives a recordset at its end, which
// callers must test.
Recordset foodBankRow(const common::Services &s)
{
    Recordset r;
    s.dataServer().GetRst_Static(
        QStringLiteral("SELECT * FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"), r);
    return r;
}

ReceiptServices receiptServices(common::ClientContext &context)
{
    ReceiptServices s;
    s.common = context.services();
    s.transDatesOverride = s.common.transDatesOverride;
    // A workflow is built for each call, and only the date part of the confirm date reaches it.
    s.confirmOrder = [&context](long agencyID, long orderID, const QDateTime &date) {
        orders::OrderWorkflow workflow(orders::programWorkflowServices(context));
        return workflow.ConfirmAnOrder(agencyID, orderID, date.date());
    };
    s.confirmOrderOn = [](const common::Services &on, long agencyID, long orderID,
                          const QDateTime &date) {
        // Off the window's thread: no pick list and no review that would reach the window.
        orders::OrderWorkflow::Services w;
        w.common = on;
        w.transDatesOverride = on.transDatesOverride;
        // Answers 0, the value for nothing chosen, without showing a list.
        w.pickList = [](const QString &, const QString &) { return 0L; };
        return orders::OrderWorkflow(w).ConfirmAnOrder(agencyID, orderID, date.date());
    };
    s.openOrder = [&context](long orderID) {
        OpenRequest r;
        r.selected = Variant(qint64(orderID));
        context.forms().open(QStringLiteral("frmOrder"), r);
    };
    s.pickList = lists::pickListOf(context);
    return s;
}

} // namespace quiv::desk::receiving
