/*
 * Builds the SQL text for trading agencies, stock, prices and orders with the portal, and executes
 * nothing, so parameters and transactions are the caller's work. On the outbound side
 * makeInventoryGroups() creates quiv_oolgroups, which the inventory and price queries then read;
 * they must run later in the same transaction, since the table is dropped at commit. On the import
 * side the order is inserted first, because its returned OrderID is a parameter of both the line
 * insert and the file record.
 */
#include "console/maintenance/weborders/WebOrderQueries.h"

#include "dataserver/PriceRules.h"

#include <QStringList>

namespace quiv::console::weborders::queries {
namespace {

// Every group priced for every code of the list: one input row of the pricing rules each.
QString groupInputs(int stride)
{
    // k packs group and code place into one number: with stride 100, group 3 and the second code
    // give 3 * 100 + 2 = 302, which the reader splits by division and remainder. A place that
    // reached the stride would spill over: place 100 of group 3 gives 400, the range of group 4.
    return QStringLiteral("SELECT g.gk * %1 + c.n AS k, c.code AS LevelID, 0::integer AS LogID, "
                          "g.ProductID, g.ProductCatID, g.WarehouseID "
                          "FROM quiv_oolgroups g "
                          "CROSS JOIN unnest($1::integer[]) WITH ORDINALITY AS c(code, n)")
        .arg(stride);
}

// A fee or cost of exactly zero has no line.
QString nonzeroAmounts(const QString &pricing)
{
    // The test is on the unrounded value, so 0.0004 still gives a row, with the text "0.000". A
    // NULL amount fails the comparison and gives no row.
    return QStringLiteral("SELECT q.k, round(q.v::numeric, 3)::text AS amount FROM (") + pricing
           + QStringLiteral(") q WHERE q.v <> 0 ORDER BY q.k");
}

} // namespace

QString integerArray(const QList<qint64> &values)
{
    // An empty list gives "{}", which unnest turns into no rows. A value beyond 32 bits makes the
    // ::integer[] cast of the statements fail.
    QStringList parts;
    for (qint64 v : values)
        parts << QString::number(v);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString webAgencies()
{
    // The lateral subselect picks one order per agency, with OrderID breaking ties on the date; an
    // agency without orders drops out. The warehouse test stands outside the LIMIT, so an agency
    // whose latest order has no warehouse is left out instead of falling back on an older order.
    return QStringLiteral(
        "SELECT a.AgencyID::text AS AgencyID, a.AgencyRef, a.AgencyName, a.WEBPassword, "
        "a.ServiceFeeID::text AS ServiceFeeID, a.MarkupID::text AS MarkupID, "
        "CASE WHEN a.Suspended <> 0 THEN '1' ELSE '0' END AS Suspended, a.OrderComments, "
        "o.WarehouseID::text AS WarehouseID "
        "FROM tblAgency a "
        "CROSS JOIN LATERAL (SELECT WarehouseID FROM tblOrder "
        "WHERE tblOrder.AgencyID = a.AgencyID "
        "ORDER BY PickUpDate DESC NULLS LAST, OrderID DESC LIMIT 1) o "
        "WHERE a.WEBPassword <> '' AND o.WarehouseID IS NOT NULL "
        "ORDER BY a.AgencyID");
}

QString categoryRights()
{
    return QStringLiteral(
        "SELECT x.AgencyID::text AS AgencyID, x.ProductCatID::text AS ProductCatID "
        "FROM tblAgencyXProdCat x INNER JOIN tblAgency a ON a.AgencyID = x.AgencyID "
        "WHERE a.WEBPassword <> '' "
        "ORDER BY x.AgencyID, x.ProductCatID");
}

// A column name cannot be a bound parameter, so it is pasted into the text: pass a fixed name, not
// typed input. The sorted result gives the codes a stable order, and a code's place in the list
// becomes part of k.
QString codeList(const QString &column)
{
    // A code the agencies lack cannot be priced.
    return QStringLiteral("SELECT DISTINCT a.%1 FROM tblAgency a "
                          "WHERE a.WEBPassword <> '' AND a.%1 IS NOT NULL "
                          "AND EXISTS (SELECT 1 FROM tblOrder o WHERE o.AgencyID = a.AgencyID) "
                          "ORDER BY 1")
        .arg(column);
}

// The inner select sums receipt lines first and gk numbers the finished groups from 1, so lines of
// 30 and 12 that agree in the grouped columns become one row of 42. A negative sum stays, as
// HAVING drops zero alone. x.ProductID tells whether the left join found a warehouse row.
QString makeInventoryGroups()
{
    // Where the product has a row for the receipt's warehouse, that row says whether it is on the
    // shopping list there; elsewhere the product's own flag does. A receipt line with anything
    // on hold adds nothing.
    return QStringLiteral(
        "CREATE TEMPORARY TABLE quiv_oolgroups ON COMMIT DROP AS "
        "SELECT row_number() OVER (ORDER BY s.WarehouseID, s.ProductID, s.ProductCatID, "
        "s.ProductRef, s.ProductName, s.ProductCatName, s.Storage, s.SecHarvType, s.UM, "
        "s.Packing, s.UnitWeight) AS gk, s.* "
        "FROM (SELECT l.WarehouseID, p.ProductID, p.ProductRef, p.ProductName, d.ProductCatID, "
        "c.ProductCatName, st.CodeName AS Storage, sh.CodeName AS SecHarvType, "
        "u.UnitMeasureName AS UM, p.Packing, p.UnitWeight, SUM(d.SumAvailable) AS Quantity "
        "FROM tblLogDet d "
        "INNER JOIN tblLog l ON l.LogID = d.LogID "
        "INNER JOIN tblProduct p ON p.ProductID = d.ProductID "
        "INNER JOIN tblProductCat c ON c.ProductCatID = d.ProductCatID "
        "INNER JOIN tblCode st ON st.CodeID = p.StorageID AND st.CodeTypeID = 'PrStr' "
        "INNER JOIN tblCode sh ON sh.CodeID = p.SecHarvType AND sh.CodeTypeID = 'PrSecHar' "
        "INNER JOIN tblUnitMeasure u ON u.UnitMeasureID = p.UnitMeasureID "
        "LEFT JOIN tblProductXWH x ON x.ProductID = p.ProductID "
        "AND x.WarehouseID = l.WarehouseID "
        "WHERE d.SumOnHold = 0 "
        "AND CASE WHEN x.ProductID IS NOT NULL THEN x.ShoppingList <> 0 "
        "ELSE p.ShoppingList <> 0 END "
        "GROUP BY l.WarehouseID, p.ProductID, p.ProductRef, p.ProductName, d.ProductCatID, "
        "c.ProductCatName, st.CodeName, sh.CodeName, u.UnitMeasureName, p.Packing, p.UnitWeight "
        "HAVING SUM(d.SumAvailable) <> 0) s");
}

QString inventoryGroups()
{
    // The step through numeric keeps a small floating-point weight in plain digits, 0.00001
    // instead of 1e-05.
    return QStringLiteral(
        "SELECT gk, WarehouseID::text AS WarehouseID, ProductID::text AS ProductID, ProductRef, "
        "ProductName, ProductCatID::text AS ProductCatID, ProductCatName, "
        "Quantity::text AS Quantity, Storage, SecHarvType, UM, Packing, "
        "UnitWeight::numeric::text AS UnitWeight "
        "FROM quiv_oolgroups ORDER BY gk");
}

QString groupServiceFees(int stride)
{
    return nonzeroAmounts(prices::serviceFeeQuery(groupInputs(stride)));
}

QString groupPurchaseCosts(int stride)
{
    return nonzeroAmounts(prices::purchaseCostQuery(groupInputs(stride)));
}

QString recordedFile()
{
    return QStringLiteral(
        "SELECT OrderID FROM tblOOLOrderFile WHERE FileName = $1 AND FileSHA256 = $2");
}

QString recordFile()
{
    return QStringLiteral(
        "INSERT INTO tblOOLOrderFile (FileName, FileSHA256, OrderID) VALUES ($1, $2, $3)");
}

QString agencyWithOrder()
{
    // The latest order decides, so that a file gives the same order whenever it is imported.
    return QStringLiteral(
        "SELECT a.AgencyID, COALESCE(a.Contact, '') AS Contact, o.WarehouseID, o.ShipViaID "
        "FROM tblAgency a INNER JOIN tblOrder o ON o.AgencyID = a.AgencyID "
        "WHERE a.AgencyRef = $1 "
        "ORDER BY o.PickUpDate DESC NULLS LAST, o.OrderID DESC LIMIT 1");
}

QString lineProducts()
{
    // The left join keeps a line whose key is unknown, so the caller can name it; a repeated key
    // keeps one row per line.
    return QStringLiteral("SELECT l.n, l.k, p.ProductID, p.ProductCatID "
                          "FROM unnest($1::integer[]) WITH ORDINALITY AS l(k, n) "
                          "LEFT JOIN tblProduct p ON p.ProductID = l.k ORDER BY l.n");
}

QString insertOrder()
{
    // $2 fills both the entry date and PostToGLDate.
    return QStringLiteral(
        "INSERT INTO tblOrder (OrderRef, EnteredBy, EnteredDate, WarehouseID, AgencyID, "
        "ContactName, PickedUp, PickUpDate, ShipViaID, PostToGLDate) "
        "VALUES ($1, 'OOL ORDER', $2, $3, $4, $5, 0, $6, $7, $2) RETURNING OrderID");
}

QString insertLines()
{
    return QStringLiteral(
        "INSERT INTO tblOrderDet (OrderID, LineID, ProductID, ProductCatID, Quantity) "
        "SELECT $1::integer, l.n, l.k, p.ProductCatID, l.q "
        "FROM unnest($2::integer[], $3::integer[]) WITH ORDINALITY AS l(k, q, n) "
        "INNER JOIN tblProduct p ON p.ProductID = l.k");
}

} // namespace quiv::console::weborders::queries
