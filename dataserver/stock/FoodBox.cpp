// Component stock of food-box orders: free placement rows tied to the order's lines in pick
// order (the last one split), component choices by priority, then the bulk products they are
// made from; and the stock untied again.
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/ExpiryOrder.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"
#include "platform/dialogs/Dialogs.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace quiv {
namespace {

using stock::n;
using stock::raised;

// The commit cannot be done: everything this call tied is rolled back, then the text is shown.
struct Refusal
{
    // Carried by value out of the transaction body: the outermost call shows it in a dialog, and a
    // nested call passes it on as the text of a kFoodBoxRefusal error.
    QString text;
};

// Used when units of a line are still missing and nothing is left to take or make them from.
// Unlike the weight refusals, it names no product.
const QString kShort = QStringLiteral("There is not enough product to complete this Food Box "
                                      "order. Run the Analyze report and make corrections!");

// Whole numbers as the quantities are kept: halves to the even neighbour.
long whole(double value) { return long(std::nearbyint(value)); }

// Free stock: not on an agency order, not tied to a food-box line, nothing on hold, received.
const QString kFree = QStringLiteral(
    "dd.Quantity > 0 AND dd.OrderDetID = 0 AND COALESCE(dd.FBODetID, 0) = 0 AND dd.OnHold = 0 "
    "AND ld.OnHold = 0 AND loc.OnHold = 0 AND g.LogType <> 'PreReceipt'");
// The aliases dd, ld, g and loc are the ones kFree and pickOrder refer to, so the three texts must
// change together. The joins are inner ones: a placement row without its receipt line, receipt or
// location does not count as free.
const QString kFreeFrom = QStringLiteral(
    "tblLogDetDet dd JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID "
    "AND ld.ProductCatID = dd.ProductCatID JOIN tblLog g ON g.LogID = dd.LogID "
    "JOIN tblLocation loc ON loc.LocationID = dd.LocationID");

// Pick order.
QString pickOrder(bool usePickLocations)
{
    // The placement key comes last in both orders, so rows that tie on everything else still have
    // one fixed sequence. The running sums in tieFoodBoxStock depend on that.
    if (!usePickLocations)
        return stockorder::expiryFirst()
               + QStringLiteral(", ld.ReceivedDate ASC NULLS FIRST, dd.LogDetDetID");
    // Location type outranks expiry here: a row in a Pick location goes before a BULK row that
    // expires sooner, and every other type comes after both.
    return QStringLiteral("CASE WHEN loc.LocationType = 'Pick' THEN 1 "
                          "WHEN loc.LocationType = 'BULK' THEN 2 ELSE 3 END, ")
           + stockorder::expiryFirst()
           + QStringLiteral(", loc.LocationType DESC NULLS LAST, "
                            "dd.PalletID, dd.TransDate ASC NULLS FIRST, dd.LogDetDetID");
}

// One call that takes the stock locks of the given (warehouse, product) pairs in the lock order.
QString stockLocks(QList<stock::LinePair> keys)
{
    // Sorting gives every caller the same sequence, so two transactions that need the same
    // products wait for each other instead of deadlocking. It also puts duplicates side by side,
    // which std::unique needs: (1,7), (1,3), (1,7) becomes (1,3), (1,7).
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QStringList calls;
    for (const stock::LinePair &k : keys)
        calls << stock::lockStock(k.first, k.second);
    // An empty list gives an empty statement, so callers make sure there is at least one pair
    // before they execute the result.
    return calls.join(QStringLiteral("; "));
}

// Why a component cannot be counted in units of its make-from product.
QString makeFromRefusal(const QString &ref, double weight, const QString &makeFromRef,
                        double makeFromWeight)
{
    // Either weight at zero makes the ratio meaningless. The text names the product whose weight
    // has to be corrected, the component first when both are zero.
    if (weight <= 0 || makeFromWeight <= 0)
        return QStringLiteral("The unit weight of %1 is 0: %2 cannot be made from %3. Correct "
                              "the unit weight and commit again.")
            .arg(weight <= 0 ? ref : makeFromRef, ref, makeFromRef);
    // The weights are there but the ratio rounded to 0: a component of 10 and a make-from product
    // of 4 give 0.4, so one bulk unit would count as no component at all.
    return QStringLiteral("%1 cannot be made from %2: a unit of %2 weighs less than half a unit "
                          "of %1. Correct the unit weights and commit again.")
        .arg(ref, makeFromRef);
}

// Builds the error without throwing it; the callers write the throw themselves.
DataServerError notOnFile(long fbo)
{
    return stock::missingRecord(QStringLiteral("Food box order %1 is not on file.").arg(fbo));
}

} // namespace

// Turns a shortage into whole make-from units: 7 units at 3 per bulk unit is 2.3333, so 3 bulk
// units are asked for.
long DataServerStock::RoundUp(double dblNumber)
{
    // Rounded to four places first, so that 2.00004 is 2; counted in ten-thousandths.
    const double scaled = std::nearbyint(dblNumber * 10000.0);
    // The scaled value is already whole, so a real fraction of one ten-thousandth still counts:
    // 20001 / 10000 is 2.0001 and gives 3.
    return long(std::ceil(scaled / 10000.0));
}

// What one commit shares between its calls of tieFoodBoxStock. It is created inside the
// transaction body, so an attempt that is run again starts with an empty one.
struct DataServerStock::FoodBoxRun
{
    QStringList columns; // of tblLogDetDet but its key, for the split-off rest
    // Picks between the two orders in pickOrder. It is read once per run, so all lines of one
    // commit follow the same order.
    bool usePickLocations = false;
    // Pairs of receipt and product, not of warehouse and product as in the lock lists, although
    // the type is the same. They name the receipt lines whose sums must be written again.
    QSet<stock::LinePair> touched;
};

