/*
 * Builds the SQL text and the errors that the stock code shares; most functions return a statement
 * for others to run, and a few go to the database themselves. Values travel either in a Binds,
 * which must be sent along with the text built from it, or behind fixed placeholders from $1 on
 * that the caller fills in order. Sets of keys go to the database as parallel arrays. Changes to
 * one warehouse and product are kept apart by an advisory lock whose name is put together both in
 * C++ and in SQL, and the two forms must agree.
 */
#include "dataserver/stock/StockSql.h"

#include "dataserver/JsonRows.h"
#include "dataserver/KeyArray.h"
#include "dataserver/ServerBasics.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/DataServerStock.h"

#include <algorithm>
#include <tuple>

namespace quiv::stock {

// An error that already bears the stock source passes through unchanged, so wrapping it at several
// levels does no harm; another one gets that source in place of its own.
DataServerError raised(const DataServerError &e)
{
    return e.source() == DataServerStock::kSource ? e : e.withSource(DataServerStock::kSource);
}

DataServerError missingRecord(const QString &what)
{
    return DataServerError(err::NoCurrentRecord, DataServerStock::kSource, what);
}

// The three numbers are the full key of a receipt line: the same product may stand on one receipt
// in several categories.
DataServerError missingReceiptLine(qint64 logID, qint64 productID, qint64 productCatID)
{
    return missingRecord(QStringLiteral("Receipt %1 has no line of product %2 in category %3.")
                             .arg(logID)
                             .arg(productID)
                             .arg(productCatID));
}

// Gives a value as SQL text. Only a null becomes NULL; an empty value takes the whole-number path
// with longs and booleans. The remaining types are read as doubles.
QString num(const Variant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.type()) {
    case Variant::Type::Long:
    case Variant::Type::Boolean:
    case Variant::Type::Empty:
        return sql::number(value.toLong());
    default:
        return sql::number(value.toDouble());
    }
}

namespace {

// Advisory locks are per database; the schema keeps two business databases apart.
QString lockCall(const QString &nameExpr)
{
    // The name is hashed to the 64-bit key the lock function takes. The inner brackets keep an
    // expression with operators of its own together when the schema is put in front. The lock is
    // held until the transaction ends and cannot be given back earlier, so outside a transaction
    // it would protect nothing beyond its own statement.
    return QStringLiteral("pg_advisory_xact_lock(hashtextextended(current_schema() || ':' || (")
           + nameExpr + QStringLiteral("), 0))");
}

} // namespace

QString lockName(const QString &name)
{
    // The name is plain text here and is quoted as a literal.
    return QStringLiteral("SELECT ") + lockCall(sql::text(name));
}

QString lockNamed(const QString &nameExpr)
{
    // Takes an SQL expression, not a name: plain text passed here would be read as SQL.
    return QStringLiteral("SELECT ") + lockCall(nameExpr);
}

PgConnection::Statement lockStatement(const QString &name)
{
    // The text is the same for each name, which goes in as $1, so one prepared statement can serve
    // them all. The key comes out the same as from lockName, so the two forms exclude each other.
    static const QString text = lockNamed(QStringLiteral("$1::text"));
    return {text, {name}};
}

Recordset runStatements(DataServerCore &core, const QList<PgConnection::Statement> &statements)
{
    return underSource(DataServerCore::kSource,
                       [&] { return core.connection().queryPreparedBatch(statements); });
}

QString lockStock(qint64 warehouseID, qint64 productID)
{
    return lockName(stockLockName(warehouseID, productID));
}

QString stockLockName(qint64 warehouseID, qint64 productID)
{
    // Warehouse 3 and product 17 give stock:3:17. lockStockOf builds the same text inside SQL; if
    // one form changes and the other does not, they lock different keys and no longer exclude each
    // other.
    return QStringLiteral("stock:%1:%2").arg(warehouseID).arg(productID);
}

