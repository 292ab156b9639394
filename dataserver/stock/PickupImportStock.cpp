/*
 * Builds the SQL text that turns imported pickup rows into received, committed and shipped stock;
 * nothing is executed here. Most of the texts read from i, the imported product rows, and pk, the
 * receipt and order of each pickup, joined on seq, and the statement they are put into must supply
 * both. $3 is the warehouse and $4 the time of the import throughout. The steps build on each
 * other: commitPlacements looks for the uncommitted rows that placements inserts, and shippedStamp
 * touches only rows that already have an order line.
 */
#include "dataserver/stock/PickupImportStock.h"

#include "dataserver/PriceRules.h"
#include "dataserver/stock/StockSql.h"

namespace quiv::stock::pickupimport {

// Takes one advisory lock per distinct product in the warehouse. The fixed order by warehouse and
// product keeps two imports with common products from waiting on each other in a circle. The locks
// last until the transaction ends, so this has to run in the same transaction as the stock
// changes.
QString stockLocks()
{
    return QStringLiteral("SELECT pg_advisory_xact_lock(Get_StockLockKey(s.w, s.p)) FROM "
                          "(SELECT DISTINCT $3::integer AS w, i.product AS p FROM i) s "
                          "ORDER BY s.w, s.p");
}

// Writes one receipt line per row of i, with requested and received quantity both set to the
// imported one. The left joins onto a one-row select keep the line when the product has no
// category or code entry, with the missing values read as 0.
QString receiptLines()
{
    // The first matching CASE branch wins, and the weight test comes first because later branches
    // divide by uw. For a unit weight of 20 and a CurrentValue of 1.5, the last branch gives dv =
    // 20 * 1.5 = 30 and pp = 1.5 / 20 = 0.075. Both are per unit; the quantity does not enter.
    return QStringLiteral(
        "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityRequested, "
        "QuantityReceived, Weight, SpecialCode, DonorValue, ProductCondition, PublishFlag, "
        "OnHold, ReceivedDate, PrintPalletTag, UnitCost, UseOverrideSell, "
        "OverrideSellPrice, Pallets, AgencyLimit, LogDetRef, A2HProdCatID, "
        "DonorValueSource, Temperature, ExpireDate, DVPerPound, NutritionID, "
        "MeetsNutritionPolicy, BlueToA2H, SysReceivedDate) "
        "SELECT pk.logid, i.product, i.category, i.qty::float8, i.qty::float8, 1, '', v.dv, "
        "'', 0, 0, pk.day, 0, 0, 0, 0, 1, 0, '', i.fa, '', 0, NULL, v.pp, pr.NutritionID, "
        "pr.MeetsNutritionPolicy, 1, $4::timestamp FROM i JOIN pk ON pk.seq = i.seq "
        "JOIN tblProduct pr ON pr.ProductID = i.product "
        // The donor value of a product of a category not purchased, and its value per
        // pound over the unit weight, as the line writer works them out.
        "CROSS JOIN LATERAL (SELECT COALESCE(pr.UnitWeight, 0)::float8 AS uw, "
        "COALESCE(pr.DefaultDonorValue, 0)::float8 AS ddv, COALESCE(pr.UseProductDV, 0) "
        "AS useproduct, COALESCE(c.Purchased, 0) AS purchased, h.CodeID IS NOT NULL AS "
        "sechar, COALESCE(h.UseSecHarDV, 0) AS usesechar, COALESCE(h.Amount, 0)::float8 "
        "AS amount, COALESCE((SELECT CurrentValue FROM tblFoodBank ORDER BY FoodBankID "
        "LIMIT 1), 0)::float8 AS cur FROM (SELECT 1) one LEFT JOIN tblProductCat c "
        "ON c.ProductCatID = pr.ProductCatID LEFT JOIN LATERAL (SELECT x.CodeID, "
        "x.UseSecHarDV, x.Amount FROM tblCodeXGLAcct x WHERE x.CodeTypeID = 'PrSecHar' "
        "AND x.CodeID = pr.SecHarvType LIMIT 1) h ON true) x "
        "CROSS JOIN LATERAL (SELECT CASE WHEN x.uw <= 0 OR x.purchased <> 0 THEN 0 "
        "WHEN x.useproduct <> 0 THEN x.ddv WHEN x.sechar AND x.usesechar <> 0 "
        "THEN x.uw * x.amount ELSE x.uw * x.cur END AS dv, "
        "CASE WHEN x.uw <= 0 OR x.purchased <> 0 THEN 0 "
        "WHEN x.useproduct <> 0 THEN (x.ddv / x.uw) / x.uw "
        "WHEN x.sechar AND x.usesechar <> 0 THEN x.amount / x.uw "
        "ELSE x.cur / x.uw END AS pp) v ORDER BY i.seq, i.product");
}

// Each row goes to the product's receiving location, or to the warehouse's default one when that
// is null. The aliases pr and w passed in must match the joins at the end.
QString placements()
{
    return receivedPlacementInsert() + QStringLiteral("SELECT ")
           + receivedPlacementValues(
               QStringLiteral("i.product"), QStringLiteral("i.category"), QStringLiteral("$3"),
               QStringLiteral("pk.logid"),
               QStringLiteral("COALESCE(")
                   + productReceivingLocation(QStringLiteral("pr"), QStringLiteral("w"))
                   + QStringLiteral(", w.DefaultLocationID)"),
               QStringLiteral("i.qty"), QStringLiteral("1"))
           + QStringLiteral(" FROM i JOIN pk ON pk.seq = i.seq "
                            "JOIN tblProduct pr ON pr.ProductID = i.product "
                            "JOIN tblWarehouse w ON w.WarehouseID = $3 ORDER BY i.seq, i.product");
}

// Both arrays are aggregated in the same order, so entries at one position belong together:
// receipt 70 with products 5 and 9 gives {70,70} and {5,9}.
QString receiptLineSums()
{
    return QStringLiteral("SELECT procUpdateSumLogDetLines(array_agg(pk.logid ORDER BY pk.seq, "
                          "i.product), array_agg(i.product ORDER BY pk.seq, i.product), 0, "
                          "'{}'::integer[]) FROM i JOIN pk ON pk.seq = i.seq");
}

// Returns the CTEs and the update that uses them as two separate texts. Free rows of each receipt
// are matched to the pickup's order by product, which counts on an order holding a product on one
// line.
Statement commitPlacements()
{
    // LogDetDetID travels through both price queries as k, so each result finds its row again. The
    // left joins in the update still commit a row for which no price comes back, and repeating the
    // two zero tests there leaves alone a row committed in the meantime.
    const QString committedRows = QStringLiteral(
        "SELECT dd.LogDetDetID, dd.LogID, dd.ProductID, dd.ProductCatID, dd.WarehouseID, "
        "od.OrderDetID, COALESCE(a.MarkupID, 0) AS markup, COALESCE(a.ServiceFeeID, 0) AS fee, "
        "COALESCE(pr.UnitWeight, 0)::float8 AS uw FROM pk "
        "JOIN tblLogDetDet dd ON dd.LogID = pk.logid AND dd.OrderDetID = 0 AND dd.FBODetID = 0 "
        "JOIN tblOrderDet od ON od.OrderID = pk.orderid AND od.ProductID = dd.ProductID "
        "JOIN tblAgency a ON a.AgencyID = pk.agency JOIN tblProduct pr ON pr.ProductID = "
        "dd.ProductID");
    // Each price worked out once per row taken, as the commitment of one row does.
    return {QStringLiteral("t AS MATERIALIZED (") + committedRows
                + QStringLiteral("), pc AS MATERIALIZED (")
                + prices::purchaseCostQuery(QStringLiteral(
                    "SELECT LogDetDetID AS k, markup AS LevelID, LogID, ProductID, "
                    "ProductCatID, WarehouseID FROM t"))
                + QStringLiteral("), sf AS MATERIALIZED (")
                + prices::serviceFeeQuery(QStringLiteral(
                    "SELECT LogDetDetID AS k, fee AS LevelID, LogID, ProductID, ProductCatID, "
                    "WarehouseID FROM t"))
                + QLatin1Char(')'),
            QStringLiteral("UPDATE tblLogDetDet d SET OrderDetID = t.OrderDetID, "
                           "PurchCost = ROUND(pc.v::numeric, 2), ServiceFee = sf.v, Weight = t.uw "
                           "FROM t LEFT JOIN pc ON pc.k = t.LogDetDetID LEFT JOIN sf "
                           "ON sf.k = t.LogDetDetID WHERE d.LogDetDetID = t.LogDetDetID "
                           "AND d.OrderDetID = 0 AND d.FBODetID = 0 RETURNING 1")};
}

// lines is placed inside IN (...) as SQL text, so it may be a subquery or a list of ids, but not
// empty. Rows with a PickedUp date keep it, so a repeated run does not move the date.
QString shippedStamp(const QString &lines)
{
    return QStringLiteral("UPDATE tblLogDetDet SET PickedUp = $4::date, PickedQty = Quantity "
                          "WHERE PickedUp IS NULL AND OrderDetID <> 0 AND OrderDetID IN (")
           + lines + QLatin1Char(')');
}

// The warehouse is repeated once per distinct product to give arrays of equal length: warehouse 2
// with products 5 and 9 becomes {2,2} and two products.
QString availability()
{
    return QStringLiteral("SELECT procUpdateAvailableSet(array_agg($3::integer), "
                          "array_agg(x.product), 1) FROM (SELECT DISTINCT i.product FROM i) x");
}

} // namespace quiv::stock::pickupimport
