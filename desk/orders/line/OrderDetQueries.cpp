/*
 * Holds the SQL behind the order line: its header, product, stock, prices, pieces, grants and
 * audit. Functions that return a PgConnection::Statement only pair a text with its parameters, so
 * a caller can send several in one trip, as headerAndGrants does through queryPreparedEach; others
 * run their query at once on the connection passed in. Nothing is kept between calls except
 * constant texts. Changes to stock pieces and scanned cases are handed to the stock module, while
 * the order line and its audit are written directly. No transaction is opened here, so steps that
 * must succeed together need one from the caller.
 */
#include "desk/orders/line/OrderDetQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/stock/AvailabilityRefresh.h"
#include "dataserver/stock/OrderLineStock.h"

namespace quiv::desk::orders::line::OrderDetQueries {

// The query names no order, so it relies on the table holding a single row.
Recordset settings(PgConnection &c)
{
    return c.queryPrepared(
        QStringLiteral("SELECT UsePickLocations, UseBarCode, UsePickingOrders, NeverFromBulk, "
                       "AutoApplyGrants, MaxServiceFee, MaxPrice, CustomerType, GrantPostDate "
                       "FROM tblFoodBank LIMIT 1"));
}

// Selects the whole row, the same shape that RETURNING * gives after an insert or update, so a
// caller can read the line the same way from each of them.
PgConnection::Statement lineStatement(long orderDetID)
{
    return {QStringLiteral("SELECT * FROM tblOrderDet WHERE OrderDetID = $1"),
            {qint64(orderDetID)}};
}

Recordset line(PgConnection &c, long orderDetID)
{
    const PgConnection::Statement st = lineStatement(orderDetID);
    return c.queryPrepared(st.sql, st.params);
}

namespace {

// An agency with a parent shows the parent's CreditLimit and Balance: with ParentAgencyID 7 both
// come from agency 7, while NULL or 0 means the agency's own. The left join is needed to keep
// orders of agencies without a parent. The same text serves orderHeader and the batched
// headerAndGrantsStatements, so both return the same columns.
const QString kOrderHeader = QStringLiteral(
    "SELECT a.AgencyID, a.AgencyName, a.AgencyRef, a.MarkupID, a.ServiceFeeID, "
    "a.PantrySizeID, a.OnSiteSizeID, "
    "(CASE WHEN a.ParentAgencyID IS NULL OR a.ParentAgencyID = 0 THEN a.CreditLimit "
    "ELSE p.CreditLimit END) AS CreditLimit, "
    "(CASE WHEN a.ParentAgencyID IS NULL OR a.ParentAgencyID = 0 THEN a.Balance "
    "ELSE p.Balance END) AS Balance, a.FreeFoodOnly, o.OrderID, o.OrderType, o.OrderRef, "
    "o.EnteredDate, o.PickUpDate, o.SumWeight, o.SumPCost, o.SumSFee, o.SumPCostGrant, "
    "o.SumSFeeGrant, o.SumMiscCost, o.PickedUp, o.ReviewedDate, o.PickedCompleteDate, "
    "o.WarehouseID, o.EntryComplete, a.OffSite, a.OnSite, o.InternalOrderRef, o.HandBill "
    "FROM tblOrder o JOIN tblAgency a ON a.AgencyID = o.AgencyID "
    "LEFT JOIN tblAgency p ON a.ParentAgencyID = p.AgencyID WHERE o.OrderID = $1");

// Gives the line's full cost and the grants applied to it, to be read by position. The inner join
// means that a line without grants returns no row at all, not a zero. PostgreSQL accepts the
// ungrouped cost columns only when OrderDetID is the table's primary key.
const QString kLineGrants = QStringLiteral(
    "SELECT d.SumPCost + d.SumSFee, SUM(g.Applied) FROM tblOrderDet d JOIN tblOrderDetGrant g "
    "ON g.OrderDetID = d.OrderDetID WHERE d.OrderDetID = $1 GROUP BY d.OrderDetID");

} // namespace

Recordset orderHeader(PgConnection &c, long orderID)
{
    return c.queryPrepared(kOrderHeader, {qint64(orderID)});
}

// The order of the two statements matters: headerAndGrants takes result 0 as the header and result
// 1 as the grants.
QList<PgConnection::Statement> headerAndGrantsStatements(long orderID, long orderDetID)
{
    return {{kOrderHeader, {qint64(orderID)}}, {kLineGrants, {qint64(orderDetID)}}};
}

std::pair<Recordset, Recordset> headerAndGrants(PgConnection &c, long orderID, long orderDetID)
{
    const QList<Recordset> both =
        c.queryPreparedEach(headerAndGrantsStatements(orderID, orderDetID));
    return {both.at(0), both.at(1)};
}

QString productRef(PgConnection &c, long productID)
{
    return c
        .query(QStringLiteral("SELECT ProductRef FROM tblProduct WHERE ProductID = $1"),
               {qint64(productID)})
        .Fields(0)
        .toString();
}

// Where UseBoxInventory is 0 the log line's value is per unit and is multiplied: 1.20 for a piece
// of 10 gives 12.00. Otherwise the piece carries a value of its own, which is added as it stands.
// Without pieces the result is 0.
double donorValue(PgConnection &c, long orderDetID)
{
    return c
        .query(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN p.UseBoxInventory = 0 THEN "
                              "ld.DonorValue * dd.Quantity ELSE dd.DonorValue END), 0) "
                              "FROM tblLogDetDet dd JOIN tblLogDet ld ON ld.LogID = dd.LogID "
                              "AND ld.ProductID = dd.ProductID AND ld.ProductCatID = "
                              "dd.ProductCatID JOIN tblProduct p ON p.ProductID = dd.ProductID "
                              "WHERE dd.OrderDetID = $1"),
               {qint64(orderDetID)})
        .Fields(0)
        .toDouble();
}

