#include "desk/products/phyinv/PhyInvPosting.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"

#include "dataserver/DataServerError.h"
#include "dataserver/JsonRows.h"
#include "dataserver/stock/CountStock.h"

#include <QStringList>

#include <optional>

namespace quiv::desk::products::phyinv::PhyInvPosting {
namespace {

// The period the run was allowed by, held in the running transaction (see Posting::period).
void holdPeriod(PgConnection &c, const Posting &p)
{
    if (p.period.isRead())
        p.period.confirm(c.queryPreparedEach(p.period.holdStatements()).last());
}

long asLong(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }
double asDouble(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : v.toDouble(); }

// An adjustment that could not be made: the row's transaction rolls back.
struct Refused
{
    QString text;
};

// Integer array literal for a parameter.
QString intArray(const QList<long> &values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (long v : values)
        parts << QString::number(v);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The free stock of count row "c"'s place as it stands, as the columns UnitsNow and WeightNow:
// the units on hand of its receipt (of every receipt when it has none), product and category at
// its location and pallet that no order line or food-box line holds, and their weight; for a
// food-box row the free boxes of its completed order there, weighed as the order weighs a box.
// Each kind of row is read by its own join, whose key an index finds: the receipt line's rows,
// the warehouse's pallet, the product's rows in the warehouse, the food-box order's boxes.
const char *const kStockNowColumns =
    "CASE WHEN c.FBOID <> 0 THEN b.Units WHEN c.LogID <> 0 THEN s.Units WHEN c.PalletID <> 0 "
    "THEN p.Units ELSE n.Units END AS UnitsNow, CASE WHEN c.FBOID <> 0 THEN b.Weight WHEN "
    "c.LogID <> 0 THEN s.Weight WHEN c.PalletID <> 0 THEN p.Weight ELSE n.Weight END AS WeightNow";
const QString &stockNowJoins()
{
    static const QString joins = [] {
        const QString free = QStringLiteral(
            "SELECT COALESCE(SUM(d.Quantity), 0) AS Units, COALESCE(SUM(d.Quantity * d.Weight), "
            "0) AS Weight FROM tblLogDetDet d JOIN tblLog l ON l.LogID = d.LogID WHERE c.FBOID = 0 "
            "AND l.LogType = 'Receipt' AND d.PickedUp IS NULL AND d.OrderDetID = 0 AND "
            "d.FBODetID = 0 AND d.WarehouseID = c.WarehouseID AND d.ProductID = c.ProductID AND "
            "d.ProductCatID = c.ProductCatID AND d.LocationID = c.LocationID AND ");
        const auto of = [&](const char *rows, const char *alias) {
            return QStringLiteral(" CROSS JOIN LATERAL (") + free + QLatin1String(rows)
                   + QStringLiteral(") ") + QLatin1String(alias);
        };
        // A receipt's rows, a pallet's, and a product's rows off any pallet, the last with the
        // pallet written out so that the plan reads them by product rather than by pallet 0.
        return of("c.LogID <> 0 AND d.LogID = c.LogID AND d.PalletID = c.PalletID", "s")
               + of("c.LogID = 0 AND c.PalletID <> 0 AND d.PalletID = c.PalletID", "p")
               + of("c.LogID = 0 AND c.PalletID = 0 AND d.PalletID = 0", "n")
               + QStringLiteral(
                   " CROSS JOIN LATERAL (SELECT COALESCE(SUM(i.Quantity), 0) AS Units, "
                   "COALESCE(SUM(i.Quantity * COALESCE(f.SumWeight / NULLIF(f.OrderQuantity, 0), "
                   "0)), 0) AS Weight FROM tblFoodBoxInv i JOIN tblFBO f ON f.FBOID = i.FBOID "
                   "WHERE c.FBOID <> 0 AND i.FBOID = c.FBOID AND i.LocationID = c.LocationID AND "
                   "i.PalletID = c.PalletID AND i.OrderDetID = 0 AND f.Status = '6-Completed') b");
    }();
    return joins;
}

// The joins above are estimated for every count row, though each row reads one of them: on a
// large site the estimate is high enough for the server to compile the statement to machine
// code, which takes longer than running it. Not within this transaction.
void skipCompiling(PgConnection &c) { c.executeWithNext(QStringLiteral("SET LOCAL jit = off")); }

StockNow stockNowOf(const Recordset &r, const QString &units, const QString &weight)
{
    return {asLong(r.Fields(units)), asDouble(r.Fields(weight))};
}

} // namespace

bool CountRow::differs(const StockNow &now) const
{
    return now.units != count() || now.weight != physicalWeight;
}

QList<CountRow> readSelection(PgConnection &c, long warehouseID, long categoryID)
{
    QList<Variant> params{qint64(warehouseID)};
    if (categoryID)
        params << qint64(categoryID);
    const QString available =
        QStringLiteral("COALESCE(c.PhysicalCount, 0) - (COALESCE(c.QuantityOnHand, 0) - "
                       "COALESCE(c.QuantityCommitted, 0))");
    Recordset r = c.query(
        QStringLiteral(
            "SELECT c.LogID, c.ProductID, c.ProductCatID, c.WarehouseID, c.LocationID, "
            "c.PalletID, c.LogDetDetID, c.PhysicalCount, COALESCE(c.QuantityOnHand, 0), "
            "COALESCE(c.QuantityCommitted, 0), c.PhysicalWeight, c.WeightOnHand, "
            "c.WeightCommitted, c.FBOID, COALESCE(p.MixedProduct, 0), "
            "COALESCE(p.UnitWeight, 0), CASE WHEN upper(pc.ProductCatName::text) = 'FOOD BOX' "
            "THEN 1 ELSE 0 END, COALESCE(p.ProductRef, '') FROM tblLogPhyInv c "
            "LEFT JOIN tblProduct p ON p.ProductID = c.ProductID "
            "LEFT JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID "
            "WHERE c.WarehouseID = $1")
            + (categoryID ? QStringLiteral(" AND c.ProductCatID = $2") : QString())
            + QStringLiteral(" ORDER BY ") + available
            + QStringLiteral(", c.LogID, c.ProductID, c.ProductCatID, c.LocationID, c.PalletID, "
                             "c.LogDetDetID, c.FBOID"),
        params);
    QList<CountRow> rows;
    rows.reserve(r.RecordCount());
    for (; !r.eof(); r.MoveNext()) {
        CountRow row;
        row.key = {asLong(r.Fields(0)), asLong(r.Fields(1)), asLong(r.Fields(2)),
                   asLong(r.Fields(3)), asLong(r.Fields(4)), asLong(r.Fields(5)),
                   asLong(r.Fields(6)), asLong(r.Fields(13))};
        row.physicalCount = r.Fields(7);
        row.quantityOnHand = asLong(r.Fields(8));
        row.quantityCommitted = asLong(r.Fields(9));
        row.physicalWeight = asDouble(r.Fields(10));
        row.weightOnHand = asDouble(r.Fields(11));
        row.weightCommitted = asDouble(r.Fields(12));
        row.fboID = asLong(r.Fields(13));
        row.mixed = asLong(r.Fields(14)) != 0;
        row.unitWeight = asDouble(r.Fields(15));
        row.foodBox = asLong(r.Fields(16)) != 0;
        row.productRef = r.Fields(17).toString();
        rows.append(row);
    }
    return rows;
}

namespace {

// The row taken out of the file and adjusted, as one step (a savepoint inside a slice). Against
// the stock as a slice found it (`found`), else as it stands under the stock locks taken here;
// `posted` is the difference adjusted.
RowOutcome postInPlace(clsDataServer &data, const Posting &p, const CountRow &read,
                       const std::optional<StockNow> &found, QString &error, long &posted)
{
    PgConnection &c = data.connection();
    error.clear();
    RowOutcome outcome = RowOutcome::Posted;
    try {
        perform(c, [&] {
            outcome = RowOutcome::Posted;
            posted = 0;
            // The stock locks before the row, as a slice takes them: no shipment or move of the
            // product changes its places between the reading below and the adjustment.
            if (!found) {
                holdPeriod(c, p);
                skipCompiling(c);
                if (read.foodBox)
                    data.lockFoodBoxStock(read.fboID);
                else
                    data.LockStockOf({{read.key.warehouseID, read.key.productID}});
            }
            QList<Variant> params = read.key.params();
            params << (read.physicalCount.isNull() ? Variant::null()
                                                   : Variant(qint64(read.count())))
                   << QDateTime::currentDateTime() << p.user;
            // Taken out of the file by its key and its count as read: of two workstations
            // posting the same row, the second finds it gone and adjusts nothing.
            Recordset r = c.query(
                QStringLiteral("WITH gone AS (DELETE FROM tblLogPhyInv c WHERE ")
                    + PhyInvQueries::rowKeyCondition()
                    + QStringLiteral(
                        " AND c.PhysicalCount IS NOT DISTINCT FROM $9::integer RETURNING c.*), "
                        "h AS (INSERT INTO tblLogPhyInvHist (LogID, ProductID, ProductCatID, "
                        "WarehouseID, LocationID, PalletID, PhysicalCount, QuantityOnHand, "
                        "QuantityCommitted, PrintedEntered, LogDetDetID, PhysicalWeight, "
                        "WeightOnHand, WeightCommitted, PhysicalDV, DVOnHand, DVCommitted, "
                        "PhyInvUpdatedDate, PhyInvUpdatedBy, FBOID) SELECT LogID, ProductID, "
                        "ProductCatID, WarehouseID, LocationID, PalletID, PhysicalCount, "
                        "QuantityOnHand, QuantityCommitted, PrintedEntered, LogDetDetID, "
                        "PhysicalWeight, WeightOnHand, WeightCommitted, PhysicalDV, DVOnHand, "
                        "DVCommitted, $10, $11, FBOID FROM gone) SELECT c.PhysicalWeight, ")
                    + QLatin1String(kStockNowColumns) + QStringLiteral(" FROM gone c")
                    + stockNowJoins(),
                params);
            if (r.eof()) {
                params = read.key.params();
                outcome = c.query(QStringLiteral("SELECT 1 FROM tblLogPhyInv c WHERE ")
                                      + PhyInvQueries::rowKeyCondition(),
                                  params)
                                  .eof()
                              ? RowOutcome::Gone
                              : RowOutcome::Changed;
                return;
            }
            CountRow row = read;
            row.physicalWeight = asDouble(r.Fields(0));
            const StockNow now = found ? *found
                                       : stockNowOf(r, QStringLiteral("UnitsNow"),
                                                    QStringLiteral("WeightNow"));
            if (!row.differs(now))
                return;
            const long difference = row.quantityDifference(now);
            if (row.foodBox) {
                // Only the boxes are posted: their weight and value follow from the order.
                QString why;
                if (!p.foodBoxAdjust
                    || !p.foodBoxAdjust(data, row.fboID, row.key.palletID, difference, why))
                    throw Refused{why.isEmpty() ? QStringLiteral("The food boxes of product ")
                                                      + row.productRef
                                                      + QStringLiteral(" could not be adjusted.")
                                                : why};
                posted = difference;
                return;
            }
            long logID = row.key.logID;
            long locationID = row.key.locationID;
            long quantity = difference;
            double weight = row.mixed ? row.physicalWeight - now.weight
                                      : double(difference) * row.unitWeight;
            QString why;
            if (!data.Master_Inv_Adj(row.key.warehouseID, row.key.productID, row.key.productCatID,
                                     logID, locationID, row.key.palletID, p.user,
                                     QStringLiteral("00"), p.comment, quantity, weight, why,
                                     p.postDate))
                throw Refused{why};
            posted = difference;
        });
    } catch (const Refused &refused) {
        error = refused.text;
        posted = 0;
        return RowOutcome::Failed;
    }
    return outcome;
}

// The receipt line of a posted row checked against its placements and journal, in debug mode.
void checkBalance(clsDataServer &data, const CountRow &read)
{
    data.Find_Unbalanced_Records(QStringLiteral("frmPhyInv"), long(read.key.logID),
                                 long(read.key.productID), long(read.key.productCatID),
                                 long(read.key.warehouseID));
}

} // namespace

RowOutcome postRow(clsDataServer &data, const Posting &p, const CountRow &read, QString &error)
{
    long posted = 0;
    const RowOutcome outcome = postInPlace(data, p, read, std::nullopt, error, posted);
    // Boxes counted over without a pallet may have gone on new pallets: their tags, now that
    // they are in stock.
    if (outcome == RowOutcome::Posted && read.foodBox && read.key.palletID == 0 && posted > 0)
        data.PrintFoodBoxTags(read.fboID, p.user);
    if (outcome == RowOutcome::Posted && p.debugMode)
        checkBalance(data, read);
    return outcome;
}

bool postsInSlice(const CountRow &row) { return !row.foodBox; }

namespace {

// The file rows of a slice as they stand, locked against another workstation's posting: per
// row its values as postInPlace would take it out of the file, or why not (gone, or its count
// changed since it was read).
struct Standing
{
    RowOutcome outcome = RowOutcome::Gone;
    CountRow row;
    StockNow now; // the stock of its place as it stands
};

// The keys of count rows as a JSON parameter: "i" (the row's index) and its key's columns;
// matched to the count rows "c" by kKeyMatch.
JsonRows keysOf(const QList<CountRow> &rows)
{
    JsonRows keys(
        {QStringLiteral("i integer"), QStringLiteral("l integer"), QStringLiteral("p integer"),
         QStringLiteral("c integer"), QStringLiteral("w integer"), QStringLiteral("loc integer"),
         QStringLiteral("pal integer"), QStringLiteral("d integer"), QStringLiteral("f integer")});
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PhyInvQueries::CountKey &k = rows[i].key;
        keys.add({qint64(i), qint64(k.logID), qint64(k.productID), qint64(k.productCatID),
                  qint64(k.warehouseID), qint64(k.locationID), qint64(k.palletID),
                  qint64(k.logDetDetID), qint64(k.fboID)});
    }
    return keys;
}

const char *const kKeyMatch =
    "c.LogID = k.l AND c.ProductID = k.p AND c.ProductCatID = k.c AND c.WarehouseID = k.w AND "
    "c.LocationID = k.loc AND c.PalletID = k.pal AND c.LogDetDetID = k.d AND c.FBOID = k.f";

QList<Standing> standing(PgConnection &c, const QList<CountRow> &rows)
{
    QList<Standing> out(rows.size());
    const JsonRows keys = keysOf(rows);
    Recordset r = c.query(
        QStringLiteral("SELECT k.i, c.PhysicalCount, COALESCE(c.QuantityOnHand, 0), "
                       "COALESCE(c.QuantityCommitted, 0), c.PhysicalWeight, c.WeightOnHand, "
                       "c.WeightCommitted, %3 FROM tblLogPhyInv c JOIN %1 ON %2%4 ORDER BY k.i "
                       "FOR UPDATE OF c")
            .arg(keys.table(1, QStringLiteral("k")), QLatin1String(kKeyMatch),
                 QLatin1String(kStockNowColumns), stockNowJoins()),
        {keys.json()});
    for (; !r.eof(); r.MoveNext()) {
        const qsizetype i = qsizetype(r.Fields(0).toLong());
        const CountRow &read = rows[i];
        Standing &s = out[i];
        const Variant count = r.Fields(1);
        const bool same = count.isNull() == read.physicalCount.isNull()
                          && (count.isNull() || count.toLong() == read.physicalCount.toLong());
        if (!same) {
            s.outcome = RowOutcome::Changed;
            continue;
        }
        s.outcome = RowOutcome::Posted;
        s.row = read;
        s.row.quantityOnHand = asLong(r.Fields(2));
        s.row.quantityCommitted = asLong(r.Fields(3));
        s.row.physicalWeight = asDouble(r.Fields(4));
        s.row.weightOnHand = asDouble(r.Fields(5));
        s.row.weightCommitted = asDouble(r.Fields(6));
        s.now = stockNowOf(r, QStringLiteral("UnitsNow"), QStringLiteral("WeightNow"));
    }
    return out;
}

// Takes the rows out of the file and copies them to the history, as postInPlace does one.
void takeOut(PgConnection &c, const Posting &p, const QList<CountRow> &rows)
{
    if (rows.isEmpty())
        return;
    const JsonRows keys = keysOf(rows);
    const Recordset r = c.query(
        QStringLiteral(
            "WITH gone AS (DELETE FROM tblLogPhyInv c USING %1 WHERE %2 RETURNING c.*), "
            "h AS (INSERT INTO tblLogPhyInvHist (LogID, ProductID, ProductCatID, WarehouseID, "
            "LocationID, PalletID, PhysicalCount, QuantityOnHand, QuantityCommitted, "
            "PrintedEntered, LogDetDetID, PhysicalWeight, WeightOnHand, WeightCommitted, "
            "PhysicalDV, DVOnHand, DVCommitted, PhyInvUpdatedDate, PhyInvUpdatedBy, FBOID) "
            "SELECT LogID, ProductID, ProductCatID, WarehouseID, LocationID, PalletID, "
            "PhysicalCount, QuantityOnHand, QuantityCommitted, PrintedEntered, LogDetDetID, "
            "PhysicalWeight, WeightOnHand, WeightCommitted, PhysicalDV, DVOnHand, DVCommitted, "
            "$2, $3, FBOID FROM gone) SELECT count(*) FROM gone")
            .arg(keys.table(1, QStringLiteral("k")), QLatin1String(kKeyMatch)),
        {keys.json(), QDateTime::currentDateTime(), p.user});
    // The rows are locked since they were read.
    if (r.Fields(0).toLong() != rows.size())
        throw DataServerError(err::NoCurrentRecord, QStringLiteral("frmPhyInv"),
                              QStringLiteral("The count file changed while its rows were "
                                             "posted. Nothing of this part was posted; post "
                                             "the count again."));
}

} // namespace

QList<RowResult> postSlice(clsDataServer &data, const Posting &p, const QList<CountRow> &rows)
{
    QList<RowResult> results;
    QList<QPair<long, long>> stock;
    stock.reserve(rows.size());
    for (const CountRow &row : rows)
        stock.append({row.key.warehouseID, row.key.productID});
    PgConnection &c = data.connection();
    perform(c, [&] {
        results = QList<RowResult>(rows.size());
        DataServerStock::LineSumsByCaller later(data);
        holdPeriod(c, p);
        skipCompiling(c);
        // Every product's stock before any row: the sums at the end lock receipts and lines of
        // all of them, which come after the stock locks.
        data.LockStockOf(stock);
        // The rows as they stand: those whose adjustments are plain post together, the rows
        // with nothing to adjust go with them; every other row is walked alone, in its turn,
        // under its own savepoint, so that a refused one keeps its row in the file.
        const QList<Standing> now = standing(c, rows);
        QList<DataServerStock::PlainAdjust> plain;
        QList<qsizetype> plainOf;
        QList<bool> together(rows.size(), false);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const Standing &s = now[i];
            if (s.outcome != RowOutcome::Posted)
                continue;
            if (!s.row.differs(s.now)) {
                together[i] = true;
                continue;
            }
            const PhyInvQueries::CountKey &k = s.row.key;
            plain.append({k.warehouseID, k.productID, k.productCatID, k.logID, k.locationID,
                          k.palletID, s.row.quantityDifference(s.now)});
            plainOf.append(i);
        }
        const QList<bool> made =
            data.Adjust_Plain(plain, p.user, QStringLiteral("00"), p.comment, p.postDate);
        for (qsizetype a = 0; a < plain.size(); ++a)
            together[plainOf[a]] = made[a];
        QList<CountRow> out;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (together[i])
                out.append(rows[i]);
        takeOut(c, p, out);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            RowResult &r = results[i];
            if (together[i]) {
                r.outcome = RowOutcome::Posted;
            } else if (now[i].outcome != RowOutcome::Posted) {
                // Its count changed since it was read, or it is gone: left as it is.
                r.outcome = now[i].outcome;
            } else {
                long posted = 0;
                r.outcome = postInPlace(data, p, rows[i], now[i].now, r.error, posted);
            }
        }
        data.RefreshLineSums();
    });
    if (p.debugMode)
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (results[i].outcome == RowOutcome::Posted)
                checkBalance(data, rows[i]);
    return results;
}

