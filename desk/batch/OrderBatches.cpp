#include "desk/batch/OrderBatches.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/batch/BatchQueries.h"
#include "desk/batch/BatchRun.h"
#include "desk/common/SaveSettings.h"
#include "desk/lists/frmSearch.h"
#include "desk/orders/lists/OrderListSQL.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <optional>

namespace quiv::desk::batch {
namespace {

const QString kChangePickupDate = QStringLiteral("Change Pickup Date");

PgConnection &conn(const BatchServices &s) { return s.common().dataServer().connection(); }

// A confirmed order's new pickup date, as the clerk gave it.
struct PickupMove
{
    qint64 orderID = 0;
    QDate day;
    bool closed = false; // in the closed period, by the override right
};

// Asks for the new pickup date of an order and whether the clerk may set it. Cancel, or a date
// in the closed period without the override right, moves nothing.
std::optional<PickupMove> askPickupDate(BatchWorker &w, qint64 orderID)
{
    const QDateTime now = w.currentTime();
    QDate day;
    for (;;) {
        const QString answer =
            w.dlg().input(QStringLiteral("Enter the new Pickup Date "), kChangePickupDate,
                          text::usDate(now.date()));
        if (answer.trimmed().isEmpty())
            return std::nullopt;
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
        return std::nullopt;
    }
    return PickupMove{orderID, day, closed};
}

// Writes the new pickup date of a confirmed order as its pickup and confirmation date; an
// override of the closed period is audited.
void movePickupDate(BatchWorker &w, const PickupMove &m)
{
    const QDateTime now = w.currentTime();
    perform(w.c(), [&] {
        return queries::movePickupDate(w.c(), m.orderID, m.day, m.closed, w.common.userName, now);
    });
}

// With CheckConfirmedVSPickedUpDate, an order picked up on another day than today: whether to
// move its pickup date. Cancel ends the run after this order.
ItemOutcome askToMove(BatchWorker &w, bool askDate, qint64 orderID, const QDate &pickup,
                      std::optional<PickupMove> &move)
{
    if (!askDate || pickup == w.currentTime().date())
        return ItemOutcome::Done;
    switch (w.dlg().askYesNoCancel(QStringLiteral("Do you want to change the Pickup Date?"), {})) {
    case Dialogs::Answer::Cancel:
        return ItemOutcome::DoneAndStop;
    case Dialogs::Answer::Yes:
        move = askPickupDate(w, orderID);
        break;
    default:
        break;
    }
    return ItemOutcome::Done;
}

// One order on its own through the order workflow, as the run took each before: a credit
// memo, or an order the slice cannot write.
ItemOutcome confirmAlone(BatchWorker &w, const Recordset &settings, bool askDate, qint64 orderID,
                         long agencyID, const QDate &pickup)
{
    orders::OrderWorkflow::Services workflow = w.workflow();
    workflow.settingsRow = settings;
    if (!orders::OrderWorkflow(workflow).ConfirmAnOrder(agencyID, long(orderID), pickup))
        return ItemOutcome::Stop;
    std::optional<PickupMove> move;
    const ItemOutcome o = askToMove(w, askDate, orderID, pickup, move);
    if (move)
        movePickupDate(w, *move);
    return o;
}

} // namespace

QList<SliceItem> confirmSlice(BatchWorker &w, const Recordset &settings, bool askDate,
                              const QList<TickedRow> &rows)
{
    QList<qint64> keys;
    for (const TickedRow &row : rows)
        keys.append(row.key);
    const SliceClaim claim(w.c(), QStringLiteral("tblOrder"), keys);
    orders::OrderWorkflow::Services services = w.workflow();
    services.settingsRow = settings;
    orders::OrderWorkflow workflow(services);
    // The orders as they are now, not as they were listed.
    Recordset checks = workflow.confirmationChecks(keys);
    QList<SliceItem> items;
    QList<orders::OrderWorkflow::PreparedConfirm> ready;
    QList<qsizetype> readyAt; // their rows in `items`
    QList<PickupMove> moves;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        checks.setAbsolutePosition(int(i) + 1);
        const qint64 key = rows[i].key;
        if (!claim.held(key) || checks[QStringLiteral("OrderID")].isNull()
            || checks[QStringLiteral("Confirmed")].toBool()) {
            items.append({ItemOutcome::LeftAlone, {}});
            continue;
        }
        const Variant pickupDate = checks[QStringLiteral("PickUpDate")];
        const QDate pickup = pickupDate.isNull() ? QDate() : pickupDate.toDate().date();
        if (checks[QStringLiteral("OnItsOwn")].toBool()
            || checks[QStringLiteral("PickedUp")].toBool()) {
            if (!ready.isEmpty())
                break; // the orders before it first
            items.append({confirmAlone(w, settings, askDate, key,
                                       long(checks[QStringLiteral("AgencyID")].toLong()), pickup),
                          {}});
            return items;
        }
        orders::OrderWorkflow::PreparedConfirm order;
        if (!workflow.prepareConfirmation(checks, pickup, order)) {
            items.append({ItemOutcome::Stop, {}});
            break;
        }
        std::optional<PickupMove> move;
        const ItemOutcome o = askToMove(w, askDate, key, pickup, move);
        if (move)
            moves.append(*move);
        ready.append(order);
        readyAt.append(items.size());
        items.append({o, {}});
        if (o == ItemOutcome::DoneAndStop)
            break;
    }
    if (ready.isEmpty())
        return items;
    try {
        const std::optional<QList<long>> done = workflow.confirmMany(ready);
        if (!done) {
            // A posting holds the ledger: the run ends at the first order to write.
            items.resize(readyAt.first() + 1);
            items.last() = {ItemOutcome::Stop, {}};
            return items;
        }
        for (qsizetype j = 0; j < ready.size(); ++j)
            if (!done->contains(ready[j].orderID))
                items[readyAt[j]] = {ItemOutcome::LeftAlone, {}};
        for (const PickupMove &m : moves)
            if (done->contains(long(m.orderID)))
                movePickupDate(w, m);
    } catch (const common::SettingsChanged &changed) {
        // The period closed or a switch changed since the run read the settings: the run ends
        // at the first order to write, nothing of the slice written.
        w.dlg().inform(changed.text, {}, Dialogs::Icon::Warning);
        items.resize(readyAt.first() + 1);
        items.last() = {ItemOutcome::Stop, {}};
    } catch (...) {
        for (const qsizetype at : readyAt)
            items[at] = {ItemOutcome::Failed, std::current_exception()};
    }
    return items;
}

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
    const BatchResult r =
        runBatch(s, def, tickedRows(list, QStringLiteral("OrderID"), QStringLiteral("Order Ref")),
                 kConfirmSlice, [askDate, settings](BatchWorker &w, const QList<TickedRow> &rows) {
                     return confirmSlice(w, settings, askDate, rows);
                 });
    s.common().setPointer(false);
    if (r.finished())
        s.common().dlg().inform(QStringLiteral("Done Confirming Orders!"), {},
                                Dialogs::Icon::Information);
}

} // namespace quiv::desk::batch