// The sum is NULL, not 0, when the order has no charge by weight; returning a Variant lets the
// caller tell the two apart.
Variant weightMiscRate(PgConnection &c, long orderID)
{
    return c
        .query(QStringLiteral("SELECT SUM(m.MiscRate) FROM tblOrderMisc m JOIN "
                              "tblMiscCharge c ON c.MiscChargeID = m.MiscChargeID "
                              "WHERE m.OrderID = $1 AND c.CalcMethod = 'WEIGHT'"),
               {qint64(orderID)})
        .Fields(0);
}

// Returns the text for a list to run, with the order number written into it because no parameters
// travel along. codeCaption becomes the heading of the CodeName column. The joins are inner and
// the code type is fixed, so a line shows only if its product has a code of type PrSecHar.
QString orderLinesSql(const QString &codeCaption, long orderID)
{
    return QStringLiteral(
               "SELECT tblOrder.OrderID, tblOrderDet.OrderDetID, tblOrder.WarehouseID, "
               "tblOrderDet.LineID AS \"Line\", tblOrderDet.ProductID, tblProduct.ProductRef, "
               "tblProduct.ProductName, tblCode.CodeTypeID, tblProductCat.ProductCatName AS "
               "\"Product Category\", tblCode.CodeName AS \"%1\", tblOrderDet.Quantity, "
               "tblOrderDet.SumWeight AS \"Pounds\", tblOrderDet.SumPCost AS \"Purchase Cost\", "
               "tblOrderDet.SumSFee AS \"Service Fee\", "
               // A sum of two money columns loses their scale; cast back, the list shows money.
               "(tblOrderDet.SumPCost + tblOrderDet.SumSFee)::numeric(19,4) "
               "AS \"Total Cost\" FROM tblOrderDet JOIN tblOrder ON tblOrder.OrderID = "
               "tblOrderDet.OrderID JOIN tblProduct ON tblProduct.ProductID = "
               "tblOrderDet.ProductID JOIN tblProductCat ON tblProductCat.ProductCatID = "
               "tblOrderDet.ProductCatID JOIN tblCode ON tblProduct.SecHarvType = tblCode.CodeID "
               "WHERE tblCode.CodeTypeID = 'PrSecHar' AND tblOrderDet.OrderID = %2 "
               "ORDER BY tblOrderDet.LineID")
        .arg(codeCaption)
        .arg(orderID);
}

// One row for each product and category, so a product stocked in two categories appears twice,
// each with its own Available. The join to tblAgencyXProdCat keeps only categories the agency may
// order, the same rule that agencyMayOrder tests for a single one. Lines on hold and pre-receipts
// are left out before the sum.
Recordset quickEntry(PgConnection &c, long warehouseID, long agencyID)
{
    return c.queryPrepared(
        QStringLiteral("SELECT ld.ProductID AS ReturnID, p.ProductName, p.ProductRef, p.Packing, "
                       "pc.ProductCatName, ld.ProductCatID, SUM(ld.SumAvailable) AS Available "
                       "FROM tblLogDet ld JOIN tblLog l ON l.LogID = ld.LogID JOIN tblProduct p "
                       "ON p.ProductID = ld.ProductID JOIN tblProductCat pc ON pc.ProductCatID = "
                       "ld.ProductCatID JOIN tblAgencyXProdCat x ON x.ProductCatID = "
                       "ld.ProductCatID WHERE l.WarehouseID = $1 AND ld.OnHold = 0 AND "
                       "ld.SumAvailable > 0 AND l.LogType <> 'PreReceipt' AND x.AgencyID = $2 "
                       "GROUP BY ld.ProductID, p.ProductName, p.ProductRef, pc.ProductCatName, "
                       "ld.ProductCatID, p.Packing ORDER BY p.ProductName, ld.ProductCatID"),
        {qint64(warehouseID), qint64(agencyID)});
}

// Two lists joined by UNION: products with stock in the warehouse plus non-inventory products,
// then food boxes with a quantity still to ship. Both halves must keep the same columns in the
// same order, since the headings come from the first and ORDER BY 3 sorts the whole by product
// reference. The left join keeps a non-inventory product that has no warehouse row; its Available
// is then NULL. The single arg call fills both places of %1.
QString availableProductsSql(long warehouseID)
{
    return QStringLiteral(
               "SELECT DISTINCT tblProduct.ProductID AS ReturnID, tblProduct.ProductName, "
               "tblProduct.ProductRef AS \"Product Ref\", tblProduct.Packing, "
               "tblProductCat.ProductCatName AS \"Category\", tblProductCat.ProductCatID, "
               "tblProductXWH2.QtyAvailable AS \"Available\", tblCode.CodeName AS \"Storage\" "
               "FROM tblCode JOIN tblProduct ON tblCode.CodeID = tblProduct.StorageID "
               "LEFT JOIN tblProductXWH2 ON tblProductXWH2.ProductID = tblProduct.ProductID "
               "JOIN tblProductCat ON tblProduct.ProductCatID = tblProductCat.ProductCatID "
               "WHERE (tblCode.CodeTypeID = 'PrStr' AND tblProduct.Inactive = 0 AND "
               "tblProductXWH2.WarehouseID = %1 AND tblProductXWH2.QtyAvailable > 0 AND "
               "tblProductCat.ProductCatName <> 'FOOD BOX') OR (tblCode.CodeTypeID = 'PrStr' AND "
               "tblProduct.Inactive = 0 AND tblProduct.NonInventory <> 0) "
               "UNION SELECT tblProduct.ProductID, tblProduct.ProductName, tblProduct.ProductRef, "
               "tblProduct.Packing, tblProductCat.ProductCatName, tblProductCat.ProductCatID, "
               "SUM(tblFBO.OrderQuantity - tblFBO.ShippedQuantity), tblCode.CodeName "
               "FROM tblProductCat JOIN tblProduct ON tblProduct.ProductCatID = "
               "tblProductCat.ProductCatID JOIN tblFBO ON tblProduct.ProductID = "
               "tblFBO.ParentProductID JOIN tblCode ON tblProduct.StorageID = tblCode.CodeID "
               "WHERE tblFBO.WarehouseID = %1 AND left(tblFBO.Status, 1) = '6' AND "
               "tblCode.CodeTypeID = 'PrStr' AND tblFBO.OrderQuantity - tblFBO.ShippedQuantity > 0 "
               "GROUP BY tblProduct.ProductID, tblProduct.ProductName, tblProduct.ProductRef, "
               "tblProductCat.ProductCatName, tblProductCat.ProductCatID, tblProduct.Packing, "
               "tblCode.CodeName ORDER BY 3")
        .arg(warehouseID);
}

