/*
 * Moves all lines of one order into another order of the same agency and warehouse, then voids the
 * emptied one. The work has two halves: checks and questions to the user without any lock, then
 * one perform block that locks both orders, repeats the checks and does the writing. Inside the
 * block, limits are released line by line, lines are merged or copied, the usage is booked again
 * on the target, and the source's grants, schedule and balance are settled. Refusals show a
 * message and return false; a DataServerError from either half ends in the handler at the bottom.
 */
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/orders/workflow/WorkflowSql.h"
#include "platform/dialogs/Dialogs.h"

#include <algorithm>

namespace quiv::desk::orders {

using Icon = Dialogs::Icon;

namespace {

// A single log detail row on any line of the order is enough to count it as partially picked. It
// is asked of both orders, before the question and again under the locks.
const QString kCommitted = QStringLiteral("SELECT 1 FROM tblLogDetDet d "
                                          "JOIN tblOrderDet od ON od.OrderDetID = d.OrderDetID "
                                          "WHERE od.OrderID = $1 LIMIT 1");

// An open order of the agency and warehouse that can take the lines: reviewed, not picked, no
// misc charge, grant or payment. $1 agency, $2 warehouse.
const QString kCandidates = QStringLiteral(
    "SELECT o.OrderID AS ReturnID, o.OrderRef, a.AgencyRef, a.AgencyName FROM tblOrder o "
    "JOIN tblAgency a ON a.AgencyID = o.AgencyID "
    "WHERE a.AgencyID = %1 AND o.WarehouseID = %2 AND o.OrderID <> %3 "
    "AND o.ReviewedDate IS NOT NULL AND o.PickedCompleteDate IS NULL "
    "AND o.PickedUp = 0 AND o.Void = 0 "
    "AND COALESCE(o.SumMiscCost, 0) = 0 AND COALESCE(o.SumPCostGrant, 0) = 0 "
    "AND COALESCE(o.SumSFeeGrant, 0) = 0 AND COALESCE(o.SumMiscCostGrant, 0) = 0 "
    "AND COALESCE(o.SumPayments, 0) = 0");

} // namespace

bool OrderWorkflow::Combine_Orders(long sourceOrderID)
{
    clsDataServer &ds = m_s.common.dataServer();
    const QString user = m_s.common.userName;
    try {
        // The absolute values keep amounts of opposite sign from cancelling out: a payment of -50
        // and a grant of 50 give 100, not 0. EXISTS turns an order without lines into "not found",
        // so it ends as an invalid order too.
        const Recordset source =
            c().query(QStringLiteral(
                          "SELECT o.OrderRef, o.AgencyID, o.WarehouseID, "
                          "COALESCE(o.SumMiscCost, 0) + abs(COALESCE(o.SumPayments, 0)) "
                          "+ abs(COALESCE(o.SumPCostGrant, 0)) + abs(COALESCE(o.SumSFeeGrant, 0)) "
                          "+ abs(COALESCE(o.SumMiscCostGrant, 0)) AS Applied "
                          "FROM tblOrder o WHERE o.OrderID = $1 "
                          "AND EXISTS (SELECT 1 FROM tblOrderDet od WHERE od.OrderID = o.OrderID)"),
                      {Variant(sourceOrderID)});
        if (source.eof()) {
            dlg().inform(QStringLiteral("Invalid From Order"), {}, Icon::Critical);
            return false;
        }
        const QString sourceRef = source[QStringLiteral("OrderRef")].toString();
        if (source[QStringLiteral("Applied")].toDouble() != 0) {
            dlg().inform(QStringLiteral("This order cannot be combined to another order because "
                                        "there are grants, misc costs, payments or credits "
                                        "applied!"),
                         {}, Icon::Critical);
            return false;
        }
        if (!c().query(kCommitted, {Variant(sourceOrderID)}).eof()) {
            dlg().inform(QStringLiteral("This order is partially picked, you cannot combine it!"),
                         {}, Icon::Critical);
            return false;
        }
        // The text is kept because it is used three more times: for the pick list, for checking
        // the choice, and under the locks. It ends in its WHERE clause so that a further AND can
        // be appended; an ORDER BY added to it would break that.
        const QString candidates = kCandidates.arg(source[QStringLiteral("AgencyID")].toLong())
                                       .arg(source[QStringLiteral("WarehouseID")].toLong())
                                       .arg(sourceOrderID);
        const Recordset found = c().query(candidates);
        if (found.eof()) {
            dlg().inform(QStringLiteral("There are no available orders to combine to!\n\nYou can "
                                        "only combine to orders that have been reviewed but have "
                                        "not been picked."),
                         {}, Icon::Warning);
            return false;
        }
        long target = 0;
        // A single candidate is taken without a list; the confirmation below still names it.
        if (found.RecordCount() == 1) {
            target = long(found.Fields(0).toLong());
        } else {
            if (!m_s.pickList)
                return false;
            target = m_s.pickList(QStringLiteral("Combine from order ") + sourceRef
                                      + QStringLiteral(" to order ..."),
                                  candidates);
            if (target == 0)
                return false;
            // The pick list only hands back a number, and the list may have aged while it was
            // open, so the choice must still meet every condition of a candidate.
            if (c().query(candidates + QStringLiteral(" AND o.OrderID = ")
                          + QString::number(target))
                    .eof()) {
                dlg().inform(QStringLiteral("Invalid Order"), {}, Icon::Critical);
                return false;
            }
        }
        const QString targetRef = c().query(QStringLiteral("SELECT OrderRef FROM tblOrder WHERE "
                                                           "OrderID = $1"),
                                            {Variant(target)})
                                      .Fields(0)
                                      .toString();
        // The candidate query does not look at the pick log, so a partly picked target is turned
        // away here.
        if (!c().query(kCommitted, {Variant(target)}).eof()) {
            dlg().inform(QStringLiteral("Order ") + targetRef
                             + QStringLiteral(" is partially picked, you cannot combine to it!"),
                         {}, Icon::Warning);
            return false;
        }
        if (!dlg().askYesNoDefaultNo(
                QStringLiteral("You are about to combine order ") + sourceRef
                + QStringLiteral(" to order ") + targetRef
                + QStringLiteral(". You will not be able to undo this action. Order ") + sourceRef
                + QStringLiteral(" will be voided. Do you want to continue?")))
            return false;

        // Taken once, so the grant reversal, the void date and both audit entries carry the same
        // moment.
        const QDateTime stamp = now();
        const bool glOnPickup = settings().Fields(QStringLiteral("GrantPostDate")).toString()
                                == QLatin1String("PickupDate");
        // Each false returned from this block comes before the first line is touched. A check
        // added later belongs above the loop as well, since from there on limits and lines change.
        const bool combined = perform(c(), [&]() -> bool {
            // The agencies and both orders first, the orders in key order, as every writer of
            // orders takes them: two combines of the same pair queue instead of deadlocking.
            ds.LockOrderForWrite(std::min(sourceOrderID, target));
            // For source 812 and target 640 the locks are taken as 640, then 812, and a combine in
            // the opposite direction takes them in the same order.
            ds.LockOrderForWrite(std::max(sourceOrderID, target));
            // Both orders locked and checked again: neither may have moved on meanwhile.
            if (c().query(candidates + QStringLiteral(" AND o.OrderID = ") + QString::number(target)
                          + QStringLiteral(" FOR UPDATE OF o"))
                    .eof())
                return false;
            // The source is checked for pick-up and voiding here for the first time; the opening
            // query did not ask.
            if (c().query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 AND "
                                         "PickedUp = 0 AND Void = 0 FOR UPDATE"),
                          {Variant(sourceOrderID)})
                    .eof())
                return false;
            // Picking may have started while the user was answering, so the pick log is read again
            // for both orders now that they are locked.
            if (!c().query(kCommitted, {Variant(sourceOrderID)}).eof()
                || !c().query(kCommitted, {Variant(target)}).eof())
                return false;
            // Read in full before the loop, which deletes these same rows one after another.
            Recordset lines = c().query(
                QStringLiteral("SELECT OrderDetID, ProductID, ProductCatID, Quantity, SumWeight, "
                               "ServiceFee, ChangedSFee, SellPrice, ChangedSellPrice "
                               "FROM tblOrderDet WHERE OrderID = $1 ORDER BY OrderDetID"),
                {Variant(sourceOrderID)});
            // Target lines that received something, each listed once, for booking the limits after
            // the loop.
            QList<long> touched;
            for (; !lines.eof(); lines.MoveNext()) {
                const Variant line = lines[QStringLiteral("OrderDetID")];
                // What the line held of the agency's limits goes back before the line goes.
                if (m_s.releaseLineLimits)
                    m_s.releaseLineLimits(long(line.toLong()));
                else
                    c().execute(QStringLiteral("CALL Alloc_Limit_Remove($1)"), {line});
                // A match needs the same product and category; prices and fees are not compared.
                // If the target has several such lines, the oldest by OrderDetID takes the
                // quantity.
                const Recordset into = c().query(
                    QStringLiteral("SELECT OrderDetID FROM tblOrderDet WHERE OrderID = $1 AND "
                                   "ProductID = $2 AND ProductCatID = $3 "
                                   "ORDER BY OrderDetID LIMIT 1"),
                    {Variant(target), lines[QStringLiteral("ProductID")],
                     lines[QStringLiteral("ProductCatID")]});
                long targetLine = 0;
                if (into.eof()) {
                    // The new line copies the source line with its prices and fees. Its LineID
                    // follows the highest one among the target's product and misc lines, which
                    // share one numbering: with 4 and 6 the next is 7, with neither it is 1.
                    targetLine = long(
                        c().query(
                               QStringLiteral(
                                   "INSERT INTO tblOrderDet (OrderID, LineID, ProductID, "
                                   "ProductCatID, Quantity, SumWeight, ServiceFee, ChangedSFee, "
                                   "SellPrice, ChangedSellPrice, PrintPickList) "
                                   "SELECT $1, COALESCE(GREATEST((SELECT MAX(LineID) FROM "
                                   "tblOrderDet WHERE OrderID = $1), (SELECT MAX(LineID) FROM "
                                   "tblOrderMisc WHERE OrderID = $1)), 0) + 1, "
                                   "ProductID, ProductCatID, Quantity, SumWeight, ServiceFee, "
                                   "ChangedSFee, SellPrice, ChangedSellPrice, 0 "
                                   "FROM tblOrderDet WHERE OrderDetID = $2 RETURNING OrderDetID"),
                               {Variant(target), line})
                            .Fields(0)
                            .toLong());
                } else {
                    targetLine = long(into.Fields(0).toLong());
                    // Only quantity and weight are added, and the target line keeps its own price
                    // and fee. 10 cases of 120 plus 5 cases of 60 give 15 and 180; a missing
                    // weight counts as 0 on either side.
                    c().execute(QStringLiteral("UPDATE tblOrderDet SET Quantity = Quantity + $2, "
                                               "SumWeight = COALESCE(SumWeight, 0) + $3 "
                                               "WHERE OrderDetID = $1"),
                                {Variant(targetLine), lines[QStringLiteral("Quantity")],
                                 Variant(lines[QStringLiteral("SumWeight")].toDouble())});
                }
                // Two source lines of the same product and category end in one target line, which
                // must be booked once, with its final quantity.
                if (!touched.contains(targetLine))
                    touched.append(targetLine);
                // The case rows go before the line they belong to. The target's case rows are not
                // extended here; the label printing makes them anew from the lines.
                c().execute(QStringLiteral("DELETE FROM tblOrderDetShip WHERE OrderDetID = $1"),
                            {line});
                c().execute(QStringLiteral("DELETE FROM tblOrderDet WHERE OrderDetID = $1"),
                            {line});
            }
            // The target's lines carry the usage now.
            for (long line : touched) {
                // Runs after the loop, when the quantities are final. Without a pick-up date the
                // query is empty and the line is not booked against the limits.
                const Recordset t = c().query(
                    QStringLiteral("SELECT od.ProductID, o.AgencyID, o.WarehouseID, o.PickUpDate "
                                   "FROM tblOrderDet od JOIN tblOrder o ON o.OrderID = od.OrderID "
                                   "WHERE od.OrderDetID = $1 AND o.PickUpDate IS NOT NULL"),
                    {Variant(line)});
                if (!t.eof())
                    c().execute(
                        QStringLiteral("CALL procUpdateAllocLimit($1::integer, "
                                       "$2::integer, $3::integer, $4::timestamp, "
                                       "$5::integer)"),
                        {t.Fields(0), t.Fields(1), t.Fields(2), t.Fields(3), Variant(line)});
            }
            // From here on the emptied source is wound up: grants reversed, schedule entry
            // removed, order voided, and after that its balance updated.
            reverseOrderGrants(ds, sourceOrderID, 0, user, glOnPickup, stamp);
            c().execute(QStringLiteral("DELETE FROM tblSchedule WHERE OrderID = $1"),
                        {Variant(sourceOrderID)});
            stampVoid(c(), sourceOrderID, stamp.date());
            ds.Update_Order_Balance(sourceOrderID);
            // Both orders get an entry naming the other, so the move can be followed from either
            // side.
            orderAudit(c(), user, stamp, QStringLiteral("Combine"), sourceOrderID,
                       QStringLiteral("Combined to Order: ") + targetRef);
            orderAudit(c(), user, stamp, QStringLiteral("Combine"), target,
                       QStringLiteral("Combined Order ") + sourceRef
                           + QStringLiteral("to this order."));
            // Thrown rather than returned as false, so it reaches the handler below with its own
            // text instead of being reported as "Invalid Order".
            if (!ds.Update_Sum_OrderDet(target))
                throw DataServerError(err::StatementFailed, QStringLiteral("Combine_Orders"),
                                      QStringLiteral("The order's sums could not be recomputed."));
            return true;
        });
        // The user confirmed an order that no longer passed the checks under the locks.
        if (!combined) {
            dlg().inform(QStringLiteral("Invalid Order"), {}, Icon::Critical);
            return false;
        }
        return true;
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Colon, Icon::None, QStringLiteral("Combine_Orders"));
        return false;
    }
}

} // namespace quiv::desk::orders
