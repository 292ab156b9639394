/*
 * Carries out the buttons of a receipt window, all entered through cmdAction_Click, which checks
 * that the command may run, saves where needed, dispatches, shows database errors and announces
 * changed tables. The handlers share the loaded header rstLog, the form fields m_h, the look
 * m_look and the flags busy and booChanged. A handler that ends the window's work sets its After
 * argument to Unload; otherwise the window stays. Delete and receive ask their questions first and
 * only then write, inside one perform unit, with the accounting period read before and held within
 * it.
 */
#include "desk/common/RecordCommands.h"
#include "desk/receiving/receipt/ReceiptLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/AdjReasons.h"
#include "dataserver/stock/StockSql.h"
#include "desk/common/Access.h"
#include "desk/common/Numbers.h"
#include "desk/common/PalletTags.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/Reports.h"
#include "desk/receiving/receipt/ReceiptFields.h"
#include "desk/receiving/receipt/ReceiptPallets.h"
#include "desk/receiving/receipt/ReceiptQueries.h"
#include "desk/receiving/receipt/ReceiptShared.h"
#include "desk/shell/Globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <QScopeGuard>

#include <utility>

// The commands of "Receipt Maintenance": delete, print, receive, e-mail, order, confirm and
// the pallet tags.
namespace quiv::desk::receiving {
namespace {

const QString kFillPallets = QStringLiteral(
    "Some stock of this receipt is on no pallet. Do you want to put it on the receipt's new "
    "pallets, a full pallet on each?\n\n(No: the pallets are given their stock later, in "
    "Inventory Setup or by the Pallet ID of each location of the lines.)");
// Thrown by newPallet to get out of makePallets. It is no DataServerError, so cmdAction_Click
// would not catch it; printPalletTags has to.
struct CounterNotSet
{};
// Begins with a blank line because receive() appends it to the sentence that names the unpalleted
// product.
const QString kPalletWays = QStringLiteral(
    "\n\nPrint Pallet Tags puts it on the receipt's pallets; so do Inventory Setup (Assign "
    "PalletID) and the Pallet ID of each location of the receipt line.");

} // namespace

using common::EditMode;
using namespace receipt;

ReceiptLogic::After ReceiptLogic::cmdAction_Click(int index)
{
    // The range test comes before the tables below are indexed. A busy value other than 0 turns
    // away a command that arrives while another one, such as the e-mail, is still running.
    if (busy != 0 || index < 0 || index >= kCmd || !commandAvailable(index))
        return After::Stay;
    // Indexed by command number, as is the writes table: a new command needs its entry in both, in
    // the same position. An entry left off the end would count as false.
    static constexpr bool savesFirst[kCmd] = {true,  false, true, false, false, true, true,
                                              false, true,  true, true,  true,  true};
    // A failed save ends the command here, before the guard below exists, so nothing is announced.
    if (savesFirst[index] && !Save_frmLog())
        return After::Stay;
    After after = After::Stay;
    // Void, receive, confirm, a pre-receipt or an order made: the lists read the receipt and
    // its stock again, and after an order the lists of orders too.
    const qint64 shown = logID();
    static constexpr bool writes[kCmd] = {false, true, false, false, false, false, true,
                                          false, true, false, false, true,  true};
    // Runs on each way out from here on, also after a caught error, and so after the handler has
    // finished its writes. Commands marked false, or a receipt without a key, announce nothing.
    const auto published = qScopeGuard([&] {
        if (!writes[index] || shown == 0)
            return;
        common::recordChanged(QStringLiteral("tblLog"), shown);
        common::recordsChanged({"tblLogDet", "tblLogDetDet"});
        if (index == kCreateOrder)
            common::recordsChanged({"tblOrder", "tblOrderDet"});
    });
    try {
        switch (index) {
        case common::kSaveAndClose:
            releaseLock();
            after = After::Unload;
            break;
        case common::kDelete:
            voidReceipt(after);
            break;
        case common::kNewRecord:
            // With bar codes on, a new record is refused while the type box shows a plain receipt;
            // stock then has to enter as a pre-receipt.
            if (settingOn("UseBarCode") && m_h.cmbFields1[kReceiptType] == kReceipt) {
                dlg().inform(QStringLiteral("You are using the Bar Code Option. Please enter a "
                                            "Pre-Receipt!"),
                             QStringLiteral("New Receipt"), Dialogs::Icon::Information);
                break;
            }
            // The lock belongs to the receipt being left, so it is given up before the form moves
            // on to an empty one.
            releaseLock();
            New_frmLog();
            break;
        case common::kUnDo:
            // For a new receipt there is no stored row to reload, so undo leaves the fields as
            // they are.
            if (editMode != EditMode::AddNew)
                Load_frmLog();
            break;
        case common::kSearchGrid: {
            OpenRequest r;
            r.pass.insert(QStringLiteral("Mode"), QString());
            m_s.openForm(QStringLiteral("Show_ReceiptSearch"), r);
            break;
        }
        case kPrintReceipt:
            printReport(false);
            break;
        case kReceive:
            receive(after);
            break;
        case kEMail:
            eMail();
            break;
        case kPrintPalletTags:
            printPalletTags();
            break;
        case kViewPalletIDs:
            viewPalletIDs();
            break;
        case kNotice:
            printReport(true);
            break;
        case kCreateOrder:
            createOrder();
            break;
        case kConfirm:
            confirm(after);
            break;
        }
    } catch (const common::SettingsChanged &changed) {
        // A handler may have thrown halfway, so the busy flag and the pointer are reset here; a
        // busy flag left at 1 would block all later commands.
        busy = 0;
        setPointer(false);
        dlg().inform(changed.text, {}, Dialogs::Icon::Warning);
    } catch (const DataServerError &e) {
        busy = 0;
        showError(dlg(), e, Joiner::Comma);
        setPointer(false);
    }
    return after;
}

// Deletes the receipt with its stock. Committed stock is looked for twice: first without a lock,
// to refuse before the user is asked, and again under lock, because stock may be committed while
// the question is open.
void ReceiptLogic::voidReceipt(After &after)
{
    // Nothing is stored yet, so the window simply closes; clearing booChanged drops the pending
    // edits.
    if (editMode == EditMode::AddNew || m_h.txtFields[kReceiptRef].isEmpty()) {
        booChanged = false;
        after = After::Unload;
        return;
    }
    const qint64 key = logID();
    PgConnection &c = conn();
    // The setting protects receipts that have lines. A pre-receipt, or a receipt with no lines,
    // can be deleted even when it is off.
    if (!m_s.allowDeleteLogDet && textOf(rstLog, "LogType") != kPreReceipt
        && queries::hasLines(c, key)) {
        dlg().inform(QStringLiteral("Your system configuration does not allow you to delete "
                                    "receipts! You must go to each line and set the quantity to "
                                    "zero."),
                     {}, Dialogs::Icon::Warning);
        return;
    }
    // Stock committed to an agency order or to a food-box order stays where it is.
    if (queries::hasCommittedStock(c, key)) {
        dlg().inform(kCommitted, {}, Dialogs::Icon::Warning);
        return;
    }
    m_overridden = false;
    const QDateTime date = fieldOf(rstLog, "LogDate").toDate();
    m_period =
        common::SaveSettings({QStringLiteral("TransCloseDate"), QStringLiteral("TransEndDate")});
    m_period.read(c);
    // A header without a valid date skips the period check.
    if (date.isValid() && !periodAllows(date.date()))
        return;
    if (!dlg().askYesNo(QStringLiteral("Do you want to delete this Receipt?")))
        return;
    // Read and cleared in one step, so an override granted for this delete cannot carry over to a
    // later command.
    const bool overridden = std::exchange(m_overridden, false);

    const QString user = m_s.common.userName;
    bool refused = false;
    perform(c, [&] {
        // Set again inside the unit, like the journal declared there, so that running the lambda
        // anew would start from a fresh state.
        refused = false;
        m_period.hold(c);
        queries::lockHeader(c, key);
        // The placements are read under lock: none may be committed meanwhile.
        Recordset rows = queries::lockPlacements(c, key);
        QList<stock::SavedAdjustment> journal;
        for (; !rows.eof(); rows.MoveNext()) {
            // A value other than zero in either column means committed stock. The return comes
            // before the journal, the audit and the delete, so a refusal leaves the receipt whole.
            if (rows.Fields(3).toLong() != 0 || rows.Fields(4).toLong() != 0) {
                refused = true;
                return;
            }
            const qint64 q = rows.Fields(1).toLong();
            // Each placement is written off in full: one that holds 40 is entered with the
            // quantity 40 and the change -40.
            journal.append({rows.Fields(0).toLong(), q, -q, 0.0, rows.Fields(2).toLong()});
        }
        // A receipt without placements has no stock to write off; it is still audited and deleted.
        if (!journal.isEmpty()) {
            stock::Binds values;
            const QString journalRows =
                stock::savedAdjustments(journal,
                                        {0, kDeleted, QStringLiteral("0"), QStringLiteral("0"),
                                         adjreason::kReceivedQty, user},
                                        values);
            c.execute(journalRows, values.values());
        }
        // The audit keeps the header as it was, its old comment included.
        if (overridden)
            queries::writeAudit(c, key, user, kPeriodOverride);
        queries::writeAudit(c, key, user, kDeleted);
        queries::deleteReceipt(c, key);
    });
    if (refused) {
        dlg().inform(kCommitted, {}, Dialogs::Icon::Warning);
        return;
    }
    // Reached only after the delete went through. On a refusal the window stays open and keeps its
    // lock.
    releaseLock();
    booChanged = false;
    after = After::Unload;
}

bool ReceiptLogic::runReport(const QString &file)
{
    // The report is limited to the receipt shown: for key 512 the selection reads {tblLog.LogID} =
    // 512.
    return common::Run_Report(m_s.common, QStringLiteral("Print with Dialog"), file,
                              QStringLiteral("{tblLog.LogID} = ") + QString::number(logID()));
}

void ReceiptLogic::printReport(bool notice)
{
    // The type shown on the form picks the report, not the stored one, so code that changes the
    // type has to set this field before printing.
    const QString t = m_h.cmbFields1[kReceiptType];
    QString file;
    if (notice)
        file = t == kReceipt ? QStringLiteral("rptDonorReceiptNotice.rpt")
                             : QStringLiteral("rptPreReceipt.rpt");
    else if (t == kReceipt)
        file = QStringLiteral("rptDonorReceipt.rpt");
    else if (t == kPreReceipt)
        file = QStringLiteral("rptPreReceipt.rpt");
    else if (t == kPO)
        file = QStringLiteral("rptPOForm.rpt");
    else if (t == kDebitMemo)
        file = QStringLiteral("rptDebitMemo.rpt");
    // A type without a report of its own prints nothing and sets no printed flag.
    if (file.isEmpty())
        return;
    requestFocus(kTxtFields, kCityOfOrigin);
    // The printed flag is set on the form and in the database only after the report has run, so a
    // failed or cancelled run leaves both as they were.
    if (!runReport(file))
        return;
    requestFocus(kTxtFields, kCityOfOrigin);
    if (notice) {
        chkFields_Click(2, 1);
        queries::setNoticePrinted(conn(), logID());
    } else {
        setPointer(true);
        chkFields_Click(1, 1);
        queries::setReceiptPrinted(conn(), logID());
        setPointer(false);
    }
}

// Serves two types. A purchase order is turned into a pre-receipt by createPreReceipt and the
// method ends there; anything else is received itself, as a change of type and date on the same
// key.
void ReceiptLogic::receive(After &after)
{
    const qint64 key = logID();
    PgConnection &c = conn();
    if (textOf(rstLog, "LogType") == kPO) {
        if (m_h.chkFields[kApproved] != 1) {
            dlg().inform(QStringLiteral("Cannot create PreReceipt! This PO must be Approved!"), {},
                         Dialogs::Icon::Warning);
            return;
        }
        // The window closes only when the user agrees and the pre-receipt was made; on a No the &&
        // skips the creation.
        if (dlg().askYesNo(QStringLiteral("Do you want to create a Pre-Receipt?"))
            && m_s.createPreReceipt(rstLog))
            after = After::Unload;
        return;
    }
    if (settingOn("UseBarCode")) {
        // With bar codes on, all stock must be on a pallet before it is received. The message
        // names the product of the first row found, so several products may need more than one
        // try.
        const Recordset r = queries::unpalleted(c, key);
        if (!r.eof()) {
            dlg().inform(QStringLiteral("Product Ref ") + textOf(r, "ProductRef")
                             + QStringLiteral(" has quantities that are NOT assigned to a "
                                              "pallet.")
                             + kPalletWays,
                         {}, Dialogs::Icon::Critical);
            return;
        }
    }
    if (!dlg().askYesNo(QStringLiteral("Do you want to receive this PreReceipt?")))
        return;
    bool allowed = false;
    // Any one of the three permissions is enough. The check stands before || allowed, so each is
    // asked for even after one has been granted.
    for (const char *k : {"mnuMaintReceiptRec", "mnuActionsRPR", "mnuActionsReceipt"})
        allowed = common::Check_Permission(m_s.common, QLatin1String(k), false) || allowed;
    if (!allowed) {
        dlg().inform(QStringLiteral("You do not have permission to receive pre-receipts!"), {},
                     Dialogs::Icon::Warning);
        return;
    }
    m_overridden = false;
    const QDateTime received = typedDate(dlg().input(QStringLiteral("Enter the Receipt Date."),
                                                     QStringLiteral("Receive a Pre-Receipt"),
                                                     text::usDate(QDate::currentDate())));
    if (!received.isValid()) {
        dlg().inform(QStringLiteral("Invalid Date!"), {}, Dialogs::Icon::Warning);
        return;
    }
    m_period =
        common::SaveSettings({QStringLiteral("TransCloseDate"), QStringLiteral("TransEndDate")});
    m_period.read(c);
    const QDateTime close = m_period.date(QStringLiteral("TransCloseDate"));
    const QDateTime end = m_period.date(QStringLiteral("TransEndDate"));
    // Both limits are themselves outside the period. With a close date of March 31 and an end date
    // of April 30, April 1 to April 29 pass, while March 31 and April 30 need an override. A limit
    // that is not set does not restrict.
    if ((close.isValid() && received.date() <= close.date())
        || (end.isValid() && received.date() >= end.date())) {
        dlg().inform(QStringLiteral("The date your entered is outside the period!"), {},
                     Dialogs::Icon::Warning);
        // Without the override right the question is not even asked. The default answer is No.
        if (!m_s.transDatesOverride
            || !dlg().askYesNoDefaultNo(
                QStringLiteral("Do you want to override the close/end date?")))
            return;
        m_overridden = true;
    }
    // The type, the lines' sums and their dates change together or not at all.
    const qint64 donor = fieldOf(rstLog, "DonorID").toLong();
    const bool overridden = std::exchange(m_overridden, false);
    perform(c, [&] {
        m_period.hold(c);
        // The override is audited in the same unit as the receiving, so neither is stored without
        // the other.
        if (overridden)
            queries::writeAudit(c, key, m_s.common.userName, kPeriodOverride);
        queries::receivePreReceipt(c, key, received);
        // A donor of 0 means that the receipt has none, so there is no last donation date to
        // raise.
        if (donor != 0)
            queries::raiseLastDonation(c, key);
    });
    // The header is read again because the handlers take type and date from rstLog, which still
    // holds the pre-receipt.
    rstLog = queries::header(c, key);
    // Set before the print question, since printReport chooses its file by this field.
    m_h.cmbFields1[kReceiptType] = kReceipt;
    m_look.totalsHeading = QStringLiteral("Total LBS");
    m_look.dtpVisible[kExpectedDate] = false;
    m_look.cmdVisible[kReceive] = false;
    booChanged = false;
    if (dlg().askYesNo(QStringLiteral("Do you want to print this receipt?"))) {
        // Both calls go through the whole entry point again, with its availability check, save and
        // announcement. The result of the second one decides whether the window closes.
        cmdAction_Click(5);
        after = cmdAction_Click(12);
    }
}

void ReceiptLogic::eMail()
{
    // A header never stored has no key to send: it is stored first.
    if (editMode == EditMode::AddNew && !Save_frmLog())
        return;
    setPointer(true);
    // Blocks other commands while the mail is being sent. The flag and the pointer are restored on
    // failure too, and the exception goes on to cmdAction_Click, which shows a database error.
    busy = 1;
    try {
        m_s.sendReceiptEMail(logID());
    } catch (...) {
        busy = 0;
        setPointer(false);
        throw;
    }
    busy = 0;
    setPointer(false);
}

void ReceiptLogic::createOrder()
{
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Are the pricing and service fees on the this ")
                                     + textOf(rstLog, "LogType") + QStringLiteral(" correct?"),
                                 QStringLiteral("Receipt To Order")))
        return;
    const qint64 key = logID();
    // When no order is made the method ends here, with the form and the loaded header unchanged.
    if (!m_s.createOrderFromReceipt(QStringLiteral("RTOManual"), key, QDateTime::currentDateTime(),
                                    0, 0, QString()))
        return;
    // The order may have confirmed the receipt: its printed flag is kept, not overwritten.
    rstLog = queries::header(conn(), key);
    m_h.chkFields[kReceiptPrinted] = flagOf(rstLog, "PrintedReceipt");
    m_h.cmbFields1[kReceiptType] = kReceipt;
    m_look.dtpVisible[kExpectedDate] = false;
    m_look.cmdVisible[kReceive] = false;
    // Marks the form as changed before the save, because the new type was set by code and not
    // typed by the user.
    booChanged = true;
    Save_frmLog();
}

