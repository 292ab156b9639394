/*
 * Builds the SQL texts of the lists for releasing, picking, delivering and replenishing orders,
 * and runs the statements that check or stamp those orders. The list functions return text only,
 * joined from shared pieces, so a piece depends on the blanks and the open WHERE left by the one
 * before it. The functions that take a connection run at once and open no transaction themselves.
 * Dates and flags on the order row carry its state from step to step: the stamp of releaseOrders
 * takes an order off releaseList and is what pickList asks for. Release and delivery test that
 * state again while writing, because an order can change after it was listed.
 */
#include "desk/batch/OrderRunQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "desk/orders/lists/OrderListSQL.h"

namespace quiv::desk::batch::queries {
namespace {

// The callers add " WHERE ..." straight after this text, so it has to end in its FROM part with no
// condition of its own.
QString orderHeaders(const orders::OrderListOptions &options)
{
    return orders::OrderListSQL(QStringLiteral("OrderHdrSum"), 0, 0, 0, options);
}

// Reads the first column only. UPDATE ... RETURNING promises no order, hence the sort; it compares
// characters, not numbers, so "A10" comes before "A9".
QStringList texts(Recordset r)
{
    QStringList out;
    for (; !r.eof(); r.MoveNext())
        out.append(r.Fields(0).toString());
    out.sort();
    return out;
}

// Reads the first column only and keeps the order the server gave, unlike texts().
QList<qint64> keys(Recordset r)
{
    QList<qint64> out;
    for (; !r.eof(); r.MoveNext())
        out.append(r.Fields(0).toLong());
    return out;
}

// The sources the replenishment views share: the orders' open lines with the stock of their
// products by warehouse and location, and the default pick location of each.
const QString kReplenishFrom = QStringLiteral(
    " FROM tblProductXWH LEFT JOIN tblLocation AS tblLocation_1 "
    "ON tblProductXWH.DefaultPickLocID = tblLocation_1.LocationID "
    "RIGHT JOIN (qryInvByWHSEloc INNER JOIN (qryInvByWHSE2 INNER JOIN qryOnOrderNCbyWHSEorder "
    "ON qryInvByWHSE2.WarehouseID = qryOnOrderNCbyWHSEorder.WarehouseID "
    "AND qryInvByWHSE2.ProductID = qryOnOrderNCbyWHSEorder.ProductID "
    "AND qryInvByWHSE2.ProductCatID = qryOnOrderNCbyWHSEorder.ProductCatID) "
    "ON qryInvByWHSEloc.ProductID = qryOnOrderNCbyWHSEorder.ProductID "
    "AND qryInvByWHSEloc.ProductCatID = qryOnOrderNCbyWHSEorder.ProductCatID "
    "AND qryInvByWHSEloc.WarehouseID = qryOnOrderNCbyWHSEorder.WarehouseID "
    "INNER JOIN qryOnOrderNCbyWHSE ON qryInvByWHSE2.WarehouseID = qryOnOrderNCbyWHSE.WarehouseID "
    "AND qryInvByWHSE2.ProductID = qryOnOrderNCbyWHSE.ProductID "
    "AND qryInvByWHSE2.ProductCatID = qryOnOrderNCbyWHSE.ProductCatID) "
    "ON tblProductXWH.WarehouseID = qryInvByWHSE2.WarehouseID "
    "AND tblProductXWH.ProductID = qryInvByWHSE2.ProductID ");

// Has no blank or comma at either end: the text before it must end in a comma, and what follows
// must bring its own blank or comma, as kReplenishFrom does. A query that groups must group by
// SelectedDate, which the CASE reads.
const QString kSelected = QStringLiteral(
    "(CASE WHEN qryOnOrderNCbyWHSEorder.SelectedDate IS NULL THEN 'N' ELSE 'Y' END) AS Selected");

// The pick-list view's columns and sources, with or without the warehouse.
QString pickListsQuery(bool withWarehouse, bool useReleaseOrders)
{
    // The join to tblOrderDet gives one row for each unprinted line; DISTINCT folds them, so an
    // order with five such lines is listed once. Confirmed reads 'N' on every row, since the WHERE
    // below admits only PickedUp = 0.
    QString s = QStringLiteral(
        "SELECT DISTINCT tblOrder.OrderID, tblOrder.OrderRef, tblOrder.ContactName, "
        "tblOrder.AgencyID, tblAgency.AgencyRef, tblAgency.AgencyName, tblOrder.ReleasedDate, "
        "(CASE WHEN tblOrder.PickedUp * 1=0 THEN 'N' ELSE 'Y' END) AS Confirmed, "
        "tblOrder.PickUpDate, ");
    // This column and the tblWarehouse join below hang on the same flag and must stay together, or
    // the statement names a table it does not join.
    if (withWarehouse)
        s += QStringLiteral("tblWarehouse.WarehouseName, ");
    // The location of the order's own schedule wins, then that of its agency, then the fixed text.
    // The LEFT JOINs keep an order that has neither.
    s += QStringLiteral(
        "COALESCE(tblSchedLocat.SchedLocatName, tblSchedLocat_1.SchedLocatName, "
        "'No Del/PU Location') AS ScheduleLocationName "
        "FROM tblOrder INNER JOIN tblOrderDet ON tblOrder.OrderID = tblOrderDet.OrderID "
        "INNER JOIN tblAgency ON tblOrder.AgencyID = tblAgency.AgencyID "
        "LEFT JOIN tblSchedule ON tblSchedule.OrderID = tblOrder.OrderID "
        "LEFT JOIN tblSchedLocat ON tblSchedLocat.SchedLocatID = tblSchedule.SchedLocatID "
        "LEFT JOIN tblSchedLocat AS tblSchedLocat_1 "
        "ON tblSchedLocat_1.SchedLocatID = tblAgency.SchedLocatID ");
    // An inner join: with the warehouse asked for, an order whose WarehouseID matches no warehouse
    // drops out of the list.
    if (withWarehouse)
        s += QStringLiteral("INNER JOIN tblWarehouse ON tblWarehouse.WarehouseID = "
                            "tblOrder.WarehouseID ");
    // The WHERE stays open at the end, so a caller can add further AND conditions, as pickListsDue
    // does.
    s += QStringLiteral("WHERE tblOrder.PickedUp = 0 AND tblOrderDet.PrintPickList = 0");
    if (useReleaseOrders)
        s += QStringLiteral(" AND tblOrder.ReleasedDate IS NOT NULL");
    return s;
}

} // namespace

// Writes the keys as a PostgreSQL array literal: 3, 7 and 12 give "{3,7,12}", so one parameter
// carries any number of keys. No keys give "{}", which = ANY matches to no row. The statements
// cast it to integer[], so a key above 2147483647 makes them fail although the list holds 64-bit
// values.
QString keyArray(const QList<qint64> &keys)
{
    QStringList parts;
    parts.reserve(keys.size());
    for (qint64 k : keys)
        parts.append(QString::number(k));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString releaseList(const orders::OrderListOptions &options)
{
    QString s = orderHeaders(options) + QStringLiteral(" WHERE tblOrder.ReleasedDate IS NULL AND ")
                + orders::kShipViaCondition
                + QStringLiteral(" AND tblOrder.ReviewedDate IS NOT NULL ");
    // With barcodes in use, an order must also have been selected, the stamp
    // selectForReplenishment sets, before it can be released.
    if (options.useBarcode)
        s += QStringLiteral(" AND tblOrder.SelectedDate IS NOT NULL ");
    return s;
}

QString pickList(const orders::OrderListOptions &options)
{
    return orderHeaders(options) + QStringLiteral(" WHERE tblOrder.PickedCompleteDate IS NULL AND ")
           + orders::kShipViaCondition
           + QStringLiteral(" AND tblOrder.ReleasedDate IS NOT NULL AND tblAgency.IsWarehouse = 0 ");
}

// The inner join to tblOrderDet leaves out an order without lines, and DISTINCT folds the rows of
// one with several. deliverOrders repeats both conditions when it writes, so change them together.
QString deliverList()
{
    return QStringLiteral(
        "SELECT DISTINCT tblOrder.OrderID, tblOrder.OrderRef AS \"Order Ref\", tblOrder.AgencyID, "
        "tblAgency.AgencyRef, tblAgency.AgencyName, tblOrder.EnteredDate, "
        "(CASE WHEN tblOrder.PickedUp * 1=0 THEN 'N' ELSE 'Y' END) AS Confirmed, "
        "tblOrder.PickUpDate "
        "FROM tblAgency INNER JOIN tblOrder ON tblAgency.AgencyID = tblOrder.AgencyID "
        "INNER JOIN tblOrderDet ON tblOrder.OrderID = tblOrderDet.OrderID "
        " WHERE tblOrder.PickedUp = 0 AND tblOrder.PickedCompleteDate IS NOT NULL");
}

// The joins give a row for each product and stock location of an order; GROUP BY folds them to one
// per order. A column added to the SELECT must be added to the GROUP BY too.
QString replenishOrders()
{
    return QStringLiteral("SELECT qryOnOrderNCbyWHSEorder.OrderID, "
                          "qryOnOrderNCbyWHSEorder.OrderRef, qryOnOrderNCbyWHSEorder.PickUpDate, "
                          "qryOnOrderNCbyWHSEorder.ReleasedDate, "
                          "qryOnOrderNCbyWHSEorder.AgencyID, qryOnOrderNCbyWHSEorder.AgencyRef, "
                          "qryOnOrderNCbyWHSEorder.AgencyName, "
                          "qryOnOrderNCbyWHSEorder.WarehouseName, ")
           + kSelected + kReplenishFrom
           + QStringLiteral(
               "INNER JOIN tblProduct ON qryInvByWHSE2.ProductID = tblProduct.ProductID "
               "WHERE (qryOnOrderNCbyWHSEorder.ReviewedDate IS NOT NULL) AND "
               " (qryOnOrderNCbyWHSEorder.PickedCompleteDate IS NULL) "
               "GROUP BY qryOnOrderNCbyWHSEorder.OrderID, qryOnOrderNCbyWHSEorder.OrderRef, "
               "qryOnOrderNCbyWHSEorder.PickUpDate, qryOnOrderNCbyWHSEorder.ReleasedDate, "
               "qryOnOrderNCbyWHSEorder.SelectedDate, qryOnOrderNCbyWHSEorder.AgencyID, "
               "qryOnOrderNCbyWHSEorder.AgencyRef, qryOnOrderNCbyWHSEorder.AgencyName, "
               "qryOnOrderNCbyWHSEorder.WarehouseName");
}

// Lists a product when its pick stock, less what is committed and what the selected orders still
// need, falls below zero while bulk stock exists: 10 in pick, 4 committed and 9 on selected orders
// give -3. Stock in two bulk locations gives two rows, each with its own free Quantity to move.
// The target is the default pick location, else the current one; with neither, the name is 'Any
// Open Pick' and ToLocationID is null.
QString replenishProducts()
{
    return QStringLiteral(
               "SELECT DISTINCT qryInvByWHSE2.ProductID, qryInvByWHSE2.ProductCatID, "
               "qryInvByWHSE2.WarehouseID, "
               "COALESCE(tblLocation_1.LocationName, qryInvByWHSE2.CurrentPickLocation, "
               "'Any Open Pick') AS ToLocation, "
               "COALESCE(tblLocation_1.LocationID, qryInvByWHSE2.CurrentPickLocationID) "
               "AS ToLocationID, qryInvByWHSE2.ProductRef, "
               "qryInvByWHSEloc.SumOnHand - qryInvByWHSEloc.SumCommitted AS Quantity, "
               "qryInvByWHSE2.InPick - qryInvByWHSE2.CommittedInPick "
               "- qryOnOrderNCbyWHSE.OnOrderNCSelected AS \"Net Qty In Pick\", ")
           + kSelected
           + QStringLiteral(", qryInvByWHSE2.ProductName, qryInvByWHSEloc.LocationID AS "
                            "FromLocationID, qryInvByWHSEloc.LocationName, "
                            "qryOnOrderNCbyWHSEorder.WarehouseName")
           + kReplenishFrom
           + QStringLiteral(
               "WHERE (qryInvByWHSE2.InBulk > 0) AND ((qryInvByWHSE2.InPick - "
               "qryInvByWHSE2.CommittedInPick) - qryOnOrderNCbyWHSE.OnOrderNCSelected < 0) "
               "AND (qryInvByWHSEloc.LocationType = 'Bulk') "
               "AND (qryOnOrderNCbyWHSEorder.ReviewedDate IS NOT NULL) "
               "AND (qryOnOrderNCbyWHSEorder.SelectedDate IS NOT NULL) "
               "AND (qryOnOrderNCbyWHSEorder.PickedCompleteDate IS NULL)");
}

// The function returns text alone and cannot pass a parameter along, so the warehouse key is
// written into the statement as a number.
QString replenishOrdersOfWarehouse(const orders::OrderListOptions &options, qint64 warehouseID)
{
    return orderHeaders(options)
           + QStringLiteral(" WHERE tblOrder.PickedCompleteDate IS NULL AND ")
           + orders::kShipViaCondition
           + QStringLiteral(" AND tblOrder.ReviewedDate IS NOT NULL "
                            " AND tblOrder.EntryComplete <> 0 "
                            " AND tblOrder.WarehouseID = ")
           + sql::number(warehouseID);
}

// The limit day itself is included. An order without a pickup date fails the comparison and is not
// listed here, but pickListsAll can list it.
QString pickListsDue(bool useReleaseOrders, const QDate &dueBy)
{
    // The limit stands last: "&3 Change Date" puts another date in its place.
    return pickListsQuery(true, useReleaseOrders) + QStringLiteral(" AND tblOrder.PickUpDate <= ")
           + sql::date(dueBy);
}

QString pickListsAll(bool useReleaseOrders) { return pickListsQuery(false, useReleaseOrders); }

namespace {

// Stamps the orders of `orderIDs` that `still` holds for: `set` is the step's stamp, with the
// time as $2 and the user as $3. The references of the orders stamped, sorted.
QStringList stampOrders(PgConnection &c, const QString &set, const QString &still,
                        const QList<qint64> &orderIDs, const QString &user, const QDateTime &now)
{
    // Test and stamp are one statement, so no other workstation can get between them. RETURNING
    // names only the rows changed, which lets a caller see which orders were passed over. `set`
    // and `still` become part of the SQL as they stand and must be fixed texts, never input.
    return texts(c.query(QStringLiteral("UPDATE tblOrder SET ") + set
                             + QStringLiteral(" WHERE OrderID = ANY (CAST($1 AS integer[])) AND ")
                             + still + QStringLiteral(" RETURNING OrderRef"),
                         {keyArray(orderIDs), Variant(now), user}));
}

} // namespace

// Of orders 4, 5 and 6 with 5 already released, only the references of 4 and 6 come back.
// EntryComplete is set along with the stamp, and replenishOrdersOfWarehouse asks for it.
QStringList releaseOrders(PgConnection &c, const QList<qint64> &orderIDs, const QString &user,
                          const QDateTime &now)
{
    // An order released meanwhile by another workstation keeps its stamps.
    return stampOrders(c,
                       QStringLiteral("ReleasedDate = $2, ReleasedBy = $3, EntryComplete = 1"),
                       QStringLiteral("ReleasedDate IS NULL"), orderIDs, user, now);
}

// Gives line keys, not order keys, so that markPickListsPrinted can mark exactly the lines read
// here. A line added to an order in between stays unprinted and keeps the order on the pick-list
// view.
QList<qint64> unprintedLines(PgConnection &c, const QList<qint64> &orderIDs)
{
    return keys(c.query(QStringLiteral("SELECT OrderDetID FROM tblOrderDet WHERE OrderID = ANY "
                                       "(CAST($1 AS integer[])) AND PrintPickList = 0"),
                        {keyArray(orderIDs)}));
}

void markPickListsPrinted(PgConnection &c, const QList<qint64> &orderDetIDs)
{
    // Saves a trip to the server; an empty array would match no line anyway.
    if (orderDetIDs.isEmpty())
        return;
    c.execute(QStringLiteral("UPDATE tblOrderDet SET PrintPickList = 1 "
                             "WHERE OrderDetID = ANY (CAST($1 AS integer[]))"),
              {keyArray(orderDetIDs)});
}

// The condition looks at confirmation and picking, not at an earlier delivery stamp, so a second
// call replaces the date and user of the first.
QStringList deliverOrders(PgConnection &c, const QList<qint64> &orderIDs, const QString &user,
                          const QDateTime &now)
{
    return stampOrders(c, QStringLiteral("DeliveredPUDate = $2, DeliveredPUBy = $3"),
                       QStringLiteral("PickedUp = 0 AND PickedCompleteDate IS NOT NULL"), orderIDs,
                       user, now);
}

// False for an unknown order key as well, since only the presence of a row counts.
bool waitsToBePicked(PgConnection &c, qint64 orderID)
{
    return !c.query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 AND PickedUp = 0 "
                                   "AND PickedCompleteDate IS NULL AND ReleasedDate IS NOT NULL"),
                    {Variant(orderID)})
                .eof();
}

