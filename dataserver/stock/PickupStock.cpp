/*
 * Builds the SQL for picking up several orders at once and runs none of it: each function returns
 * statements to be sent in list order, with the same array of order keys bound to $1. Two shared
 * fragments find the placement rows committed to the orders' lines, so the locks and the later
 * sums address the same stock. The agency and order locks come first, then the stock, receipt and
 * receipt line locks, and the sums last, once those are held.
 */
#include "dataserver/stock/PickupStock.h"

#include <QString>

namespace quiv::stock {

namespace {

// The stock the pickups ship: FROM and WHERE over their lines' placement rows, with `join`
// between them.
QString shippedWith(const QString &join)
{
    // The test on key 0 matters because uncommitted placement rows carry OrderDetID 0: a line
    // keyed 0 would pull in all free stock. `join` stands before the WHERE, so it can name od and
    // d, and it must end in a space.
    return QStringLiteral("FROM tblOrderDet od JOIN tblLogDetDet d ON d.OrderDetID = "
                          "od.OrderDetID ")
           + join + QStringLiteral("WHERE od.OrderID = ANY ($1::integer[]) AND od.OrderDetID <> 0");
}

const QString &shipped()
{
    static const QString text = shippedWith(QString());
    return text;
}

const QString &shippedByWarehouse()
{
    // l.WarehouseID is the warehouse of the receipt that gave the stock, which can differ from the
    // order's own.
    static const QString text = shippedWith(QStringLiteral("JOIN tblLog l ON l.LogID = d.LogID "));
    return text;
}

} // namespace

QList<PgConnection::Statement> pickupOrderLocks(const Variant &orderKeys)
{
    // The second branch of the UNION adds the parent of each agency, one level up. Key order makes
    // two runs that share agencies queue instead of deadlocking, and NO KEY UPDATE still lets
    // foreign key checks against the agencies through.
    static const QString lockAgencies = QStringLiteral(
        "SELECT a.AgencyID FROM tblAgency a WHERE a.AgencyID IN (SELECT o.AgencyID FROM tblOrder "
        "o WHERE o.OrderID = ANY ($1::integer[]) UNION SELECT p.ParentAgencyID FROM tblAgency p "
        "JOIN tblOrder o ON o.AgencyID = p.AgencyID WHERE o.OrderID = ANY ($1::integer[])) "
        "ORDER BY a.AgencyID FOR NO KEY UPDATE OF a");
    // Rows come back by OrderID and not in the order of the array, and a key given twice yields
    // one row.
    static const QString lockOrders =
        QStringLiteral("SELECT COALESCE(AgencyID, 0) FROM tblOrder "
                       "WHERE OrderID = ANY ($1::integer[]) ORDER BY OrderID FOR UPDATE");
    // The agencies are picked before the orders are locked. An order that changed agency in
    // between shows in the second result with an agency that the first did not return.
    return {{lockAgencies, {orderKeys}}, {lockOrders, {orderKeys}}};
}

QList<PgConnection::Statement> pickupLocks(const Variant &orderKeys)
{
    // The first branch covers lines that have no stock, the second the warehouses the stock came
    // from. An order of warehouse 1 for product 7, filled from a receipt of warehouse 2, locks (1,
    // 7) and then (2, 7). UNION leaves each pair once.
    static const QString lockStock =
        QStringLiteral(
            "SELECT pg_advisory_xact_lock(Get_StockLockKey(s.w, s.p)) FROM (SELECT o.WarehouseID, "
            "od.ProductID FROM tblOrder o JOIN tblOrderDet od ON od.OrderID = o.OrderID "
            "WHERE o.OrderID = ANY ($1::integer[]) UNION SELECT l.WarehouseID, d.ProductID ")
        + shippedByWarehouse()
        + QStringLiteral(") s (w, p) WHERE s.w <> 0 AND s.p <> 0 ORDER BY s.w, s.p");
    static const QString lockReceipts =
        QStringLiteral("SELECT 1 FROM tblLog l WHERE l.LogID IN (SELECT d.LogID ") + shipped()
        + QStringLiteral(") ORDER BY l.LogID FOR NO KEY UPDATE");
    // The match leaves out the category, so every category of the product on that receipt is
    // locked, as the sums are also asked for by receipt and product.
    static const QString lockReceiptLines =
        QStringLiteral("SELECT 1 FROM tblLogDet ld WHERE (ld.LogID, ld.ProductID) IN "
                       "(SELECT d.LogID, d.ProductID ")
        + shipped()
        + QStringLiteral(") ORDER BY ld.LogID, ld.ProductID, ld.ProductCatID FOR NO KEY UPDATE");
    return {{lockStock, {orderKeys}}, {lockReceipts, {orderKeys}}, {lockReceiptLines, {orderKeys}}};
}

QList<PgConnection::Statement> pickupSums(const Variant &orderKeys)
{
    static const QString lineSums =
        QStringLiteral(
            "SELECT procUpdateSumLogDetLines(array_agg(g.LogID), array_agg(g.ProductID), "
            "0) FROM (SELECT DISTINCT d.LogID, d.ProductID ")
        + shipped() + QStringLiteral(") g");
    // DISTINCT ON keeps the first row of each receipt line, and n DESC puts the order latest in
    // the array first. For {12, 9} shipping from one line, order 9 has n = 2 and its pickup date
    // is stored, even if it is the earlier date. Lines that already hold the date are not
    // rewritten.
    static const QString shipDates = QStringLiteral(
        "UPDATE tblLogDet ld SET LastShipDate = s.d FROM (SELECT DISTINCT ON (d.LogID, "
        "d.ProductID, d.ProductCatID) d.LogID, d.ProductID, d.ProductCatID, "
        "o.PickUpDate::date::timestamp(3) AS d FROM unnest($1::integer[]) WITH ORDINALITY "
        "k(OrderID, n) JOIN tblOrder o ON o.OrderID = k.OrderID JOIN tblOrderDet od "
        "ON od.OrderID = o.OrderID JOIN tblLogDetDet d ON d.OrderDetID = od.OrderDetID "
        "WHERE od.OrderDetID <> 0 ORDER BY d.LogID, d.ProductID, d.ProductCatID, k.n DESC) s "
        "WHERE ld.LogID = s.LogID AND ld.ProductID = s.ProductID "
        "AND ld.ProductCatID = s.ProductCatID AND ld.LastShipDate IS DISTINCT FROM s.d");
    // The ordered figure of a product moves only with a line of these orders that no stock
    // backs (a line with stock was never counted as ordered): only those products have it
    // recomputed from the warehouse's open orders, the others their stock figures alone, so
    // that a slice does not read every open order once for each of its products.
    static const QString available =
        QStringLiteral("SELECT CASE WHEN bool_or(NOT x.o) THEN procUpdateAvailableSet("
                       "array_agg(x.w) FILTER (WHERE NOT x.o), array_agg(x.p) FILTER (WHERE "
                       "NOT x.o), 1) ELSE 0 END + CASE WHEN bool_or(x.o) THEN "
                       "procUpdateAvailableSet(array_agg(x.w) FILTER (WHERE x.o), "
                       "array_agg(x.p) FILTER (WHERE x.o), 2) ELSE 0 END FROM (SELECT y.w, "
                       "y.p, bool_or(y.o) AS o FROM (SELECT l.WarehouseID, d.ProductID, false ")
        + shippedByWarehouse()
        + QStringLiteral(" UNION ALL SELECT o.WarehouseID, od.ProductID, "
                         "COALESCE(od.Quantity, 0) <> 0 AND NOT EXISTS (SELECT 1 FROM "
                         "tblLogDetDet s WHERE s.OrderDetID = od.OrderDetID) FROM tblOrder o "
                         "JOIN tblOrderDet od ON od.OrderID = o.OrderID "
                         "WHERE o.OrderID = ANY ($1::integer[])) y (w, p, o) GROUP BY y.w, y.p) "
                         "x HAVING count(*) > 0");
    // In the last statement a product lands in just one of the two calls: bool_or over its rows
    // makes a single line without stock enough to send it to the call with 2. HAVING gives no row
    // when the orders have no products.
    return {{lineSums, {orderKeys}}, {shipDates, {orderKeys}}, {available, {orderKeys}}};
}

} // namespace quiv::stock