// The warehouse is needed only for Get_Weight, which works out the unit weight for that product
// and warehouse. The left join keeps a product without a unit of measure; its UnitMeasureRef is
// then NULL.
Recordset product(PgConnection &c, long productID, long warehouseID)
{
    return c.queryPrepared(
        QStringLiteral("SELECT p.ProductID, p.ProductRef, p.StorageID, p.ProductName, "
                       "Get_Weight(p.ProductID, $2) AS UnitWeight, u.UnitMeasureRef, "
                       "p.Packing, p.ProductCatID, p.USOnly, p.InternationalOnly, "
                       "p.UseBoxInventory, p.OffSite, p.OnSite, p.MixedProduct, p.NonInventory "
                       "FROM tblProduct p LEFT JOIN tblUnitMeasure u "
                       "ON u.UnitMeasureID = p.UnitMeasureID WHERE p.ProductID = $1"),
        {qint64(productID), qint64(warehouseID)});
}

Recordset category(PgConnection &c, long productCatID)
{
    return c.queryPrepared(
        QStringLiteral("SELECT ProductCatName, ProductCatID, ChargeServiceFee, "
                       "ChargePurchaseCost FROM tblProductCat WHERE ProductCatID = $1"),
        {qint64(productCatID)});
}

// The existence of the row is the permission, so the selected 1 is never read; agencyMayOrder only
// asks whether a row came back.
PgConnection::Statement agencyMayOrderStatement(long agencyID, long productCatID)
{
    return {QStringLiteral("SELECT 1 FROM tblAgencyXProdCat WHERE AgencyID = $1 "
                           "AND ProductCatID = $2"),
            {qint64(agencyID), qint64(productCatID)}};
}

bool agencyMayOrder(PgConnection &c, long agencyID, long productCatID)
{
    const PgConnection::Statement st = agencyMayOrderStatement(agencyID, productCatID);
    return !c.queryPrepared(st.sql, st.params).eof();
}

// Can return several rows, one for each log line with free stock, lowest LogID first. A caller
// that reads just the first row gets the limit of that line.
Recordset receiptAgencyLimit(PgConnection &c, long productID, long warehouseID)
{
    // Free stock is on hand: only the product's live lines are read, not its history.
    return c.queryPrepared(
        QStringLiteral("SELECT ld.AgencyLimit FROM tblLogDet ld JOIN tblLog l ON "
                       "ld.LogID = l.LogID WHERE ld.SumAvailable > 0 AND "
                       "ld.ProductID = $1 AND l.WarehouseID = $2 AND (ld.SumOnHand <> 0 "
                       "OR ld.SumOnHold <> 0 OR ld.SumCommitted <> 0) ORDER BY ld.LogID"),
        {qint64(productID), qint64(warehouseID)});
}

// Adds up what is still to ship over all completed rows: 50 ordered with 20 shipped and 10 with 10
// shipped give 30. With no such row the sum is NULL.
Variant foodBoxesAvailable(PgConnection &c, long productID, long warehouseID)
{
    return c
        .queryPrepared(QStringLiteral("SELECT SUM(OrderQuantity - ShippedQuantity) FROM "
                                      "tblFBO WHERE ParentProductID = $1 AND WarehouseID = "
                                      "$2 AND Status = '6-Completed'"),
                       {qint64(productID), qint64(warehouseID)})
        .Fields(0);
}

// Each line counts on hand less hold and commitments: 40 with 5 on hold and 10 committed adds 25.
// The CASE has no ELSE, and that is what yields NULL for a product never received. Its EXISTS must
// keep looking at spent lines too, or a product that has run out would look like one never
// stocked.
Variant stockAvailable(PgConnection &c, long productID, long productCatID, long warehouseID)
{
    // The sum of the live lines (a spent line adds nothing); none when the warehouse never had
    // the product, 0 when all of it is gone.
    return c
        .queryPrepared(
            QStringLiteral(
                "SELECT CASE WHEN EXISTS (SELECT 1 FROM tblLogDet ld JOIN tblLog l ON "
                "l.LogID = ld.LogID WHERE ld.ProductID = $1 AND ld.ProductCatID = $2 AND "
                "l.WarehouseID = $3 AND l.LogType <> 'PreReceipt') THEN COALESCE((SELECT "
                "SUM(ld.SumOnHand - (ld.SumOnHold + ld.SumCommitted)) FROM tblLogDet ld JOIN "
                "tblLog l ON ld.LogID = l.LogID WHERE ld.ProductID = $1 AND ld.ProductCatID = $2 "
                "AND l.WarehouseID = $3 AND l.LogType <> 'PreReceipt' AND (ld.SumOnHand <> 0 OR "
                "ld.SumOnHold <> 0 OR ld.SumCommitted <> 0)), 0) END"),
            {qint64(productID), qint64(productCatID), qint64(warehouseID)})
        .Fields(0);
}