void postAll(clsDataServer &data, const Posting &p, const QList<CountRow> &rows,
             const std::function<void(qsizetype next)> &before,
             const std::function<void(const CountRow &, const RowResult &)> &told)
{
    const qsizetype total = rows.size();
    for (qsizetype i = 0; i < total;) {
        before(i);
        if (!postsInSlice(rows[i])) {
            RowResult r;
            r.outcome = postRow(data, p, rows[i], r.error);
            told(rows[i], r);
            ++i;
            continue;
        }
        QList<CountRow> slice;
        for (; i < total && slice.size() < kSliceRows && postsInSlice(rows[i]); ++i)
            slice.append(rows[i]);
        const QList<RowResult> results = postSlice(data, p, slice);
        for (qsizetype k = 0; k < slice.size(); ++k)
            told(slice[k], results[k]);
    }
}

void cleanUp(PgConnection &c, long warehouseID, long categoryID, const QList<CountRow> &posted)
{
    Q_UNUSED(categoryID) // the rows posted are of the category already
    if (posted.isEmpty())
        return;
    QList<long> logs, products, categories, pallets;
    for (const CountRow &r : posted) {
        logs << r.key.logID;
        products << r.key.productID;
        categories << r.key.productCatID;
        pallets << r.key.palletID;
    }
    perform(c, [&] {
        // Audit rows belong to a row by receipt, product, category and pallet, not location.
        c.execute(
            QStringLiteral("DELETE FROM tblLogPhyInvAudit a USING unnest($2::integer[], "
                           "$3::integer[], $4::integer[], $5::integer[]) AS k(LogID, ProductID, "
                           "ProductCatID, PalletID) WHERE a.WarehouseID = $1 AND a.LogID = k.LogID "
                           "AND a.ProductID = k.ProductID AND a.ProductCatID = k.ProductCatID AND "
                           "a.PalletID = k.PalletID AND NOT EXISTS (SELECT 1 FROM tblLogPhyInv c "
                           "WHERE c.WarehouseID = a.WarehouseID AND c.LogID = a.LogID AND "
                           "c.ProductID = a.ProductID AND c.ProductCatID = a.ProductCatID AND "
                           "c.PalletID = a.PalletID)"),
            {qint64(warehouseID), intArray(logs), intArray(products), intArray(categories),
             intArray(pallets)});
        CountStock(c).dropUncountedCases(warehouseID, products, categories, pallets);
    });
}

} // namespace quiv::desk::products::phyinv::PhyInvPosting
