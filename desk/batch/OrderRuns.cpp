/*
 * Opens the list windows of the order workflow batches and carries out the batches on their rows.
 * A List_ function reads the settings, describes its window in a BatchListDef and hands that to
 * openBatchList; the Run_ function of the same name later takes the ticked rows back from that
 * window. Releasing and printing pick lists print first and stamp the database afterwards, so that
 * a failed print leaves the orders unstamped, while replenishment stores its selection before its
 * report. Releasing, picking and delivering work from a list that may be out of date, so they
 * compare what was ticked with what could still be changed and name the difference through
 * tellLeftAlone.
 */
#include "desk/batch/OrderRuns.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/batch/BatchQueries.h"
#include "desk/batch/BatchRun.h"
#include "desk/batch/OrderRunQueries.h"
#include "desk/lists/frmSearch.h"
#include "desk/orders/lists/OrderListSQL.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/SelectionFormula.h"

namespace quiv::desk::batch {
namespace {

using Icon = Dialogs::Icon;

const QString kOrderID = QStringLiteral("OrderID");
const QString kOrderRef = QStringLiteral("Order Ref");
const QString kOrderForm = QStringLiteral("frmOrder");

PgConnection &conn(const BatchServices &s) { return s.common().dataServer().connection(); }

// Reads the settings anew at each call, so a list query that calls this when it is built follows
// an option changed since the window was opened.
orders::OrderListOptions listOptions(const BatchServices &s)
{
    return orders::OrderListOptions::fromSettings(queries::settings(conn(s)));
}

// The order workflow on the window's thread, printing through the batch's report hook.
orders::OrderWorkflow workflow(const BatchServices &s)
{
    orders::OrderWorkflow::Services w;
    w.common = s.common();
    w.transDatesOverride = s.transDatesOverride;
    w.now = s.now;
    // The hook holds the BatchServices by reference, so the workflow returned here must not be
    // used after they are gone.
    w.runReport = [&s](const QString &file, const QString &formula, int) {
        return s.print(file, formula);
    };
    return orders::OrderWorkflow(w);
}

QList<qint64> keysOf(const QList<TickedRow> &rows)
{
    QList<qint64> keys;
    keys.reserve(rows.size());
    for (const TickedRow &r : rows)
        keys.append(r.key);
    return keys;
}

// The orders a run meant to change that another workstation changed first.
void tellLeftAlone(const BatchServices &s, const QStringList &meant, const QStringList &done,
                   const QString &title)
{
    // The result is what is in `meant` and not in `done`, compared as text, so both lists must
    // spell a reference the same way. With A1, A2, A3 meant and A1, A3 done, A2 is told.
    QStringList left;
    for (const QString &ref : meant)
        if (!done.contains(ref))
            left.append(ref);
    // Nothing is shown when no order was left, so callers need no test of their own.
    if (left.isEmpty())
        return;
    // The references sort as texts: A10 is named before A2.
    left.sort();
    s.common().dlg().inform(QStringLiteral("These Orders were changed on another workstation since "
                                           "the list was made and were left as they are: ")
                                + left.join(QStringLiteral(", ")),
                            title, Icon::Information);
}

QStringList labelsOf(const QList<TickedRow> &rows)
{
    QStringList out;
    for (const TickedRow &r : rows)
        out.append(r.label);
    return out;
}

// "{tblOrder.OrderRef} = 'A1' OR {tblOrder.OrderRef} = 'A2'", the references as the formula's
// texts.
QString referenceFormula(const QList<TickedRow> &rows)
{
    // No rows give an empty text, so the caller must have made sure that there are some. The parts
    // are joined by OR without parentheses around the whole; a caller that adds a further
    // condition with AND has to set them.
    QStringList parts;
    for (const TickedRow &r : rows)
        parts.append(QStringLiteral("{tblOrder.OrderRef} = ") + reports::formulaText(r.label));
    return parts.join(QStringLiteral(" OR "));
}

// Prints order by order, the staging label first and then, if `shippingPerOrder`, the shipping
// labels. An order whose warehouse has no printer for a label goes without that label and without
// a message. False means that the release must stop; labels printed for earlier rows are then
// already out, though none of the orders has been stamped.
bool labelsPerOrder(const BatchServices &s, const QList<TickedRow> &rows, bool shippingPerOrder)
{
    const common::Services &c = s.common();
    clsDataServer &ds = c.dataServer();
    orders::OrderWorkflow wf = workflow(s);
    for (const TickedRow &row : rows) {
        // The cell is there because Run_ReleaseOrders asks tickedRows for the WarehouseID column
        // in addition to key and reference.
        const long warehouse = long(row.cells.value(QStringLiteral("WarehouseID")).toLong());
        if (!ds.Get_BCPrinter(warehouse, c.userName, QStringLiteral("OrderStorageTag"), false)
                 .isEmpty()) {
            QString type = QStringLiteral("OrderStorageTag");
            if (!ds.Print_Label(c.userName, type,
                                orders::OrderWorkflow::stagingTagSql(long(row.key)))) {
                c.setPointer(false);
                c.dlg().inform(QStringLiteral("Staging labels failed to print!"), {},
                               Icon::Warning);
                return false;
            }
        }
        // The conditions are tested from left to right, so the question comes up only when labels
        // were wanted, a printer is set and the printing failed. Yes makes the last condition
        // false and the loop goes on with the next order; No ends the release.
        if (shippingPerOrder
            && !ds.Get_BCPrinter(warehouse, c.userName, QStringLiteral("CaseTag"), false).isEmpty()
            && !wf.PrintShippingLabels(long(row.key), true)
            && !c.dlg().askYesNo(QStringLiteral("Shipping Labels failed to print!\r\n\r\nDo you "
                                                "want to continue releasing the order?"),
                                 QStringLiteral("Shipping Labels Failed"))) {
            c.setPointer(false);
            return false;
        }
    }
    return true;
}

} // namespace

// ---- Replenishment

lists::frmSearch *List_Replenish(const BatchServices &s, QWidget *parent)
{
    const Recordset fb = queries::settings(conn(s));
    // The product form needs UsePickLocations on and UseBarcode stored as off. A UseBarcode that
    // is null does not count as off: with pick locations on and a null there, the list by
    // warehouse is opened.
    const bool pickForm = queries::isOn(fb, "UsePickLocations") && !fb.eof()
                          && !fb.Fields(QStringLiteral("UseBarcode")).isNull()
                          && !queries::isOn(fb, "UseBarcode");
    BatchListDef def;
    def.name = QStringLiteral("Replenish");
    def.caption = QStringLiteral("Replenish Pick Locations");
    // The form chosen when the window is first made holds while the program runs.
    const lists::frmSearch *kept = batchList(s.list.keptWindows(), def.name);
    // A kept window decides by its pass column, whatever the settings say now. If it was made by
    // product and the option has since been switched off, `byPick` is still true, so that the
    // definition below fits the window already there.
    const bool byPick =
        kept ? kept->logic().list().PassColID == QLatin1String("ProductID") : pickForm;
    def.keyColumn = byPick ? QStringLiteral("ProductID") : kOrderID;
    def.form = byPick ? QStringLiteral("frmProductTransform") : kOrderForm;
    if (byPick) {
        def.query = [] { return queries::replenishOrders(); };
        // The query above is query 0 and the three entries here are queries 1 to 3: the orders
        // again as query 1, the products as query 2 and none as query 3. The captions in
        // moreCaptions follow the same order.
        def.moreQueries = [] {
            return std::array<QString, 3>{queries::replenishOrders(), queries::replenishProducts(),
                                          QString()};
        };
        def.moreCaptions = {def.caption, def.caption, QString()};
        def.buttons = {QStringLiteral("&Orders"), QStringLiteral("   Replenish Rpt"),
                       QStringLiteral("&Products")};
    } else {
        // The options and the warehouse are read when the query is built. The services are
        // captured by reference and so must live as long as the query can be asked for.
        def.query = [&s] {
            return queries::replenishOrdersOfWarehouse(listOptions(s), s.common().warehouseID);
        };
        def.buttons = {QString(), QStringLiteral("   Replenish Rpt")};
    }
    def.checkCaption = QStringLiteral("Replenish?");
    def.hideConfirmed = true;
    lists::frmSearch *w = openBatchList(def, s.list, parent);
    // No window may come back, hence the test. The ticks are cleared before the stored selection
    // is applied; in the other order the clearing would wipe out what the stored selection had
    // ticked.
    if (w) {
        lists::SearchLogic::setChecks(w->rows(), false);
        lists::SearchLogic::checksFromSelected(w->rows());
    }
    return w;
}

bool Run_Replenish(const BatchServices &s, lists::frmSearch &list)
{
    const common::Services &c = s.common();
    lists::SearchRows &rows = list.rows();
    // The run needs the order view. A column below zero means that the rows on show have no
    // OrderID, as in the product view, and the message then sends the user to the orders.
    const int key = rows.columnOf(kOrderID);
    if (key < 0) {
        c.setPointer(false);
        c.dlg().inform(QStringLiteral("Show the orders (&Orders) and tick the ones to replenish."),
                       QStringLiteral("Replenish Pick Locations"), Icon::Information);
        return false;
    }
    const QList<int> ticked = list.checkedRows();
    // Each listed order goes into exactly one of the two lists, so that taking a tick away also
    // takes back an earlier selection. With orders 11, 12 and 13 listed and 12 ticked, 12 is
    // selected and 11 and 13 are cleared. Rows outside band 0 and rows without a key belong to
    // neither.
    QList<qint64> selected;
    QList<qint64> cleared;
    const int all = rows.allRows();
    for (int row = 0; row < all; ++row) {
        if (rows.band(row) != 0)
            continue;
        const qint64 id = rows.value(row, key).toLong();
        if (id == 0)
            continue;
        (ticked.contains(row) ? selected : cleared).append(id);
    }
    // Refused before anything is marked.
    if (!withinRowLimit(c.dlg(), selected.size(), QStringLiteral("Orders"))) {
        c.setPointer(false);
        return false;
    }
    // Done even when nothing is ticked, since this is how the last selected orders are unselected.
    // The selection also stays as stored if the report below fails to print.
    perform(conn(s), [&] {
        queries::selectForReplenishment(conn(s), selected, cleared, c.userName, s.currentTime());
    });
    // Without a ticked order there is nothing to report on; false tells the caller that no report
    // was printed, not that the clearing failed.
    if (selected.isEmpty()) {
        c.setPointer(false);
        return false;
    }
    const QString formula =
        QStringLiteral(" (")
        + selectionFormula(QStringLiteral("qryOnOrderNCByWHSEorder.OrderID"), selected)
        + QLatin1Char(')');
    const bool printed = s.print(QStringLiteral("rptReplenishReport.rpt"), formula);
    c.setPointer(false);
    return printed;
}

// ---- Release

lists::frmSearch *List_ReleaseOrders(const BatchServices &s, QWidget *parent)
{
    const common::Services &c = s.common();
    // With the option off no window is made and the caller gets a null pointer, so it has to test
    // the result.
    if (!queries::isOn(queries::settings(conn(s)), "UseReleaseOrders")) {
        c.dlg().inform(QStringLiteral("The Use Release Orders Option is NOT enable for your system!"),
                       {}, Icon::Critical);
        return nullptr;
    }
    BatchListDef def;
    def.name = QStringLiteral("Release");
    def.keyColumn = kOrderID;
    def.caption = QStringLiteral("Release Orders for Picking");
    def.form = kOrderForm;
    def.query = [&s] { return queries::releaseList(listOptions(s)); };
    def.buttons = {QStringLiteral("&1 Release Orders")};
    def.checkCaption = QStringLiteral("Release?");
    def.initialTicks = false;
    def.hideConfirmed = true;
    return openBatchList(def, s.list, parent);
}

bool Run_ReleaseOrders(const BatchServices &s, lists::frmSearch &list)
{
    const common::Services &c = s.common();
    c.setPointer(false);
    if (!c.dlg().askYesNo(QStringLiteral("Do you want to release the order(s)?")))
        return false;
    // The warehouse is fetched with each row because the label printers are looked up by
    // warehouse.
    const QList<TickedRow> rows =
        tickedRows(list, kOrderID, kOrderRef, {QStringLiteral("WarehouseID")});
    if (rows.isEmpty())
        return false;
    // Refused before a label is printed.
    if (!withinRowLimit(c.dlg(), rows.size(), QStringLiteral("Orders")))
        return false;
    const Recordset fb = queries::settings(conn(s));
    // Chooses between two ways of printing shipping labels: off prints them order by order inside
    // labelsPerOrder, on prints them in a single batch after the staging labels.
    const bool batchLabels = queries::isOn(fb, "SelLabelOrder");
    const QString onRelease = fb.eof() ? QString()
                                       : fb.Fields(QStringLiteral("PrintOnRelease")).toString().trimmed();
    c.setPointer(true);
    if (!labelsPerOrder(s, rows, !batchLabels))
        return false;
    const QList<qint64> ids = keysOf(rows);
    clsDataServer &ds = c.dataServer();
    // Taking the last row is valid only because an empty list has returned above.
    const long lastWarehouse =
        long(rows.last().cells.value(QStringLiteral("WarehouseID")).toLong());
    // keyArray gives the keys in braces, and cutting off the first and the last character leaves a
    // plain list: "{4,7,9}" becomes "4,7,9" and the filter reads "tblOrder.OrderID IN (4,7,9)".
    if (batchLabels
        && !ds.Get_BCPrinter(lastWarehouse, c.userName, QStringLiteral("CaseTag"), false).isEmpty()
        && !workflow(s).PrintShippingLabelsBatch(QStringLiteral("tblOrder.OrderID IN (%1)")
                                                     .arg(queries::keyArray(ids).mid(1).chopped(1)))) {
        c.setPointer(false);
        c.dlg().inform(QStringLiteral("Shipping Labels failed to print!"), {}, Icon::Critical);
        return false;
    }
    // The lines the pick list prints are the ones marked printed, not lines added later.
    QList<qint64> printedLines;
    // Two report names are acted on, in upper or lower case. With another name or none no report
    // is printed, `printedLines` stays empty and the orders are released all the same.
    if (onRelease.compare(QLatin1String("rptPackingSlip.rpt"), Qt::CaseInsensitive) == 0) {
        if (!s.print(QStringLiteral("rptPackingSlip.rpt"), referenceFormula(rows))) {
            c.setPointer(false);
            return false;
        }
    } else if (onRelease.compare(QLatin1String("rptPickingList1a.rpt"), Qt::CaseInsensitive) == 0) {
        printedLines = queries::unprintedLines(conn(s), ids);
        // The parentheses make the unprinted condition hold for each order: "... = False AND (ref
        // = 'A1' OR ref = 'A2')". Without them it would be tied to A1 alone, and A2 would print
        // lines already printed.
        if (!s.print(QStringLiteral("rptPickingList1a.rpt"),
                     QStringLiteral("{tblOrderDet.PrintPickList} = False AND (")
                         + referenceFormula(rows) + QLatin1Char(')'))) {
            c.setPointer(false);
            return false;
        }
    }
    // Reached only after the printing went through. The references that come back are those really
    // stamped, and comparing them with the ticked labels shows which orders were released
    // elsewhere in the meantime.
    const QStringList released = perform(conn(s), [&] {
        queries::markPickListsPrinted(conn(s), printedLines);
        return queries::releaseOrders(conn(s), ids, c.userName, s.currentTime());
    });
    c.setPointer(false);
    tellLeftAlone(s, labelsOf(rows), released, QStringLiteral("Release Orders for Picking"));
    c.dlg().inform(QStringLiteral("Done Releasing Orders!"), {}, Icon::Information);
    return true;
}

// ---- Pick lists

lists::frmSearch *List_PrintPickLists(const BatchServices &s, QWidget *parent)
{
    const Recordset fb = queries::settings(conn(s));
    const bool useRelease = queries::isOn(fb, "UseReleaseOrders");
    BatchListDef def;
    def.name = QStringLiteral("Print Pick Lists");
    def.keyColumn = kOrderID;
    def.caption = QStringLiteral("Print Pick Lists");
    def.form = kOrderForm;
    // The release option is copied and keeps its value from the opening of the window, while the
    // date is taken each time the query is built, so a window left open past midnight asks for the
    // new day.
    def.query = [&s, useRelease] {
        return queries::pickListsDue(useRelease, s.currentTime().date());
    };
    // The third entry is query 3, the orders whenever due; it matches the fourth button, counted
    // from 0. The empty entries leave queries 1 and 2 unused.
    def.moreQueries = [useRelease] {
        return std::array<QString, 3>{QString(), QString(), queries::pickListsAll(useRelease)};
    };
    def.moreCaptions = {QString(), QString(), def.caption};
    def.buttons = {QStringLiteral("&1 Print Lists"), QStringLiteral("&2 Unselect All"),
                   QStringLiteral("&3 Change Date"), QStringLiteral("&4 Show All")};
    def.checkCaption = QStringLiteral("  Print?  ");
    def.initialTicks = !queries::isOn(fb, "UseBarcode");
    def.hideConfirmed = true;
    return openBatchList(def, s.list, parent);
}

bool Run_PrintPickLists(const BatchServices &s, lists::frmSearch &list)
{
    const common::Services &c = s.common();
    const Recordset fb = queries::settings(conn(s));
    const bool useBarcode = queries::isOn(fb, "UseBarcode");
    // Stock on bulk locations holds an order back only where pick locations are used without bar
    // coding; otherwise `committedOnBulk` is not asked at all.
    const bool checkBulk = !useBarcode && queries::isOn(fb, "UsePickLocations");
    QList<qint64> counted;
    for (const TickedRow &row : tickedRows(list, kOrderID, QStringLiteral("OrderRef"))) {
        // A refused order is named and passed over, and the others still print. It does not count
        // towards the row limit either: of 203 ticked orders with 4 refused, 199 are counted.
        if (checkBulk && queries::committedOnBulk(conn(s), row.key)) {
            c.dlg().inform(QStringLiteral("Cannot print pick list for order ") + row.label
                               + QStringLiteral(". Product(s) need replenished!"),
                           QStringLiteral("Release Orders"), Icon::Information);
            continue;
        }
        counted.append(row.key);
    }
    // The empty list is tested first, so that no limit message comes up for it and no formula is
    // built without orders.
    if (counted.isEmpty() || !withinRowLimit(c.dlg(), counted.size(), QStringLiteral("Orders"))) {
        c.setPointer(false);
        return false;
    }
    // The lines are noted before the report runs. A line added to an order during the printing is
    // not among them and so stays unprinted for the next list.
    const QList<qint64> lines = queries::unprintedLines(conn(s), counted);
    if (!s.print(QStringLiteral("rptPickingList1a.rpt"),
                 QStringLiteral("{tblOrderDet.PrintPickList} = False AND (")
                     + selectionFormula(QStringLiteral("tblOrder.OrderID"), counted)
                     + QLatin1Char(')'))) {
        c.setPointer(false);
        return false;
    }
    // Under the bar-code option the pick lists stay unmarked, as the scanners mark them.
    if (!useBarcode)
        perform(conn(s), [&] { queries::markPickListsPrinted(conn(s), lines); });
    c.setPointer(false);
    c.dlg().inform(QStringLiteral("Done Printing Pick Lists!"), {}, Icon::Information);
    return true;
}

// ---- Picking and delivery

lists::frmSearch *List_PickOrders(const BatchServices &s, QWidget *parent)
{
    const common::Services &c = s.common();
    const Recordset fb = queries::settings(conn(s));
    if (!queries::isOn(fb, "UsePickingOrders")) {
        c.dlg().inform(QStringLiteral("The Use Picking Orders Option is NOT enable for your system!"),
                       {}, Icon::Critical);
        return nullptr;
    }
    BatchListDef def;
    def.name = QStringLiteral("Pick Orders");
    def.keyColumn = kOrderID;
    def.caption = QStringLiteral("Orders To Be Picked");
    def.form = kOrderForm;
    def.query = [&s] { return queries::pickList(listOptions(s)); };
    def.buttons = {QStringLiteral("&1 Pick Orders")};
    def.checkCaption = QStringLiteral("  Pick?  ");
    // Under the bar-code option the orders start unticked and the user picks them out; otherwise
    // the whole list starts ticked.
    def.initialTicks = !queries::isOn(fb, "UseBarcode");
    def.layoutFile = QStringLiteral("PickOrder0.ugd");
    def.hideConfirmed = true;
    return openBatchList(def, s.list, parent);
}

bool Run_PickOrders(const BatchServices &s, lists::frmSearch &list)
{
    const common::Services &c = s.common();
    const QList<TickedRow> rows = tickedRows(list, kOrderID, kOrderRef);
    orders::OrderWorkflow wf = workflow(s);
    QStringList leftAlone;
    for (const TickedRow &row : rows) {
        // Another workstation picking the same order now, or done with it since the list was
        // made: this one leaves it.
        const ItemClaim claim(conn(s), QStringLiteral("tblOrder"), row.key);
        // The claim is taken before the order's state is read; the other way round, a workstation
        // could pick the order between the reading and the claim. The claim object lives until the
        // end of this pass, so it covers PickOrder as well.
        if (!claim.held() || !queries::waitsToBePicked(conn(s), row.key)) {
            leftAlone.append(row.label);
            continue;
        }
        // The first order that fails ends the run, and the orders after it are not tried.
        if (!wf.PickOrder(long(row.key), QString())) {
            c.setPointer(false);
            return false;
        }
    }
    c.setPointer(false);
    // The list of done orders is empty here because `leftAlone` already holds just the orders
    // passed over, so each of them is told.
    tellLeftAlone(s, leftAlone, {}, QStringLiteral("Orders To Be Picked"));
    c.dlg().inform(QStringLiteral("Done Picking Orders!"), {}, Icon::Information);
    return true;
}

lists::frmSearch *List_DeliverOrders(const BatchServices &s, QWidget *parent)
{
    const common::Services &c = s.common();
    if (!queries::isOn(queries::settings(conn(s)), "UseDeliverOrders")) {
        c.dlg().inform(QStringLiteral("The Use Deliver/Pickup Orders Option is NOT enable for your "
                                      "system!\r\n\r\nUse Confirm Orders instead."),
                       {}, Icon::Critical);
        return nullptr;
    }
    BatchListDef def;
    def.name = QStringLiteral("Set Delivered/PickedUp");
    def.keyColumn = kOrderID;
    def.caption = QStringLiteral("Set Orders to Delivered/Picked Up");
    def.form = kOrderForm;
    def.query = [] { return queries::deliverList(); };
    def.buttons = {QStringLiteral("&1 Deliver Orders")};
    def.checkCaption = QStringLiteral("Set Delivered/Picked Up?");
    // All orders start ticked, so the user takes out the ones not delivered instead of choosing
    // those that were.
    def.initialTicks = true;
    def.layoutFile = QStringLiteral("DeliverOrder0.ugd");
    def.hideConfirmed = true;
    return openBatchList(def, s.list, parent);
}

bool Run_DeliverOrders(const BatchServices &s, lists::frmSearch &list)
{
    const common::Services &c = s.common();
    const QList<TickedRow> rows = tickedRows(list, kOrderID, kOrderRef);
    QStringList stamped;
    // Without ticked rows nothing is written; both lists for the comparison below are then empty,
    // and only the closing message appears.
    if (!rows.isEmpty())
        stamped = perform(conn(s), [&] {
            return queries::deliverOrders(conn(s), keysOf(rows), c.userName, s.currentTime());
        });
    c.setPointer(false);
    tellLeftAlone(s, labelsOf(rows), stamped, QStringLiteral("Set Orders to Delivered/Picked Up"));
    c.dlg().inform(QStringLiteral("Done Setting Delivered/Picked Up Orders!"), {},
                   Icon::Information);
    return true;
}

} // namespace quiv::desk::batch
