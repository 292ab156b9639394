// Picking of committed stock, and the stock side of an order's pickup.
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv {
namespace {

using stock::n;
using stock::raised;

} // namespace

// Picks up to lngQtyPicked units of the stock committed to one order line at one location, and
// hands back in lngQtyPicked what could not be picked. Open rows are taken whole in LogDetDetID
// order, and a last row larger than the remainder is split. With 10 asked and rows of 4, 3 and 8,
// the first two are picked whole and the third becomes 3 picked and 5 still open, so 0 comes back.
// With rows of 4 and 3 alone, 3 comes back. The returned Variant is empty.
Variant DataServerStock::Set_Picked(long lngOrderID, long lngOrderDetID, long &lngQtyPicked,
                                    long lngLocationID, const QString &strUserName)
{
    try {
        // Line 0 would name free stock.
        if (lngOrderDetID <= 0)
            throw stock::invalidCall(
                QStringLiteral("Order line %1 is no order line to pick.").arg(lngOrderDetID));
        long left = lngQtyPicked;
        perform(connection(), [&] {
            // Starts from the caller's quantity on each run of this body, so that what an earlier
            // run left over cannot carry into the next.
            left = lngQtyPicked;
            Recordset candidates;
            // The cross join takes the named lock in the same query that reads the rows. Its key
            // is the order line without the location, so picks of one line at different locations
            // share it, which suits the completion check below that sums the line over all
            // locations.
            GetRst_Static(
                sql::compose(QStringLiteral("SELECT d.LogDetDetID, d.Quantity FROM (%1) lk CROSS "
                                            "JOIN tblLogDetDet d WHERE d.OrderDetID = $1 AND "
                                            "d.LocationID = $2 AND d.PickedDate IS NULL ORDER BY "
                                            "d.LogDetDetID"),
                             {stock::lockNamed(QStringLiteral("$3::text"))}),
                candidates,
                {qint64(lngOrderDetID), qint64(lngLocationID),
                 QStringLiteral("pick:") + n(lngOrderDetID)});
            stock::Binds b;
            QStringList whole;
            // takeWhole collects the bound (id, quantity) pairs of the rows used up completely and
            // returns the row to split, with id 0 when there is none. From here left is the amount
            // still to come out of that row, 3 in the example above.
            const stock::PartRow part = stock::takeWhole(candidates, left, whole, b);
            const qint64 splitID = part.id, splitQty = part.quantity;
            // The user is bound once and this text goes into both updates. LOCALTIMESTAMP is fixed
            // within a transaction in PostgreSQL, so whole rows and the split row carry the same
            // time.
            const QString stamp = QStringLiteral("PickedBy = ") + b.add(strUserName)
                                  + QStringLiteral(", PickedDate = LOCALTIMESTAMP(3)");
            // Repeated in each WHERE, so a row picked or moved to another line since the read no
            // longer matches and is missing from the counts.
            const QString state = QStringLiteral(" AND PickedDate IS NULL AND OrderDetID = ")
                                  + b.add(qint64(lngOrderDetID), "integer");
            if (!whole.isEmpty() || splitID != 0) {
                QString statement = QStringLiteral("WITH w AS (");
                // With no whole rows the CTE must still exist, because the final SELECT counts w;
                // the empty one counts 0. Matching id and quantity as a pair leaves out a row
                // whose quantity has changed since it was read.
                statement += whole.isEmpty()
                                 ? QStringLiteral("SELECT 1 WHERE false")
                                 : QStringLiteral("UPDATE tblLogDetDet SET ") + stamp
                                       + QStringLiteral(", PickedQty = Quantity WHERE "
                                                        "(LogDetDetID, Quantity) IN (")
                                       + whole.join(QStringLiteral(", ")) + QStringLiteral(")")
                                       + state + QStringLiteral(" RETURNING 1");
                statement += QStringLiteral(")");
                if (splitID != 0) {
                    // The unpicked rest stays committed to the line, as a row of its own.
                    const QStringList names = stock::placementColumns(*this);
                    // One condition serves both the copy and the update. The parts of one
                    // statement see the same snapshot in PostgreSQL, so sp still reads the full
                    // quantity and the open pick date although su changes both.
                    const QString where =
                        QStringLiteral("LogDetDetID = ") + b.add(splitID, "integer")
                        + QStringLiteral(" AND Quantity = ") + b.add(splitQty, "integer") + state;
                    const QString picked = b.add(qint64(left), "integer");
                    // For a row of 8 with 3 to pick, the copy gets 8 - 3 = 5 and no pick details,
                    // while the original drops to 3 with PickedQty 3. The two quantities add up to
                    // the old one, so the stock total stays the same.
                    statement +=
                        QStringLiteral(", sp AS (")
                        + stock::copyPlacement(
                            names, where,
                            {{QStringLiteral("transdate"),
                              QStringLiteral("COALESCE(TransDate::date, CURRENT_DATE)")},
                             {QStringLiteral("quantity"), b.add(splitQty - left, "integer")},
                             {QStringLiteral("palletidbc"), QStringLiteral("''")},
                             {QStringLiteral("pickeddate"), QStringLiteral("NULL")},
                             {QStringLiteral("pickedby"), QStringLiteral("NULL")},
                             {QStringLiteral("pickedqty"), QStringLiteral("NULL")}})
                        + QStringLiteral(" RETURNING 1), su AS (UPDATE tblLogDetDet SET ") + stamp
                        + QStringLiteral(", PickedQty = ") + picked
                        + QStringLiteral(", Quantity = ") + picked + QStringLiteral(" WHERE ")
                        + where + QStringLiteral(" RETURNING 1)");
                }
                statement += QStringLiteral(" SELECT (SELECT COUNT(*) FROM w), ")
                             + (splitID != 0 ? QStringLiteral("(SELECT COUNT(*) FROM sp) "
                                                              "+ (SELECT COUNT(*) FROM su)")
                                             : QStringLiteral("0"));
                // A split counts 2: one row inserted by sp and one updated by su.
                stock::runCounted(*this, statement, b.values(), whole.size(), splitID != 0 ? 2 : 0,
                                  QStringLiteral("picked"));
                // Cleared only after the binds are built, since they take the split's amounts from
                // left.
                if (splitID != 0)
                    left = 0;
            }
            // The line is complete when everything committed to it is picked; the order when
            // all its lines are. $1 the user, $2 the line, $3 the order.
            static const QString lineDone = QStringLiteral(
                "UPDATE tblOrderDet od SET PickedCompleteBy = $1, PickedCompleteDate = "
                "LOCALTIMESTAMP(3), PickedQty = od.Quantity FROM (SELECT SUM(PickedQty) AS "
                "pq, SUM(Quantity) AS q FROM tblLogDetDet WHERE OrderDetID = $2) s WHERE "
                "od.OrderDetID = $2 AND (s.pq IS NULL OR s.q IS NULL OR s.pq = s.q)");
            // This statement has its own bind list, so $2 is the order here and the line in the
            // statement above.
            static const QString orderDone =
                QStringLiteral("UPDATE tblOrder SET PickedCompleteBy = $1, PickedCompleteDate = "
                               "LOCALTIMESTAMP(0) WHERE OrderID = $2 AND NOT EXISTS (SELECT 1 FROM "
                               "tblOrderDet WHERE OrderID = $2 AND PickedCompleteDate IS NULL)");
            // The line goes first: orderDone looks for lines without a PickedCompleteDate, and an
            // unstamped current line would hold its own order open.
            stock::runStatements(*this, {{lineDone, {strUserName, qint64(lngOrderDetID)}},
                                         {orderDone, {strUserName, qint64(lngOrderID)}}});
        });
        // Written only once perform has returned, so a failure leaves the caller's quantity as it
        // was.
        lngQtyPicked = left;
        return Variant();
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

// Checks the order with one query, then leaves the stamping to a database procedure. True also
// covers an order that does not exist or has no lines; false is returned after the user has been
// shown the failure.
bool DataServerStock::Confirm_Order_LogDets(long OrderID)
{
    try {
        perform(connection(), [&] {
            PgConnection &c = connection();
            const QList<Variant> order{qint64(OrderID)};
            const Recordset head = c.queryPrepared(
                QStringLiteral("SELECT o.PickUpDate, EXISTS (SELECT 1 FROM tblOrderDet d WHERE "
                               "d.OrderID = o.OrderID) AS HasLines FROM tblOrder o "
                               "WHERE o.OrderID = $1"),
                order);
            // eof is tested first, as an unknown order has no row to read HasLines from. The
            // return leaves only the lambda, so the method still answers true.
            if (head.eof() || !head.Fields(QStringLiteral("HasLines")).toBool())
                return; // nothing to stamp
            // Checked after the lines, so an order without lines may lack a pickup date and still
            // succeed.
            if (head.Fields(0).isNull())
                throw DataServerError(err::InvalidUseOfNull, kSource,
                                      QStringLiteral("Order %1 has no pickup date.").arg(OrderID));
            // Every receipt line that gave the order stock, its sums and last ship date, and the
            // availability and last shipment of the order's products.
            c.queryPrepared(QStringLiteral("SELECT procConfirmOrderLogDets($1)"), order);
        });
        return true;
    } catch (const DataServerError &e) {
        // Comes before the dialogs, so that when it throws, the error goes to the caller and no
        // message is shown here.
        raiseWhenNested(e);
        dialogs().inform(QStringLiteral("Confirm Order Logs did not complete!"), {},
                         Dialogs::Icon::Critical);
        dialogs().inform(numberedText(e, QStringLiteral(" - ")), {}, Dialogs::Icon::None);
        return false;
    }
}

} // namespace quiv
