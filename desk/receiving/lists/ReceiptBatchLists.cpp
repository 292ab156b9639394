/*
 * Gathers unconfirmed agency pickups in one kept search window and runs batch work over the rows
 * ticked in a list. The menu command opens the window, which is built once and then refilled and
 * ticked again on later calls. The batch routines are stored by name in BatchActions. When one
 * runs, it copies the ticked keys out of the grid first, then handles the receipts one by one and
 * reports at the end. registerReceiptBatchLists has to run before the menu command or the routine
 * names can be found.
 */
#include "desk/receiving/lists/ReceiptBatchLists.h"

#include "desk/lists/frmSearch.h"
#include "desk/receiving/common/ReceiptToOrder.h"
#include "desk/receiving/common/Receipts.h"
#include "desk/receiving/lists/ReceiptLists.h"
#include "desk/receiving/lists/ReceiptViews.h"
#include "desk/receiving/lists/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

namespace quiv::desk::receiving {
namespace {

// The QPointer turns null when the window is destroyed, so the next call builds a new one instead
// of using a dangling pointer.
QPointer<lists::frmSearch> g_receiptsToOrdersList;

// The ticked rows' receipt keys and dates, walked before anything is written.
struct Ticked
{
    long logID;
    // Stays an invalid QDateTime when the list has no LogDate column or the row's date is null or
    // empty.
    QDateTime logDate;
};

// Returns copies of the keys and dates, so later work no longer depends on the grid's rows. A list
// without a LogID column yields nothing, and rows with a null or empty key are left out.
QList<Ticked> tickedReceipts(lists::frmSearch &list)
{
    QList<Ticked> out;
    lists::SearchRows &rows = list.rows();
    const int id = rows.columnOf(QStringLiteral("LogID"));
    const int date = rows.columnOf(QStringLiteral("LogDate"));
    if (id < 0)
        return out;
    for (int row : list.checkedRows()) {
        const Variant key = rows.value(row, id);
        if (key.isNull() || key.isEmpty())
            continue;
        const Variant when = date < 0 ? Variant::null() : rows.value(row, date);
        out.append(
            {long(key.toLong()), when.isNull() || when.isEmpty() ? QDateTime() : when.toDate()});
    }
    return out;
}

// Each routine returns false when the widget it is handed is not a frmSearch, and true once it has
// run. The services are taken from the globals at each run, not at registration.
void registerRoutines()
{
    auto &actions = lists::BatchActions::instance();
    actions.add(QStringLiteral("Run_ReceiptsToOrders"), [](QWidget *w) {
        auto *list = qobject_cast<lists::frmSearch *>(w);
        if (!list)
            return false;
        Run_ReceiptsToOrders(receiptServicesFromGlobals(), *list);
        return true;
    });
    actions.add(QStringLiteral("Run_ConfirmReceipts"), [](QWidget *w) {
        auto *list = qobject_cast<lists::frmSearch *>(w);
        if (!list)
            return false;
        Run_ConfirmReceipts(receiptServicesFromGlobals(), *list);
        return true;
    });
}

} // namespace

lists::frmSearch *Show_ReceiptsToOrders(const lists::SearchServices &s, QWidget *parent)
{
    s.setPointer(true);
    QCoreApplication::processEvents();
    if (!g_receiptsToOrdersList) {
        auto *w = new lists::frmSearch(s, parent);
        lists::SearchLogic &l = w->logic();
        l.PassName = QStringLiteral("Receipt To Order");
        l.PassColID = QStringLiteral("LogID");
        l.PassCAP = {kReceiptsToOrdersCaption, {}, {}, {}};
        // The conditions are appended with AND, so the LogHdrSum statement must already contain
        // its WHERE clause.
        l.PassSQL = {Get_ReceiptSQL(s.dataServer(), QStringLiteral("LogHdrSum"))
                         + QStringLiteral(" AND tblLog.EntryOrigin = 'OWWAgencyPickup' "
                                          "AND tblLog.LogConfirmed = 0 "
                                          "AND tblLog.LogType = 'PreReceipt'"),
                     {},
                     {},
                     {}};
        l.PassConnect = s.connectData;
        l.PassForm = kReceiptForm;
        w->setWindowTitle(l.PassCAP[0]);
        g_receiptsToOrdersList = w;
        if (!parent)
            s.registry().host(w);
    }
    lists::frmSearch *w = g_receiptsToOrdersList;
    w->logic().setQueryIndex(0);
    // Convert and clear only: no query buttons, no new record.
    w->setAction(0, !w->cmdAction[0]->isHidden(), QStringLiteral("&1 ReceiptToOrder"));
    w->setAction(1, !w->cmdAction[1]->isHidden(), QStringLiteral("&2 Clear All"));
    for (int i = 0; i < 2; ++i)
        w->cmdAction[size_t(i)]->setIcon(QIcon());
    for (int i = 2; i < 5; ++i)
        w->setAction(i, false);
    for (int i = 2; i < 4; ++i)
        w->cmdSeparator[size_t(i)]->setVisible(false);

    // Inside an MDI area the subwindow is what must be raised and activated. Both it and the list
    // are shown, because showing a parent does not reveal a child that was hidden explicitly.
    QWidget *frame = w;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        frame = sub;
    frame->show();
    w->show();
    w->setWindowTitle(w->logic().PassCAP[0]);
    // The order matters: the grid is set up first, then gets its check column, and only then can
    // the rows be ticked.
    w->Setup_Grid();
    w->addCheckColumn(QStringLiteral("  ReceiptToOrder?  "));
    // Every pickup starts ticked, also one the user had unticked before.
    w->Set_AllSelected();
    frame->raise();
    frame->activateWindow();
    s.setPointer(false);
    return w;
}

void Run_ReceiptsToOrders(const ReceiptServices &s, lists::frmSearch &list)
{
    // The ticked rows are collected in full before the first conversion, and the temporary list
    // lives until the loop ends.
    for (const Ticked &t : tickedReceipts(list)) {
        QString notes;
        Create_OrderFromReceipt(s, kOWWAgencyPickup, t.logID, t.logDate, 0, true, notes);
    }
    // The normal pointer is restored before the message, so the user does not answer it under a
    // busy pointer.
    s.common.setPointer(false);
    s.common.dlg().inform(QStringLiteral("Done Processing Receipts To Orders!"), {},
                          Dialogs::Icon::Information);
}

void Run_ConfirmReceipts(const ReceiptServices &s, lists::frmSearch &list)
{
    // The time is asked for again for each receipt, so receipts of one batch can carry slightly
    // different times.
    for (const Ticked &t : tickedReceipts(list))
        Confirm_Receipt(s, t.logID, s.currentTime());
    s.common.setPointer(false);
    s.common.dlg().inform(QStringLiteral("Done Confirming Receipts!"), {},
                          Dialogs::Icon::Information);
}

void registerReceiptBatchLists()
{
    registerRoutines();
    MenuCommands::instance().add(QStringLiteral("mnuAgencyPickupR2O"), [] {
        Show_ReceiptsToOrders(lists::searchServicesFromGlobals());
    });
}

} // namespace quiv::desk::receiving
