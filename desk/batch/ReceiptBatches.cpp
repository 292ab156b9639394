/*
 * Opens tick lists of receipts and works through the ticked rows: confirming them, receiving
 * pre-receipts, or turning agency pickups into orders. The openers describe a list in a
 * BatchListDef and leave the window to openBatchList; the runs read the ticks back and give
 * runBatch a function for one row. That function works on the BatchWorker it is handed and answers
 * with an ItemOutcome. Receiving and order making check the row again first, because it may have
 * changed since the list was filled.
 */
#include "desk/batch/ReceiptBatches.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/ReceiptLineUpkeep.h"
#include "desk/batch/BatchQueries.h"
#include "desk/batch/BatchRun.h"
#include "desk/lists/frmSearch.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/receiving/common/ReceiptToOrder.h"
#include "desk/receiving/lists/ReceiptLists.h"
#include "platform/dialogs/Dialogs.h"

#include <mutex>

namespace quiv::desk::batch {
namespace {

// Shared by openers and runs: the lists are keyed on LogID and tickedRows reads both columns, so
// the list queries have to deliver both.
const QString kLogID = QStringLiteral("LogID");
const QString kLogRef = QStringLiteral("LogRef");

PgConnection &conn(const BatchServices &s) { return s.common().dataServer().connection(); }

// The receipt routines over the worker: the batch mode asks nothing, and the order it makes
// is confirmed by the order workflow.
receiving::ReceiptServices receiptServices(BatchWorker &w)
{
    receiving::ReceiptServices rs;
    rs.common = w.common;
    rs.now = w.now;
    rs.transDatesOverride = w.transDatesOverride;
    // Keeps w by reference, so rs must not be used after the worker is gone. Only the calendar day
    // goes on: 14 March 15:20 is confirmed as 14 March.
    rs.confirmOrder = [&w](long agencyID, long orderID, const QDateTime &date) {
        return orders::OrderWorkflow(w.workflow()).ConfirmAnOrder(agencyID, orderID, date.date());
    };
    rs.pickList = [](const QString &, const QString &) { return 0L; };
    return rs;
}

} // namespace

lists::frmSearch *List_ConfirmReceipts(const BatchServices &s, QWidget *parent)
{
    BatchListDef def;
    def.name = QStringLiteral("Confirm Receipts");
    def.keyColumn = kLogID;
    def.caption = QStringLiteral("Receipts To Confirm");
    def.form = receiving::kReceiptForm;
    def.query = [&s] { return queries::confirmReceiptsList(s.common().dataServer()); };
    def.buttons = {QStringLiteral("&1 Confirm Receipts"), QStringLiteral("&2 Set Confirm All")};
    def.checkCaption = QStringLiteral("  Confirm?  ");
    def.initialTicks = false;
    def.layoutFile = QStringLiteral("Confirm Receipts0.ugd");
    def.hideConfirmed = true;
    return openBatchList(def, s.list, parent);
}

void Run_ConfirmReceipts(const BatchServices &s, lists::frmSearch &list)
{
    BatchRunDef def;
    def.title = QStringLiteral("Confirm Receipts");
    def.doing = QStringLiteral("Confirming receipt");
    def.records = QStringLiteral("Receipts");
    def.goOnAfterFailure = true;
    const BatchResult r =
        runBatch(s, def, tickedRows(list, kLogID, kLogRef), [](BatchWorker &w, const TickedRow &row) {
            // The count decides the outcome: 2 gives Done, while 0 means nothing was confirmed and
            // is reported as LeftAlone, not as a failure.
            const qint64 confirmed = perform(w.c(), [&] {
                return queries::confirmReceipt(w.c(), row.key, w.currentTime());
            });
            return confirmed > 0 ? ItemOutcome::Done : ItemOutcome::LeftAlone;
        });
    s.common().setPointer(false);
    if (r.finished())
        s.common().dlg().inform(QStringLiteral("Done Confirming Receipts!"), {},
                                Dialogs::Icon::Information);
}

lists::frmSearch *List_ReceivePreReceipts(const BatchServices &s, QWidget *parent)
{
    const common::Services &c = s.common();
    // Covers the opening only; during the run, lockPreReceipt decides for each row whether it can
    // still be received.
    if (const auto lock = queries::lockedPreReceipt(c.dataServer(), c.warehouseID)) {
        c.dlg().inform(QStringLiteral("Please save and close receipt ") + lock->logRef
                           + QStringLiteral(" which is locked by ") + lock->userName
                           + QStringLiteral(" before proceding!"),
                       {}, Dialogs::Icon::Warning);
        return nullptr;
    }
    BatchListDef def;
    def.name = QStringLiteral("ReceivePreReceipt");
    def.keyColumn = kLogID;
    def.caption = QStringLiteral("Receive Pre-Receipts");
    def.form = receiving::kReceiptForm;
    // Reads the bar-code option whenever the query runs, not once at opening.
    def.query = [&s] {
        return queries::receivePreReceiptsList(
            s.common().warehouseID, queries::isOn(queries::settings(conn(s)), "UseBarcode"));
    };
    def.buttons = {QString(), QStringLiteral("   Receive")};
    def.checkCaption = QStringLiteral("  Receive ? ");
    return openBatchList(def, s.list, parent);
}

bool Run_ReceivePreReceipts(const BatchServices &s, lists::frmSearch &list)
{
    const common::Services &c = s.common();
    const bool print =
        c.dlg().askYesNo(QStringLiteral("Do you want to print the donor receipts?"), {});
    // Read once, so every pre-receipt of this run is held to the same rule even if the option
    // changes meanwhile.
    const bool useBarcode = queries::isOn(queries::settings(conn(s)), "UseBarcode");

    BatchRunDef def;
    def.title = QStringLiteral("Receive Pre-Receipts");
    def.doing = QStringLiteral("Receiving pre-receipt");
    def.records = QStringLiteral("Pre-Receipts");
    def.failureJoiner = Joiner::Underscore;
    // Guards received, which the row functions share by reference, so that two of them running at
    // the same time cannot append to it together.
    std::mutex keep;
    QList<qint64> received;
    const BatchResult r = runBatch(
        s, def, tickedRows(list, kLogID, kLogRef), [&](BatchWorker &w, const TickedRow &row) {
            const QDateTime now = w.currentTime();
            bool gone = false;
            std::optional<queries::Unpalleted> offPallet;
            perform(w.c(), [&] {
                // Cleared at the start, so that a step run a second time does not inherit gone or
                // offPallet from the first attempt.
                gone = false;
                offPallet.reset();
                // Received once: the header is taken only while it is still a pre-receipt.
                const std::optional<qint64> donor = stock::lockPreReceipt(w.c(), row.key);
                if (!donor) {
                    gone = true;
                    return;
                }
                // Comes after the header is locked and before receivePreReceipt: a return here
                // leaves the pre-receipt unreceived, and offPallet tells the code below which
                // product to name.
                if (useBarcode) {
                    offPallet = queries::unpalleted(w.c(), row.key);
                    if (offPallet)
                        return;
                }
                // Both values come from one clock reading: at 15:20 on 14 March, the start of 14
                // March and 14 March 15:20. Two readings around midnight could name different
                // days.
                stock::receivePreReceipt(w.c(), row.key, now.date().startOfDay(), now);
                w.common.dataServer().Update_LastDonation(long(*donor));
            });
            if (gone)
                return ItemOutcome::LeftAlone;
            // Shown after perform has returned, so the database step is not kept waiting while the
            // clerk reads. Skipped sets this case apart from a pre-receipt that was already gone.
            if (offPallet) {
                w.dlg().inform(QStringLiteral("Product Ref ") + offPallet->productRef
                                   + QStringLiteral(" on Receipt ") + offPallet->logRef
                                   + QStringLiteral(" has quantities that are NOT assigned to a "
                                                    "pallet."),
                               {}, Dialogs::Icon::Critical);
                return ItemOutcome::Skipped;
            }
            const std::lock_guard lock(keep);
            received.append(row.key);
            return ItemOutcome::Done;
        });
    // Without a finished run there is no report and the list stays open; pre-receipts already
    // received are not undone here.
    if (!r.finished()) {
        c.setPointer(false);
        return false;
    }
    if (print && !received.isEmpty()) {
        // Marked printed once they are: a report that failed or was not printed leaves them
        // unprinted, to be printed again.
        if (!s.print(QStringLiteral("rptDonorReceipt.rpt"),
                     selectionFormula(QStringLiteral("tblLog.LogID"), received))) {
            c.setPointer(false);
            c.dlg().inform(QStringLiteral("The pre-receipts were received; their donor receipts "
                                          "were not printed."),
                           def.title, Dialogs::Icon::Information);
            return false;
        }
        // Marks the same keys the report was selected by. When the clerk declined the report,
        // nothing is marked.
        perform(conn(s), [&] { queries::markPrinted(conn(s), received); });
    }
    c.setPointer(false);
    c.dlg().inform(QStringLiteral("Done receiving pre-receipts!"), {}, Dialogs::Icon::Information);
    return true;
}

lists::frmSearch *Show_ReceiptsToOrders(const BatchServices &s, QWidget *parent)
{
    BatchListDef def;
    def.name = QStringLiteral("Receipt To Order");
    def.keyColumn = kLogID;
    def.caption = QStringLiteral("Agency Pickup Receipts To Orders");
    def.form = receiving::kReceiptForm;
    def.query = [&s] { return queries::agencyPickupsList(s.common().dataServer()); };
    def.buttons = {QStringLiteral("&1 ReceiptToOrder"), QStringLiteral("&2 Clear All")};
    def.checkCaption = QStringLiteral("  ReceiptToOrder?  ");
    // All rows start ticked, so the second button clears; the confirm list starts empty and its
    // second button sets all.
    def.initialTicks = true;
    return openBatchList(def, s.list, parent);
}

bool Run_ReceiptsToOrders(const BatchServices &s, lists::frmSearch &list)
{
    BatchRunDef def;
    def.title = QStringLiteral("Agency Pickup Receipts To Orders");
    def.doing = QStringLiteral("Turning into an order receipt");
    def.records = QStringLiteral("Receipts");
    const BatchResult r =
        runBatch(s, def, tickedRows(list, kLogID, kLogRef), [](BatchWorker &w, const TickedRow &row) {
            // Another workstation on the same pickup now, or done with it since the list was
            // made: this one leaves it.
            const ItemClaim claim(w.c(), QStringLiteral("tblLog"), row.key);
            // The claim is a local of the row function, so it lasts until the order has been made.
            // It has to come before openAgencyPickup: with the state read first, another
            // workstation could finish the pickup between the read and the claim, and a second
            // order could follow.
            if (!claim.held())
                return ItemOutcome::LeftAlone;
            const std::optional<QDateTime> logDate = queries::openAgencyPickup(w.c(), row.key);
            if (!logDate)
                return ItemOutcome::LeftAlone;
            QString notes;
            return receiving::Create_OrderFromReceipt(receiptServices(w),
                                                      receiving::kOWWAgencyPickup, long(row.key),
                                                      *logDate, 0, true, notes)
                       ? ItemOutcome::Done
                       : ItemOutcome::Skipped;
        });
    s.common().setPointer(false);
    // Only Failed and Cancelled keep the list open; any other end brings the closing message and
    // lets it close.
    if (r.end == BatchResult::End::Failed || r.end == BatchResult::End::Cancelled)
        return false;
    s.common().dlg().inform(QStringLiteral("Done Processing Receipts To Orders!"), {},
                            Dialogs::Icon::Information);
    return true;
}

} // namespace quiv::desk::batch
