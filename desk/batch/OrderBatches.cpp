#include "desk/batch/OrderBatches.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/batch/BatchQueries.h"
#include "desk/batch/BatchRun.h"
#include "desk/lists/frmSearch.h"
#include "desk/orders/lists/OrderListSQL.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::batch {
namespace {

const QString kChangePickupDate = QStringLiteral("Change Pickup Date");

PgConnection &conn(const BatchServices &s) { return s.common().dataServer().connection(); }

// Asks for the new pickup date of a confirmed order and writes it as its pickup and
// confirmation date. Cancel leaves the dates; a date in the closed period needs the override
// right, and its use is audited.
void changePickupDate(BatchWorker &w, qint64 orderID)
{
    const QDateTime now = w.currentTime();
    QDate day;
    for (;;) {
        const QString answer = w.dlg().input(QStringLiteral("Enter the new Pickup Date "),
                                             kChangePickupDate,
                                             now.date().toString(QStringLiteral("M/d/yyyy")));
        if (answer.trimmed().isEmpty())
            return;
        day = lists::SearchLogic::parseDate(answer);
        if (day.isValid())
            break;
        w.dlg().inform(QStringLiteral("This is not a valid date!"), {}, Dialogs::Icon::Warning);
    }
    const Variant close = queries::settings(w.c()).Fields(QStringLiteral("TransCloseDate"));
    const bool closed = !close.isNull() && day <= close.toDate().date();
    if (closed && !w.transDatesOverride) {
        w.dlg().inform(QStringLiteral("Pickup Date is before transaction close date. Someone with "
                                      "override ability will have to change it!"),
                       kChangePickupDate, Dialogs::Icon::Critical);
        return;
    }
    perform(w.c(), [&] {
        return queries::movePickupDate(w.c(), orderID, day, closed, w.common.userName, now);
    });
}

} // namespace

lists::frmSearch *List_ConfirmOrders(const BatchServices &s, QWidget *parent)
{
    BatchListDef def;
    def.name = QStringLiteral("Confirm Orders");
    def.keyColumn = QStringLiteral("OrderID");
    def.caption = QStringLiteral("Orders To Confirm");
    def.form = QStringLiteral("frmOrder");
    def.query = [&s] {
        return queries::confirmOrdersList(
            orders::OrderListOptions::fromSettings(queries::settings(conn(s))),
            s.currentTime().date());
    };
    def.buttons = {QStringLiteral("&1 Confirm Orders"), QStringLiteral("&2 Set Confirm All"),
                    QStringLiteral("&3 Change Date")};
    def.checkCaption = QStringLiteral("  Confirm?  ");
    def.initialTicks = false;
    def.layoutFile = QStringLiteral("Confirm Orders0.ugd");
    def.hideConfirmed = true;
    return openBatchList(def, s.list, parent);
}

void Run_ConfirmOrders(const BatchServices &s, lists::frmSearch &list)
{
    // Nothing listed: nothing to confirm and nothing to say.
    if (list.rows().allRows() == 0) {
        s.common().setPointer(false);
        return;
    }
    // The settings row once for the whole run.
    const Recordset settings = queries::settings(conn(s));
    const bool askDate = queries::isOn(settings, "CheckConfirmedVSPickedUpDate");
    BatchRunDef def;
    def.title = QStringLiteral("Confirm Orders");
    def.doing = QStringLiteral("Confirming order");
    def.records = QStringLiteral("Orders");
    def.goOnAfterFailure = true;
    // The confirmation writes the general-ledger date of the order it confirms; the orders not
    // ticked, or refused, keep theirs.
    const BatchResult r = runBatch(
        s, def, tickedRows(list, QStringLiteral("OrderID"), QStringLiteral("Order Ref")),
        [askDate, settings](BatchWorker &w, const TickedRow &row) {
            const ItemClaim claim(w.c(), QStringLiteral("tblOrder"), row.key);
            if (!claim.held())
                return ItemOutcome::LeftAlone;
            // The order as it is now, not as it was listed.
            const std::optional<queries::OrderState> order = queries::orderState(w.c(), row.key);
            if (!order || order->confirmed)
                return ItemOutcome::LeftAlone;
            const QDate pickup = order->pickupDate.date();
            orders::OrderWorkflow::Services workflow = w.workflow();
            workflow.settingsRow = settings;
            if (!orders::OrderWorkflow(workflow).ConfirmAnOrder(long(order->agencyID),
                                                                long(row.key), pickup))
                return ItemOutcome::Stop;
            if (askDate && pickup != w.currentTime().date()) {
                switch (w.dlg().askYesNoCancel(
                    QStringLiteral("Do you want to change the Pickup Date?"), {})) {
                case Dialogs::Answer::Cancel:
                    return ItemOutcome::DoneAndStop;
                case Dialogs::Answer::Yes:
                    changePickupDate(w, row.key);
                    break;
                default:
                    break;
                }
            }
            return ItemOutcome::Done;
        });
    s.common().setPointer(false);
    if (r.finished())
        s.common().dlg().inform(QStringLiteral("Done Confirming Orders!"), {},
                                Dialogs::Icon::Information);
}

} // namespace quiv::desk::batch