// Must run before the first tieFoodBoxStock of a run: without the column list the INSERT for a
// split row would have no columns.
void DataServerStock::prepareFoodBoxRun(FoodBoxRun &run)
{
    Recordset columns;
    // The columns are read from the database instead of being listed here, so a column added to
    // the table is carried over to split-off rows without a change to this code.
    GetRst_Static(stock::placementColumnsQuery(), columns);
    run.columns.clear();
    for (; !columns.eof(); columns.MoveNext())
        run.columns << columns.Fields(0).toString();
    Recordset settings;
    GetRst_Static(QStringLiteral("SELECT UsePickLocations FROM tblFoodBank ORDER BY FoodBankID "
                                 "LIMIT 1"),
                  settings);
    // Without a settings row the plain expiry order applies.
    run.usePickLocations = !settings.eof() && settings.Fields(0).toLong() != 0;
    run.touched.clear();
}

// Ties up to lngQuantity free units of one product to a line and lowers lngQuantity by what was
// tied. Finding too little is not an error: the remainder tells the caller how much is still
// missing. The caller must hold the stock lock of the product in this warehouse, and must write
// the line sums for run.touched afterwards.
void DataServerStock::tieFoodBoxStock(FoodBoxRun &run, long lngFBODetID, long lngProductID,
                                      long lngWarehouseID, long &lngQuantity, long lngLogID)
{
    // Nothing wanted, so no statement is sent and the caller's quantity stays as it is.
    if (lngQuantity <= 0)
        return;
    // $1 units, $2 the box line, $3 product, $4 warehouse, $5 receipt.
    QList<Variant> values{qint64(lngQuantity), qint64(lngFBODetID), qint64(lngProductID),
                          qint64(lngWarehouseID)};
    QString where = QStringLiteral("dd.ProductID = $3 AND dd.WarehouseID = $4 AND ") + kFree;
    // Receipt 0 means stock of any receipt. The condition and its value are added together, so the
    // number of bound values matches the placeholders in the text.
    if (lngLogID != 0) {
        where += QStringLiteral(" AND dd.LogID = $5");
        values << qint64(lngLogID);
    }

    // The rest of a split row is a copy of every column as it was read, untied, with what is
    // left over.
    QStringList copied;
    // The list goes into the INSERT in the same order as run.columns, so each value lands in its
    // own column. The test for the quantity column is case-sensitive and expects the name in lower
    // case.
    for (const QString &column : run.columns)
        copied << (column == QLatin1String("quantity") ? QStringLiteral("t.Quantity - t.Take")
                                                       : QStringLiteral("s.") + column);

    // Takes rows in pick order until the running total reaches the units wanted. For 10 units and
    // rows of 4, 5 and 6, Before is 0, 4 and 9 and Take is 4, 5 and 1. The third row is cut to 1
    // and tied, and a new free row gets the other 5. Parts of one PostgreSQL statement read the
    // same snapshot, so the copy still sees the row as untied. A rest is inserted only for a row
    // that was really updated, so no units are made up.
    const QString statement =
        QStringLiteral("WITH c AS (SELECT dd.LogDetDetID, dd.LogID, dd.ProductID, dd.Quantity, "
                       "ROW_NUMBER() OVER (ORDER BY ")
        + pickOrder(run.usePickLocations) + QStringLiteral(") AS Seq FROM ") + kFreeFrom
        + QStringLiteral(" WHERE ") + where
        + QStringLiteral(
            "), r AS (SELECT c.*, COALESCE(SUM(c.Quantity) OVER (ORDER BY c.Seq ROWS BETWEEN "
            "UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS Before FROM c), "
            "t AS (SELECT r.*, LEAST(r.Quantity, $1::integer - r.Before) AS Take FROM r "
            "WHERE r.Before < $1), "
            "u AS (UPDATE tblLogDetDet d SET FBODetID = $2::integer, Quantity = t.Take FROM t "
            "WHERE d.LogDetDetID = t.LogDetDetID AND d.OrderDetID = 0 "
            "AND COALESCE(d.FBODetID, 0) = 0 AND d.Quantity = t.Quantity "
            "RETURNING d.LogDetDetID), rest AS (INSERT INTO tblLogDetDet (")
        + run.columns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ")
        + copied.join(QStringLiteral(", "))
        + QStringLiteral(" FROM tblLogDetDet s JOIN t ON t.LogDetDetID = s.LogDetDetID "
                         "JOIN u ON u.LogDetDetID = t.LogDetDetID WHERE t.Take < t.Quantity "
                         "RETURNING 1) "
                         "SELECT t.LogID, t.ProductID, t.Take, u.LogDetDetID IS NOT NULL AS Done, "
                         "(SELECT count(*) FROM rest) AS Split FROM t LEFT JOIN u "
                         "ON u.LogDetDetID = t.LogDetDetID ORDER BY t.Seq");
    // One row comes back for each placement row chosen, including those the UPDATE did not match;
    // the LEFT JOIN keeps these so that the loop can notice them.
    Recordset taken;
    GetRst_Static(statement, taken, values);
    long tied = 0;
    for (; !taken.eof(); taken.MoveNext()) {
        // The stock lock keeps other stock writers off; a row changed anyway runs it all again.
        if (!taken.Fields(QStringLiteral("Done")).toBool())
            throw stock::stockChanged(QStringLiteral("committed"));
        tied += long(taken.Fields(QStringLiteral("Take")).toLong());
        // A set, so a receipt line that gave several placement rows is summed once.
        run.touched.insert({taken.Fields(QStringLiteral("LogID")).toLong(),
                            taken.Fields(QStringLiteral("ProductID")).toLong()});
    }
    // Take never exceeds what was still wanted at that row, so the result ends at 0 or above.
    lngQuantity -= tied;
}

