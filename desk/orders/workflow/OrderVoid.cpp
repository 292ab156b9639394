/*
 * Takes a saved order apart: its grants are reversed, its lines, charges and schedule are deleted,
 * and the header stays behind marked void. Refusals and the confirming question come first,
 * outside the transaction; the writes then run in one perform() block on the workflow's
 * connection. Because the order can change while the question is open, its state is read once for
 * the notices and again under a lock before the first write. The closing notices and the release
 * of the record lock follow the transaction.
 */
#include "dataserver/DataServerError.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/AvailabilityRefresh.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/orders/workflow/WorkflowSql.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::orders {

using Icon = Dialogs::Icon;

// Voiding an order is part of entering orders: the same right.
static const QString kVoidRight = QStringLiteral("mnuActionsOPOrder");

OrderWorkflow::VoidResult OrderWorkflow::VoidOrder(long orderID)
{
    if (!permitted(kVoidRight))
        return VoidResult::Refused;
    const Recordset order = c().query(
        QStringLiteral("SELECT PickedUp, Void, OrderType FROM tblOrder WHERE OrderID = $1"),
        {Variant(orderID)});
    // A missing order has to raise here: flagOf gives false at eof, so the two flag tests below
    // would take it for an open order.
    if (order.eof())
        throw DataServerError(err::NoCurrentRecord, QStringLiteral("VoidOrder"),
                              QStringLiteral("Either BOF or EOF is True, or the current record "
                                             "has been deleted."));
    // The first test that matches supplies the notice; text left empty means that nothing stands
    // against the void.
    QString refusal;
    if (flagOf(order, "PickedUp"))
        refusal = QStringLiteral("Order has been confirmed and cannot be voided/deleted!");
    else if (flagOf(order, "Void"))
        refusal = QStringLiteral("Order has been already been voided/deleted!");
    else if (order[QStringLiteral("OrderType")].toString() == QLatin1String("CreditMemo"))
        refusal = QStringLiteral("This is a credit memo and it cannot be voided/deleted!");
    if (!refusal.isEmpty()) {
        dlg().inform(refusal, {}, Icon::Information);
        return VoidResult::Refused;
    }
    if (!dlg().askYesNo(QStringLiteral("This process will remove all products, misc charges and "
                                       "grants.\r\nPayments, if any, will not be changed. \r\n\r\n"
                                       "Are you sure you want to void/delete this order?")))
        return VoidResult::Refused;

    clsDataServer &ds = m_s.common.dataServer();
    const QString user = m_s.common.userName;
    const bool glOnPickup = settings().Fields(QStringLiteral("GrantPostDate")).toString()
                            == QLatin1String("PickupDate");
    // Taken once, after the question is answered, and used for the grant reversal, the header
    // dates, the grant dates and the audit row, so a void running across midnight still carries
    // one day.
    const QDateTime stamp = now();
    const bool voided = perform(c(), [&]() -> bool {
        // Taken first, and only from an order still open, so a void or confirmation made
        // meanwhile elsewhere is not done over.
        const Recordset before = ds.LockOrderForWrite(orderID);
        // Leaves before the first write; the false ends up in voided and brings the notice after
        // the transaction.
        if (before.eof() || flagOf(before, "PickedUp") || flagOf(before, "Void"))
            return false;
        const long warehouse = long(before[QStringLiteral("WarehouseID")].toLong());
        // The stock of every line before the grants, as a line's save takes them.
        ds.LockOrderStock(orderID);
        reverseOrderGrants(ds, orderID, 0, user, glOnPickup, stamp);
        // Read while the rows still exist: the shipping rows, the allocation and the limits are
        // released by line key, and the products are needed after the lines are deleted.
        Recordset lines = c().query(QStringLiteral("SELECT OrderDetID, ProductID FROM tblOrderDet "
                                                   "WHERE OrderID = $1 ORDER BY OrderDetID"),
                                    {Variant(orderID)});
        QList<long> products;
        for (; !lines.eof(); lines.MoveNext()) {
            const long line = long(lines[QStringLiteral("OrderDetID")].toLong());
            c().execute(QStringLiteral("DELETE FROM tblOrderDetShip WHERE OrderDetID = $1"),
                        {Variant(line)});
            ds.UnAllocate(user, line, 0);
            if (m_s.releaseLineLimits)
                m_s.releaseLineLimits(line);
            else
                c().execute(QStringLiteral("CALL Alloc_Limit_Remove($1)"), {Variant(line)});
            const long product = long(lines[QStringLiteral("ProductID")].toLong());
            // Keeps a product once however many lines carry it: lines for products 7, 9 and 7
            // leave 7 and 9, so two refreshes instead of three.
            if (!products.contains(product))
                products.append(product);
        }
        c().execute(QStringLiteral("DELETE FROM tblOrderDet WHERE OrderID = $1"),
                    {Variant(orderID)});
        // Comes after the delete, so that availability is worked out without this order's lines.
        for (long product : products)
            stock::refreshAvailability(c(), warehouse, product);
        c().execute(QStringLiteral("DELETE FROM tblOrderMisc WHERE OrderID = $1"),
                    {Variant(orderID)});
        c().execute(QStringLiteral("DELETE FROM tblSchedule WHERE OrderID = $1"),
                    {Variant(orderID)});
        stampVoid(c(), orderID, stamp.date());
        // stampVoid has just moved PickUpDate to today, so where grants post by pickup date their
        // unposted rows take the same day.
        if (glOnPickup)
            grantDate(c(), orderID, stamp);
        orderAudit(c(), user, stamp, QStringLiteral("Voided"), orderID);
        // The payments stay while the header's sums are now zero, so the balance is worked out
        // again. A false result raises, which gives up the whole void and not just this step.
        if (!ds.Update_Sum_Payment(orderID))
            throw DataServerError(err::StatementFailed, QStringLiteral("VoidOrder"),
                                  QStringLiteral("The order's balance could not be recomputed."));
        return true;
    });
    if (!voided) {
        dlg().inform(QStringLiteral("Order has been confirmed and cannot be voided/deleted!"), {},
                     Icon::Information);
        return VoidResult::Refused;
    }
    // SUM is null only when no payment row gives a value, so a null means there is nothing to
    // mention. Payments of 50 and -50 add up to 0, which is not null, and the clerk is still told.
    if (!c().query(QStringLiteral("SELECT SUM(Amount + Discount) FROM tblOrderPayments "
                                  "WHERE OrderID = $1"),
                   {Variant(orderID)})
             .Fields(0)
             .isNull())
        dlg().inform(QStringLiteral("There maybe Payments on this Order that will need to be "
                                    "adjusted!"),
                     {}, Icon::Information);
    // Reached only after a completed void; the refusals above return without touching the record
    // lock.
    ds.RecordLockRemove(QStringLiteral("tblOrder"), user, QString::number(orderID));
    return VoidResult::Voided;
}

} // namespace quiv::desk::orders
