/*
 * Turns a button index into one action on the order open in the form, from saving and voiding to
 * reviewing, releasing, picking, invoicing, confirming and printing. A click enters at run(),
 * which filters it and catches exceptions, then goes through dispatch() to the button's own
 * method. Those methods share a pattern: save the form, re-read the order row from the database,
 * test its state, ask the user, act through OrderWorkflow, the data server or SQL, and finally
 * push the result back to the form through hooks. The hooks and the workflow object are the only
 * state kept here; the order's key is asked from the form at each use. The stored dates impose an
 * order on the work: Release needs ReviewedDate, and the pick list needs ReleasedDate.
 */
#include "desk/orders/workflow/OrderCommands.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/PalletRows.h"
#include "desk/common/RecordCommands.h"
#include "desk/orders/workflow/WorkflowSql.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"
#include "reports/SelectionFormula.h"

#include <exception>

namespace quiv::desk::orders {

using Icon = Dialogs::Icon;

namespace {

// Runs a hook only if one is set, because calling an empty std::function throws
// std::bad_function_call. Use it for hooks that may be left out and have no result to act on.
template<typename F, typename... A>
void call(const F &f, A &&...a)
{
    if (f)
        f(std::forward<A>(a)...);
}

// A stored pickup date that carries a time of day is never today's date.
bool sameDay(const QDateTime &stored, const QDate &today)
{
    return stored.isValid() && stored.date() == today && stored.time() == QTime(0, 0);
}

} // namespace

// m_wf is built from m_s.workflow and not from the parameter, which has been moved from by then.
// This relies on m_s being declared before m_wf in the class, since members are initialised in
// declaration order.
OrderCommands::OrderCommands(Services services) : m_s(std::move(services)), m_wf(m_s.workflow) {}

// Only buttons that depend on a hook have a case of their own; the rest pass on the range test
// alone. For example, Confirm (7) gives true without any hook, while 21 and -1 give false. A new
// button that calls a hook directly needs a case here, because dispatch() does not test such hooks
// again.
bool OrderCommands::available(int index) const
{
    switch (index) {
    case common::kSearchGrid:
        return bool(m_s.orderLists);
    case Schedule:
        return bool(m_s.schedule);
    case ApplyGrants:
        return bool(m_s.allocateGrants);
    case ViewGrants:
        return bool(m_s.showGrantList);
    case Review:
        return bool(m_s.workflow.reviewOrder);
    case EMailOrder:
        return bool(m_s.sendOrderEmail);
    case ViewPallets:
        return bool(m_s.workflow.pickList);
    default:
        return index >= 0 && index < kButtons;
    }
}

// The entry point for a click, and the place where exceptions from the button methods are caught.
// Refused clicks are dropped without a message.
void OrderCommands::run(int index)
{
    if (m_s.busy && m_s.busy())
        return; // a click during a long action of the form is dropped
    // This test is what lets dispatch() and the methods below call hooks such as schedule,
    // showGrantList and allocateGrants without checking that they are set.
    if (index < 0 || index >= kButtons || !available(index))
        return;
    try {
        dispatch(index);
    } catch (const DataServerError &e) {
        // The methods switch the wait pointer on and off by hand, so an exception skips their own
        // reset. Both handlers therefore clear the busy state and put the pointer back themselves.
        call(m_s.clearBusy);
        showError(m_wf.dlg(), e, Joiner::Comma);
        m_s.workflow.common.setPointer(false);
    } catch (const std::exception &e) {
        call(m_s.clearBusy);
        m_wf.dlg().inform(QStringLiteral("0, ") + QString::fromUtf8(e.what()), {}, Icon::None);
        m_s.workflow.common.setPointer(false);
    }
}

// Without a saveOrder hook the save counts as done, so the commands go on. With one, false means
// that the caller must stop; the form has already told the user why.
bool OrderCommands::save() { return !m_s.saveOrder || m_s.saveOrder(); }

// Read from the form on each call and not cached, so code that runs after a save or a new order
// sees the form's current key. Without the hook the key is 0.
long OrderCommands::key() const { return m_s.orderID ? m_s.orderID() : 0; }

// Reads the stored row, not what is typed on the form, which is why callers save first. The LEFT
// JOIN keeps the order row even when its agency is not found; IsWarehouse is then NULL. An order
// that has changed since must be read again, as invoice() does after a new pickup date.
Recordset OrderCommands::order()
{
    return m_wf.c().query(QStringLiteral("SELECT o.*, a.IsWarehouse FROM tblOrder o LEFT JOIN "
                                         "tblAgency a ON a.AgencyID = o.AgencyID "
                                         "WHERE o.OrderID = $1"),
                          {Variant(key())});
}

// The lock is given up only after a successful save. If the save is refused, the user stays on the
// order and still holds its record lock.
bool OrderCommands::saveAndUnlock()
{
    if (!save())
        return false;
    const common::Services &cs = m_s.workflow.common;
    cs.dataServer().RecordLockRemove(QStringLiteral("tblOrder"), cs.userName,
                                     QString::number(key()));
    return true;
}

// The save comes first and the right is asked only if it succeeds, so edits stay stored even when
// the user turns out not to hold the right.
bool OrderCommands::savedAndPermitted(const QString &right)
{
    return save() && m_wf.permitted(right);
}

// Maps the index to its action and makes no checks of its own: busy state, range and hooks are
// settled in run(). Exceptions pass through to the handlers there. invoice() also calls it to go
// on to Confirm.
void OrderCommands::dispatch(int index)
{
    switch (index) {
    case common::kSaveAndClose:
        // The form closes only when the save went through; otherwise it stays open with the user's
        // edits.
        if (saveAndUnlock())
            call(m_s.closeForm);
        return;
    case common::kDelete:
        voidOrder();
        return;
    case common::kNewRecord:
        if (saveAndUnlock())
            call(m_s.newOrder);
        return;
    case common::kUnDo:
        // An order that was never saved has no stored row to go back to, so Undo does nothing for
        // it.
        if (!(m_s.isNew && m_s.isNew()))
            call(m_s.reloadOrder);
        return;
    case common::kSearchGrid:
        if (save())
            m_s.orderLists(QString());
        return;
    case PickList:
        pickList();
        return;
    case Invoice:
        invoice();
        return;
    case Confirm:
        confirm();
        return;
    case Schedule:
        schedule();
        return;
    case ApplyGrants:
        applyGrants();
        return;
    case ViewGrants:
        // The agency is taken from the stored order after the save, so an agency just changed on
        // the form is the one whose grants are shown.
        if (save())
            m_s.showGrantList(long(order()[QStringLiteral("AgencyID")].toLong()));
        return;
    case Review:
        review();
        return;
    case EMailOrder:
        if (save())
            m_s.sendOrderEmail(key());
        return;
    case Release:
        release();
        return;
    case ShipLabels:
        shipLabels();
        return;
    case PackingSlip:
        // Here the slip is selected by OrderRef, while release() selects the same report by
        // OrderID.
        if (save())
            m_wf.runReport(
                QStringLiteral("rptPackingSlip.rpt"),
                QStringLiteral("{tblOrder.OrderRef} = ")
                    + reports::formulaText(order()[QStringLiteral("OrderRef")].toString()));
        return;
    case Pick:
        pick();
        return;
    case Combine:
        // Unsaved edits are not saved: the order is voided into another.
        if (m_wf.Combine_Orders(key()))
            call(m_s.closeForm);
        return;
    case PrintTags:
        printTags();
        return;
    case ViewPallets:
        viewPallets();
        return;
    case StagingTags:
        stagingTags();
        return;
    default:
        return;
    }
}

// ---- Delete (void)

void OrderCommands::voidOrder()
{
    // Either sign is enough: the form says the order is new, or it has no key yet. Such an order
    // has no row to void, so the entry is just discarded.
    const bool never = (m_s.isNew && m_s.isNew()) || key() == 0;
    if (never) {
        // The changed flag is cleared before closing, so that the form's unload handling does not
        // see the discarded entry as unsaved work.
        call(m_s.setChanged, false);
        call(m_s.closeForm);
        return;
    }
    // Any result other than Voided leaves the form open and its changed flag as it was. Nothing is
    // saved before the void, so edits still on the form are dropped with it.
    if (m_wf.VoidOrder(key()) != OrderWorkflow::VoidResult::Voided)
        return;
    m_s.workflow.common.setPointer(false);
    call(m_s.setChanged, false);
    call(m_s.hideForm);
}

// ---- Pick List

void OrderCommands::pickList()
{
    if (!save())
        return;
    const Recordset o = order();
    // An order without a ReleasedDate gets no pick list from this button; release() is what fills
    // that date.
    if (o[QStringLiteral("ReleasedDate")].isNull()) {
        m_wf.dlg().inform(QStringLiteral("Order needs to Released first!"), {}, Icon::Warning);
        return;
    }
    const Recordset fb = m_wf.settings();
    // The picked test applies only where picking is in use and releasing is not. With
    // UsePickingOrders on and UseReleaseOrders off, an order without PickedCompleteDate stops
    // here; with both on, it passes.
    if (flagOf(fb, "UsePickingOrders") && !flagOf(fb, "UseReleaseOrders")
        && o[QStringLiteral("PickedCompleteDate")].isNull()) {
        m_wf.dlg().inform(QStringLiteral("Order needs to set to Picked first!"), {}, Icon::Warning);
        return;
    }
    // SUM over no rows gives NULL, not 0, and the null test below relies on it: an order without
    // lines would otherwise compare 0 with 0 and look fully printed. With 3 lines, 3 printed leads
    // to the re-print question, while 2 printed goes straight on and lists only the third.
    const Recordset counts = m_wf.c().query(
        QStringLiteral("SELECT COUNT(OrderDetID) AS NoOfLines, SUM(CASE WHEN PrintPickList = 1 "
                       "THEN 1 ELSE 0 END) AS NoPrinted FROM tblOrderDet WHERE OrderID = $1"),
        {Variant(key())});
    const Variant printed = counts[QStringLiteral("NoPrinted")];
    if (!printed.isNull() && printed.toLong() == counts[QStringLiteral("NoOfLines")].toLong()) {
        if (!m_wf.dlg().askYesNo(QStringLiteral("This pick list has already been printed. Do you "
                                                "want to re-print the entire list?")))
            return;
        // The report picks lines whose PrintPickList is false, so a full re-print has to clear the
        // flags first. If the report then fails, the flags stay cleared and the next run lists the
        // whole order again.
        m_wf.c().execute(QStringLiteral("UPDATE tblOrderDet SET PrintPickList = 0 WHERE OrderID "
                                        "= $1"),
                         {Variant(key())});
    }
    // Only the lines that were unprinted when the list ran are marked.
    const Recordset unprinted =
        m_wf.c().query(QStringLiteral("SELECT string_agg(OrderDetID::text, ',') FROM tblOrderDet "
                                      "WHERE OrderID = $1 AND PrintPickList = 0"),
                       {Variant(key())});
    // When the report does not run, the method leaves before any line is marked, so the same lines
    // come up again next time.
    if (!m_wf.runReport(QStringLiteral("rptPickingList1a.rpt"),
                        QStringLiteral("{tblOrderDet.PrintPickList} = False AND "
                                       "{tblOrder.OrderRef} = ")
                            + reports::formulaText(o[QStringLiteral("OrderRef")].toString())))
        return;
    const QString lines = unprinted.Fields(0).toString();
    if (!lines.isEmpty())
        m_wf.c().execute(
            QStringLiteral("UPDATE tblOrderDet SET PrintPickList = 1 WHERE OrderID = "
                           "$1 AND OrderDetID = ANY (string_to_array($2, ',')::int[])"),
            {Variant(key()), lines});
}

// ---- Invoice

void OrderCommands::invoice()
{
    if (!save())
        return;
    Recordset o = order();
    const Recordset fb = m_wf.settings();
    // Only a warning: after the message the invoice goes on to print.
    if (flagOf(fb, "UsePickingOrders") && o[QStringLiteral("PickedCompleteDate")].isNull())
        m_wf.dlg().inform(QStringLiteral("*** WARNING ***\r\n\r\nThe order is not picked!"),
                          QStringLiteral("Print Order Invoice"), Icon::Critical);
    // Asked only for an unconfirmed order whose stored pickup is not exactly today at midnight. A
    // pickup stored as today 00:00 raises no question, but today 09:30 does. Answering No prints
    // with the stored date; Cancel stops before printing.
    if (flagOf(fb, "CheckConfirmedVSPickedUpDate") && o[QStringLiteral("ConfirmedDate")].isNull()
        && !sameDay(o[QStringLiteral("PickUpDate")].toDate(), m_wf.now().date())) {
        const Dialogs::Answer a =
            m_wf.dlg().askYesNoCancel(QStringLiteral("Do you want to change the Pickup Date?"));
        if (a == Dialogs::Answer::Cancel)
            return;
        if (a == Dialogs::Answer::Yes) {
            const QDate day = m_wf.PromptPickupDate(key());
            if (!day.isValid())
                return; // refused: nothing printed
            // The form's picker gets the new day, and the row is read again so that the steps
            // below work from the stored order after the change.
            call(m_s.setPickupDate, day);
            o = order();
        }
    }
    // The form's caption decides when it can be read; the stored OrderType is only the fallback.
    const bool creditMemo =
        m_s.statusCaption
            ? m_s.statusCaption().startsWith(QLatin1String("Credit Memo"))
            : o[QStringLiteral("OrderType")].toString() == QLatin1String("CreditMemo");
    // At least one copy is printed: a setting of 0 gives 1, a setting of 3 gives 3.
    const int copies = std::max(1, int(fb[QStringLiteral("NumberOfInvoices")].toLong()));
    if (!m_wf.runReport(creditMemo ? QStringLiteral("rptCreditMemo.rpt")
                                   : QStringLiteral("rptAgencyInvoice.rpt"),
                        QStringLiteral("{tblOrder.OrderRef} = ")
                            + reports::formulaText(o[QStringLiteral("OrderRef")].toString()),
                        copies))
        return;
    // Reached only after the invoice has printed. Confirm is entered through dispatch(), past the
    // checks in run(), but it still does its own save, permission test and question, so the user
    // can decline it here.
    if (!flagOf(o, "PickedUp") && flagOf(fb, "UseBarcode"))
        dispatch(Confirm);
}

// ---- Confirm

void OrderCommands::confirm()
{
    if (!savedAndPermitted(QStringLiteral("mnuActionsOPConfirm")))
        return;
    const Recordset o = order();
    // The stored flag is tested and not the button's state, so an order confirmed elsewhere since
    // the form was filled is caught too.
    if (flagOf(o, "PickedUp")) {
        m_wf.dlg().inform(QStringLiteral("This order is already confirmed!"), {}, Icon::Critical);
        return;
    }
    if (!m_wf.dlg().askYesNo(QStringLiteral("Do you want to confirm the order?")))
        return;
    const common::Services &cs = m_s.workflow.common;
    // From here on, each way out has to reset the pointer by hand, including the early returns
    // below.
    cs.setPointer(true);
    // Only the day is kept, so a pickup today at 09:30 counts as today here, unlike in invoice(),
    // where a time of day brings up the question.
    QDate day = o[QStringLiteral("PickUpDate")].toDate().date();
    if (flagOf(m_wf.settings(), "CheckConfirmedVSPickedUpDate") && m_wf.now().date() != day) {
        const Dialogs::Answer a =
            m_wf.dlg().askYesNoCancel(QStringLiteral("Do you want to change the Pickup Date?"));
        if (a == Dialogs::Answer::Cancel) {
            cs.setPointer(false);
            return;
        }
        // Yes replaces the day with the one typed, and an invalid typed day ends the command
        // unconfirmed. No leaves the stored day, and the order is confirmed with that.
        if (a == Dialogs::Answer::Yes) {
            const QDate typed = m_wf.PromptPickupDate(key());
            if (!typed.isValid()) {
                cs.setPointer(false);
                return;
            }
            call(m_s.setPickupDate, typed);
            day = typed;
        }
    }
    // The form changes only when the confirmation succeeded. The reload comes first because it
    // refills the form; the picker, button and caption are set after it so that they keep their
    // final state.
    if (m_wf.ConfirmAnOrder(long(o[QStringLiteral("AgencyID")].toLong()), key(), day)) {
        call(m_s.reloadOrder);
        call(m_s.setPickupDateEnabled, false);
        call(m_s.setButtonEnabled, int(Confirm), false);
        call(m_s.setStatusCaption, QStringLiteral("Picked Up and Confirmed"));
    }
    cs.setPointer(false);
}

// ---- Schedule

void OrderCommands::schedule()
{
    if (!save())
        return;
    const common::Services &cs = m_s.workflow.common;
    cs.setPointer(true);
    const Recordset o = order();
    const long agency = long(o[QStringLiteral("AgencyID")].toLong());
    // The form's picker tells whether the pickup can still change; without that hook the stored
    // PickedUp flag decides. Agency blocks are offered only while it can.
    const bool open = m_s.pickupDateEnabled ? m_s.pickupDateEnabled() : !flagOf(o, "PickedUp");
    if (open) {
        // OrderID = 0 marks an appointment block that belongs to the agency but is not yet tied to
        // an order.
        Recordset blocks = m_wf.c().query(QStringLiteral("SELECT * FROM tblSchedule WHERE AgencyID "
                                                         "= $1 AND OrderID = 0 ORDER BY BeginDate, "
                                                         "ScheduleID"),
                                          {Variant(agency)});
        for (; !blocks.eof(); blocks.MoveNext()) {
            const QDateTime begin = blocks[QStringLiteral("BeginDate")].toDate();
            // Each block is asked about separately, so more than one can be tied to this order.
            // The update repeats the OrderID = 0 condition, so a block that another user took
            // while the question was open is left alone.
            if (m_wf.dlg().askYesNo(QStringLiteral("Use Agency Appointment block on ")
                                    + text::usDateAndTime(begin)
                                    + QStringLiteral(" for this Order?")))
                m_wf.c().execute(QStringLiteral("UPDATE tblSchedule SET OrderID = $1 WHERE "
                                                "ScheduleID = $2 AND OrderID = 0"),
                                 {Variant(key()), blocks[QStringLiteral("ScheduleID")]});
        }
    }
    // The schedule window starts from the date on the form, or from the stored one when the form
    // offers no hook for it.
    const QDateTime shown =
        m_s.pickupDate ? m_s.pickupDate() : o[QStringLiteral("PickUpDate")].toDate();
    // The booking's time comes back with its day.
    const QDateTime chosen = m_s.schedule(agency, key(), shown);
    // The flag has to be set before the save at the end, since a form without changes has nothing
    // to save and the chosen time would not be stored.
    call(m_s.setChanged, true);
    if (chosen.isValid())
        call(m_s.setPickupDateTime, chosen);
    save();
    cs.setPointer(false);
}

// ---- Apply Grants

void OrderCommands::applyGrants()
{
    if (!save())
        return;
    // Both rights are required. Both are asked before either result is tested, so the second check
    // runs even when the first was refused.
    const bool product = m_wf.permitted(QStringLiteral("tabOrderGrantsProduct"));
    const bool misc = m_wf.permitted(QStringLiteral("tabOrderGrantsMisc"));
    if (!product || !misc)
        return;
    const common::Services &cs = m_s.workflow.common;
    cs.setPointer(true);
    // The 0 stands for every line of the order, whereas review() passes one line at a time. On
    // false this method adds no message and leaves the totals as shown.
    if (m_s.allocateGrants(key(), long(order()[QStringLiteral("AgencyID")].toLong()), 0)) {
        call(m_s.showTotals);
        m_wf.dlg().inform(QStringLiteral("Completed Grants Applied."), {}, Icon::Information);
    }
    cs.setPointer(false);
}

// ---- Review

void OrderCommands::review()
{
    if (!savedAndPermitted(QStringLiteral("mnuActionsOPReviewINet")))
        return;
    Recordset o = order();
    // A filled ReviewedDate ends the command, so an order already reviewed does not have its
    // grants reversed and applied again from here.
    if (!o[QStringLiteral("ReviewedDate")].isNull()) {
        m_wf.dlg().inform(QStringLiteral("Order is already Reviewed"), {}, Icon::None);
        return;
    }
    const common::Services &cs = m_s.workflow.common;
    cs.setPointer(true);
    // The actions stay disabled during the review. Both the refusal path and the normal end have
    // to enable them again.
    call(m_s.enableActions, false);
    // Taken from the row read before reviewOrder runs, so it reflects who entered the order at
    // that point.
    const bool portal = o[QStringLiteral("EnteredBy")].toString() == QLatin1String("OOL ORDER");
    const Recordset fb = m_wf.settings();
    if (!m_s.workflow.reviewOrder(key(), !flagOf(fb, "UsePickLocations"), false, QString())) {
        call(m_s.enableActions, true);
        cs.setPointer(false);
        return;
    }
    if (portal) {
        call(m_s.sendOrderEmail, key());
        call(m_s.setClerk, cs.userName + QStringLiteral("-OOLO"));
    }
    // The hook is tested here because available() lets Review run on reviewOrder alone; without
    // allocateGrants the review still completes, just without grants.
    if (flagOf(fb, "AutoApplyGrants") && m_s.allocateGrants) {
        const long agency = long(o[QStringLiteral("AgencyID")].toLong());
        const bool glOnPickup =
            fb[QStringLiteral("GrantPostDate")].toString() == QLatin1String("PickupDate");
        Recordset lines = m_wf.c().query(QStringLiteral("SELECT OrderDetID FROM tblOrderDet WHERE "
                                                        "OrderID = $1 ORDER BY OrderDetID"),
                                         {Variant(key())});
        // Line by line, the existing grants are reversed before new ones are applied, so a line
        // does not carry both. The order matters: applying first would have the reversal take the
        // new grants back.
        for (; !lines.eof(); lines.MoveNext()) {
            const long line = long(lines.Fields(0).toLong());
            perform(m_wf.c(), [&] {
                reverseOrderGrants(cs.dataServer(), key(), line, cs.userName, glOnPickup,
                                   m_wf.now());
            });
            m_s.allocateGrants(key(), agency, line);
        }
        // The order's grant sum is brought up to date once, after the last line, and not inside
        // the loop.
        cs.dataServer().Update_Sum_OrderGrant(key());
    }
    call(m_s.enableActions, true);
    call(m_s.showStatus);
    call(m_s.reloadOrder);
    call(m_s.showTotals);
    m_wf.dlg().inform(QStringLiteral("Review Complete"), {}, Icon::None);
    cs.setPointer(false);
}

// ---- Release

void OrderCommands::release()
{
    if (!savedAndPermitted(QStringLiteral("mnuActionsOPRelease")))
        return;
    const Recordset o = order();
    // The checks run in workflow order: an unreviewed order is turned away first, then one that
    // already carries a release date.
    if (o[QStringLiteral("ReviewedDate")].isNull()) {
        m_wf.dlg().inform(QStringLiteral("Order needs reviewed first!"), {}, Icon::Warning);
        return;
    }
    if (!o[QStringLiteral("ReleasedDate")].isNull()) {
        m_wf.dlg().inform(QStringLiteral("Order is already released!"), {}, Icon::Warning);
        return;
    }
    if (!m_wf.dlg().askYesNo(QStringLiteral("Do you want to release the order?")))
        return;
    const common::Services &cs = m_s.workflow.common;
    clsDataServer &ds = cs.dataServer();
    // Only asks whether a line exists, hence LIMIT 1. The answer chooses between a plain extra
    // question and the whole printing branch: an order without lines is released with nothing
    // printed.
    const bool hasLines =
        !m_wf.c()
             .query(QStringLiteral("SELECT 1 FROM tblOrderDet WHERE OrderID = $1 LIMIT 1"),
                    {Variant(key())})
             .eof();
    if (!hasLines) {
        if (!m_wf.dlg().askYesNo(QStringLiteral("There is no product on this order. \r\nDo you "
                                                "want to release the order anyway?")))
            return;
    } else {
        cs.setPointer(true);
        const long warehouse = long(o[QStringLiteral("WarehouseID")].toLong());
        // An empty printer name means that this warehouse and user have no printer for the tag,
        // and the step is skipped, not counted as a failure. If there is a printer and the print
        // fails, the release stops.
        if (!ds.Get_BCPrinter(warehouse, cs.userName, QStringLiteral("OrderStorageTag"), false)
                 .isEmpty()) {
            QString type = QStringLiteral("OrderStorageTag");
            if (!ds.Print_Label(cs.userName, type, OrderWorkflow::stagingTagSql(key()))) {
                m_wf.dlg().inform(QStringLiteral("Staging labels failed to print!"), {},
                                  Icon::Warning);
                cs.setPointer(false);
                return;
            }
        }
        // The three conditions run left to right. Without a CaseTag printer neither the print nor
        // the question happens; if the labels print, there is no question either. Only a failed
        // print that the user then declines to pass over ends the release, so this failure is
        // softer than that of the staging tags.
        if (!ds.Get_BCPrinter(warehouse, cs.userName, QStringLiteral("CaseTag"), false).isEmpty()
            && !m_wf.PrintShippingLabels(key(), true)
            && !m_wf.dlg().askYesNo(QStringLiteral("Shipping Labels failed to print!\r\n\r\nDo you "
                                                   "want to continue releasing the order?"),
                                    QStringLiteral("Shipping Labels Failed"))) {
            call(m_s.clearBusy);
            cs.setPointer(false);
            return;
        }
        const Recordset fb = m_wf.settings();
        const QString site = fb[QStringLiteral("PrintOnRelease")].toString().trimmed();
        // The general setting is also the switch: while it is blank, no report prints on release,
        // whatever the warehouse row says.
        if (!site.isEmpty()) {
            const QString house =
                m_wf.c()
                    .query(QStringLiteral("SELECT PrintOnRelease FROM tblWarehouse WHERE "
                                          "WarehouseID = $1"),
                           {Variant(warehouse)})
                    .Fields(0)
                    .toString()
                    .trimmed();
            // A report is chosen when either the general setting or the warehouse names it,
            // ignoring case.
            const auto either = [&](const char *file) {
                return site.compare(QLatin1String(file), Qt::CaseInsensitive) == 0
                       || house.compare(QLatin1String(file), Qt::CaseInsensitive) == 0;
            };
            // At most one report prints, and the packing slip is tested first. If the general
            // setting names the picking list and the warehouse the packing slip, only the packing
            // slip prints. A report that fails leaves the order unreleased, though tags printed
            // earlier are already out.
            if (either("rptPackingSlip.rpt")) {
                if (!m_wf.runReport(QStringLiteral("rptPackingSlip.rpt"),
                                    QStringLiteral("{tblOrder.OrderID} = %1").arg(key()))) {
                    cs.setPointer(false);
                    return;
                }
            } else if (either("rptPickingList1a.rpt")) {
                if (!m_wf.runReport(QStringLiteral("rptPickingList1a.rpt"),
                                    QStringLiteral("{tblOrderDet.PrintPickList} = False AND "
                                                   "{tblOrder.OrderID} = %1")
                                        .arg(key()))) {
                    cs.setPointer(false);
                    return;
                }
                m_wf.c().execute(QStringLiteral("UPDATE tblOrderDet SET PrintPickList = 1 WHERE "
                                                "OrderID = $1"),
                                 {Variant(key())});
            }
        }
    }
    // Written last, so the early returns above leave the order unreleased. The ReleasedDate IS
    // NULL condition keeps the first date and user if someone else released the order while the
    // questions were open.
    m_wf.c().execute(
        QStringLiteral("UPDATE tblOrder SET ReleasedDate = $2, ReleasedBy = $3, "
                       "EntryComplete = 1 WHERE OrderID = $1 AND ReleasedDate IS NULL"),
        {Variant(key()), Variant(m_wf.now()), cs.userName});
    call(m_s.showStatus);
    call(m_s.clearBusy);
    cs.setPointer(false);
    m_wf.dlg().inform(QStringLiteral("Order Released!"), {}, Icon::None);
}

// ---- Pick

void OrderCommands::pick()
{
    if (!save())
        return;
    const Recordset o = order();
    if (flagOf(o, "IsWarehouse")) {
        m_wf.dlg().inform(QStringLiteral("This agency is a warehouse!"), {}, Icon::Warning);
        return;
    }
    // Lists the storage types that still have something to pick: lines with a nonzero quantity and
    // no tblLogDetDet row, on orders of type 'Order'. UsePickByStorage comes from the order's one
    // warehouse, so it is the same in each row and reading the first is enough.
    const Recordset types = m_wf.c().query(
        QStringLiteral("SELECT DISTINCT cd.CodeName AS Storage, COALESCE(w.UsePickByStorage, 0) "
                       "AS UsePickByStorage FROM tblOrder o "
                       "JOIN tblOrderDet od ON od.OrderID = o.OrderID "
                       "JOIN tblProduct p ON p.ProductID = od.ProductID "
                       "JOIN tblCode cd ON cd.CodeID = p.StorageID AND cd.CodeTypeID = 'PrStr' "
                       "LEFT JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID "
                       "WHERE o.OrderID = $1 AND o.OrderType = 'Order' AND od.Quantity <> 0 "
                       "AND NOT EXISTS (SELECT 1 FROM tblLogDetDet d "
                       "WHERE d.OrderDetID = od.OrderDetID) ORDER BY 1"),
        {Variant(key())});
    // Stays empty when the user answers ALL or is asked only yes or no; PickOrder then gets no
    // particular storage type.
    QString storage;
    // When nothing is left in the list, no question is asked and PickOrder is called directly.
    if (!types.eof()) {
        // Picking by storage needs both the warehouse's own flag and the general UsePickLocations
        // setting; otherwise one yes or no covers the whole order.
        if (flagOf(types, "UsePickByStorage") && flagOf(m_wf.settings(), "UsePickLocations")) {
            QString list;
            for (Recordset r = types; !r.eof(); r.MoveNext())
                list += r[QStringLiteral("Storage")].toString() + QStringLiteral("\r\n");
            list += QStringLiteral("ALL");
            const QString answer =
                m_wf.dlg()
                    .input(QStringLiteral("Type the FIRST THREE (3) letters of the storage type "
                                          "you would like to set to picked\r\n\r\n")
                               + list,
                           QStringLiteral("Select Storage to Pick"))
                    .trimmed();
            if (answer.isEmpty())
                return;
            if (answer.compare(QLatin1String("ALL"), Qt::CaseInsensitive) != 0) {
                // A loose first screen that finds the text anywhere in the list. For "Dry", the
                // answer "ry" passes here, and it is the lookup below, which compares the first
                // three letters of the name, that turns it away.
                if (!list.toUpper().contains(answer.toUpper())) {
                    m_wf.dlg().inform(QStringLiteral("Your selection does not match any on the "
                                                     "list!"),
                                      {}, Icon::Warning);
                    return;
                }
                const Recordset code = m_wf.c().query(
                    QStringLiteral("SELECT CodeName FROM tblCode WHERE CodeTypeID = 'PrStr' AND "
                                   "LEFT(CodeName, 3) = $1 ORDER BY CodeID"),
                    {answer});
                if (code.eof()) {
                    m_wf.dlg().inform(QStringLiteral("The storage type you have entered is not "
                                                     "valid!"),
                                      {}, Icon::Warning);
                    return;
                }
                // From here on the full name is used, not the letters typed. If several names
                // share the same three letters, the one with the lowest CodeID wins.
                storage = code.Fields(0).toString();
            }
        } else if (!m_wf.dlg().askYesNo(QStringLiteral("Do you want to pick this order?"))) {
            return;
        }
    }
    // The actions are disabled only around PickOrder and enabled again before its result is
    // tested, so a failed pick leaves the form usable.
    call(m_s.enableActions, false);
    const bool picked = m_wf.PickOrder(key(), storage);
    call(m_s.clearBusy);
    call(m_s.enableActions, true);
    if (!picked)
        return;
    // The order counts as picked only when no line lacks PickedCompleteDate. After picking one of
    // two storage types, lines of the other may remain; the button then stays enabled for the next
    // round and no message appears.
    if (m_wf.c()
            .query(QStringLiteral("SELECT 1 FROM tblOrderDet WHERE PickedCompleteDate IS NULL AND "
                                  "OrderID = $1 LIMIT 1"),
                   {Variant(key())})
            .eof()) {
        call(m_s.setButtonEnabled, int(Pick), false);
        call(m_s.reloadOrder);
        call(m_s.showTotals);
        call(m_s.showStatus);
        m_wf.dlg().inform(QStringLiteral("Order Picked!"), {}, Icon::None);
    }
}

// ---- Print Tags, View Pallets, Staging Tags

void OrderCommands::printTags()
{
    if (!save())
        return;
    const Recordset o = order();
    const long wanted = long(o[QStringLiteral("NumPalletTags")].toLong());
    if (wanted <= 0) {
        m_wf.dlg().inform(QStringLiteral("You did not enter the number of Pallet tags you would "
                                         "like to print!"),
                          {}, Icon::Warning);
        return;
    }
    // The label query joins tblSchedule, so an unscheduled order would yield no tags. The check
    // turns that into a clear message before pallet rows are added.
    if (m_wf.c()
            .query(QStringLiteral("SELECT SchedLocatID FROM tblSchedule WHERE OrderID = $1"),
                   {Variant(key())})
            .eof()) {
        m_wf.dlg().inform(QStringLiteral("This Order has not been scheduled!"), {}, Icon::Warning);
        return;
    }
    // Written as a subquery in brackets so that SELECT returns one row even when nothing matches;
    // its value is then NULL, which is what the next test looks for.
    const QString staging = QStringLiteral("(SELECT SchedLocatID FROM tblSchedLocat WHERE "
                                           "StagingDefault <> 0 AND WarehouseID = %1 "
                                           "ORDER BY SchedLocatID LIMIT 1)")
                                .arg(o[QStringLiteral("WarehouseID")].toLong());
    if (m_wf.c().query(QStringLiteral("SELECT ") + staging).Fields(0).isNull()) {
        m_wf.dlg().inform(QStringLiteral("Please setup a Default Staging Location for this "
                                         "warehouse in the QAC, Setup, Schedule Locations!"),
                          {}, Icon::Warning);
        return;
    }
    const common::Services &cs = m_s.workflow.common;
    cs.setPointer(true);
    clsDataServer &ds = cs.dataServer();
    // The missing rows, numbered from the counter, and their staging place.
    stock::addOrderPallets(ds, key(), long(o[QStringLiteral("WarehouseID")].toLong()), wanted);
    // The tags of the rows unprinted now; only those are marked afterwards.
    const QString pallets =
        m_wf.c()
            .query(QStringLiteral("SELECT string_agg(OBPalletID::text, ',') FROM tblOBPallet "
                                  "WHERE EntityType = 'O' AND EntityID = $1 AND Printed = 0"),
                   {Variant(key())})
            .Fields(0)
            .toString();
    // With no unprinted pallet the list would be empty, and IN () is not valid SQL, so 0 is put in
    // its place.
    const QString inList = pallets.isEmpty() ? QStringLiteral("0") : pallets;
    QString type = QStringLiteral("OutBoundPalletTag");
    // DISTINCT folds rows that come out identical when an order has more than one schedule entry,
    // for instance two at the same location, so the pallet is not tagged twice for them.
    const bool printed = ds.Print_Label(
        cs.userName, type,
        QStringLiteral("SELECT DISTINCT a.AgencyRef, a.AgencyName, a.City, o.OrderRef, "
                       "o.PickUpDate, sl.SchedLocatName, pl.OBPalletID, w.WarehouseRef, "
                       "o.WarehouseID FROM tblOrder o "
                       "JOIN tblAgency a ON a.AgencyID = o.AgencyID "
                       "JOIN tblSchedule s ON s.OrderID = o.OrderID "
                       "JOIN tblSchedLocat sl ON sl.SchedLocatID = s.SchedLocatID "
                       "JOIN tblOBPallet pl ON pl.EntityID = o.OrderID "
                       "JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID "
                       "WHERE pl.EntityType = 'O' AND o.OrderID = %1 AND pl.Printed = 0 "
                       "AND pl.OBPalletID IN (%2) ORDER BY pl.OBPalletID")
            .arg(key())
            .arg(inList));
    // Nothing is marked on a failed print, so the pallets stay unprinted and the next run offers
    // them again.
    if (!printed) {
        m_wf.dlg().inform(QStringLiteral("Labels failed to print!"), {}, Icon::Warning);
        cs.setPointer(false);
        return;
    }
    QList<qint64> printedPallets;
    // Turns the same list that went into the label query back into numbers: "41,42" becomes 41 and
    // 42. Using that list keeps a pallet added during printing from being marked.
    for (const QString &id : inList.split(QLatin1Char(',')))
        printedPallets.append(id.toLongLong());
    stock::markOrderPalletsPrinted(m_wf.c(), key(), printedPallets);
    cs.setPointer(false);
    m_wf.dlg().inform(QStringLiteral("Order Pallet Tags have printed!"), {}, Icon::Information);
}

void OrderCommands::viewPallets()
{
    if (!save())
        return;
    // A pallet without inventory still gets a row through the LEFT JOIN; its sums are NULL and
    // COALESCE shows them as 0. The pallet ID is selected twice, once under the name ReturnID and
    // once as a column to read.
    m_s.workflow.pickList(
        QStringLiteral("Order Pallet IDs"),
        QStringLiteral("SELECT pl.OBPalletID AS ReturnID, pl.OBPalletID, "
                       "COALESCE(SUM(wi.Quantity), 0) AS \"Quantity\", "
                       "COALESCE(SUM(wi.Weight), 0) AS \"Product Weight\", pl.TareWeight, "
                       "pl.PalletHeight, sl.SchedLocatName FROM tblOBPallet pl "
                       "LEFT JOIN tblSchedLocat sl ON sl.SchedLocatID = pl.SchedLocatID "
                       "LEFT JOIN tblWIPInventory wi ON wi.OBPalletID = pl.OBPalletID "
                       "WHERE pl.EntityType = 'O' AND pl.EntityID = %1 "
                       "GROUP BY pl.OBPalletID, sl.SchedLocatName, pl.TareWeight, "
                       "pl.PalletHeight ORDER BY pl.OBPalletID")
            .arg(key()));
}

// Prints the same tag type with the same query as release(), but on demand and whatever the
// order's release state. No save runs first, so the tags show the order as stored.
void OrderCommands::stagingTags()
{
    const common::Services &cs = m_s.workflow.common;
    cs.setPointer(true);
    QString type = QStringLiteral("OrderStorageTag");
    if (!cs.dataServer().Print_Label(cs.userName, type, OrderWorkflow::stagingTagSql(key()))) {
        m_wf.dlg().inform(QStringLiteral("Labels failed to print!"), {}, Icon::Warning);
        cs.setPointer(false);
        return;
    }
    cs.setPointer(false);
    m_wf.dlg().inform(QStringLiteral("Order Staging Tags have printed!"), {}, Icon::Information);
}

void OrderCommands::shipLabels()
{
    if (!save())
        return;
    const common::Services &cs = m_s.workflow.common;
    cs.setPointer(true);
    // The same call as in release(), but here both outcomes are reported and a failure has nothing
    // further to stop.
    if (m_wf.PrintShippingLabels(key(), true))
        m_wf.dlg().inform(QStringLiteral("Shipping Labels printed!"), {}, Icon::Warning);
    else
        m_wf.dlg().inform(QStringLiteral("Shipping Labels did not print!"), {}, Icon::Critical);
    cs.setPointer(false);
}

} // namespace quiv::desk::orders