// Ties stock of one chosen product to one order line, without looking at the line's component
// choices. On return lngQuantity holds the units that could not be found, which is no error here.
// The order's own sums are not recomputed.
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
        // Works on a copy so that the caller's quantity changes only once the transaction has
        // succeeded; on an error it keeps the value it came with.
        long left = lngQuantity;
        perform(connection(), [&] {
            // Set again inside the body, because an attempt that is repeated must not start from
            // what the rolled-back one had left over.
            left = lngQuantity;
            FoodBoxRun run;
            prepareFoodBoxRun(run);
            // The lock comes before free rows are read, so two commits cannot choose the same
            // rows.
            Execute_SQL(stock::lockStock(lngWarehouseID, lngProductID));
            tieFoodBoxStock(run, lngFBODetID, lngProductID, lngWarehouseID, left, lngLogID);
            // Empty when no row was tied; there is then nothing to execute.
            const QString sums = stock::lineSums(run.touched);
            if (!sums.isEmpty())
                Execute_SQL(sums);
        });
        lngQuantity = left;
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

// With no needs given, every line's units follow from its quantity per box, so lngBoxes covers the
// whole order.
bool DataServerStock::CommitFBO(long lngFBOID, long lngBoxes)
{
    return commitFoodBox(lngFBOID, lngBoxes, {});
}

