/*
 * Composes the SHAPE statements of the warehouse transfer list and shows them in a kept frmSearch
 * window. Show_WarehouseTransfers has setTransferQueries fill a ListProperties, hands it to the
 * window's SearchLogic, and then has the window set up its grid. A statement is joined from text
 * pieces: a parent SELECT that stops at an open date comparison, the date limits, the closing
 * brace of the parent, and the APPEND with the lines. The pieces fit only in that order, so a
 * change to one has to be checked in each statement that uses it.
 */
#include "desk/lists/TransferLists.h"
#include "client/ActionStrip.h"
#include "desk/common/KeptWindows.h"

#include "dataserver/SqlLiteral.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

namespace quiv::desk::lists {
namespace {

// The reference as a number, so that 9 sorts before 10; a reference that is no number (typed by
// hand) stays empty instead of failing the whole list.
const QString kRef =
    QStringLiteral("CASE WHEN tblLogTransfer.TransferRef ~ "
                   "'^\\s*[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?\\s*$' "
                   "THEN CAST(CAST(tblLogTransfer.TransferRef AS text) AS float) END");

// Counts back whole calendar days: if today is the 20th, daysAgo 7 gives the literal for the 13th.
QString dayLimit(const QDate &today, int daysAgo) { return sql::date(today.addDays(-daysAgo)); }

// Stops after "TransferDate >= ", so the caller must add a date literal next. The limit stands in
// HAVING because the query is grouped; further conditions can follow the date there.
QString barcodeHead()
{
    // Grouping brings the joined pallet rows back to one row per transfer. "On Hold" is Y as soon
    // as one pallet row has a nonzero OnHold: three pallets with 0, 0 and 1 sum to 1. The outer
    // joins keep a transfer without lines, whose null OnHold counts as 0 and gives N. kRef has to
    // appear in GROUP BY exactly as in the select list, or the database rejects the column.
    return QStringLiteral("SHAPE {SELECT DISTINCT tblLogTransfer.TransferID, "
                          "tblLogTransfer.Closed, ")
           + kRef
           + QStringLiteral(
               " AS TransferRef, tblLogTransfer.FromWarehouseID, tblLogTransfer.ToWarehouseID, "
               "tblLogTransfer.TransferDate, tblLogTransfer.EnteredBy, tblWarehouse.WarehouseName "
               "AS \"From Warehouse\", tblWarehouse_1.WarehouseName AS \"TO Warehouse\", "
               "CASE WHEN (SUM(CASE WHEN tblLogDetDet.OnHold <> 0 THEN 1 ELSE 0 END)) > 0 THEN "
               "'Y' ELSE 'N' END AS \"On Hold\" "
               "FROM tblWarehouse AS tblWarehouse_1 INNER JOIN tblLogTransfer ON "
               "tblWarehouse_1.WarehouseID = tblLogTransfer.ToWarehouseID INNER JOIN tblWarehouse "
               "ON tblLogTransfer.FromWarehouseID = tblWarehouse.WarehouseID LEFT OUTER JOIN "
               "(tblLogDetDet RIGHT OUTER JOIN tblLogTransferDet ON tblLogDetDet.PalletID = "
               "tblLogTransferDet.PalletID) ON tblLogTransfer.TransferID = "
               "tblLogTransferDet.TransferID "
               "GROUP BY tblLogTransfer.TransferID, tblLogTransfer.Closed, ")
           + kRef
           + QStringLiteral(
               ", tblLogTransfer.FromWarehouseID, tblLogTransfer.ToWarehouseID, "
               "tblLogTransfer.TransferDate, tblLogTransfer.EnteredBy, tblWarehouse.WarehouseName, "
               "tblWarehouse_1.WarehouseName HAVING tblLogTransfer.TransferDate >= ");
}

// Also stops at an open comparison that needs a date literal. tblWarehouse is joined twice, plain
// for the origin and as tblWarehouse_1 for the destination; as inner joins, they drop a transfer
// that lacks either warehouse.
const QString kPlainFrom = QStringLiteral(
    "FROM (tblLogTransfer INNER JOIN tblWarehouse ON tblLogTransfer.FromWarehouseID = "
    "tblWarehouse.WarehouseID) INNER JOIN tblWarehouse AS tblWarehouse_1 ON "
    "tblLogTransfer.ToWarehouseID = tblWarehouse_1.WarehouseID WHERE tblLogTransfer.TransferDate "
    ">= ");

// Every column of a transfer line, and of a transfer, named as the tables spell them: the
// database gives the columns of "*" in lower case, so the key columns would neither be hidden
// nor the others captioned as elsewhere.
const QString kLineColumns = QStringLiteral(
    "tblLogTransferDet.TransferID, tblLogTransferDet.LogID, tblLogTransferDet.ProductID, "
    "tblLogTransferDet.ProductCatID, tblLogTransferDet.PalletID, tblLogTransferDet.Quantity, "
    "tblLogTransferDet.TWeight, tblLogTransferDet.NewLogID, ");
// Ends in a comma, as kLineColumns does, so another column must follow it in the SELECT.
const QString kTransferColumns = QStringLiteral(
    "tblLogTransfer.TransferID, tblLogTransfer.TransferRef, tblLogTransfer.TransferDate, "
    "tblLogTransfer.FromWarehouseID, tblLogTransfer.ToWarehouseID, tblLogTransfer.ToLocationID, "
    "tblLogTransfer.EnteredBy, tblLogTransfer.Closed, tblLogTransfer.NumPalletTags, "
    "tblLogTransfer.PickedComplete, ");

// The child band hangs on TransferID, so both the parent SELECT and kLineColumns must keep that
// column. withPallet repeats PalletID under the caption "Pallet": a caption ending in "id" counts
// as a hidden key for SearchLogic::isHiddenIdCaption, while "Pallet" does not.
QString lines(bool withPallet)
{
    // A line whose destination receipt is not on file is not shown.
    return QStringLiteral("APPEND ({SELECT ") + kLineColumns
           + (withPallet ? QStringLiteral("tblLogTransferDet.PalletID AS \"Pallet\", ") : QString())
           + QStringLiteral(
               "tblProduct.ProductRef, tblProduct.ProductName, tblProductCat.ProductCatName, "
               "tblLog.LogRef AS \"FROM LOG\" FROM (((tblLogTransferDet INNER JOIN tblProduct ON "
               "tblLogTransferDet.ProductID = tblProduct.ProductID) INNER JOIN tblProductCat ON "
               "tblLogTransferDet.ProductCatID = tblProductCat.ProductCatID) INNER JOIN tblLog ON "
               "tblLogTransferDet.LogID = tblLog.LogID) INNER JOIN tblLog AS tblLog_1 ON "
               "tblLogTransferDet.NewLogID = tblLog_1.LogID} AS TransfersDet "
               "RELATE 'TransferID' TO 'TransferID') AS TransfersDet");
}

} // namespace

// Replaces PassSQL and PassCAP and leaves the other properties alone. The limits adjoin by whole
// days: a transfer dated 7 days back is in query 0, 8 in query 1, 30 still in query 1 and 31 in
// query 2. Query 0 has no upper limit, so a transfer dated ahead of today is listed there.
void setTransferQueries(ListProperties &l, bool useBarcode, const QDate &today)
{
    const auto d = [&](int n) { return dayLimit(today, n); };
    const QString endParent = QStringLiteral("}AS Transfers ");
    const QString older = QStringLiteral(" AND tblLogTransfer.TransferDate <= ");
    if (useBarcode) {
        // The OR needs no parentheses because a single comparison stands before it; one more AND
        // condition would change that. An open transfer 20 days old appears in query 0 and, by its
        // age, in query 1 too.
        l.PassSQL = {barcodeHead() + d(7) + QStringLiteral(" OR tblLogTransfer.Closed = 0")
                         + endParent + lines(true),
                     barcodeHead() + d(30) + older + d(8) + endParent + lines(false),
                     barcodeHead() + d(365) + older + d(31) + endParent + lines(false),
                     {}};
    } else {
        // Without bar codes age alone decides, so an open transfer older than 7 days is not in
        // query 0, and Closed is not even selected here.
        const QString some =
            QStringLiteral("SHAPE {SELECT tblLogTransfer.TransferID, ") + kRef
            + QStringLiteral(" AS TransferRef, tblLogTransfer.FromWarehouseID, "
                             "tblLogTransfer.ToWarehouseID, tblLogTransfer.TransferDate, "
                             "tblLogTransfer.EnteredBy, tblWarehouse.WarehouseName AS \"From "
                             "Warehouse\", tblWarehouse_1.WarehouseName AS \"TO Warehouse\" ");
        const QString all = QStringLiteral("SHAPE {SELECT ") + kTransferColumns
                            + QStringLiteral("tblWarehouse.WarehouseName AS \"From Warehouse\", "
                                             "tblWarehouse_1.WarehouseName AS \"TO Warehouse\" ");
        l.PassSQL = {some + kPlainFrom + d(7) + endParent + lines(false),
                     all + kPlainFrom + d(30) + older + d(8) + endParent + lines(false),
                     all + kPlainFrom + d(365) + older + d(31) + endParent + lines(false),
                     {}};
    }
    // Each caption belongs to the statement at the same index. SearchLogic::Get_LayoutName uses a
    // whole caption when it has no colon, so rewording one also changes the layout name derived
    // from it.
    l.PassCAP = {QStringLiteral("Warehouse Transfers (< 7 days)"),
                 QStringLiteral("Warehouse Transfers (>7 and < 30 days)"),
                 QStringLiteral("Warehouse Transfers (>30 and < 365 days)"),
                 {}};
}

frmSearch *Show_WarehouseTransfers(const SearchServices &services, const QDate &today,
                                   QWidget *parent)
{
    // Set back just before the return; an early return added in between would have to do that too.
    services.setPointer(true);
    QCoreApplication::processEvents();
    frmSearch *w = services.keptWindows().keep<frmSearch>(
        QStringLiteral("frmTransferList"), [&] { return new frmSearch(services, parent); });
    SearchLogic &logic = w->logic();
    // Works on a copy and hands it back whole, so properties not set here, such as leadColumn and
    // followTables, keep what the window already had.
    ListProperties l = logic.list();
    l.PassName = QStringLiteral("Warehouse Transfers");
    l.PassColID = QStringLiteral("TransferID");
    l.PassConnect = services.connectData;
    l.PassForm = QStringLiteral("frmLogTransfer");
    setTransferQueries(l, services.useBarcode, today);
    logic.setList(std::move(l));
    // A kept window may have been left on another query. The index has to be reset before the
    // title is set, since currentCaption reads it.
    logic.setQueryIndex(0);
    w->setWindowTitle(logic.currentCaption());
    // In the main window's area, as every list; a window the user closed comes back there.
    if (!parent)
        services.registry().host(w);
    w->show();
    w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("    &1 Transfers <7"));
    w->setAction(client::ActionStrip::kQuery2, true, QStringLiteral("    &2  >7 and <30"));
    w->setAction(client::ActionStrip::kQuery3, true, QStringLiteral("    &3  >30 and <365"));
    // There are three queries and the fourth statement is empty, so its button is turned off and
    // the separator goes with it.
    w->setAction(client::ActionStrip::kQuery4, false);
    w->cmdSeparator[client::ActionStrip::kQuery4]->setVisible(false);
    w->setAction(client::ActionStrip::kNewRecord, true, QStringLiteral("   &New Transfer"));
    // Comes after the list and the query index are set, because currentSQL would otherwise still
    // give the window's earlier statement.
    w->Setup_Grid();
    w->raise();
    services.setPointer(false);
    return w;
}

} // namespace quiv::desk::lists