// Inventory weight less the weight on order, plus this order's own lines of the product when
// stored is true: 900 - 200 + 50 gives 750. Each part has its own COALESCE, because a single
// missing row would otherwise turn the whole result into NULL.
double availableWeight(PgConnection &c, long warehouseID, long productID, long productCatID,
                       long orderID, bool stored)
{
    return c
        .queryPrepared(
            QStringLiteral("SELECT COALESCE((SELECT SumAvailableWeight FROM qryInvByWHSE2 WHERE "
                           "WarehouseID = $1 AND ProductID = $2 AND ProductCatID = $3), 0) - "
                           "COALESCE((SELECT OnOrderNCWeight FROM qryOnOrderNCbyWHSE WHERE "
                           "WarehouseID = $1 AND ProductID = $2 AND ProductCatID = $3), 0) + "
                           "CASE WHEN $5 THEN COALESCE((SELECT SUM(SumWeight) FROM tblOrderDet "
                           "WHERE OrderID = $4 AND ProductID = $2 AND ProductCatID = $3), 0) "
                           "ELSE 0 END"),
            {qint64(warehouseID), qint64(productID), qint64(productCatID), qint64(orderID), stored})
        .Fields(0)
        .toDouble();
}

// A product with nothing on order may have no row here, unlike in availableWeight, where a missing
// row counts as 0. Test eof before reading the field.
Recordset onOrder(PgConnection &c, long productID, long productCatID, long warehouseID)
{
    return c.queryPrepared(
        QStringLiteral("SELECT OnOrderNC FROM qryOnOrderNCbyWHSE WHERE ProductID = "
                       "$1 AND ProductCatID = $2 AND WarehouseID = $3"),
        {qint64(productID), qint64(productCatID), qint64(warehouseID)});
}

// Takes no category, unlike onOrder: the figure is looked up by product and warehouse alone.
Recordset onAllocation(PgConnection &c, long productID, long warehouseID)
{
    return c.queryPrepared(
        QStringLiteral("SELECT OnAlloc FROM qryOnAllocByWHSE WHERE ProductID = $1 "
                       "AND WarehouseID = $2"),
        {qint64(productID), qint64(warehouseID)});
}

// No row means that the product has no entry for this warehouse, which is a different answer from
// an entry with InActive at 0.
Recordset productWarehouse(PgConnection &c, long productID, long warehouseID)
{
    return c.queryPrepared(QStringLiteral("SELECT InActive FROM tblProductXWH WHERE "
                                          "ProductID = $1 AND WarehouseID = $2"),
                           {qint64(productID), qint64(warehouseID)});
}

// The result is a rate per pound, to be multiplied by a weight. NULL has a meaning of its own:
// loadPrices then keeps the fee already in the box. The second argument of the database function
// is passed as NULL, so the numbering of the parameters skips that place.
Variant serviceFee(PgConnection &c, long serviceFeeID, long productID, long productCatID,
                   long warehouseID)
{
    return c
        .query(QStringLiteral("SELECT Get_OrderServiceFee($1, NULL, $2, $3, $4)"),
               {qint64(serviceFeeID), qint64(productID), qint64(productCatID), qint64(warehouseID)})
        .Fields(0);
}

// Same argument order as serviceFee, with the markup in place of the fee's ID, but the result is a
// price per unit and not per pound. loadPrices treats NULL here as it does for the fee.
Variant purchaseCost(PgConnection &c, long markupID, long productID, long productCatID,
                     long warehouseID)
{
    return c
        .query(QStringLiteral("SELECT Get_OrderPurchCost($1, NULL, $2, $3, $4)"),
               {qint64(markupID), qint64(productID), qint64(productCatID), qint64(warehouseID)})
        .Fields(0);
}

// Works out averages over all lines of the product on the order, since it may have been sold at
// more than one price. Lines of 10 units for 20.00 and 5 for 13.00 give a PCost of 33.00 / 15 =
// 2.20; the fee is averaged by weight instead, so 18.00 on 100 pounds gives 0.18. The CASEs avoid
// a division by zero. Each category of the product has its own row.
Recordset creditedLine(PgConnection &c, const QString &orderRef, long productID)
{
    return c.queryPrepared(
        QStringLiteral(
            "SELECT a.AgencyID, o.OrderRef, p.ProductName, pc.ProductCatName, p.ProductID, "
            "pc.ProductCatID, p.MixedProduct, SUM(d.Quantity) AS Quantity, CASE WHEN "
            "SUM(d.SumWeight) = 0 THEN 0 ELSE SUM(d.SumSFee) / SUM(d.SumWeight) END AS SFee, "
            "CASE WHEN SUM(d.Quantity) = 0 THEN 0 ELSE SUM(d.SumPCost) / SUM(d.Quantity) END AS "
            "PCost, SUM(d.SumWeight) AS Weight FROM tblOrderDet d JOIN tblOrder o ON o.OrderID = "
            "d.OrderID JOIN tblAgency a ON a.AgencyID = o.AgencyID JOIN tblProduct p ON "
            "p.ProductID = d.ProductID JOIN tblProductCat pc ON pc.ProductCatID = d.ProductCatID "
            "WHERE o.OrderRef = $1 AND d.ProductID = $2 GROUP BY a.AgencyID, o.OrderRef, "
            "p.ProductName, pc.ProductCatName, p.ProductID, pc.ProductCatID, p.MixedProduct "
            "ORDER BY pc.ProductCatID"),
        {orderRef, qint64(productID)});
}

// Credit orders point back to the credited order through InternalOrderRef. There is always exactly
// one row, because the query is a sum without grouping; both fields are NULL when nothing has been
// returned yet.
Recordset returnedOnCredits(PgConnection &c, const QString &creditedRef, long productID)
{
    return c.queryPrepared(
        QStringLiteral("SELECT SUM(d.Quantity), SUM(d.SumWeight) FROM tblOrderDet d JOIN tblOrder "
                       "o ON o.OrderID = d.OrderID WHERE o.InternalOrderRef = $1 AND d.ProductID "
                       "= $2"),
        {creditedRef, qint64(productID)});
}

Variant returnedElsewhere(PgConnection &c, long productID, const QString &creditedRef,
                          long exceptOrderDetID)
{
    return c
        .query(QStringLiteral("SELECT SUM(d.Quantity) FROM tblOrderDet d JOIN tblOrder o ON "
                              "o.OrderID = d.OrderID WHERE d.ProductID = $1 AND "
                              "o.InternalOrderRef = $2 AND d.OrderDetID <> $3"),
               {qint64(productID), creditedRef, qint64(exceptOrderDetID)})
        .Fields(0);
}

