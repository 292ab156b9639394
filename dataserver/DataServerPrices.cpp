// Prices of order lines and the values stock carries from its receipt. Read-only; each member is
// one statement, so it needs no transaction of its own. The order line totals use the same
// queries to price every line of an order at once.
#include "dataserver/DataServerCore.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ExpiryOrder.h"
#include "dataserver/PriceRules.h"
#include "dataserver/ServerBasics.h"
#include "dataserver/SqlLiteral.h"

namespace quiv {
namespace prices {
namespace {

// Both halves of the union in receiptLineOf select this same list, so its count, order and types
// must suit each of them. It needs the aliases s for the placement row and d for the receipt line.
// The price queries then read the columns by name through rl or fr.
const QString kReceiptLineColumns =
    QStringLiteral("d.LogID, s.WarehouseID, d.UnitCost, d.UseOverrideSell, d.OverrideSellPrice, "
                   "d.DonorValue, d.ReceivedWeight");

// The receipt line to take a price or donor value from: with LogID 0 the next free placement row
// of the product and category, otherwise any placement row of them on receipt LogID.
QString receiptLineOf()
{
    // The two branches carry opposite guards, i.LogID = 0 and i.LogID <> 0, and each ends in LIMIT
    // 1. So at most one row comes back and joining it cannot multiply the input rows; an empty
    // LogID passes neither guard and finds nothing. The parentheses keep each branch's own ORDER
    // BY and LIMIT from applying to the whole union.
    return QStringLiteral("(") + nextFreePlacement(true) + QStringLiteral(") UNION ALL (SELECT ")
           + kReceiptLineColumns
           + QStringLiteral(
               " FROM tblLogDetDet s JOIN tblLogDet d ON d.LogID = s.LogID "
               "AND d.ProductID = s.ProductID AND d.ProductCatID = s.ProductCatID "
               "WHERE i.LogID <> 0 AND s.LogID = i.LogID AND s.ProductID = i.ProductID "
               "AND s.ProductCatID = i.ProductCatID AND s.WarehouseID = i.WarehouseID LIMIT 1)");
}

} // namespace

// The text refers to an outer row i, so it works only inside a LATERAL join or subquery that
// follows that alias. With sameCategory the placement must match the category, and its quantity is
// not tested; without it any category will do, but the quantity must be above 0.
QString nextFreePlacement(bool sameCategory)
{
    // A placement is free when neither OrderDetID nor FBODetID claims it and its receipt line is
    // not on hold. IS DISTINCT FROM keeps receipts whose LogType is empty, which a plain <> would
    // drop. LogDetDetID closes the sort so that ties on everything before it still give the same
    // row each time.
    return QStringLiteral("SELECT ") + kReceiptLineColumns
           + QStringLiteral(
               " FROM tblLogDetDet s "
               "JOIN tblLogDet d ON d.LogID = s.LogID AND d.ProductID = s.ProductID "
               "AND d.ProductCatID = s.ProductCatID "
               "JOIN tblLog g ON g.LogID = s.LogID "
               "JOIN tblLocation l ON l.LocationID = s.LocationID "
               "WHERE i.LogID = 0 AND s.ProductID = i.ProductID AND s.WarehouseID = i.WarehouseID "
               "AND s.OrderDetID = 0 AND s.FBODetID = 0 AND d.OnHold = 0 "
               "AND g.LogType IS DISTINCT FROM 'PreReceipt' AND ")
           + (sameCategory ? QStringLiteral("s.ProductCatID = i.ProductCatID")
                           : QStringLiteral("s.Quantity > 0"))
           + QStringLiteral(" ORDER BY ") + stockorder::expiryFirst(QStringLiteral("d"))
           + QStringLiteral(", l.LocationType DESC NULLS LAST, "
                            "s.PalletID, s.TransDate ASC NULLS FIRST, s.LogDetDetID LIMIT 1");
}

namespace {

// The service fee per pound of each input row. A row that names its receipt takes that
// receipt's fee; `withoutReceipt` adds the branches for a row that names none (LogID 0) and the
// LATERAL subqueries they read.
QString serviceFeeSelect(const QString &inputs, bool withoutReceipt)
{
    // The default fee of the level, from the df subquery. It is 0 when the level has no row, so it
    // can end every COALESCE below and the result is never NULL.
    const QString dflt = QStringLiteral("df.a");
    // The three places are the receipt, the warehouse and an optional further condition, filled by
    // one arg call each time. The product and the level always come from the input row.
    const QString receiptFee = QStringLiteral(
        "(SELECT sf.Amount FROM tblLogSFee sf WHERE sf.LogID = %1 AND sf.WarehouseID = %2 "
        "AND sf.ProductID = i.ProductID AND sf.ServiceFeeID = i.LevelID%3 LIMIT 1)");
    // The receipt's fee counts only if that receipt also has a line for the product. If it has
    // none, or no fee is recorded for the level, the default applies.
    const QString ownFee =
        QStringLiteral("COALESCE(")
        + receiptFee.arg(QStringLiteral("i.LogID"), QStringLiteral("i.WarehouseID"),
                         QStringLiteral(" AND EXISTS (SELECT 1 FROM tblLogDet d "
                                        "WHERE d.LogID = sf.LogID "
                                        "AND d.ProductID = sf.ProductID)"))
        + QStringLiteral(", ") + dflt + QLatin1Char(')');
    // The first matching WHEN wins: a category that charges no fee gives 0 even if the product has
    // an override, and an override beats any receipt fee. A missing category or override row
    // leaves its comparison NULL, so the CASE goes on to the next test.
    QString text = QStringLiteral("SELECT i.k, (CASE "
                                  "WHEN cat.ChargeServiceFee = 0 THEN 0 "
                                  "WHEN px.UseOverride <> 0 THEN COALESCE(px.OverrideAmount, 0) ");
    // For LogID 0 the fee comes from the receipt of the next free placement, else from the older
    // line in ol. When neither is found, the fee look-up compares with NULL, finds nothing and the
    // default remains.
    if (withoutReceipt)
        text += QStringLiteral("WHEN i.LogID <> 0 THEN ") + ownFee
                + QStringLiteral(" WHEN fr.LogID IS NOT NULL THEN COALESCE(")
                + receiptFee.arg(QStringLiteral("fr.LogID"), QStringLiteral("fr.WarehouseID"),
                                 QString())
                + QStringLiteral(", ") + dflt + QStringLiteral(") ELSE COALESCE(")
                + receiptFee.arg(QStringLiteral("ol.LogID"), QStringLiteral("ol.WarehouseID"),
                                 QString())
                + QStringLiteral(", ") + dflt + QStringLiteral(")");
    else
        // A row whose LogID is empty has no receipt fee either: the default, as above.
        text += QStringLiteral("ELSE ") + ownFee;
    // The inputs must supply k, LevelID, LogID, ProductID, ProductCatID and WarehouseID. The df
    // subquery yields exactly one row, so the CROSS JOIN neither drops nor repeats an input row.
    text += QStringLiteral(" END)::float8 AS v FROM (") + inputs
            + QStringLiteral(
                ") i "
                "LEFT JOIN tblProductCat cat ON cat.ProductCatID = i.ProductCatID "
                "LEFT JOIN tblProductXServFee px ON px.ProductID = i.ProductID "
                "AND px.ServiceFeeID = i.LevelID "
                "CROSS JOIN LATERAL (SELECT COALESCE((SELECT DefaultAmount FROM tblServiceFee "
                "WHERE ServiceFeeID = i.LevelID LIMIT 1), 0) AS a) df");
    // These joins must follow i, and ol must follow fr, because each LATERAL reads the aliases
    // before it. The ol look-up gives a row only when fr found none.
    if (withoutReceipt)
        text += QStringLiteral(" LEFT JOIN LATERAL (") + nextFreePlacement(false)
                + QStringLiteral(
                    ") fr ON true "
                    // No free stock: the oldest undated receipt line that still has stock
                    // available.
                    "LEFT JOIN LATERAL (SELECT d.LogID, g.WarehouseID FROM tblLogDet d "
                    "JOIN tblLog g ON g.LogID = d.LogID WHERE i.LogID = 0 AND fr.LogID IS NULL "
                    "AND d.ProductID = i.ProductID AND g.WarehouseID = i.WarehouseID "
                    "AND d.SumAvailable > 0 AND d.ExpireDate IS NULL "
                    "ORDER BY d.ReceivedDate NULLS LAST, d.LogID LIMIT 1) ol ON true");
    return text;
}

// The price per unit of each input row, its receipt line `rl` joined by `receiptLine`.
QString purchaseCostSelect(const QString &inputs, const QString &receiptLine)
{
    // A missing receipt line or an empty cost counts as 0, so every markup on it is 0 as well.
    const QString uc = QStringLiteral("COALESCE(rl.UnitCost, 0)");
    // The order of the tests decides the price. With a cost of 2.00, a receipt markup of 10
    // percent gives 2.20 and wins over the level's own 25 percent, which would give 2.50. A
    // category that charges markup, with no receipt markup and no tblMarkup row for the level,
    // gives 0 and not the bare cost. The override prices are taken as they stand, without markup.
    return sql::compose(
               QStringLiteral(
                   "SELECT i.k, (CASE "
                   "WHEN cat.ProductCatID IS NOT NULL AND cat.ChargePurchaseCost = 0 THEN 0 "
                   "WHEN rl.UseOverrideSell <> 0 THEN COALESCE(rl.OverrideSellPrice, 0) "
                   "WHEN p.UseOverrideUnitCost <> 0 THEN COALESCE(p.OverrideUnitCost, 0) "
                   // A category without a row charges its cost but no markup.
                   "WHEN COALESCE(cat.ChargeMarkup, 0) = 0 THEN %1 "
                   "WHEN lm.OverridePercent IS NOT NULL THEN %1 * (1 + lm.OverridePercent / 100.0) "
                   "WHEN mk.MarkupID IS NULL THEN 0 "
                   "WHEN mk.UseProductMarkup <> 0 THEN %1 * (1 + COALESCE(p.MarkupPercent, 0) / "
                   "100.0) "
                   "ELSE %1 * (1 + COALESCE(mk.Percent, 0) / 100.0) END)::float8 AS v FROM ("),
               {uc})
           + inputs
           + QStringLiteral(") i "
                            "LEFT JOIN tblProductCat cat ON cat.ProductCatID = i.ProductCatID "
                            "LEFT JOIN tblProduct p ON p.ProductID = i.ProductID "
                            "LEFT JOIN tblMarkup mk ON mk.MarkupID = i.LevelID ")
           + receiptLine
           + QStringLiteral(" LEFT JOIN LATERAL (SELECT m.OverridePercent FROM tblLogMarkup m "
                            "WHERE m.LogID = rl.LogID AND m.WarehouseID = i.WarehouseID "
                            "AND m.ProductID = i.ProductID AND m.MarkupID = i.LevelID LIMIT 1) lm "
                            "ON true");
}

} // namespace

// The arguments are SQL expressions, pasted in as column names or parameters. With a highest
// default of 0.15, a product override of 0.10 and a receipt fee of 0.12 the result is 0.12, or
// 0.10 without the receipt fee. If tblServiceFee holds no default amount at all, the result is 0
// whatever the other sources say.
QString logServiceFeeOf(const QString &logID, const QString &productID, const QString &warehouseID)
{
    // The category's flag, then each later source that has a value replaces the earlier one.
    return sql::compose(
        QStringLiteral("(SELECT (CASE WHEN x.flag = 0 THEN 0 WHEN x.levels IS NULL THEN 0 "
                       "ELSE COALESCE(x.receipt, x.product, x.levels) END)::float8 FROM (SELECT "
                       "(SELECT c.ChargeServiceFee FROM tblProduct p JOIN tblProductCat c "
                       "ON c.ProductCatID = p.ProductCatID WHERE p.ProductID = %2) AS flag, "
                       "(SELECT MAX(DefaultAmount) FROM tblServiceFee) AS levels, "
                       "(SELECT MAX(OverrideAmount) FROM tblProductXServFee WHERE ProductID = %2 "
                       "AND UseOverride <> 0) AS product, "
                       "(SELECT MAX(Amount) FROM tblLogSFee WHERE LogID = %1 AND ProductID = %2 "
                       "AND WarehouseID = %3) AS receipt) x)"),
        {logID, productID, warehouseID});
}

QString logUnitCostOf(const QString &productID, const QString &productCatID, const QString &logID)
{
    // The one-row subquery gives the LEFT JOINs something to hang on, so an unknown product or
    // category yields 0 and not NULL. Testing d.LogID tells a missing receipt line, which falls
    // back to the product default, from a line with an empty cost, which counts as 0.
    return sql::compose(
        QStringLiteral("(SELECT (CASE WHEN c.ProductCatID IS NOT NULL AND c.ChargePurchaseCost = 0 "
                       "THEN 0 WHEN %3 <> 0 AND d.LogID IS NOT NULL THEN COALESCE(d.UnitCost, 0) "
                       "WHEN p.UseDefaultRecpt <> 0 THEN COALESCE(p.DefaultUnitCost, 0) ELSE 0 "
                       "END)::float8 FROM (SELECT 1) one "
                       "LEFT JOIN tblProductCat c ON c.ProductCatID = %2 "
                       "LEFT JOIN tblProduct p ON p.ProductID = %1 "
                       "LEFT JOIN tblLogDet d ON d.LogID = %3 AND d.ProductID = %1 "
                       "AND d.ProductCatID = %2)"),
        {productID, productCatID, logID});
}

// Rows with LogID 0 are priced from stock found in the warehouse, so the result can change as
// placements are taken.
QString serviceFeeQuery(const QString &inputs) { return serviceFeeSelect(inputs, true); }

QString purchaseCostQuery(const QString &inputs)
{
    // LATERAL is needed because the receipt line look-up reads the columns of i. ON true keeps an
    // input row that has no receipt line, which is then priced with a cost of 0.
    return purchaseCostSelect(inputs, QStringLiteral("LEFT JOIN LATERAL (") + receiptLineOf()
                                          + QStringLiteral(") rl ON true"));
}

// For inputs that already name their receipt: no stock is searched, and a row without a matching
// receipt fee takes the level's default.
QString placementServiceFeeQuery(const QString &inputs) { return serviceFeeSelect(inputs, false); }

QString placementPurchaseCostQuery(const QString &inputs)
{
    // The row itself is a placement of its receipt line at its warehouse: the line is the one
    // the look-up by placement would find.
    return purchaseCostSelect(inputs, QStringLiteral("LEFT JOIN tblLogDet rl ON rl.LogID = i.LogID "
                                                     "AND rl.ProductID = i.ProductID "
                                                     "AND rl.ProductCatID = i.ProductCatID"));
}

} // namespace prices

namespace {

// One input row of the pricing queries, its values $1 to $5 (see inputValues).
const QString kOneInput = QStringLiteral(
    "SELECT 0 AS k, $1::integer AS LevelID, $2::integer AS LogID, $3::integer AS ProductID, "
    "$4::integer AS ProductCatID, $5::integer AS WarehouseID");

QList<Variant> inputValues(long level, long log, long product, long category, long warehouse)
{
    // The order must match $1 to $5 in kOneInput: level, receipt, product, category, warehouse.
    // All five are integers, so a swapped pair would go unnoticed by the database.
    return {qint64(level), qint64(log), qint64(product), qint64(category), qint64(warehouse)};
}

// A read-only statement of the prices, prepared once per connection and sent with its values;
// like GetRst_Static, tried once more on a new connection when the old one was lost outside a
// transaction.
Recordset read(PgConnection &c, const QString &statement, const QList<Variant> &values)
{
    try {
        return c.queryPrepared(statement, values);
    } catch (const DataServerError &e) {
        // The tests run left to right, so reconnect is tried only for a lost connection outside a
        // transaction. Inside one, a new connection would not have the transaction's earlier work,
        // and the caller has to see the failure.
        if (e.kind() != ErrorKind::ConnectionLost || c.transactionDepth() > 0 || !c.reconnect())
            throw;
        // This second attempt stands outside the try block, so a further failure goes to the
        // caller and there is no endless retry. Repeating is harmless because the statement only
        // reads.
        return c.queryPrepared(statement, values);
    }
}

} // namespace

double DataServerCore::Get_OrderServiceFee(const long &ServiceFeeID, const long &LogID,
                                           const long &ProductID, const long &ProductCatID,
                                           const long &WarehouseID)
{
    try {
        // The query gives one row for the single input even when the product or category is
        // unknown, so v can be read without testing for an empty result.
        Recordset r = read(connection(), prices::serviceFeeQuery(kOneInput),
                           inputValues(ServiceFeeID, LogID, ProductID, ProductCatID, WarehouseID));
        return r.Fields(QStringLiteral("v")).toDouble();
    } catch (const DataServerError &e) {
        // No return follows, so the function relies on raiseAs to throw.
        raiseAs(e, kSource);
    }
}

double DataServerCore::Get_OrderPurchCost(const long &AgencyMarkupID, const long &LogID,
                                          const long &ProductID, const long &ProductCatID,
                                          const long &WarehouseID)
{
    try {
        // The markup level travels in the LevelID column, which this query matches against
        // tblMarkup and tblLogMarkup, where the service fee query matches it against the fee
        // tables.
        Recordset r =
            read(connection(), prices::purchaseCostQuery(kOneInput),
                 inputValues(AgencyMarkupID, LogID, ProductID, ProductCatID, WarehouseID));
        return r.Fields(QStringLiteral("v")).toDouble();
    } catch (const DataServerError &e) {
        raiseAs(e, kSource);
    }
}

double DataServerCore::Get_LogUnitCost(const long &lngProductID, const long &lngProductCatID,
                                       long lngLogID)
{
    // A receipt line's own cost wins over the product default, even when it is 0.
    static const QString cost = QStringLiteral("SELECT ")
                                + prices::logUnitCostOf(QStringLiteral("$1::integer"),
                                                        QStringLiteral("$2::integer"),
                                                        QStringLiteral("$3::integer"));
    // The values go product, category, receipt, unlike Get_LogServiceFee, where the receipt comes
    // first. The result column has no name of its own, hence the read by position.
    return read(connection(), cost,
                {qint64(lngProductID), qint64(lngProductCatID), qint64(lngLogID)})
        .Fields(0)
        .toDouble();
}

double DataServerCore::Get_LogServiceFee(long lngLogID, long lngProductID, long lngWarehouseID)
{
    static const QString fee = QStringLiteral("SELECT ")
                               + prices::logServiceFeeOf(QStringLiteral("$1::integer"),
                                                         QStringLiteral("$2::integer"),
                                                         QStringLiteral("$3::integer"));
    return read(connection(), fee, {qint64(lngLogID), qint64(lngProductID), qint64(lngWarehouseID)})
        .Fields(0)
        .toDouble();
}

// Returns the donor value per pound and sets dblDonorValue to the value of one unit. The sources
// are tried in order: the product's own value, then nothing for purchased goods, then the PrSecHar
// code's amount, then the food bank's current value.
double DataServerCore::Get_DonorValuePerPound(long lngProductID, double &dblDonorValue)
{
    // SecHar tells whether a code row was found at all, which an Amount of 0 could not show. The
    // current value comes from the row with the lowest FoodBankID, or is 0 if the table is empty.
    Recordset r = read(
        connection(),
        QStringLiteral(
            "SELECT COALESCE(p.UnitWeight, 0) AS UnitWeight, "
            "COALESCE(p.DefaultDonorValue, 0) AS DefaultDonorValue, p.UseProductDV, "
            "COALESCE(c.Purchased, 0) AS Purchased, h.CodeID IS NOT NULL AS SecHar, "
            "h.UseSecHarDV, COALESCE(h.Amount, 0)::float8 AS Amount, "
            "COALESCE((SELECT CurrentValue FROM tblFoodBank ORDER BY FoodBankID LIMIT 1), 0) "
            "AS CurrentValue "
            "FROM tblProduct p LEFT JOIN tblProductCat c ON c.ProductCatID = p.ProductCatID "
            "LEFT JOIN LATERAL (SELECT x.CodeID, x.UseSecHarDV, x.Amount FROM tblCodeXGLAcct x "
            "WHERE x.CodeTypeID = 'PrSecHar' AND x.CodeID = p.SecHarvType LIMIT 1) h ON true "
            "WHERE p.ProductID = $1"),
        {qint64(lngProductID)});
    // The product must exist: Fields raises "no current record" otherwise.
    const double unitWeight = r.Fields(QStringLiteral("UnitWeight")).toDouble();
    if (r.Fields(QStringLiteral("UseProductDV")).toLong() != 0) {
        dblDonorValue = r.Fields(QStringLiteral("DefaultDonorValue")).toDouble();
        // A default donor value of 24 on a unit weight of 12 gives 2 per pound. Without a weight
        // the result is 0, though dblDonorValue still holds the product's value.
        return unitWeight > 0 ? dblDonorValue / unitWeight : 0.0;
    }
    // Here dblDonorValue keeps whatever the caller passed in.
    if (r.Fields(QStringLiteral("Purchased")).toLong() != 0)
        return 0.0;
    if (r.Fields(QStringLiteral("SecHar")).toBool()) {
        const double amount = r.Fields(QStringLiteral("Amount")).toDouble();
        dblDonorValue = unitWeight * amount;
        // Without this flag the code's amount is not used: the lines below replace dblDonorValue
        // with the value based on the current rate.
        if (r.Fields(QStringLiteral("UseSecHarDV")).toLong() != 0)
            return amount;
    }
    // With a unit weight of 10 and a current value of 1.5, dblDonorValue becomes 15 and 1.5 is
    // returned.
    const double current = r.Fields(QStringLiteral("CurrentValue")).toDouble();
    dblDonorValue = unitWeight * current;
    return current;
}

double DataServerCore::Get_OrderDVPC(const long &lngLogID, const long &lngProductID,
                                     const long &lngProductCatID, const long &lngWarehouseID)
{
    try {
        // A purchased category gives the line's donor value undivided, while others get it per
        // pound received: 300 over 120 pounds gives 2.5. A missing line, or a weight that is empty
        // or 0, gives 0, which also keeps the division from failing. The level is passed as 0
        // because this query does not read it.
        Recordset r = read(
            connection(),
            QStringLiteral("SELECT (CASE WHEN rl.LogID IS NULL THEN 0 "
                           "WHEN COALESCE(cat.Purchased, 0) <> 0 THEN COALESCE(rl.DonorValue, 0) "
                           "WHEN rl.ReceivedWeight > 0 THEN rl.DonorValue / rl.ReceivedWeight "
                           "ELSE 0 END)::float8 AS v FROM (")
                + kOneInput
                + QStringLiteral(") i LEFT JOIN tblProductCat cat ON cat.ProductCatID = "
                                 "i.ProductCatID LEFT JOIN LATERAL (")
                + prices::receiptLineOf() + QStringLiteral(") rl ON true"),
            inputValues(0, lngLogID, lngProductID, lngProductCatID, lngWarehouseID));
        return r.Fields(QStringLiteral("v")).toDouble();
    } catch (const DataServerError &e) {
        raiseAs(e, kSource);
    }
}

} // namespace quiv