// Unlike stampOrders this sets no condition: an order already selected gets the new date and user.
// The two updates hold or fail together only inside a transaction of the caller.
void selectForReplenishment(PgConnection &c, const QList<qint64> &selected,
                            const QList<qint64> &cleared, const QString &user,
                            const QDateTime &now)
{
    c.execute(QStringLiteral("UPDATE tblOrder SET SelectedDate = $2, SelectedBy = $3 "
                             "WHERE OrderID = ANY (CAST($1 AS integer[]))"),
              {keyArray(selected), Variant(now), user});
    // Runs second, so a key in both lists ends up cleared. The null date is what the lists test
    // and show as 'N'; the user becomes an empty text, not null.
    c.execute(QStringLiteral("UPDATE tblOrder SET SelectedDate = NULL, SelectedBy = '' "
                             "WHERE OrderID = ANY (CAST($1 AS integer[]))"),
              {keyArray(cleared)});
}

// Only existence matters, so LIMIT 1 lets the server stop at the first matching row.
bool committedOnBulk(PgConnection &c, qint64 orderID)
{
    return !c.query(QStringLiteral("SELECT 1 FROM tblLogDetDet "
                                   "JOIN tblOrderDet ON tblOrderDet.OrderDetID = "
                                   "tblLogDetDet.OrderDetID "
                                   "JOIN tblLocation ON tblLocation.LocationID = "
                                   "tblLogDetDet.LocationID "
                                   "WHERE tblOrderDet.OrderID = $1 AND tblLogDetDet.OrderDetID <> 0 "
                                   "AND tblLocation.LocationType = 'BULK' LIMIT 1"),
                    {Variant(orderID)})
                .eof();
}

} // namespace quiv::desk::batch::queries