// A piece is free when both OrderDetID and FBODetID are 0; a NULL in either would not match.
// estimateItem takes the pieces in the order given here, so another sort would change its estimate
// wherever weights differ. Weight is per unit here, while committedPieces and availablePieces give
// the weight of the whole piece.
Recordset freePieces(PgConnection &c, long productID, long productCatID, long warehouseID)
{
    return c.queryPrepared(
        QStringLiteral("SELECT Quantity, Weight FROM tblLogDetDet WHERE ProductID = $1 AND "
                       "ProductCatID = $2 AND WarehouseID = $3 AND OrderDetID = 0 AND "
                       "FBODetID = 0 ORDER BY LogDetDetID"),
        {qint64(productID), qint64(productCatID), qint64(warehouseID)});
}

// Looks for any product, because the location is what is known; each row therefore carries its own
// product and category.
Recordset freePiecesAtLocation(PgConnection &c, long warehouseID, const QString &locationName)
{
    return c.queryPrepared(
        QStringLiteral("SELECT dd.LogDetDetID, dd.ProductID, dd.ProductCatID, "
                       "dd.Quantity FROM tblLogDetDet dd JOIN tblLocation l ON "
                       "l.LocationID = dd.LocationID WHERE dd.OrderDetID = 0 AND "
                       "dd.FBODetID = 0 AND dd.WarehouseID = $1 AND "
                       "l.LocationName = $2 ORDER BY dd.LogDetDetID"),
        {qint64(warehouseID), locationName});
}

// Returns the same columns in the same order as freePiecesAtLocation, so the two results can be
// handled alike.
Recordset freePiecesOnPallet(PgConnection &c, long warehouseID, long palletID)
{
    return c.queryPrepared(QStringLiteral("SELECT dd.LogDetDetID, dd.ProductID, "
                                          "dd.ProductCatID, dd.Quantity FROM tblLogDetDet dd "
                                          "WHERE dd.OrderDetID = 0 AND dd.FBODetID = 0 AND "
                                          "dd.WarehouseID = $1 AND dd.PalletID = $2 ORDER BY "
                                          "dd.LogDetDetID"),
                           {qint64(warehouseID), qint64(palletID)});
}

// An order can hold the same product and category on several lines, so expect more than one row;
// LineID puts them in the order of the list.
PgConnection::Statement linesOfProductStatement(long orderID, long productID, long productCatID)
{
    return {QStringLiteral("SELECT OrderDetID, Quantity, SumWeight FROM tblOrderDet WHERE "
                           "OrderID = $1 AND ProductID = $2 AND ProductCatID = $3 ORDER BY LineID"),
            {qint64(orderID), qint64(productID), qint64(productCatID)}};
}

Recordset linesOfProduct(PgConnection &c, long orderID, long productID, long productCatID)
{
    const PgConnection::Statement st = linesOfProductStatement(orderID, productID, productCatID);
    return c.queryPrepared(st.sql, st.params);
}

// The first three columns match linesOfProduct, and MixedProduct is added last so that reading by
// position still works.
Recordset linesOfProductMixed(PgConnection &c, long orderID, long productID, long productCatID)
{
    return c.queryPrepared(
        QStringLiteral("SELECT d.OrderDetID, d.Quantity, d.SumWeight, p.MixedProduct FROM "
                       "tblOrderDet d JOIN tblProduct p ON p.ProductID = d.ProductID WHERE "
                       "d.OrderID = $1 AND d.ProductID = $2 AND d.ProductCatID = $3 "
                       "ORDER BY d.LineID"),
        {qint64(orderID), qint64(productID), qint64(productCatID)});
}

// A listing for display: Weight is the whole piece, so 8 units at 5 pounds show 40. All joins are
// inner, so a piece shows only with its log, donor and warehouse, and with a location that belongs
// to that same warehouse. For a plain count use committed, which reads the pieces without any
// join.
Recordset committedPieces(PgConnection &c, long productID, long productCatID, long orderDetID)
{
    return c.queryPrepared(
        QStringLiteral(
            "SELECT dd.LogDetDetID, dd.LogID, dd.ProductID, dd.ProductCatID, dd.OrderDetID, "
            "l.LogRef, l.LogDate, dd.Quantity, dd.Weight * dd.Quantity AS \"Weight\", "
            "dd.PalletID AS \"PALLET\", d.DonorName, w.WarehouseName, loc.LocationName "
            "FROM tblLogDetDet dd JOIN tblLog l ON l.LogID = dd.LogID JOIN tblDonor d ON "
            "d.DonorID = l.DonorID JOIN tblWarehouse w ON w.WarehouseID = dd.WarehouseID "
            "JOIN tblLocation loc ON loc.LocationID = dd.LocationID AND loc.WarehouseID = "
            "w.WarehouseID WHERE dd.ProductID = $1 AND dd.ProductCatID = $2 AND "
            "dd.OrderDetID = $3 ORDER BY dd.LogDetDetID"),
        {qint64(productID), qint64(productCatID), qint64(orderDetID)});
}

