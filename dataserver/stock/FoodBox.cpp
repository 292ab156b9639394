// Component stock of food-box orders: free placement rows tied to the order's lines in pick
// order (the last one split), component choices by priority, then the bulk products they are
// made from; and the stock untied again.
#include "dataserver/DataServerError.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"
#include "platform/dialogs/Dialogs.h"

#include <algorithm>
#include <cmath>

namespace quiv {
namespace {

using stock::n;

// The commit cannot be done: everything this call tied is rolled back, then the text is shown.
struct Refusal
{
    QString text;
};

const QString kShort = QStringLiteral("There is not enough product to complete this Food Box "
                                      "order. Run the Analyze report and make corrections!");

DataServerError raised(const DataServerError &e)
{
    return e.source() == DataServerStock::kSource ? e : e.withSource(DataServerStock::kSource);
}

// Whole numbers as the quantities are kept: halves to the even neighbour.
long whole(double value) { return long(std::nearbyint(value)); }

// Free stock: not on an agency order, not tied to a food-box line, nothing on hold, received.
const QString kFree = QStringLiteral(
    "dd.Quantity > 0 AND dd.OrderDetID = 0 AND COALESCE(dd.FBODetID, 0) = 0 AND dd.OnHold = 0 "
    "AND ld.OnHold = 0 AND loc.OnHold = 0 AND g.LogType <> 'PreReceipt'");
const QString kFreeFrom = QStringLiteral(
    "tblLogDetDet dd JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID "
    "AND ld.ProductCatID = dd.ProductCatID JOIN tblLog g ON g.LogID = dd.LogID "
    "JOIN tblLocation loc ON loc.LocationID = dd.LocationID");

// Pick order. Undated stock goes after every dated row: a fixed stand-in date would ship it
// first once that date has passed.
QString pickOrder(bool usePickLocations)
{
    if (!usePickLocations)
        return QStringLiteral("ld.ExpireDate ASC NULLS LAST, ld.ReceivedDate ASC NULLS FIRST, "
                              "dd.LogDetDetID");
    return QStringLiteral("CASE WHEN loc.LocationType = 'Pick' THEN 1 "
                          "WHEN loc.LocationType = 'BULK' THEN 2 ELSE 3 END, "
                          "ld.ExpireDate ASC NULLS LAST, loc.LocationType DESC NULLS LAST, "
                          "dd.PalletID, dd.TransDate ASC NULLS FIRST, dd.LogDetDetID");
}

// One call that takes the stock locks of the given (warehouse, product) pairs in the lock order.
QString stockLocks(QList<stock::LinePair> keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QStringList calls;
    for (const stock::LinePair &k : keys)
        calls << stock::lockStock(k.first, k.second);
    return calls.join(QStringLiteral("; "));
}

// Why a component cannot be counted in units of its make-from product.
QString makeFromRefusal(const QString &ref, double weight, const QString &makeFromRef,
                        double makeFromWeight)
{
    if (weight <= 0 || makeFromWeight <= 0)
        return QStringLiteral("The unit weight of %1 is 0: %2 cannot be made from %3. Correct "
                              "the unit weight and commit again.")
            .arg(weight <= 0 ? ref : makeFromRef, ref, makeFromRef);
    return QStringLiteral("%1 cannot be made from %2: a unit of %2 weighs less than half a unit "
                          "of %1. Correct the unit weights and commit again.")
        .arg(ref, makeFromRef);
}

} // namespace

long DataServerStock::RoundUp(double dblNumber)
{
    // Rounded to four places first, so that 2.00004 is 2; counted in ten-thousandths.
    const double scaled = std::nearbyint(dblNumber * 10000.0);
    return long(std::ceil(scaled / 10000.0));
}

struct DataServerStock::FoodBoxRun
{
    QStringList columns; // of tblLogDetDet but its key, for the split-off rest
    bool usePickLocations = false;
    QSet<stock::LinePair> touched;
};

void DataServerStock::prepareFoodBoxRun(FoodBoxRun &run)
{
    Recordset columns;
    GetRst_Static(stock::placementColumnsQuery(), columns);
    run.columns.clear();
    for (; !columns.eof(); columns.MoveNext())
        run.columns << columns.Fields(0).toString();
    Recordset settings;
    GetRst_Static(QStringLiteral("SELECT UsePickLocations FROM tblFoodBank ORDER BY FoodBankID "
                                 "LIMIT 1"),
                  settings);
    run.usePickLocations = !settings.eof() && settings.Fields(0).toLong() != 0;
    run.touched.clear();
}

void DataServerStock::tieFoodBoxStock(FoodBoxRun &run, long lngFBODetID, long lngProductID,
                                      long lngWarehouseID, long &lngQuantity, long lngLogID)
{
    if (lngQuantity <= 0)
        return;
    const QString need = n(lngQuantity);
    QString where = QStringLiteral("dd.ProductID = %1 AND dd.WarehouseID = %2 AND ")
                        .arg(n(lngProductID), n(lngWarehouseID))
                    + kFree;
    if (lngLogID != 0)
        where += QStringLiteral(" AND dd.LogID = ") + n(lngLogID);

    // The rest of a split row is a copy of every column as it was read, untied, with what is
    // left over.
    QStringList values;
    for (const QString &column : run.columns)
        values << (column == QLatin1String("quantity") ? QStringLiteral("t.Quantity - t.Take")
                                                       : QStringLiteral("s.") + column);

    const QString statement =
        QStringLiteral("WITH c AS (SELECT dd.LogDetDetID, dd.LogID, dd.ProductID, dd.Quantity, "
                       "ROW_NUMBER() OVER (ORDER BY ")
        + pickOrder(run.usePickLocations) + QStringLiteral(") AS Seq FROM ") + kFreeFrom
        + QStringLiteral(" WHERE ") + where
        + QStringLiteral(
              "), r AS (SELECT c.*, COALESCE(SUM(c.Quantity) OVER (ORDER BY c.Seq ROWS BETWEEN "
              "UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS Before FROM c), "
              "t AS (SELECT r.*, LEAST(r.Quantity, %1 - r.Before) AS Take FROM r "
              "WHERE r.Before < %1), "
              "u AS (UPDATE tblLogDetDet d SET FBODetID = %2, Quantity = t.Take FROM t "
              "WHERE d.LogDetDetID = t.LogDetDetID AND d.OrderDetID = 0 "
              "AND COALESCE(d.FBODetID, 0) = 0 AND d.Quantity = t.Quantity "
              "RETURNING d.LogDetDetID), rest AS (INSERT INTO tblLogDetDet (")
              .arg(need, n(lngFBODetID))
        + run.columns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ")
        + values.join(QStringLiteral(", "))
        + QStringLiteral(" FROM tblLogDetDet s JOIN t ON t.LogDetDetID = s.LogDetDetID "
                         "JOIN u ON u.LogDetDetID = t.LogDetDetID WHERE t.Take < t.Quantity "
                         "RETURNING 1) "
                         "SELECT t.LogID, t.ProductID, t.Take, u.LogDetDetID IS NOT NULL AS Done, "
                         "(SELECT count(*) FROM rest) AS Split FROM t LEFT JOIN u "
                         "ON u.LogDetDetID = t.LogDetDetID ORDER BY t.Seq");
    Recordset taken;
    GetRst_Static(statement, taken);
    long tied = 0;
    for (; !taken.eof(); taken.MoveNext()) {
        // The stock lock keeps other stock writers off; a row changed anyway runs it all again.
        if (!taken.Fields(QStringLiteral("Done")).toBool())
            throw stock::stockChanged(QStringLiteral("committed"));
        tied += long(taken.Fields(QStringLiteral("Take")).toLong());
        run.touched.insert({taken.Fields(QStringLiteral("LogID")).toLong(),
                            taken.Fields(QStringLiteral("ProductID")).toLong()});
    }
    lngQuantity -= tied;
}

void DataServerStock::AllocateFBOStock(const QString &strMode, long lngFBODetID, long lngProductID,
                                       long lngProductCatID, long lngWarehouseID, long &lngQuantity,
                                       long lngLogID)
{
    Q_UNUSED(strMode);         // always "FoodBox"
    Q_UNUSED(lngProductCatID); // rows of the product in any category qualify
    try {
        if (lngFBODetID <= 0)
            throw DataServerError(err::InvalidProcedureCall, kSource,
                                  QStringLiteral("Food box order line %1 is no line to commit "
                                                 "stock to.")
                                      .arg(lngFBODetID));
        long left = lngQuantity;
        perform(connection(), [&] {
            left = lngQuantity;
            FoodBoxRun run;
            prepareFoodBoxRun(run);
            Execute_SQL(stock::lockStock(lngWarehouseID, lngProductID));
            tieFoodBoxStock(run, lngFBODetID, lngProductID, lngWarehouseID, left, lngLogID);
            const QString sums = stock::lineSums(run.touched);
            if (!sums.isEmpty())
                Execute_SQL(sums);
        });
        lngQuantity = left;
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

bool DataServerStock::CommitFBO(long lngFBOID, long lngBoxes)
{
    PgConnection &c = connection();
    const bool nested = c.transactionDepth() > 0;
    try {
        perform(c, [&] {
            Recordset order;
            GetRst_Static(QStringLiteral("SELECT FBOID, WarehouseID FROM tblFBO WHERE FBOID = ")
                              + n(lngFBOID),
                          order);
            if (order.eof())
                throw DataServerError(
                    err::NoCurrentRecord, kSource,
                    QStringLiteral("Food box order %1 is not on file.").arg(lngFBOID));
            const long warehouse = long(order.Fields(QStringLiteral("WarehouseID")).toLong());

            // Every line with its choices, by priority (a choice without one first).
            Recordset choices;
            GetRst_Static(
                QStringLiteral(
                    "SELECT l.FBODetID, b.Description, COALESCE(b.QuantityPer, 0) AS QuantityPer, "
                    "ch.ProductID, ch.ProductCatID, ch.MakeFromProductID, "
                    "ch.MakeFromProductCatID, COALESCE(p.UnitWeight, 0) AS UnitWeight, "
                    "COALESCE(m.UnitWeight, 0) AS MakeFromUnitWeight, p.ProductRef, "
                    "m.ProductRef AS MakeFromRef FROM tblFBODet l "
                    "JOIN tblBOMDet b ON b.BOMDetID = l.BOMDetID "
                    "LEFT JOIN (tblBOMDetDet ch JOIN tblProduct p ON p.ProductID = ch.ProductID) "
                    "ON ch.BOMDetID = l.BOMDetID "
                    "LEFT JOIN tblProduct m ON m.ProductID = ch.MakeFromProductID "
                    "WHERE l.FBOID = %1 ORDER BY l.FBODetID, ch.Priority ASC NULLS FIRST, "
                    "ch.ProductID")
                    .arg(n(lngFBOID)),
                choices);

            struct Choice
            {
                long product = 0;
                long makeFrom = 0; // 0: none
                double unitWeight = 0;
                double makeFromUnitWeight = 0;
                QString ref, makeFromRef;
            };
            struct Line
            {
                long id = 0;
                QString description;
                double quantityPer = 0;
                QList<Choice> choices;
            };
            QList<Line> lines;
            QList<stock::LinePair> products;
            for (; !choices.eof(); choices.MoveNext()) {
                const long id = long(choices.Fields(QStringLiteral("FBODetID")).toLong());
                if (lines.isEmpty() || lines.last().id != id)
                    lines.append({id,
                                  choices.Fields(QStringLiteral("Description")).toString(),
                                  choices.Fields(QStringLiteral("QuantityPer")).toDouble(),
                                  {}});
                if (choices.Fields(QStringLiteral("ProductID")).isNull())
                    continue;
                Choice ch;
                ch.product = long(choices.Fields(QStringLiteral("ProductID")).toLong());
                const Variant makeFrom = choices.Fields(QStringLiteral("MakeFromProductID"));
                ch.makeFrom = makeFrom.isNull() ? 0 : long(makeFrom.toLong());
                ch.unitWeight = choices.Fields(QStringLiteral("UnitWeight")).toDouble();
                ch.makeFromUnitWeight =
                    choices.Fields(QStringLiteral("MakeFromUnitWeight")).toDouble();
                ch.ref = choices.Fields(QStringLiteral("ProductRef")).toString();
                ch.makeFromRef = choices.Fields(QStringLiteral("MakeFromRef")).toString();
                lines.last().choices.append(ch);
                products << stock::LinePair{warehouse, ch.product};
                if (ch.makeFrom != 0)
                    products << stock::LinePair{warehouse, ch.makeFrom};
            }

            // Every product the commit may take, locked up front in the lock order.
            if (!products.isEmpty())
                Execute_SQL(stockLocks(products));
            FoodBoxRun run;
            prepareFoodBoxRun(run);

            for (const Line &line : lines) {
                long need = whole(line.quantityPer * double(lngBoxes));
                if (line.choices.isEmpty())
                    throw Refusal{QStringLiteral("There are no products assigned to ")
                                  + line.description + QLatin1Char('.')};
                for (const Choice &ch : line.choices) {
                    if (need < 1)
                        break;
                    tieFoodBoxStock(run, line.id, ch.product, warehouse, need, 0);
                }
                for (const Choice &ch : line.choices) {
                    if (need <= 0)
                        break;
                    if (ch.makeFrom == 0)
                        throw Refusal{kShort};
                    const long ratio =
                        ch.unitWeight > 0 ? whole(ch.makeFromUnitWeight / ch.unitWeight) : 0;
                    if (ratio <= 0)
                        throw Refusal{makeFromRefusal(ch.ref, ch.unitWeight, ch.makeFromRef,
                                                      ch.makeFromUnitWeight)};
                    const long asked = RoundUp(double(need) / double(ratio));
                    long notFound = asked;
                    tieFoodBoxStock(run, line.id, ch.makeFrom, warehouse, notFound, 0);
                    if (notFound < 1) {
                        need = 0;
                        break;
                    }
                    need -= whole(ch.makeFromUnitWeight * double(asked - notFound) / ch.unitWeight);
                }
                if (need > 0)
                    throw Refusal{kShort};
            }

            const QString sums = stock::lineSums(run.touched);
            if (!sums.isEmpty())
                Execute_SQL(sums);
            long fbo = lngFBOID;
            Update_Sum_FBO(fbo);
        });
        return true;
    } catch (const Refusal &refusal) {
        // Rolled back: this call tied nothing; what the order held before stays.
        if (nested)
            throw DataServerError(kFoodBoxRefusal, kSource, refusal.text);
        dialogs().inform(refusal.text, {}, Dialogs::Icon::Critical);
        return false;
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

bool DataServerStock::CheckFBOStock(long lngFBOID, long lngBoxes)
{
    try {
        Recordset shortLines;
        GetRst_Static(
            QStringLiteral(
                "SELECT b.BOMDetID, b.QuantityPer * %1::numeric AS Required, "
                "COALESCE(SUM(fr.Quantity), 0) AS SumAvailable FROM tblFBO f "
                "JOIN tblBOMDet b ON b.ParentProductID = f.ParentProductID AND b.QuantityPer > 0 "
                "JOIN tblBOMDetDet ch ON ch.BOMDetID = b.BOMDetID "
                "JOIN tblProduct p ON p.ProductID = ch.ProductID "
                "LEFT JOIN (SELECT dd.ProductID, dd.WarehouseID, dd.Quantity FROM ")
                    .arg(n(lngBoxes))
                + kFreeFrom + QStringLiteral(" WHERE ") + kFree
                + QStringLiteral(
                      ") fr ON fr.ProductID = ch.ProductID AND fr.WarehouseID = f.WarehouseID "
                      "WHERE f.FBOID = %1 GROUP BY b.BOMDetID, b.QuantityPer "
                      "HAVING b.QuantityPer * %2::numeric > COALESCE(SUM(fr.Quantity), 0)")
                      .arg(n(lngFBOID), n(lngBoxes)),
            shortLines);
        return shortLines.eof();
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

void DataServerStock::ReleaseFBOStock(long lngFBOID)
{
    try {
        perform(connection(), [&] {
            const QString tied =
                QStringLiteral("FROM tblLogDetDet dd JOIN tblFBODet l ON l.FBODetID = dd.FBODetID "
                               "WHERE l.FBOID = %1 AND dd.OrderDetID = 0")
                    .arg(n(lngFBOID));
            Recordset keys;
            GetRst_Static(QStringLiteral("SELECT DISTINCT COALESCE(dd.WarehouseID, 0), "
                                         "dd.ProductID ")
                              + tied,
                          keys);
            if (keys.eof())
                return;
            QList<stock::LinePair> products;
            for (; !keys.eof(); keys.MoveNext())
                products << stock::LinePair{keys.Fields(0).toLong(), keys.Fields(1).toLong()};
            Execute_SQL(stockLocks(products));

            // Rows on an agency order line stay with the order line.
            Recordset freed;
            GetRst_Static(QStringLiteral("UPDATE tblLogDetDet d SET FBODetID = 0 FROM tblFBODet l "
                                         "WHERE l.FBODetID = d.FBODetID AND l.FBOID = %1 "
                                         "AND d.OrderDetID = 0 RETURNING d.LogID, d.ProductID")
                              .arg(n(lngFBOID)),
                          freed);
            QSet<stock::LinePair> pairs;
            for (; !freed.eof(); freed.MoveNext())
                pairs.insert({freed.Fields(0).toLong(), freed.Fields(1).toLong()});
            const QString sums = stock::lineSums(pairs);
            if (!sums.isEmpty())
                Execute_SQL(sums);
        });
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

} // namespace quiv
