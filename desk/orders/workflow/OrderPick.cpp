/*
 * Marks an order, or only its lines of one storage type, as picked. Checks and questions to the
 * clerk come first, then, where pick locations are used, a bulk check and a review that commits
 * stock. One transaction then stamps the pieces, the lines and, once no line is left open, the
 * order itself. The picking list is printed last, from the stored result.
 */
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/OrderLineStock.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/orders/workflow/WorkflowSql.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::orders {

using Icon = Dialogs::Icon;

namespace {

// The order's lines of the storage type ($2; empty: every storage type), through the product's
// storage code.
const QString kPickLines =
    QStringLiteral("SELECT od.OrderDetID FROM tblOrderDet od "
                   "JOIN tblProduct p ON p.ProductID = od.ProductID "
                   "JOIN tblCode cd ON cd.CodeID = p.StorageID AND cd.CodeTypeID = 'PrStr' "
                   "WHERE od.OrderID = $1 AND ($2 = '' OR cd.CodeName = $2)");

} // namespace

// An empty storage means the whole order. True also comes back when one storage type was picked
// and the order is still open. False does not always mean that nothing was stored: the picking
// list runs after the transaction, and its failure returns false with the pick in place.
bool OrderWorkflow::PickOrder(long orderID, const QString &storage)
{
    clsDataServer &ds = m_s.common.dataServer();
    const QString user = m_s.common.userName;
    try {
        if (CheckPhysicalInventory(orderID)) {
            dlg().inform(QStringLiteral("There is a physical inventory in process. Cannot pick "
                                        "orders at this time!"),
                         {}, Icon::Critical);
            return false;
        }
        // Limited to the storage type being picked, so a missing weight on a line of another type
        // does not hold up this pick.
        const Recordset mixed = c().query(
            QStringLiteral("SELECT p.ProductRef, p.ProductName FROM tblOrderDet od "
                           "JOIN tblProduct p ON p.ProductID = od.ProductID "
                           "JOIN tblCode cd ON cd.CodeID = p.StorageID AND cd.CodeTypeID = 'PrStr' "
                           "WHERE p.MixedProduct <> 0 AND COALESCE(od.SumWeight, 0) = 0 "
                           "AND od.Quantity <> 0 AND od.OrderID = $1 "
                           "AND ($2 = '' OR cd.CodeName = $2) ORDER BY od.OrderDetID"),
            {Variant(orderID), storage});
        if (!mixed.eof()) {
            dlg().inform(QStringLiteral("Please enter the Weight for Product ")
                             + mixed[QStringLiteral("ProductRef")].toString()
                             + QStringLiteral(" - ")
                             + mixed[QStringLiteral("ProductName")].toString()
                             + QStringLiteral(" and try again!"),
                         {}, Icon::Warning);
            return false;
        }
        const Recordset order = c().query(
            QStringLiteral("SELECT o.ReleasedDate, COALESCE(w.UsePickByStorage, 0) AS ByStorage "
                           "FROM tblOrder o LEFT JOIN tblWarehouse w "
                           "ON w.WarehouseID = o.WarehouseID WHERE o.OrderID = $1"),
            {Variant(orderID)});
        // A half-picked order is normal where the warehouse picks by storage type, so the question
        // is asked only elsewhere and only for a whole order. With 3 lines picked and 2 open the
        // clerk is asked; with none picked yet, or none open, the pick goes on.
        if (!flagOf(order, "ByStorage") && storage.isEmpty()) {
            const Recordset counts = c().query(
                QStringLiteral("SELECT SUM(CASE WHEN PickedCompleteDate IS NULL THEN 1 ELSE 0 END) "
                               "AS NotPicked, SUM(CASE WHEN PickedCompleteDate IS NOT NULL THEN 1 "
                               "ELSE 0 END) AS Picked FROM tblOrderDet WHERE OrderID = $1"),
                {Variant(orderID)});
            if (counts[QStringLiteral("NotPicked")].toLong() > 0
                && counts[QStringLiteral("Picked")].toLong() > 0
                && !dlg().askYesNo(QStringLiteral(
                    "Not all of the products for this order have been picked in the barcode "
                    "software. Do you want to continue picking this order?")))
                return false;
        }
        const Recordset fb = settings();
        if (flagOf(fb, "UsePickLocations")) {
            if (order.eof() || order[QStringLiteral("ReleasedDate")].isNull()) {
                dlg().inform(QStringLiteral("Order has not been released!"), {}, Icon::None);
                return false;
            }
            // From here on each way out has to reset the pointer, and before any message of this
            // method; the catch does it for exceptions.
            m_s.common.setPointer(true);
            if (!Check_For_Bulk(orderID, QStringLiteral("Pick"), storage)) {
                m_s.common.setPointer(false);
                return false;
            }
            // reviewOrder is a callable that may not be set, so it is tested before the call.
            // Without it no stock can be committed, and lines must not be stamped as picked.
            if (!m_s.reviewOrder) {
                m_s.common.setPointer(false);
                dlg().inform(QStringLiteral("The order review is not available, so stock cannot "
                                            "be committed at pick time."),
                             {}, Icon::Warning);
                return false;
            }
            if (!m_s.reviewOrder(orderID, true, true, storage)) {
                m_s.common.setPointer(false);
                return false;
            }
        }

        const QDateTime stamp = now();
        const bool complete = perform(c(), [&]() -> bool {
            // kPickLines uses $1 for the order and $2 for the storage type, so statements built
            // around it must pass those two first and number their own from $3.
            stock::markPiecesPicked(c(), kPickLines, Variant(orderID), storage, user, stamp);
            c().execute(QStringLiteral("UPDATE tblOrderDet SET PickedCompleteBy = $3, "
                                       "PickedCompleteDate = $4, PickedQty = Quantity "
                                       "WHERE PickedCompleteDate IS NULL AND OrderDetID IN (")
                            + kPickLines + QStringLiteral(")"),
                        {Variant(orderID), storage, user, Variant(stamp)});
            // With lines of two storage types, picking the first leaves the other's lines without
            // a date, so the order is not stamped yet. This false is a normal result and not a
            // failure: the stamps on the pieces and lines are kept.
            if (!storage.isEmpty()
                && !c().query(QStringLiteral("SELECT 1 FROM tblOrderDet WHERE OrderID = $1 AND "
                                             "PickedCompleteDate IS NULL LIMIT 1"),
                              {Variant(orderID)})
                        .eof())
                return false;
            c().execute(QStringLiteral("UPDATE tblOrder SET PickedCompleteBy = $2, "
                                       "PickedCompleteDate = $3 WHERE OrderID = $1"),
                        {Variant(orderID), user, Variant(stamp)});
            // Throwing, instead of returning false, keeps this failure apart from the incomplete
            // pick above and stops the order from being stamped with old sums.
            if (!ds.Update_Sum_OrderDet(orderID))
                throw DataServerError(err::StatementFailed, QStringLiteral("PickOrder"),
                                      QStringLiteral("The order's sums could not be recomputed."));
            return true;
        });
        m_s.common.setPointer(false);
        if (!complete) {
            dlg().inform(QStringLiteral("Products with a storage type of ") + storage
                             + QStringLiteral(" have been picked."),
                         {}, Icon::Information);
            return true;
        }
        if (flagOf(fb, "UsePickingOrders") && !flagOf(fb, "UseReleaseOrders")) {
            // The report takes only lines not yet printed, and the flag is set after it succeeds.
            // A failed report thus leaves the lines to be printed next time.
            if (!runReport(QStringLiteral("rptPickingList1a.rpt"),
                           QStringLiteral("{tblOrderDet.PrintPickList} = False AND "
                                          "{tblOrder.OrderID} = ")
                               + QString::number(orderID)))
                return false;
            c().execute(QStringLiteral("UPDATE tblOrderDet SET PrintPickList = 1 "
                                       "WHERE OrderID = $1"),
                        {Variant(orderID)});
        }
        return true;
    } catch (const DataServerError &e) {
        // The error may have come while the pointer was still set to busy, so it is reset before
        // the message is shown.
        m_s.common.setPointer(false);
        showError(dlg(), e);
        return false;
    }
}

} // namespace quiv::desk::orders