// A piece must be free itself, and its log line must still have stock available. The warehouse
// tested is the log's, whereas freePieces tests the piece's own. Weight is rounded to whole
// pounds; the cast is needed because PostgreSQL has round with a digit count only for numeric,
// where halves go away from zero: 10 units at 2.45 show 25.
Recordset availablePieces(PgConnection &c, long productID, long productCatID, long warehouseID)
{
    return c.queryPrepared(
        QStringLiteral(
            "SELECT dd.LogDetDetID, ld.ProductID, ld.ProductCatID, l.LogRef, l.LogDate, "
            "d.DonorName, w.WarehouseName, dd.Quantity AS \"Available\", "
            "round((dd.Weight * dd.Quantity)::numeric, 0) AS \"Weight\", dd.PalletID AS "
            "\"PALLET\", loc.LocationName, loc.LocationType, dd.LogID FROM tblDonor d JOIN "
            "tblLog l ON l.DonorID = d.DonorID JOIN tblLogDet ld ON ld.LogID = l.LogID JOIN "
            "tblWarehouse w ON w.WarehouseID = l.WarehouseID JOIN tblLogDetDet dd ON dd.LogID "
            "= ld.LogID AND dd.ProductID = ld.ProductID AND dd.ProductCatID = ld.ProductCatID "
            "JOIN tblLocation loc ON loc.LocationID = dd.LocationID WHERE ld.ProductID = $1 "
            "AND ld.ProductCatID = $2 AND ld.SumAvailable > 0 AND l.WarehouseID = $3 AND "
            "dd.OrderDetID = 0 AND dd.FBODetID = 0 AND l.LogType <> 'PreReceipt' "
            "ORDER BY dd.LogDetDetID"),
        {qint64(productID), qint64(productCatID), qint64(warehouseID)});
}

// Lists only the cases scanned in order entry, in the order they were added. The left join keeps a
// case whose log cannot be found; its LogRef is then NULL.
Recordset scannedCases(PgConnection &c, long orderDetID)
{
    return c.queryPrepared(
        QStringLiteral("SELECT l.LogRef, m.Quantity, m.CaseWeight, m.DateRecordAdded, "
                       "m.ScanFrom FROM tblMPCase m LEFT JOIN tblLog l ON l.LogID = "
                       "m.LogID WHERE m.OrderDetID = $1 AND m.ScanFrom = 'OrderEntry' "
                       "ORDER BY m.DateRecordAdded"),
        {qint64(orderDetID)});
}

// Rounds the weight as availablePieces does, so a piece picked from that list shows the same
// figure. No row comes back when the piece no longer exists or has no matching location.
Recordset piece(PgConnection &c, long logDetDetID)
{
    return c.queryPrepared(
        QStringLiteral("SELECT dd.Quantity, round((dd.Weight * dd.Quantity)::numeric, 0) AS "
                       "Weight, dd.LogID, dd.ProductID, dd.ProductCatID, dd.PalletID, "
                       "loc.LocationType FROM tblLogDetDet dd JOIN tblLocation loc ON "
                       "loc.LocationID = dd.LocationID WHERE dd.LogDetDetID = $1"),
        {qint64(logDetDetID)});
}

bool lockPieceToApply(PgConnection &c, long warehouseID, long productID, long logDetDetID,
                      long quantity)
{
    return stock::lockPieceToApply(c, warehouseID, productID, logDetDetID, quantity);
}

bool lockFreePiece(PgConnection &c, long logDetDetID, long quantity)
{
    return stock::lockFreePiece(c, logDetDetID, quantity);
}

// Counts units, not pieces: pieces of 8 and 5 give 13. The COALESCE turns the NULL sum of a line
// without pieces into 0.
long committed(PgConnection &c, long orderDetID)
{
    return long(
        c.queryPrepared(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblLogDetDet WHERE "
                                       "OrderDetID = $1"),
                        {qint64(orderDetID)})
            .Fields(0)
            .toLong());
}

// Stops at the first piece found, so it costs less than committed. The two can differ: a piece
// with quantity 0 makes this true while committed gives 0.
bool hasPieces(PgConnection &c, long orderDetID)
{
    return !c.queryPrepared(
                 QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE OrderDetID = $1 LIMIT 1"),
                 {qint64(orderDetID)})
                .eof();
}

Recordset releasePiece(PgConnection &c, long logDetDetID, long orderDetID)
{
    return stock::releasePiece(c, logDetDetID, orderDetID);
}

void journalBulkCommit(PgConnection &c, long logDetDetID, const Variant &productID,
                       const Variant &productCatID, long warehouseID, const Variant &logID,
                       const QString &userName, const QString &comment, const Variant &palletID)
{
    stock::journalBulkCommit(c, logDetDetID, productID, productCatID, warehouseID, logID, userName,
                             comment, palletID);
}

// values must hold eleven entries in this order: order, product, category, quantity, changed-price
// flag, price, changed-fee flag, fee, notes, reference and weight. PrintPickList is not among them
// and starts at 0. With pickedBySystem every line of the order is stamped anew, replacing any
// earlier date and name. The inserted row comes back, so its new OrderDetID needs no second query.
PgConnection::Statement insertLineStatement(const QList<Variant> &values, bool pickedBySystem)
{
    // Product lines and misc charges share one numbering, so the next number follows the higher of
    // the two: with lines up to 4 and charges up to 6 it is 7. An order with neither starts at 1.
    const QString lineID = QStringLiteral(
        "GREATEST(COALESCE((SELECT MAX(LineID) FROM tblOrderDet WHERE OrderID = $1), 0), "
        "COALESCE((SELECT MAX(LineID) FROM tblOrderMisc WHERE OrderID = $1), 0)) + 1");
    // The column list is left without its closing bracket on purpose: one branch below adds the
    // two stamp columns before closing it, the other closes it straight away.
    const QString columns = QStringLiteral(
        "INSERT INTO tblOrderDet (OrderID, LineID, ProductID, ProductCatID, Quantity, "
        "PrintPickList, ChangedSellPrice, SellPrice, ChangedSFee, ServiceFee, DetailNotes, "
        "OrderDetRef, SumWeight");
    // The other lines in the same statement: it cannot see the new one, which is written
    // stamped.
    if (pickedBySystem)
        return {QStringLiteral("WITH others AS (UPDATE tblOrderDet SET PickedCompleteDate = "
                               "LOCALTIMESTAMP, PickedCompleteBy = 'System' WHERE OrderID = $1) ")
                    + columns
                    + QStringLiteral(", PickedCompleteDate, PickedCompleteBy) SELECT $1, ") + lineID
                    + QStringLiteral(", $2, $3, $4, 0, $5, $6, $7, $8, $9, $10, $11, "
                                     "LOCALTIMESTAMP, 'System' RETURNING *"),
                values};
    return {columns + QStringLiteral(") SELECT $1, ") + lineID
                + QStringLiteral(", $2, $3, $4, 0, $5, $6, $7, $8, $9, $10, $11 RETURNING *"),
            values};
}