void ReceiptLogic::confirm(After &after)
{
    if (!common::Check_Permission(m_s.common, QStringLiteral("mnuActionsConfirmReceipts"), true))
        return;
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Do you want to confirm this receipt?"),
                                 QStringLiteral("Confirm Receipt")))
        return;
    // The current time is the confirmation time. The window closes afterwards, so the loaded
    // header is not read again.
    m_s.confirmReceipt(logID(), QDateTime::currentDateTime());
    after = After::Unload;
}

// ---- Pallet tags

void ReceiptLogic::printPalletTags()
{
    setPointer(true);
    const qint64 key = logID();
    PgConnection &c = conn();
    // Without bar codes no pallets are made: one report prints the tags, and the lines' tag flags
    // are cleared only if it ran.
    if (!settingOn("UseBarCode")) {
        requestFocus(kTxtFields, kCityOfOrigin);
        if (runReport(QStringLiteral("rptPalletTagsVer2.rpt")))
            queries::clearPalletTagFlags(c, key);
        setPointer(false);
        return;
    }
    const bool automatic =
        queries::autoAssignPallets(c, m_h.cmbFields[kWarehouse].bound.toLongLong());
    const QString user = m_s.common.userName;
    const qint64 warehouse = fieldOf(rstLog, "WarehouseID").toLong();
    clsDataServer &data = m_s.common.dataServer();
    // Without automatic pallets the tags are for the pallets at the dock: the stock on no
    // pallet can go on them now, so that the receipt can be received, or be scanned onto them
    // later (Inventory Setup, or the pallet of each location of a line).
    const bool fill = !automatic && !queries::unpalleted(c, key).eof()
                      && dlg().askYesNo(kFillPallets, QStringLiteral("Print Pallet Tags"));
    // Draws the next number from the PALLETID counter, checks it, and only then inserts the
    // pallet, so a counter that is not set up creates no row. makePallets calls this for each
    // pallet it needs.
    const auto newPallet = [&](qint64 product, qint64 category) {
        Variant ref;
        data.Get_NewRef(QStringLiteral("PALLETID"), ref);
        // Pallet numbers below the six digits cannot be scanned or moved by number.
        if (!common::palletNumberSetUp(ref))
            throw CounterNotSet{};
        const qint64 pallet = ref.toLong();
        queries::insertPallet(c, user, pallet, key, product, category, warehouse);
        return pallet;
    };

    // The missing pallets are made in one unit, so that a failure leaves none half-made.
    try {
        // Has to come before the unprinted pallets are read, so that the ones made here get their
        // tags in the same job.
        makePallets(c, key, fill, automatic, newPallet);
    } catch (const CounterNotSet &) {
        setPointer(false);
        dlg().inform(common::palletCounterNotSet(), {}, Dialogs::Icon::Critical);
        return;
    }

    // Exactly the pallets of this job are marked printed afterwards, and only when it printed.
    Recordset unprinted = queries::unprintedPallets(c, key);
    // The rows are copied into a list because it is used twice: to choose the tags and, after
    // printing, to mark the same pallets. A pallet added by someone else in between is not marked
    // unprinted by mistake as printed.
    QList<std::array<qint64, 3>> pallets;
    for (; !unprinted.eof(); unprinted.MoveNext())
        pallets.append({unprinted.Fields(0).toLong(), unprinted.Fields(1).toLong(),
                        unprinted.Fields(2).toLong()});
    const QString inJob = queries::palletJob(pallets);
    const QString tags = queries::palletTagsSql(key, inJob);
    QString type = QStringLiteral("PalletTag");
    const bool printed = data.Print_Label(user, type, tags);
    setPointer(false);
    // A failed job has told why in its own box; its pallets stay unprinted, the lines' boxes
    // unticked, and the next run prints them.
    if (printed)
        perform(c, [&] { queries::setPalletsPrinted(c, key, pallets); });
    // The header's pallet count shows the pallets the stock now lies on.
    Calc_LogTotals();
    if (automatic)
        dlg().inform(QStringLiteral("PalletIDs Assigned!"), {}, Dialogs::Icon::Warning);
}

QString ReceiptLogic::palletListQuery(qint64 logID) { return queries::palletListSql(logID); }

void ReceiptLogic::viewPalletIDs()
{
    // The pick list is an optional service; where none was supplied the command does nothing.
    if (m_s.pickList)
        m_s.pickList(QStringLiteral("Pallet IDs"), palletListQuery(logID()));
}

} // namespace quiv::desk::receiving