// Commits all lines or none. needs maps a line's FBODetID to the units to tie; when it is empty
// the units are worked out from lngBoxes. Each line is served first from its component products
// and then from the products those are made from. A refusal gives a dialog and false in an
// outermost call, and an error numbered kFoodBoxRefusal inside a caller's transaction.
bool DataServerStock::commitFoodBox(long lngFBOID, long lngBoxes, const QHash<long, long> &needs)
{
    PgConnection &c = connection();
    // Read before perform is entered, so that it tells whether a caller already had a transaction
    // open.
    const bool nested = c.transactionDepth() > 0;
    try {
        perform(c, [&] {
            Recordset order;
            GetRst_Static(QStringLiteral("SELECT FBOID, WarehouseID, ParentProductID FROM tblFBO "
                                         "WHERE FBOID = ")
                              + n(lngFBOID),
                          order);
            if (order.eof())
                throw notOnFile(lngFBOID);
            const long warehouse = long(order.Fields(QStringLiteral("WarehouseID")).toLong());

            // Every line with its choices, by priority (a choice without one first).
            Recordset choices;
            // The LEFT JOIN to the choices keeps a line that has none, so that the commit can
            // refuse it by name instead of passing over it. Sorting by line first keeps a line's
            // choices together, which the grouping loop below relies on.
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
                    "WHERE l.FBOID = $1 ORDER BY l.FBODetID, ch.Priority ASC NULLS FIRST, "
                    "ch.ProductID"),
                choices, {qint64(lngFBOID)});

            // One component product that can fill a line, with the product it can be made from. A
            // weight that is missing on file arrives as 0 and is refused only when the make-from
            // step needs it.
            struct Choice
            {
                long product = 0;
                long makeFrom = 0; // 0: none
                double unitWeight = 0;
                double makeFromUnitWeight = 0;
                QString ref, makeFromRef;
            };
            // One order line with its choices in the order they are to be tried.
            struct Line
            {
                long id = 0;
                QString description;
                double quantityPer = 0;
                QList<Choice> choices;
            };
            QList<Line> lines;
            // The box product too: the order's recompute at the end writes its availability.
            QList<stock::LinePair> products{
                {warehouse, order.Fields(QStringLiteral("ParentProductID")).toLong()}};
            for (; !choices.eof(); choices.MoveNext()) {
                const long id = long(choices.Fields(QStringLiteral("FBODetID")).toLong());
                // A new line starts where the id changes; this works because the rows arrive
                // sorted by FBODetID.
                if (lines.isEmpty() || lines.last().id != id)
                    lines.append({id,
                                  choices.Fields(QStringLiteral("Description")).toString(),
                                  choices.Fields(QStringLiteral("QuantityPer")).toDouble(),
                                  {}});
                // The LEFT JOIN's empty row: the line is kept, with an empty list of choices.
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
                // Component and make-from product are both collected, even though the bulk product
                // may not be needed: that is known only after the component stock has been read,
                // and by then all locks must be held.
                products << stock::LinePair{warehouse, ch.product};
                if (ch.makeFrom != 0)
                    products << stock::LinePair{warehouse, ch.makeFrom};
            }

            // Every product the commit may take, and the box, locked up front in the lock order.
            Execute_SQL(stockLocks(products));
            FoodBoxRun run;
            prepareFoodBoxRun(run);

            // Lines are served in key order and share the same free stock: rows tied for one line
            // are no longer free for the next.
            for (const Line &line : lines) {
                // 2.5 units per box for 3 boxes is 7.5 and becomes 8; for 1 box it is 2.5 and
                // becomes 2, the even neighbour.
                long need = needs.isEmpty() ? whole(line.quantityPer * double(lngBoxes))
                                            : needs.value(line.id, 0);
                if (!needs.isEmpty() && need <= 0)
                    continue; // a resize leaves this line as it is
                // Comes before any quantity is looked at, so a line without choices refuses the
                // commit even if its need rounds to 0.
                if (line.choices.isEmpty())
                    throw Refusal{QStringLiteral("There are no products assigned to ")
                                  + line.description + QLatin1Char('.')};
                // The first pass takes finished components from all choices before any bulk
                // product is touched. need shrinks with each call: 30 wanted with 12 and 10 found
                // leaves 8 for the second pass.
                for (const Choice &ch : line.choices) {
                    if (need < 1)
                        break;
                    tieFoodBoxStock(run, line.id, ch.product, warehouse, need, 0);
                }
                // The second pass goes through the choices again in the same order and covers what
                // is still missing from their make-from products.
                for (const Choice &ch : line.choices) {
                    if (need <= 0)
                        break;
                    if (ch.makeFrom == 0)
                        throw Refusal{kShort};
                    // Component units that one make-from unit yields, by weight: a bulk unit of 50
                    // and a component of 2.5 give 20. A component weight of 0 gives 0 instead of a
                    // division by zero, and the check below turns that into a refusal.
                    const long ratio =
                        ch.unitWeight > 0 ? whole(ch.makeFromUnitWeight / ch.unitWeight) : 0;
                    if (ratio <= 0)
                        throw Refusal{makeFromRefusal(ch.ref, ch.unitWeight, ch.makeFromRef,
                                                      ch.makeFromUnitWeight)};
                    // Rounded up because bulk stock is tied in whole units: 45 missing components
                    // at 20 per unit are 2.25, so 3 are asked for.
                    const long asked = RoundUp(double(need) / double(ratio));
                    long notFound = asked;
                    tieFoodBoxStock(run, line.id, ch.makeFrom, warehouse, notFound, 0);
                    // All the bulk units asked for were found, so the line counts as filled, even
                    // though 3 units of 20 are more than the 45 needed.
                    if (notFound < 1) {
                        need = 0;
                        break;
                    }
                    // Part of the bulk was found: with 1 of 3 units tied, 50 * 1 / 2.5 = 20
                    // components are covered, and 25 of the 45 go on to the next choice. The
                    // weights are used here instead of the rounded ratio. The component weight
                    // cannot be 0 at this point, since the ratio was above 0.
                    need -= whole(ch.makeFromUnitWeight * double(asked - notFound) / ch.unitWeight);
                }
                // Leaving by exception makes perform undo the earlier lines as well, so an order
                // is never left half committed by this call.
                if (need > 0)
                    throw Refusal{kShort};
            }

            // Written once after all lines, since several lines can take from the same receipt
            // line.
            const QString sums = stock::lineSums(run.touched);
            if (!sums.isEmpty())
                Execute_SQL(sums);
            long fbo = lngFBOID;
            // Comes after the last tie, so that the order's sums are computed with all the stock
            // this call has added.
            Update_Sum_FBO(fbo);
        });
        return true;
    } catch (const Refusal &refusal) {
        // Rolled back: this call tied nothing; what the order held before stays.
        if (nested)
            throw DataServerError(kFoodBoxRefusal, kSource, refusal.text);
        // Reached only in the outermost call, when the transaction has ended, so no stock lock is
        // held while the user reads the message.
        dialogs().inform(refusal.text, {}, Dialogs::Icon::Critical);
        return false;
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

// A quick look without locks: true means no component is short by this count. It is not a promise
// that a commit will succeed, since stock can change in between and a product that serves two
// components is counted in full for both. Make-from products are not counted, so false does not
// prove that a commit would fail.
bool DataServerStock::CheckFBOStock(long lngFBOID, long lngBoxes)
{
    try {
        Recordset shortLines;
        // Returns only the components that are short. Free stock of all choices is added up: 2 per
        // box for 5 boxes is 10, and choices holding 6 and 3 give 9, so the component is listed. A
        // choice without free stock still takes part through the LEFT JOIN and adds nothing.
        GetRst_Static(
            QStringLiteral(
                "SELECT b.BOMDetID, b.QuantityPer * $2::numeric AS Required, "
                "COALESCE(SUM(fr.Quantity), 0) AS SumAvailable FROM tblFBO f "
                "JOIN tblBOMDet b ON b.ParentProductID = f.ParentProductID AND b.QuantityPer > 0 "
                "JOIN tblBOMDetDet ch ON ch.BOMDetID = b.BOMDetID "
                "JOIN tblProduct p ON p.ProductID = ch.ProductID "
                "LEFT JOIN (SELECT dd.ProductID, dd.WarehouseID, dd.Quantity FROM ")
                + kFreeFrom + QStringLiteral(" WHERE ") + kFree
                + QStringLiteral(
                    ") fr ON fr.ProductID = ch.ProductID AND fr.WarehouseID = f.WarehouseID "
                    "WHERE f.FBOID = $1 GROUP BY b.BOMDetID, b.QuantityPer "
                    "HAVING b.QuantityPer * $2 > COALESCE(SUM(fr.Quantity), 0)"),
            shortLines, {qint64(lngFBOID), qint64(lngBoxes)});
        return shortLines.eof();
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

// Unties all component stock of the order except rows on agency order lines. The rows keep their
// quantity and place; a row that was split when it was tied is not joined up again. If nothing is
// tied, nothing is changed.
void DataServerStock::ReleaseFBOStock(long lngFBOID)
{
    try {
        perform(connection(), [&] {
            // $1 the order.
            const QString tied =
                QStringLiteral("FROM tblLogDetDet dd JOIN tblFBODet l ON l.FBODetID = dd.FBODetID "
                               "WHERE l.FBOID = $1 AND dd.OrderDetID = 0");
            const QList<Variant> order{qint64(lngFBOID)};
            // The box product with the components: a caller recomputes the order after this.
            Recordset keys;
            // Read before the locks, because it is what tells which products to lock. The box
            // product is added only when some stock is tied, so an empty result means there is
            // nothing to release.
            GetRst_Static(QStringLiteral("SELECT DISTINCT COALESCE(dd.WarehouseID, 0), "
                                         "dd.ProductID ")
                              + tied
                              + QStringLiteral(" UNION SELECT f.WarehouseID, f.ParentProductID "
                                               "FROM tblFBO f WHERE f.FBOID = $1 AND "
                                               "EXISTS (SELECT 1 ")
                              + tied + QStringLiteral(")"),
                          keys, order);
            if (keys.eof())
                return;
            QList<stock::LinePair> products;
            for (; !keys.eof(); keys.MoveNext())
                products << stock::LinePair{keys.Fields(0).toLong(), keys.Fields(1).toLong()};
            Execute_SQL(stockLocks(products));

            // Rows on an agency order line stay with the order line.
            Recordset freed;
            // Finds the tied rows afresh under the locks instead of relying on the earlier read,
            // and returns the receipt lines whose sums must follow.
            GetRst_Static(QStringLiteral("UPDATE tblLogDetDet d SET FBODetID = 0 FROM tblFBODet l "
                                         "WHERE l.FBODetID = d.FBODetID AND l.FBOID = $1 "
                                         "AND d.OrderDetID = 0 RETURNING d.LogID, d.ProductID"),
                          freed, order);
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

// ---- Finished food boxes

namespace {

// required x boxes / ordered as a whole number, halves to the even one, exactly.
long shareOf(qint64 required, qint64 boxes, qint64 ordered)
{
    // Integer arithmetic, so a half is recognised exactly: 25 * 3 / 10 has quotient 7 and
    // remainder 5, which is a half, and the odd 7 becomes 8. 15 * 3 / 10 has quotient 4 and
    // remainder 5, and the even 4 stays.
    const qint64 product = required * boxes;
    const qint64 magnitude = product < 0 ? -product : product;
    // ordered must be above 0; ResizeFBO refuses the order before it gets here.
    qint64 q = magnitude / ordered;
    const qint64 r = magnitude % ordered;
    if (2 * r > ordered || (2 * r == ordered && q % 2 != 0))
        ++q;
    // The rounding was done on the magnitude, so a negative product gives the mirror image of the
    // positive one.
    return long(product < 0 ? -q : q);
}

} // namespace

// Takes the locks for everything a change to this order may touch: the box product, the components
// and make-from products of the box's present recipe and of the order's own lines, and the
// products of stock already tied. Called first in a transaction, it stops later steps from picking
// up these locks one by one in another order.
void DataServerStock::lockFoodBoxStock(long lngFBOID)
{
    Recordset keys;
    // UNION and DISTINCT drop repeated products. A choice without a make-from product gives a null
    // in the array, which the last condition removes.
    GetRst_Static(
        QStringLiteral(
            "SELECT DISTINCT f.WarehouseID, x.ProductID FROM tblFBO f CROSS JOIN LATERAL ("
            "SELECT f.ParentProductID "
            "UNION SELECT unnest(ARRAY[ch.ProductID, ch.MakeFromProductID]) FROM tblBOMDet b "
            "JOIN tblBOMDetDet ch ON ch.BOMDetID = b.BOMDetID "
            "WHERE b.ParentProductID = f.ParentProductID "
            "OR b.BOMDetID IN (SELECT BOMDetID FROM tblFBODet WHERE FBOID = f.FBOID) "
            "UNION SELECT dd.ProductID FROM tblFBODet l JOIN tblLogDetDet dd "
            "ON dd.FBODetID = l.FBODetID WHERE l.FBOID = f.FBOID) x (ProductID) "
            "WHERE f.FBOID = $1 AND x.ProductID IS NOT NULL AND f.WarehouseID IS NOT NULL"),
        keys, {qint64(lngFBOID)});
    QList<stock::LinePair> products;
    for (; !keys.eof(); keys.MoveNext())
        products << stock::LinePair{keys.Fields(0).toLong(), keys.Fields(1).toLong()};
    // An order that is not on file gives no pairs and no error here; the callers read the order
    // next and raise it there.
    if (!products.isEmpty())
        Execute_SQL(stockLocks(products));
}

// Moves the lines' required quantities and component stock by the share of lngChange boxes, but
// leaves the order's own OrderQuantity to the caller. Fewer boxes give stock back. More boxes are
// committed to this order, or entered as a new order when stock is too short, and the result is
// true in both cases.
bool DataServerStock::ResizeFBO(const QString &strUserName, long lngFBOID, long lngChange)
{
    if (lngChange == 0)
        return true;
    try {
        perform(connection(), [&] {
            lockFoodBoxStock(lngFBOID);
            Recordset lines;
            // The LEFT JOIN returns one row with a null line for an order without lines, so an
            // empty result can only mean that the order is not on file.
            GetRst_Static(QStringLiteral("SELECT f.OrderQuantity, l.FBODetID, "
                                         "COALESCE(l.RequiredQuantity, 0) AS RequiredQuantity, "
                                         "COALESCE(l.AllocatedQuantity, 0) AS AllocatedQuantity "
                                         "FROM tblFBO f LEFT JOIN tblFBODet l ON l.FBOID = f.FBOID "
                                         "WHERE f.FBOID = $1 ORDER BY l.FBODetID"),
                          lines, {qint64(lngFBOID)});
            if (lines.eof())
                throw notOnFile(lngFBOID);
            const qint64 ordered = lines.Fields(QStringLiteral("OrderQuantity")).toLong();
            // OrderQuantity is the divisor of every share below.
            if (ordered <= 0)
                throw DataServerError(err::InvalidProcedureCall, kSource,
                                      QStringLiteral("Food box order %1 has no boxes ordered: "
                                                     "its lines have no share per box.")
                                          .arg(lngFBOID));
            const qint64 boxes = lngChange < 0 ? -qint64(lngChange) : qint64(lngChange);

            // Each line's units for the boxes, from the figures before the change.
            QHash<long, long> units;
            stock::Binds changeValues;
            QStringList changes;
            for (; !lines.eof(); lines.MoveNext()) {
                if (lines.Fields(QStringLiteral("FBODetID")).isNull())
                    continue;
                const long line = long(lines.Fields(QStringLiteral("FBODetID")).toLong());
                // Fewer boxes: only lines that hold stock give some back.
                if (lngChange < 0 && lines.Fields(QStringLiteral("AllocatedQuantity")).toLong() <= 0)
                    continue;
                // A line that requires 40 units for 10 boxes has a share of 12 for 3 boxes.
                const long share = shareOf(lines.Fields(QStringLiteral("RequiredQuantity")).toLong(),
                                           boxes, ordered);
                // The share can round to nothing: 1 unit for 10 boxes is 0.3 for 3 boxes, and the
                // line is then left alone.
                if (share == 0)
                    continue;
                units.insert(line, share);
                // Builds one row of the VALUES list, with both numbers as bound integers, negative
                // when boxes are taken off.
                changes << QLatin1Char('(') + changeValues.add(qint64(line), "integer")
                               + QStringLiteral(", ")
                               + changeValues.add(qint64(lngChange < 0 ? -share : share), "integer")
                               + QLatin1Char(')');
            }
            // Kept as a step of its own because it must not run when the extra boxes go to a new
            // order: the lines here then still describe the old number of boxes.
            const auto applyChanges = [&] {
                // A VALUES list without rows is not valid SQL.
                if (changes.isEmpty())
                    return;
                Execute_SQL(sql::compose(QStringLiteral("UPDATE tblFBODet l SET RequiredQuantity = "
                                                        "COALESCE(l.RequiredQuantity, 0) + "
                                                        "v.Change FROM (VALUES %1) v (FBODetID, "
                                                        "Change) WHERE l.FBODetID = v.FBODetID"),
                                         {changes.join(QStringLiteral(", "))}),
                            changeValues.values());
            };

            if (lngChange < 0) {
                for (auto it = units.cbegin(); it != units.cend(); ++it)
                    UnAllocate(strUserName, it.key(), it.value(), it.key(), false);
                applyChanges();
                return;
            }

            bool committed = false;
            // Saves a commit that would be rolled back when the shortage already shows. Stock that
            // could be made from bulk is not counted, so such a shortage also leads to the new
            // order.
            if (CheckFBOStock(lngFBOID, lngChange)) {
                try {
                    // Runs inside this transaction, so a refusal arrives as an error and no dialog
                    // opens. Any other error is passed on and ends the resize.
                    committed = commitFoodBox(lngFBOID, lngChange, units);
                } catch (const DataServerError &e) {
                    // Too little after all: the commit took back what it tied, and the boxes go
                    // to an order of their own.
                    if (e.number() != kFoodBoxRefusal)
                        throw;
                }
            }
            if (committed) {
                applyChanges();
                return;
            }
            // The new reference is the next RO number behind the letters FBA, so 123 gives FBA123.
            Variant ref;
            Get_NewRef(QStringLiteral("RO"), ref);
            // The new order copies box product and warehouse from this one and starts with nothing
            // shipped. The lines and stock of the present order stay as they were.
            Execute_SQL(
                QStringLiteral("INSERT INTO tblFBO (FBOrderRef, ParentProductID, "
                               "WarehouseID, FBOrderDate, OrderQuantity, ShippedQuantity, "
                               "SumWeight, Status) SELECT $1::text, ParentProductID, "
                               "WarehouseID, LOCALTIMESTAMP(0), $2::integer, 0, 0, "
                               "'1-Entered' FROM tblFBO WHERE FBOID = $3"),
                {QStringLiteral("FBA") + ref.toString(), qint64(lngChange), qint64(lngFBOID)});
        });
        return true;
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

// Puts finished boxes into stock (positive) or takes them out (negative). The box rows, the
// component stock, the order quantity and any new pallets change in one transaction. Boxes can
// join a given pallet or be spread over new ones, depending on the bar code setting. An outermost
// call shows the error and returns false.
bool DataServerStock::Master_FBInv_Adj(long lngFBOID, long lngPalletID, long lngQuantity,
                                       const QString &strUserName)
{
    // A call that arrives while an adjustment is already running changes nothing and reports
    // success.
    if (lngQuantity == 0 || m_inFoodBoxAdj)
        return true;
    // Puts the flag back on every way out, including exceptions; otherwise one failed adjustment
    // would turn all later ones into no-ops.
    const QScopedValueRollback running(m_inFoodBoxAdj, true);
    PgConnection &c = connection();
    const bool nested = c.transactionDepth() > 0;
    bool newPallets = false;
    try {
        Recordset order;
        // Kept as text because it is run twice: once for the checks before the transaction and
        // again under the locks. PerPallet is units per layer times layers, so 8 and 5 give 40.
        const QString readOrder = QStringLiteral(
            "SELECT f.FBOrderRef, f.ParentProductID, p.ProductCatID, f.WarehouseID, "
            "w.DefaultLocationID AS LocationID, "
            "COALESCE(p.QtyPerPallet, 0) * COALESCE(p.HIValue, 0) AS PerPallet, "
            "COALESCE((SELECT UseBarCode FROM tblFoodBank ORDER BY FoodBankID LIMIT 1), 0) "
            "AS UseBarCode FROM tblFBO f JOIN tblProduct p ON p.ProductID = f.ParentProductID "
            "JOIN tblWarehouse w ON w.WarehouseID = f.WarehouseID WHERE f.FBOID = $1");
        const QList<Variant> orderKey{qint64(lngFBOID)};
        GetRst_Static(readOrder, order, orderKey);
        if (order.eof())
            throw notOnFile(lngFBOID);
        const bool barcode = order.Fields(QStringLiteral("UseBarCode")).toLong() != 0;
        // New pallets are made only when boxes come in, bar codes are in use and no pallet was
        // named.
        const bool onNewPallets = lngQuantity > 0 && barcode && lngPalletID == 0;
        // Checked before the transaction starts, so that the message can wait for the user without
        // holding locks. The division into pallets below could not advance with 0 boxes per
        // pallet.
        if (onNewPallets && order.Fields(QStringLiteral("PerPallet")).toLong() <= 0) {
            const QString text = QStringLiteral("The TI/HI for this product cannot be zero");
            if (nested)
                throw DataServerError(err::InvalidProcedureCall, kSource, text);
            dialogs().inform(text, QStringLiteral("Master_FBInv_Adj"), Dialogs::Icon::Warning);
            return false;
        }

        perform(c, [&] {
            // Cleared for each attempt, so that pallets of a rolled-back attempt do not cause tags
            // to be printed.
            newPallets = false;
            lockFoodBoxStock(lngFBOID);
            // As it stands under the locks.
            GetRst_Static(readOrder, order, orderKey);
            if (order.eof())
                throw notOnFile(lngFBOID);
            const long warehouse = long(order.Fields(QStringLiteral("WarehouseID")).toLong());
            const Variant location = order.Fields(QStringLiteral("LocationID"));
            const qint64 box = lngFBOID;
            // The free boxes of the order on the pallet: $1 the order, $2 the pallet.
            const QString freeOnPallet =
                QStringLiteral("FBOID = $1 AND PalletID = $2 AND OrderDetID = 0");
            const QList<Variant> onPallet{box, qint64(lngPalletID)};
            // A warehouse without a default location gives location 0.
            const auto newRow = [&](qint64 palletID, long boxes) {
                Execute_SQL(QStringLiteral("INSERT INTO tblFoodBoxInv (FBOID, PalletID, Quantity, "
                                           "LocationID, OrderDetID) VALUES ($1::integer, "
                                           "$2::integer, $3::integer, $4::integer, 0)"),
                            {box, palletID, qint64(boxes),
                             qint64(location.isNull() ? 0 : long(location.toLong()))});
            };
            // Must follow ResizeFBO, which takes each line's share from the quantity before the
            // change. With 40 units for 10 boxes, taking out 2 gives back 8; with the quantity
            // already lowered to 8 it would give back 10.
            const auto orderQuantity = [&](long change) {
                Execute_SQL(QStringLiteral("UPDATE tblFBO SET OrderQuantity = "
                                           "COALESCE(OrderQuantity, 0) + $1 WHERE FBOID = $2"),
                            {qint64(change), box});
            };

            if (lngQuantity < 0) {
                const long boxes = -lngQuantity;
                // Out of the free rows of the pallet in key order; a row emptied stays, since an
                // order without any row would be stocked again as newly completed.
                Recordset freeBoxes;
                GetRst_Static(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM "
                                             "tblFoodBoxInv WHERE Quantity > 0 AND ")
                                  + freeOnPallet,
                              freeBoxes, onPallet);
                // Checked before anything is changed, so the message can state the number of free
                // boxes and no components are given back for boxes that are not there.
                const long onHand = long(freeBoxes.Fields(0).toLong());
                if (onHand < boxes)
                    throw DataServerError(
                        err::InvalidProcedureCall, kSource,
                        QStringLiteral("Food box order %1 has %2 free boxes on pallet %3: %4 "
                                       "cannot be taken out.")
                            .arg(order.Fields(QStringLiteral("FBOrderRef")).toString())
                            .arg(onHand)
                            .arg(lngPalletID)
                            .arg(boxes));
                ResizeFBO(strUserName, lngFBOID, lngQuantity);
                Recordset taken;
                // With rows of 3, 4 and 5 and 5 boxes to take, Take is 3, 2 and -2, and the last
                // row is left out by Take > 0. A row whose quantity is no longer the one read is
                // not updated.
                GetRst_Static(
                    QStringLiteral(
                        "WITH t AS (SELECT FoodBoxInvID, Quantity, LEAST(Quantity, $3::integer - "
                        "COALESCE(SUM(Quantity) OVER (ORDER BY FoodBoxInvID ROWS BETWEEN "
                        "UNBOUNDED PRECEDING AND 1 PRECEDING), 0)) AS Take FROM tblFoodBoxInv "
                        "WHERE Quantity > 0 AND ")
                        + freeOnPallet
                        + QStringLiteral(
                            ") UPDATE tblFoodBoxInv b SET Quantity = b.Quantity - t.Take FROM t "
                            "WHERE b.FoodBoxInvID = t.FoodBoxInvID AND t.Take > 0 "
                            "AND b.OrderDetID = 0 AND b.Quantity = t.Quantity RETURNING t.Take"),
                    taken, onPallet + QList<Variant>{qint64(boxes)});
                long done = 0;
                for (; !taken.eof(); taken.MoveNext())
                    done += long(taken.Fields(0).toLong());
                // The free boxes were enough a moment ago, so a smaller total means a row changed
                // in between; the error undoes the resize as well.
                if (done != boxes)
                    throw stock::stockChanged(QStringLiteral("taken"));
                orderQuantity(-boxes);
            } else if (!onNewPallets) {
                Recordset free;
                // Two questions in one read: whether the order has free boxes anywhere, and
                // whether it has some on the given pallet.
                GetRst_Static(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblFoodBoxInv WHERE "
                                             "FBOID = $1 AND OrderDetID = 0), EXISTS (SELECT 1 "
                                             "FROM tblFoodBoxInv WHERE ")
                                  + freeOnPallet + QLatin1Char(')'),
                              free, onPallet);
                const bool anyFree = free.Fields(0).toBool();
                const bool palletHasFree = free.Fields(1).toBool();
                // The first boxes of an order where bar codes are not in use: they go in without a
                // pallet and without a resize.
                if (!barcode && !anyFree) {
                    // The boxes the order was made for: its quantity stays.
                    newRow(0, lngQuantity);
                } else {
                    // Counted on boxes already in stock: the order grows with them. Boxes on a
                    // pallet of their own do not take components from anywhere.
                    if (!barcode || palletHasFree)
                        ResizeFBO(strUserName, lngFBOID, lngQuantity);
                    Recordset added;
                    // Adds to one row, the one with the lowest key, even if the pallet has
                    // several; adding to all of them would count the boxes more than once.
                    GetRst_Static(QStringLiteral("UPDATE tblFoodBoxInv SET Quantity = Quantity + "
                                                 "$3::integer WHERE FoodBoxInvID = (SELECT MIN("
                                                 "FoodBoxInvID) FROM tblFoodBoxInv WHERE ")
                                      + freeOnPallet
                                      + QStringLiteral(") AND OrderDetID = 0 RETURNING 1"),
                                  added, onPallet + QList<Variant>{qint64(lngQuantity)});
                    // No free row on this pallet yet, so the boxes get a row of their own.
                    if (added.eof())
                        newRow(lngPalletID, lngQuantity);
                    orderQuantity(lngQuantity);
                }
            } else {
                // This branch leaves the component stock and the order quantity as they are; it
                // only places the boxes on pallets.
                const long perPallet = long(order.Fields(QStringLiteral("PerPallet")).toLong());
                if (perPallet <= 0) // changed since the check above
                    throw DataServerError(err::InvalidProcedureCall, kSource,
                                          QStringLiteral("The TI/HI for this product cannot be "
                                                         "zero"));
                // Each pass fills one pallet and the last takes the remainder: 100 boxes at 40 per
                // pallet give 40, 40 and 20.
                for (long left = lngQuantity; left > 0; left -= perPallet) {
                    Variant ref;
                    Get_NewRef(QStringLiteral("PALLETID"), ref);
                    bool whole = false;
                    // The reference comes as text; anything that is not a whole positive number
                    // cannot be a pallet key and undoes the whole adjustment.
                    const qint64 palletID = ref.toString().toLongLong(&whole);
                    if (!whole || palletID <= 0)
                        throw DataServerError(err::TypeMismatch, kSource,
                                              QStringLiteral("Pallet numbers are not set up "
                                                             "(the next one is \"%1\"): the "
                                                             "boxes cannot go on pallets.")
                                                  .arg(ref.toString()));
                    // LogID holds the food box order's key here, and PrintFoodBoxTags finds the
                    // pallets through it.
                    Execute_SQL(
                        QStringLiteral("INSERT INTO tblPallet (UserName, PalletID, DateCreated, "
                                       "LogID, ProductID, ProductCatID, PalletIDBC, WarehouseID) "
                                       "VALUES ($1, $2::integer, LOCALTIMESTAMP(0), $3::integer, "
                                       "$4::integer, $5::integer, '', $6::integer)"),
                        {strUserName, palletID, box,
                         order.Fields(QStringLiteral("ParentProductID")).toLong(),
                         order.Fields(QStringLiteral("ProductCatID")).toLong(), qint64(warehouse)});
                    newRow(palletID, std::min(left, perPallet));
                    newPallets = true;
                }
            }
            // Runs for all branches and after their last change, so that the order's sums take in
            // boxes, lines and component stock together.
            long fbo = lngFBOID;
            Update_Sum_FBO(fbo);
        });
    } catch (const DataServerError &e) {
        raiseWhenNested(e);
        dialogs().inform(numberedText(e, QStringLiteral(" - ")),
                         QStringLiteral("Adjust Food Box Inventory"), Dialogs::Icon::Critical);
        return false;
    }
    // Tags after the commit; inside a caller's operation the caller prints them after its own.
    if (newPallets && !nested)
        PrintFoodBoxTags(lngFBOID, strUserName);
    return true;
}

// Prints tags for the order's pallets that are not yet marked as printed. Returns false when there
// are none, otherwise what Print_Label reports. A caller that ran the adjustment in its own
// transaction calls it after committing.
bool DataServerStock::PrintFoodBoxTags(long lngFBOID, const QString &strUserName)
{
    Recordset order;
    // A pallet's LogID alone does not prove that it belongs to a food box order, so product and
    // warehouse must match the order too.
    GetRst_Static(QStringLiteral("SELECT WarehouseID FROM tblFBO WHERE FBOID = $1 AND EXISTS ("
                                 "SELECT 1 FROM tblPallet pl WHERE pl.LogID = tblFBO.FBOID AND "
                                 "pl.ProductID = tblFBO.ParentProductID AND pl.WarehouseID = "
                                 "tblFBO.WarehouseID AND pl.Printed = 0)"),
                  order, {qint64(lngFBOID)});
    if (order.eof())
        return false;
    QString type = QStringLiteral("PalletTag");
    // Boxes have no receipt or donor, so the donor columns get fixed words, the order reference
    // stands in for the receipt reference, today's date for the received date, and the expiry date
    // stays null. The joins repeat the conditions of the check above, so both see the same
    // pallets.
    const PgConnection::Statement tags{
        QStringLiteral(
            "SELECT DISTINCT w.WarehouseID, w.WarehouseRef, pl.PalletID, pl.ProductID, "
            "p.ProductName, p.ProductRef, 'FOOD BOX' AS DonorRef, 'ORDER' AS DonorName, "
            "f.FBOrderRef AS LogRef, "
            "p.QtyPerPallet, p.HIValue, LOCALTIMESTAMP(0) AS ReceivedDate, "
            "NULL::timestamp AS ExpireDate FROM tblWarehouse w "
            "JOIN tblPallet pl ON pl.WarehouseID = w.WarehouseID "
            "JOIN tblProduct p ON p.ProductID = pl.ProductID "
            "JOIN tblFBO f ON f.FBOID = pl.LogID AND f.ParentProductID = pl.ProductID "
            "AND f.WarehouseID = pl.WarehouseID WHERE f.FBOID = $1 AND pl.Printed = 0 "
            "ORDER BY pl.PalletID"),
        {qint64(lngFBOID)}};
    return Print_Label(strUserName, type, tags,
                       long(order.Fields(QStringLiteral("WarehouseID")).toLong()));
}

} // namespace quiv