// values starts with the OrderDetID, followed by the nine columns in the order written. Unlike the
// insert, PrintPickList is a parameter here. Product, category and LineID cannot be changed this
// way, and the cost sums are not set either. No row comes back if the line no longer exists.
Recordset updateLine(PgConnection &c, const QList<Variant> &values)
{
    return c.queryPrepared(
        QStringLiteral("UPDATE tblOrderDet SET Quantity = $2, PrintPickList = $3, "
                       "ChangedSellPrice = $4, SellPrice = $5, ChangedSFee = $6, "
                       "ServiceFee = $7, DetailNotes = $8, OrderDetRef = $9, "
                       "SumWeight = $10 WHERE OrderDetID = $1 RETURNING *"),
        values);
}

namespace {
// Stamps the line only when its order already has a PickedCompleteDate; on an order not yet picked
// it matches nothing and changes nothing. $1 is the line and $2 the user, and
// markPickedAndCommitted relies on that numbering.
const QString kPickedStamp =
    QStringLiteral("UPDATE tblOrderDet d SET PickedCompleteDate = LOCALTIMESTAMP, "
                   "PickedCompleteBy = $2 FROM tblOrder o WHERE o.OrderID = d.OrderID "
                   "AND o.PickedCompleteDate IS NOT NULL AND d.OrderDetID = $1");
} // namespace

PgConnection::Statement pickedStampStatement(long orderDetID, const QString &userName)
{
    return {kPickedStamp, {qint64(orderDetID), userName}};
}

// Does the work of the stamp and of committed in one trip. PostgreSQL carries out the UPDATE
// inside WITH even though the SELECT never reads from it. Both halves share $1, and the sum comes
// from another table, so the stamp cannot affect it.
long markPickedAndCommitted(PgConnection &c, long orderDetID, const QString &userName)
{
    static const QString statement =
        QStringLiteral("WITH picked AS (") + kPickedStamp
        + QStringLiteral(") SELECT COALESCE(SUM(Quantity), 0) FROM tblLogDetDet "
                         "WHERE OrderDetID = $1");
    return long(c.queryPrepared(statement, {qint64(orderDetID), userName}).Fields(0).toLong());
}

// Adds to the stored values instead of writing totals read earlier, so a change made in between is
// not overwritten. Negative amounts take away. The cost sums are left as they are.
void addToLine(PgConnection &c, long orderDetID, long quantity, double weight)
{
    c.executePrepared(QStringLiteral("UPDATE tblOrderDet SET Quantity = Quantity + $2, SumWeight = "
                                     "SumWeight + $3 WHERE OrderDetID = $1"),
                      {qint64(orderDetID), qint64(quantity), weight});
}

// Sets ChangedSFee along with the fee, marking it as entered and not worked out. Only the line
// changes; setPiecesServiceFee does the same for its pieces.
void setLineServiceFee(PgConnection &c, long orderDetID, double fee)
{
    c.executePrepared(QStringLiteral("UPDATE tblOrderDet SET ServiceFee = $2, ChangedSFee = 1 "
                                     "WHERE OrderDetID = $1"),
                      {qint64(orderDetID), fee});
}

// The counterpart of setLineServiceFee for the price, with setPiecesPurchCost for the pieces. The
// price is an exact Money, while the fee is a rate and travels as a double.
void setLineSellPrice(PgConnection &c, long orderDetID, Money price)
{
    c.executePrepared(QStringLiteral("UPDATE tblOrderDet SET SellPrice = $2, ChangedSellPrice = 1 "
                                     "WHERE OrderDetID = $1"),
                      {qint64(orderDetID), price});
}

void setPiecesServiceFee(PgConnection &c, long orderDetID, double fee)
{
    stock::setPiecesServiceFee(c, orderDetID, fee);
}

void setPiecesPurchCost(PgConnection &c, long orderDetID, Money price)
{
    stock::setPiecesPurchCost(c, orderDetID, price);
}

// Cuts the line to held units and its weight in proportion: 10 units of 45 pounds cut to 6 leave
// 27. In an UPDATE the right-hand sides see the row as it was, so Quantity in the weight is still
// 10 although the same statement sets it. A line with quantity 0 gets weight 0, which avoids a
// division by zero.
void reduceToCommitted(PgConnection &c, long orderDetID, long held)
{
    c.executePrepared(QStringLiteral("UPDATE tblOrderDet SET Quantity = $2::integer, "
                                     "SumWeight = CASE WHEN Quantity = 0 THEN 0 ELSE "
                                     "SumWeight * $2::integer / Quantity END WHERE "
                                     "OrderDetID = $1"),
                      {qint64(orderDetID), qint64(held)});
}

// Values pieces by the same rule as donorValue, but adds them up by warehouse and returns only the
// lowest WarehouseID: with pieces in warehouses 2 and 5, the sum for 2. A line without pieces
// gives no row, where donorValue gives 0, so test eof first.
Recordset committedDonorValue(PgConnection &c, long orderDetID)
{
    return c.queryPrepared(
        QStringLiteral("SELECT SUM(CASE WHEN p.UseBoxInventory = 0 THEN ld.DonorValue * "
                       "dd.Quantity ELSE dd.DonorValue END) FROM tblLogDetDet dd JOIN "
                       "tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID "
                       "AND ld.ProductCatID = dd.ProductCatID JOIN tblProduct p ON "
                       "p.ProductID = dd.ProductID WHERE dd.OrderDetID = $1 "
                       "GROUP BY dd.WarehouseID ORDER BY dd.WarehouseID LIMIT 1"),
        {qint64(orderDetID)});
}