// Returns the bare call without SELECT, for use inside a larger statement on columns. A null
// warehouse or product makes the whole name null, and PostgreSQL then takes no lock, so queries
// using this must rule out nulls.
QString lockStockOf(const QString &warehouseExpr, const QString &productExpr)
{
    return lockCall(QStringLiteral("'stock:' || ") + warehouseExpr + QStringLiteral(" || ':' || ")
                    + productExpr);
}

namespace {

// The pairs in key order as two array literals read side by side ('{1,2}', '{7,8}').
QPair<QString, QString> pairArrays(const QSet<LinePair> &pairs)
{
    // Both lists are filled from one sorted list, so position i in each belongs to the same pair.
    QList<LinePair> sorted(pairs.begin(), pairs.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList first, second;
    for (const LinePair &p : sorted) {
        first << QString::number(p.first);
        second << QString::number(p.second);
    }
    return {QStringLiteral("'{%1}'::integer[]").arg(first.join(QLatin1Char(','))),
            QStringLiteral("'{%1}'::integer[]").arg(second.join(QLatin1Char(',')))};
}

} // namespace

// Pairs here are receipt and product, while placedAvailability takes warehouse and product in the
// same type, so the compiler will not notice a mix-up. Pairs (1,7) and (2,8) without availability
// give procUpdateSumLogDetSet('{1,2}'::integer[], '{7,8}'::integer[], false); with availability
// the third argument is left to its default.
QString lineSums(const QSet<LinePair> &pairs, bool availability)
{
    if (pairs.isEmpty())
        return {};
    const auto [logs, products] = pairArrays(pairs);
    return QStringLiteral("SELECT procUpdateSumLogDetSet(%1, %2%3)")
        .arg(logs, products, availability ? QString() : QStringLiteral(", false"));
}

// Sixteen columns, matched by position with receivedPlacementValues: ten values first, then the
// six constants at its end. Change the two together.
QString receivedPlacementInsert()
{
    return QStringLiteral("INSERT INTO tblLogDetDet (TransDate, ProductID, ProductCatID, "
                          "WarehouseID, LogID, LocationID, Quantity, PurchCost, ServiceFee, "
                          "Weight, FBODetID, PalletID, PalletIDBC, Volume, DonorValue, "
                          "OriginalPackaging) ");
}

// The arguments are SQL expressions, not values, so they can be column names or placeholders. Unit
// cost and service fee are worked out by the database from the same expressions.
QString receivedPlacementValues(const QString &productID, const QString &productCatID,
                                const QString &warehouseID, const QString &logID,
                                const QString &locationID, const QString &quantity,
                                const QString &weight)
{
    return QStringList{QStringLiteral("CURRENT_DATE"),
                       productID,
                       productCatID,
                       warehouseID,
                       logID,
                       locationID,
                       quantity,
                       logUnitCostOf(productID, productCatID, logID),
                       logServiceFeeOf(logID, productID, warehouseID),
                       weight,
                       QStringLiteral("0, 0, '', 0, 0, 0")}
        .join(QStringLiteral(", "));
}

// The arguments are table aliases of the surrounding query. CASE has no ELSE, so the result is
// null when the product does not use its default, and also when no location of that warehouse
// bears the reference or name. The lowest key wins if several do.
QString productReceivingLocation(const QString &product, const QString &warehouse)
{
    return sql::compose(QStringLiteral("CASE WHEN %1.UseDefaultRecpt <> 0 THEN (SELECT "
                                       "l.LocationID FROM tblLocation l WHERE l.WarehouseID = "
                                       "%2.WarehouseID AND (l.LocationRef = %1.DefaultWHLoc OR "
                                       "l.LocationName = %1.DefaultWHLoc) ORDER BY l.LocationID "
                                       "LIMIT 1) END"),
                        {product, warehouse});
}

// An empty set gives empty text, which the caller must not run.
QString placedAvailability(const QSet<LinePair> &warehouseProducts)
{
    if (warehouseProducts.isEmpty())
        return {};
    const auto [warehouses, products] = pairArrays(warehouseProducts);
    return QStringLiteral("SELECT procUpdateAvailableSet(%1, %2, 1)").arg(warehouses, products);
}

namespace {

// A line's units on order as the recompute counts them (procUpdateAvailableSet's open orders):
// an open order other than a credit memo, and the line has no placement row.
const QString kLineOnOrder = QStringLiteral(
    "CASE WHEN o.PickedUp = 0 AND o.OrderType <> 'CreditMemo' AND d.Quantity <> 0 "
    "AND NOT EXISTS (SELECT 1 FROM tblLogDetDet dd WHERE dd.OrderDetID = d.OrderDetID) "
    "THEN d.Quantity ELSE 0 END");
// Its placement rows that count as committed: not shipped, of a receipt that is no pre-receipt;
// `key` is the line's key.
QString lineRowsOf(const QString &key)
{
    // The key is pasted in as SQL, so it can be a placeholder or a subquery.
    return QStringLiteral("FROM tblLogDetDet dd JOIN tblLog l ON l.LogID = dd.LogID "
                          "WHERE dd.OrderDetID = ")
           + key + QStringLiteral(" AND dd.PickedUp IS NULL AND l.LogType <> 'PreReceipt'");
}
const QString kLineRows = lineRowsOf(QStringLiteral("$1"));

} // namespace

// Leaves out a line without warehouse or product, for which there is no stock to lock. Run it
// before the figures are read, or they may change in between.
QString lineAvailabilityLock()
{
    return QStringLiteral("SELECT ")
           + lockStockOf(QStringLiteral("o.WarehouseID"), QStringLiteral("d.ProductID"))
           + QStringLiteral(" FROM tblOrderDet d JOIN tblOrder o ON o.OrderID = d.OrderID "
                            "WHERE d.OrderDetID = $1::integer AND o.WarehouseID IS NOT NULL "
                            "AND d.ProductID IS NOT NULL");
}

// Reads what a line counts for now. OnOrder and Committed do not overlap in principle: a line with
// any placement row has no units on order. Committed covers only rows at the order's warehouse and
// the line's product; Elsewhere tells whether counted rows exist at another pair. IS DISTINCT FROM
// makes a null count as different there.
QString lineAvailabilityCount()
{
    return QStringLiteral("SELECT COALESCE(o.WarehouseID, 0) AS w, COALESCE(d.ProductID, 0) AS p, ")
           + kLineOnOrder + QStringLiteral(" AS OnOrder, (SELECT COALESCE(SUM(dd.Quantity), 0) ")
           + kLineRows
           + QStringLiteral(" AND dd.WarehouseID = o.WarehouseID AND dd.ProductID = d.ProductID) "
                            "AS Committed, EXISTS (SELECT 1 ")
           + kLineRows
           + QStringLiteral(" AND (dd.WarehouseID IS DISTINCT FROM o.WarehouseID "
                            "OR dd.ProductID IS DISTINCT FROM d.ProductID)) AS Elsewhere "
                            "FROM tblOrderDet d JOIN tblOrder o ON o.OrderID = d.OrderID "
                            "WHERE d.OrderDetID = $1::integer");
}

// $1 is the line, $2 to $5 the warehouse, product, on-order and committed units it counted for
// before. Adding the new figures and subtracting the old leaves the difference for each pair: 10
// units on order that are now committed give -10 and +10, so QtyAvailable stays the same. A line
// that changed warehouse gives two pairs. The update joins lk, so the locks come first, in key
// order. Pairs it did not update, such as Food Box products, go to the full recompute; HAVING
// avoids a call with null arrays.
QString lineAvailabilityMoved()
{
    // The figures move as the recompute would set them: QtyAvailable from the row's own
    // figures, with the new on-order and committed ones.
    return QStringLiteral("WITH a AS (SELECT o.WarehouseID AS w, d.ProductID AS p, ") + kLineOnOrder
           + QStringLiteral("::bigint AS OnOrder, 0::bigint AS Committed FROM tblOrderDet d "
                            "JOIN tblOrder o ON o.OrderID = d.OrderID "
                            "WHERE d.OrderDetID = $1::integer "
                            "UNION ALL SELECT dd.WarehouseID, dd.ProductID, 0, dd.Quantity ")
           // The line's rows found through its key as a value the plan cannot see: on a site
           // whose placement rows are all free, a plan for the key itself looks far cheaper
           // than the one the statement keeps, and would be made again at every save.
           + lineRowsOf(QStringLiteral("(SELECT $1::integer)"))
           + QStringLiteral(
               " UNION ALL SELECT $2::integer, $3::integer, -$4::bigint, -$5::bigint), "
               "m AS (SELECT a.w, a.p, SUM(a.OnOrder) AS OnOrder, SUM(a.Committed) AS Committed "
               "FROM a WHERE a.w <> 0 AND a.p <> 0 GROUP BY a.w, a.p), "
               "lk AS MATERIALIZED (SELECT s.w, s.p, ")
           + lockStockOf(QStringLiteral("s.w"), QStringLiteral("s.p"))
           + QStringLiteral(
               " AS locked FROM (SELECT m.w, m.p FROM m ORDER BY m.w, m.p) s), "
               "u AS (UPDATE tblProductXWH2 x SET OnOrderNC = x.OnOrderNC + m.OnOrder, "
               "Committed = x.Committed + m.Committed, "
               "QtyAvailable = x.OnHand - x.OnHold - (x.OnOrderNC + m.OnOrder) "
               "- (x.Committed + m.Committed) - x.OnAlloc "
               "FROM m JOIN lk ON lk.w = m.w AND lk.p = m.p "
               "WHERE x.ProductID = m.p AND x.WarehouseID = m.w "
               "AND NOT EXISTS (SELECT 1 FROM tblProduct pr JOIN tblProductCat c "
               "ON c.ProductCatID = pr.ProductCatID WHERE pr.ProductID = m.p "
               "AND c.ProductCatName = 'Food Box') "
               "RETURNING x.ProductID, x.WarehouseID) "
               "SELECT procUpdateAvailableSet(array_agg(m.w), array_agg(m.p), 2) FROM m "
               "WHERE NOT EXISTS (SELECT 1 FROM u WHERE u.ProductID = m.p AND u.WarehouseID = m.w) "
               "HAVING count(*) > 0");
}

namespace {

// A figure of a journal row in the rows' JSON: null, or the digits num() gives it.
QJsonValue jsonFigure(const Variant &value)
{
    // Null is handled before num(), which would otherwise give the text NULL, and that is no
    // number when the JSON is read. Digits travel as a string, so they are not squeezed through a
    // JSON double.
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(num(value));
}

} // namespace

// Turns the entries into one JSON value that the database reads as a table. Each entry must list
// its fields in the order of the column definitions above it, and the SELECT must give them in the
// order of the s(...) list in journalInsert, which matches by position. q0 is read as numeric and
// only then cast, so a figure with decimals is rounded instead of refused.
QString journalValues(const QList<JournalEntry> &entries, Binds &binds)
{
    JsonRows rows(
        {QStringLiteral("id integer"), QStringLiteral("l integer"), QStringLiteral("p integer"),
         QStringLiteral("c integer"), QStringLiteral("w integer"), QStringLiteral("q0 numeric"),
         QStringLiteral("wt float8"), QStringLiteral("dv numeric"), QStringLiteral("pal integer"),
         QStringLiteral("aq integer"), QStringLiteral("aw float8")});
    for (const JournalEntry &e : entries)
        rows.add({e.logDetDetID, e.logID, e.productID, e.productCatID, e.warehouseID,
                  jsonFigure(e.origQty), jsonFigure(e.weight), jsonFigure(e.donorValue), e.palletID,
                  e.adjQty, QJsonValue(sql::number(e.adjWeight))});
    // The value has to be added first: the placeholder number used below is the size of binds
    // after this line.
    binds.add(rows.json());
    return QStringLiteral("SELECT j.id, j.l, j.p, j.c, j.w, j.q0::integer, j.wt, j.dv, j.pal, "
                          "j.aq, j.aw FROM ")
           + rows.table(int(binds.values().size()), QStringLiteral("j"));
}

// The source must have the eleven columns named in s(...), in that order. Amounts carry the sign
// of the adjustment: -3 units at a fee rate of 0.1 and weight 20 give a service fee of -6. A null
// weight gives a null fee. Only entries of receipts with LogType 'Receipt' are written; others
// drop out without an error.
QString journalInsert(const QString &source, const JournalCommon &common, Binds &binds)
{
    const QString feeRate =
        logServiceFeeOf(QStringLiteral("s.l"), QStringLiteral("s.p"), QStringLiteral("s.w"));
    const QString unitCost =
        logUnitCostOf(QStringLiteral("s.p"), QStringLiteral("s.c"), QStringLiteral("s.l"));
    // The day and time to the second, as the journal has always had it.
    const Variant when =
        common.transDate.isValid()
            ? Variant(common.transDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            : Variant::null();
    return sql::compose(
               QStringLiteral(
                   "INSERT INTO tblLogAdjust (LogDetDetID, ProductID, ProductCatID, WarehouseID, "
                   "LogID, ServiceFeeID, TransDate, UserName, Comments, OrigLocation, "
                   "NewLocation, OrigQty, AdjQty, AdjReasonID, SumServiceFee, SumPurchaseCost, "
                   "DonorValue, Weight, PalletID, AdjWeight, OrderDetID) "
                   "SELECT s.id, s.p, s.c, s.w, s.l, 0, %1, %2, %3, %4, %5, s.q0, s.aq, %6, "),
               {binds.add(when, "timestamp"), binds.add(common.user, "text"),
                binds.add(common.comment, "text"), binds.add(common.origLocation, "text"),
                binds.add(common.newLocation, "text"), binds.add(common.reason, "text")})
           + QStringLiteral("s.aq * ") + feeRate + QStringLiteral(" * s.wt, s.aq * ") + unitCost
           + QStringLiteral(", s.dv, s.wt, s.pal, s.aw, ") + binds.add(common.orderDetID, "integer")
           + QStringLiteral(" FROM (") + source
           + QStringLiteral(") s(id, l, p, c, w, q0, wt, dv, pal, aq, aw) "
                            "JOIN tblLog g ON g.LogID = s.l WHERE g.LogType = 'Receipt'");
}

// Returns an empty statement when no entry belongs to a pre-receipt, so the caller has to test for
// that. Otherwise it sets the line's requested and received figures from its placement rows,
// summing units and units times weight.
PgConnection::Statement preReceiptLines(const QList<JournalEntry> &entries)
{
    QList<std::tuple<qint64, qint64, qint64>> lines;
    for (const JournalEntry &e : entries)
        if (e.logType.compare(QLatin1String("PreReceipt"), Qt::CaseInsensitive) == 0)
            lines.append({e.logID, e.productID, e.productCatID});
    if (lines.isEmpty())
        return {};
    // Sorting puts equal keys side by side so that unique can drop them. A key left in twice would
    // join its placement rows twice, and a line of 4 units would be stored as 8.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    QList<qint64> logs, products, categories;
    for (const auto &[log, product, category] : std::as_const(lines)) {
        logs << log;
        products << product;
        categories << category;
    }
    // The line's own rows, of every state; a line left without rows gets 0.
    static const QString text = QStringLiteral(
        "UPDATE tblLogDet ld SET OriginalWeight = x.w, QuantityRequested = x.q, "
        "ReceivedWeight = x.w, QuantityReceived = x.q FROM (SELECT v.l, v.p, v.c, "
        "COALESCE(SUM(dd.Quantity * dd.Weight), 0) AS w, "
        "COALESCE(SUM(dd.Quantity), 0) AS q FROM unnest($1::integer[], $2::integer[], "
        "$3::integer[]) AS v(l, p, c) LEFT JOIN tblLogDetDet dd ON dd.LogID = v.l "
        "AND dd.ProductID = v.p AND dd.ProductCatID = v.c "
        "GROUP BY v.l, v.p, v.c) x "
        "WHERE ld.LogID = x.l AND ld.ProductID = x.p "
        "AND ld.ProductCatID = x.c");
    return {text, {sql::keyArray(logs), sql::keyArray(products), sql::keyArray(categories)}};
}

// Unlike journalInsert, this takes product, receipt and value from the placement row itself, so
// the row must still exist when the statement runs; an entry without one writes nothing. For a
// product that is not mixed, the weight moved is computed: -4 units at 2.5 give -10. For a mixed
// product or 0 units the entry's own adjWeight stands. IS DISTINCT FROM keeps receipts whose
// LogType is null.
QString savedAdjustments(const QList<SavedAdjustment> &entries, const SavedCommon &common,
                         Binds &binds)
{
    JsonRows rows({QStringLiteral("id integer"), QStringLiteral("oq integer"),
                   QStringLiteral("aq integer"), QStringLiteral("aw float8"),
                   QStringLiteral("pal integer")});
    for (const SavedAdjustment &e : entries)
        rows.add(
            {e.logDetDetID, e.origQty, e.adjQty, QJsonValue(sql::number(e.adjWeight)), e.palletID});
    binds.add(rows.json());
    const QString table = rows.table(int(binds.values().size()), QStringLiteral("v"));
    const QString fee =
        logServiceFeeOf(QStringLiteral("src.LogID"), QStringLiteral("src.ProductID"),
                        QStringLiteral("src.WarehouseID"));
    const QString cost =
        logUnitCostOf(QStringLiteral("src.ProductID"), QStringLiteral("src.ProductCatID"),
                      QStringLiteral("src.LogID"));
    return sql::compose(
               QStringLiteral(
                   "INSERT INTO tblLogAdjust (LogDetDetID, ProductID, ProductCatID, WarehouseID, "
                   "LogID, ServiceFeeID, TransDate, UserName, Comments, OrigLocation, "
                   "NewLocation, OrigQty, AdjQty, AdjReasonID, SumServiceFee, SumPurchaseCost, "
                   "DonorValue, Weight, PalletID, AdjWeight) SELECT src.LogDetDetID, "
                   "src.ProductID, src.ProductCatID, src.WarehouseID, src.LogID, %1, "
                   "LOCALTIMESTAMP(3), %2, %3, %4, %5, v.oq, v.aq, %6, "),
               {binds.add(common.serviceFeeID, "integer"), binds.add(common.user, "text"),
                binds.add(common.comment, "text"), binds.add(common.origLocation, "text"),
                binds.add(common.newLocation, "text"), binds.add(common.reason, "text")})
           + QStringLiteral("v.aq * (COALESCE(src.Weight, 0) * ") + fee
           + QStringLiteral("), v.aq * ") + cost
           + QStringLiteral(", src.DonorValue, src.Weight, v.pal, CASE WHEN v.aq <> 0 AND "
                            "COALESCE(prd.MixedProduct, 0) = 0 THEN v.aq * src.Weight ELSE v.aw "
                            "END FROM ")
           + table
           + QStringLiteral(" JOIN tblLogDetDet src ON src.LogDetDetID = v.id "
                            "JOIN tblLog lg ON lg.LogID = src.LogID "
                            "JOIN tblProduct prd ON prd.ProductID = src.ProductID "
                            "WHERE lg.LogType IS DISTINCT FROM 'PreReceipt'");
}

void writeSavedAdjustments(DataServerCore &core, const QList<SavedAdjustment> &entries,
                           const SavedCommon &common)
{
    Binds values;
    // Built in a statement of its own because it fills values. Inside the call below, C++ would be
    // free to evaluate values.values() first, while it is still empty.
    const QString statement = savedAdjustments(entries, common, values);
    core.Execute_SQL(statement, values.values());
}

// The key column is left out, so that a copied row gets a new key. Unquoted table names are stored
// in lower case, hence the spelling of tbllogdetdet, and lower case column names are what the
// overrides of copyPlacement are matched against.
QString placementColumnsQuery()
{
    return QStringLiteral("SELECT lower(column_name::text) FROM information_schema.columns "
                          "WHERE table_schema = current_schema() AND table_name = 'tbllogdetdet' "
                          "AND column_name <> 'logdetdetid' ORDER BY ordinal_position");
}

QStringList placementColumns(DataServerCore &core)
{
    Recordset columns;
    core.GetRst_Static(placementColumnsQuery(), columns);
    QStringList names;
    for (; !columns.eof(); columns.MoveNext())
        names << columns.Fields(0).toString();
    return names;
}

// Gathers rows as long as they fit whole into left, as (key, units) pairs for a VALUES list. With
// 7 to take from rows of 5 and 8, the first goes into whole, left falls to 2, and the second is
// returned as the part row with left still 2, the units to take from it. An empty result means no
// row has to be split; if left is then above 0, the rows did not hold enough.
PartRow takeWhole(Recordset &rows, long &left, QStringList &whole, Binds &binds)
{
    for (; !rows.eof() && left > 0; rows.MoveNext()) {
        const qint64 id = rows.Fields(QStringLiteral("LogDetDetID")).toLong();
        const qint64 q = rows.Fields(QStringLiteral("Quantity")).toLong();
        if (left < q)
            return {id, q};
        whole << QLatin1Char('(') + binds.add(id, "integer") + QStringLiteral(", ")
                     + binds.add(q, "integer") + QLatin1Char(')');
        left -= long(q);
    }
    return {};
}

void runCounted(DataServerCore &core, const QString &statement, qint64 rows, qint64 others,
                const QString &what)
{
    runCounted(core, statement, {}, rows, others, what);
}

// The statement must return one record with two counts, which are compared with rows and others. A
// different number in either means that a row was not as read, and the throw must leave the
// transaction so that nothing of it is stored.
void runCounted(DataServerCore &core, const QString &statement, const QList<Variant> &params,
                qint64 rows, qint64 others, const QString &what)
{
    Recordset done;
    core.GetRst_Static(statement, done, params);
    if (done.Fields(0).toLong() != rows || done.Fields(1).toLong() != others)
        throw stockChanged(what);
}

// A column without an override copies itself. Each row that matches where is copied, and none is
// no error here, so a caller that needs the copy must check, as Return_ToInventory does through
// RETURNING.
QString copyPlacement(const QStringList &columns, const QString &where,
                      const QMap<QString, QString> &overrides)
{
    QStringList values;
    for (const QString &column : columns)
        values << overrides.value(column, column);
    return QStringLiteral("INSERT INTO tblLogDetDet (") + columns.join(QStringLiteral(", "))
           + QStringLiteral(") SELECT ") + values.join(QStringLiteral(", "))
           + QStringLiteral(" FROM tblLogDetDet WHERE ") + where;
}

DataServerError invalidCall(const QString &text)
{
    return DataServerError(err::InvalidProcedureCall, DataServerStock::kSource, text);
}

// The 40001 at the end is the SQLSTATE for a serialization failure, so this looks like a conflict
// the database itself reported. The message promises that nothing was saved, which holds only if
// the error is thrown inside the transaction and allowed to leave it.
DataServerError stockChanged(const QString &what)
{
    return DataServerError(err::RowChanged, QStringLiteral("QUIVDataServer"),
                           QStringLiteral("The stock changed while it was being %1; nothing was "
                                          "saved. Please try again.")
                               .arg(what),
                           QStringLiteral("40001"));
}

} // namespace quiv::stock