void journalConfirmedChange(PgConnection &c, const QList<Variant> &values)
{
    stock::journalConfirmedChange(c, values);
}

void insertScannedCase(PgConnection &c, const QString &userName, long warehouseID, long orderDetID,
                       long logID, long productID, long productCatID, double weight)
{
    stock::insertScannedCase(c, userName, warehouseID, orderDetID, logID, productID, productCatID,
                             weight);
}

void allocLimitRemove(PgConnection &c, long orderDetID)
{
    c.executePrepared(QStringLiteral("CALL Alloc_Limit_Remove($1)"), {qint64(orderDetID)});
}

// The procedure takes its arguments by position: product, agency, warehouse, pick-up date, line.
// The four IDs have the same type, so a swap would raise no error. The date stays a Variant, so it
// can be handed on as read from the order.
void updateAllocLimit(PgConnection &c, long productID, long agencyID, long warehouseID,
                      const Variant &pickUpDate, long orderDetID)
{
    c.executePrepared(
        QStringLiteral("CALL procUpdateAllocLimit($1, $2, $3, $4, $5)"),
        {qint64(productID), qint64(agencyID), qint64(warehouseID), pickUpDate, qint64(orderDetID)});
}

void updateAvailable(PgConnection &c, long warehouseID, long productID)
{
    stock::refreshAvailability(c, warehouseID, productID);
}

// Answers three questions in one row: whether the order already has misc charges, whether the
// line's category brings a taxed one, and whether the agency has any. The second reads the stored
// line, so the statement has to run after the line is inserted. Each EXISTS stops at its first
// match.
PgConnection::Statement miscChargesDue(long orderID, long orderDetID)
{
    return {
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblOrderMisc WHERE OrderID = $1) AS OnOrder, "
                       "EXISTS (SELECT 1 FROM tblOrderDet d JOIN tblProductCat c "
                       "ON c.ProductCatID = d.ProductCatID JOIN tblMiscCharge m "
                       "ON m.MiscChargeID = c.MiscChargeID WHERE d.OrderDetID = $2 "
                       "AND c.ChargeTax <> 0) AS ByCategory, "
                       "EXISTS (SELECT 1 FROM tblOrder o JOIN tblAgencyXMiscCharge x "
                       "ON x.AgencyID = o.AgencyID WHERE o.OrderID = $1) AS ByAgency"),
        {qint64(orderID), qint64(orderDetID)}};
}

// Runs the grants query alone, for when the header is not needed. No row means that the line has
// no grants.
Recordset lineGrants(PgConnection &c, long orderDetID)
{
    return c.queryPrepared(kLineGrants, {qint64(orderDetID)});
}

// Expects fifteen values in column order, with ChangeDate filled by the server between the user
// and the quantities. From there on each figure comes as a pair, before and then after, followed
// by the reason and the AfterConfirmed flag. The caller supplies both sides, whereas
// lineAuditedStatement takes the after side from the table.
void writeAudit(PgConnection &c, const QList<Variant> &values)
{
    c.executePrepared(
        QStringLiteral(
            "INSERT INTO tblOrderDetAudit (OrderID, ProductID, ProductCatID, OrderDetID, "
            "UserName, ChangeDate, QuantityBefore, QuantityAfter, SumWeightBefore, "
            "SumWeightAfter, SumPCostBefore, SumPCostAfter, SumSFeeBefore, SumSFeeAfter, "
            "ReasonComment, AfterConfirmed) VALUES ($1, $2, $3, $4, $5, LOCALTIMESTAMP, $6, "
            "$7, $8, $9, $10, $11, $12, $13, $14, $15)"),
        values);
}

// Writes the audit and reads the line in one trip. values holds eight entries: the line's ID, the
// user, the earlier quantity, weight, price sum and fee sum, the reason and the AfterConfirmed
// flag. The after figures come from the stored line, so this must run once all changes to it are
// done. The ID in values must be the same line as orderDetID, which is used only when values is
// empty.
PgConnection::Statement lineAuditedStatement(long orderDetID, const QList<Variant> &values)
{
    // An empty list means that no audit is wanted; the plain read returns the same columns, so the
    // caller handles both cases alike.
    if (values.isEmpty())
        return lineStatement(orderDetID);
    // The audit reads the line as the statement's snapshot holds it: the same row returned.
    return {QStringLiteral("WITH audit AS (INSERT INTO tblOrderDetAudit (OrderID, ProductID, "
                           "ProductCatID, OrderDetID, UserName, ChangeDate, QuantityBefore, "
                           "QuantityAfter, SumWeightBefore, SumWeightAfter, SumPCostBefore, "
                           "SumPCostAfter, SumSFeeBefore, SumSFeeAfter, ReasonComment, "
                           "AfterConfirmed) SELECT d.OrderID, d.ProductID, d.ProductCatID, "
                           "d.OrderDetID, $2, LOCALTIMESTAMP, $3, d.Quantity, $4, d.SumWeight, $5, "
                           "d.SumPCost, $6, d.SumSFee, $7, $8 FROM tblOrderDet d "
                           "WHERE d.OrderDetID = $1) "
                           "SELECT * FROM tblOrderDet WHERE OrderDetID = $1"),
            values};
}

// Removes the rows that refer to the line before the line itself, so none are left pointing at a
// line that is gone. These are separate statements, so only a transaction of the caller keeps a
// failure from leaving the line without its shipping rows. The result comes from the last DELETE
// alone.
qint64 deleteLine(PgConnection &c, long orderDetID)
{
    c.executePrepared(QStringLiteral("DELETE FROM tblOrderDetShip WHERE OrderDetID = $1"),
                      {qint64(orderDetID)});
    stock::deleteScannedCases(c, orderDetID);
    return c.executePrepared(QStringLiteral("DELETE FROM tblOrderDet WHERE OrderDetID = $1"),
                             {qint64(orderDetID)});
}

} // namespace quiv::desk::orders::line::OrderDetQueries
