// Stock adjustment: adds stock to, or takes it from, the free placement rows of one product in one
// warehouse, journals every row touched and recomputes the receipt-line sums.
//
// The rows are read once; the walk over them (which row is changed, which go whole, what is
// journalled) is worked out here, then written with a fixed number of statements, each
// conditional on the rows being as read. A walk that ends short of stock writes nothing.
#include "dataserver/DataServerError.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/JsonRows.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"

#include <cmath>
#include <optional>

namespace quiv {
namespace {

using stock::JournalEntry;
using stock::n;

// The columns of a placement row that the walk and the journal use, as read.
struct Row : StockLineKey
{
    // LogDetDetID of the placement. The update and the delete match on it together with the
    // quantity below.
    qint64 id = 0;
    qint64 palletID = 0;
    // Units as read. The writes repeat this figure in their conditions, so a row whose quantity
    // has changed since the read is not touched and the count check notices it.
    qint64 quantity = 0;
    // Weight of one unit, not of the row; rowWeight() multiplies it by the quantity.
    Variant weight;
    Variant donorValue;
    QString logType;
    // This and logRef serve the wording of the shortfall message; neither goes into the journal
    // entry.
    QString productRef;
    QString logRef;
    // The costs matter when this row is the template of a new one, which then takes them over. The
    // walk over existing rows leaves them alone.
    Variant purchCost;
    Variant serviceFee;

    // A null weight counts as 0 here, while the field itself stays null for the journal. 10 units
    // at 2.5 give 25.
    double rowWeight() const { return double(quantity) * weight.toDouble(); }
    stock::LinePair pair() const { return {logID, productID}; }

    // Describes a change to this row without making it. The adjustment is signed, and origQty
    // keeps the quantity from before the change: taking 4 from 10 units at 2.5 gives origQty 10,
    // adjQty -4 and adjWeight -10. The key part is copied as a whole, so the entry lands on the
    // row's own receipt, product, category and warehouse.
    JournalEntry journal(qint64 adjQty, double adjWeight) const
    {
        JournalEntry e;
        static_cast<StockLineKey &>(e) = *this;
        e.logDetDetID = id;
        e.origQty = Variant(quantity);
        e.weight = weight;
        e.donorValue = donorValue;
        e.palletID = palletID;
        e.logType = logType;
        e.adjQty = adjQty;
        e.adjWeight = adjWeight;
        return e;
    }
};

// A column the result may lack reads as Empty.
Variant field(const Recordset &r, const QString &name)
{
    // Needed because a row read back from its own insert carries no ProductRef or LogRef. Columns
    // that rowOf takes straight from Fields must be in the result.
    return r.hasField(name) ? r.Fields(name) : Variant();
}

// Shared by the walk, the template lookup, the read-back of an insert and the batch method, so
// each of those queries has to deliver the tblLogDetDet columns under their own names. Weight,
// donor value and costs stay Variants, which keeps a null apart from 0.
Row rowOf(const Recordset &r)
{
    Row row;
    row.id = r.Fields(QStringLiteral("LogDetDetID")).toLong();
    row.logID = r.Fields(QStringLiteral("LogID")).toLong();
    row.productID = r.Fields(QStringLiteral("ProductID")).toLong();
    row.productCatID = r.Fields(QStringLiteral("ProductCatID")).toLong();
    row.warehouseID = r.Fields(QStringLiteral("WarehouseID")).toLong();
    row.palletID = r.Fields(QStringLiteral("PalletID")).toLong();
    row.quantity = r.Fields(QStringLiteral("Quantity")).toLong();
    row.weight = r.Fields(QStringLiteral("Weight"));
    row.donorValue = r.Fields(QStringLiteral("DonorValue"));
    row.logType = field(r, QStringLiteral("LogType")).toString();
    row.productRef = field(r, QStringLiteral("ProductRef")).toString();
    row.logRef = field(r, QStringLiteral("LogRef")).toString();
    row.purchCost = r.Fields(QStringLiteral("PurchCost"));
    row.serviceFee = r.Fields(QStringLiteral("ServiceFee"));
    return row;
}

// Rounded to a whole number, halves to the even neighbour.
double rounded(double v) { return std::nearbyint(v); }

// The quantity is given with its sign, so the callers pass what is still to be taken as a negative
// number. In the walk, pallet and receipt are those of the last row tried, not the caller's
// arguments.
QString stockFailure(const QString &productRef, qint64 palletID, const QString &logRef,
                     qint64 remaining)
{
    return QStringLiteral("There is no inventory available for Product ") + productRef
           + QStringLiteral(" with PalletID ") + n(palletID) + QStringLiteral(" and Log Ref ")
           + logRef + QStringLiteral(" to be reduced by ") + n(remaining)
           + QStringLiteral(". Please make note of this as this product must be removed from "
                            "orders and a manual adjustment will need to be made!");
}

// Used when the product has neither a placement to copy from nor a receipt line to attach a new
// row to. It is reported whatever the sign of the quantity.
QString missingStock(qint64 palletID, const QString &productRef, qint64 remaining)
{
    return QStringLiteral("Pallet ") + n(palletID) + QStringLiteral(" for product ") + productRef
           + QStringLiteral(" does not exist! The quantity ") + n(remaining)
           + QStringLiteral(" will require a manual adjustment!");
}

// The three table-qualified columns besides MixedProduct are the ones rowOf treats as optional.
// The FROM clause that follows must join tblProduct and tblLog, or the statement fails.
const QString kRowColumns = QStringLiteral(
    "SELECT tblProduct.ProductRef, tblProduct.MixedProduct, tblLog.LogRef, tblLog.LogType, "
    "tblLogDetDet.* ");

} // namespace

// Runs adjustStock as one unit of work and keeps two kinds of failure apart. Too little stock
// returns false with strError filled and the by-reference arguments updated, so lngQtyAdjust then
// holds the quantity that found no stock. A database or argument error is thrown instead, and the
// caller's variables keep their values.
bool DataServerStock::Master_Inv_Adj(long lngWarehouseID, long lngProductID, long lngProductCatID,
                                   long &lngLogID, long &lngLocationID, long lngPalletID,
                                   const QString &strUser, const QString &strAdjReason,
                                   const QString &strComment, long &lngQtyAdjust,
                                   double &dblWeightAdjust, QString &strError,
                                   const QDateTime &dateTransDate, const QString &strOrigLocation,
                                   const QString &strNewLocation, long lngOrderDetID)
{
    try {
        // A NaN would make the weight comparisons of the walk false and so send it down the wrong
        // branch; it is refused before anything is read.
        requireFinite(kSource, QStringLiteral("Master_Inv_Adj"), {{"weight", dblWeightAdjust}});
        PgConnection &c = connection();
        // A retry starts again from the caller's values.
        long logID = 0, locationID = 0, qty = 0;
        double weight = 0;
        QString error;
        // Too little stock ends the operation like an error, so that what it began is undone,
        // but the caller gets false and the reason.
        struct Shortfall
        {};
        bool ok = true;
        try {
            // The work is done on local copies that are filled inside the lambda. Filling them
            // outside would let a second attempt start from the remainder the first one had left:
            // -10 could come back as -4.
            perform(c, [&] {
                logID = lngLogID;
                locationID = lngLocationID;
                qty = lngQtyAdjust;
                weight = dblWeightAdjust;
                // A false result has to leave the lambda as an exception, because a normal return
                // would count as success and keep what had been written.
                if (!adjustStock(lngWarehouseID, lngProductID, lngProductCatID, logID, locationID,
                                 lngPalletID, strUser, strAdjReason, strComment, qty, weight, error,
                                 dateTransDate, strOrigLocation, strNewLocation, lngOrderDetID))
                    throw Shortfall{};
            });
        } catch (const Shortfall &) {
            ok = false;
        }
        // Reached on success and on a shortfall alike. After a success that ended on a changed
        // row, lngQtyAdjust holds the part that row took, not 0.
        lngLogID = logID;
        lngLocationID = locationID;
        lngQtyAdjust = qty;
        dblWeightAdjust = weight;
        strError = error;
        return ok;
    } catch (const DataServerError &e) {
        throw stock::raised(e);
    }
}

// One adjustment's arguments and what it has found, for the step that writes a new row.
struct DataServerStock::AdjustCall
{
    // The values and references below belong to adjustStock, which waits for the step to finish;
    // the struct must not be kept beyond that call.
    long lngWarehouseID;
    long lngProductID;
    long lngProductCatID;
    // Gets the receipt found when the new row has no template to copy from.
    long &lngLogID;
    // Receives the location chosen for the new row, and does so before it is known whether the
    // step succeeds.
    long &lngLocationID;
    long lngPalletID;
    long &lngQtyAdjust;
    double &dblWeightAdjust;
    QString &strError;
    // True when the template must come from receipt lngLogID; false when bar codes are in use and
    // no receipt was named.
    bool byLog;
    bool mixed;
    const Variant &unitWeight;
    const QString &productRef;
    const stock::JournalCommon &common;
    // Filled here and read again by adjustStock for the pre-receipt lines. The database rows of
    // the journal are written by this step itself, so adjustStock must not insert them again.
    QList<JournalEntry> &journal;
    QSet<stock::LinePair> &pairs;
};

// Puts the adjustment on a new free row when the walk found none. It first looks for the newest
// placement of the product to copy, and failing that for a receipt line. It can only add: a
// negative quantity ends in false with a message, before any insert.
bool DataServerStock::adjustByNewRow(AdjustCall &call)
{
    const long lngWarehouseID = call.lngWarehouseID;
    const long lngProductID = call.lngProductID;
    const long lngProductCatID = call.lngProductCatID;
    long &lngLogID = call.lngLogID;
    long &lngLocationID = call.lngLocationID;
    const long lngPalletID = call.lngPalletID;
    const long &lngQtyAdjust = call.lngQtyAdjust;
    const double &dblWeightAdjust = call.dblWeightAdjust;
    QString &strError = call.strError;
    const bool byLog = call.byLog;
    const bool mixed = call.mixed;
    const Variant &unitWeight = call.unitWeight;
    const QString &productRef = call.productRef;
    const stock::JournalCommon &common = call.common;
    QList<JournalEntry> &journal = call.journal;
    QSet<stock::LinePair> &pairs = call.pairs;

    // One read settles both the location and the template. The location is the caller's, else the
    // warehouse's default, else the lowest LocationID of the warehouse, else 0; NULLIF makes a 0
    // count as not given. The left join from a one-row select yields a row even without a
    // template, so the location can be read in either case.
    Recordset found;
    stock::Binds foundValues;
    const QString location = foundValues.add(qint64(lngLocationID), "integer");
    const QString warehouse = foundValues.add(qint64(lngWarehouseID), "integer");
    QString newest =
        sql::compose(QStringLiteral("SELECT COALESCE(NULLIF(%1, 0), NULLIF((SELECT "
                                    "DefaultLocationID FROM tblWarehouse WHERE WarehouseID = "
                                    "%2), 0), (SELECT LocationID FROM tblLocation WHERE "
                                    "WarehouseID = %2 ORDER BY LocationID LIMIT 1), 0) "
                                    "AS UseLocation, t.* FROM (SELECT 1) one LEFT JOIN "
                                    "LATERAL ("),
                     {location, warehouse})
        + kRowColumns
        + sql::compose(QStringLiteral(" FROM tblLogDetDet INNER JOIN tblLog ON "
                                      "tblLogDetDet.LogID = tblLog.LogID INNER JOIN tblProduct "
                                      "ON tblLogDetDet.ProductID = tblProduct.ProductID "
                                      "WHERE tblLogDetDet.ProductID = %1 AND "
                                      "tblLogDetDet.ProductCatID = %2 AND "
                                      "tblLogDetDet.WarehouseID = %3"),
                       {foundValues.add(qint64(lngProductID), "integer"),
                        foundValues.add(qint64(lngProductCatID), "integer"), warehouse});
    // The same narrowing by pallet and receipt as in the walk, but without the conditions on
    // OrderDetID and FBODetID. A placement that is already committed can therefore serve as the
    // template.
    if (lngPalletID != 0)
        newest += QStringLiteral(" AND tblLogDetDet.PalletID = ")
                  + foundValues.add(qint64(lngPalletID), "integer");
    if (byLog)
        newest += QStringLiteral(" AND tblLogDetDet.LogID = ")
                  + foundValues.add(qint64(lngLogID), "integer");
    newest += QStringLiteral(" ORDER BY tblLogDetDet.TransDate DESC NULLS LAST, "
                             "tblLogDetDet.LogDetDetID DESC LIMIT 1) t ON true");
    GetRst_Static(newest, found, foundValues.values());
    // Leaves the template row in the member, where Update_LogDet_FromPallets reads the row it
    // journals.
    m_rstAdjust = found;
    lngLocationID = long(found.Fields(QStringLiteral("UseLocation")).toLong());
    const long q = lngQtyAdjust;
    const double w = dblWeightAdjust;
    // The new row, its values in `b`: cost, fee and weight are SQL the caller puts there.
    const auto newRow = [&](stock::Binds &b, qint64 log, const QString &cost, const QString &fee,
                            const QString &rowWeight) {
        // OrderDetID and FBODetID are written as 0, which is what makes the row free stock for
        // later walks. The row carries today's date, while the caller's transaction date goes to
        // the journal. Cost, fee and weight must have been built on the same `b`, as their
        // placeholders point into its values.
        return sql::compose(
            QStringLiteral("INSERT INTO tblLogDetDet (TransDate, ProductID, ProductCatID, "
                           "WarehouseID, LogID, LocationID, Quantity, PurchCost, ServiceFee, "
                           "Weight, OrderDetID, FBODetID, PalletID, PalletIDBC) VALUES (%1, %2, "
                           "%3, %4, %5, %6, %7, %8, %9, %10, 0, 0, %11, '')"),
            {b.add(QDate::currentDate().toString(Qt::ISODate), "date"),
             b.add(qint64(lngProductID), "integer"), b.add(qint64(lngProductCatID), "integer"),
             b.add(qint64(lngWarehouseID), "integer"), b.add(log, "integer"),
             b.add(qint64(lngLocationID), "integer"), b.add(qint64(q), "integer"), cost, fee,
             rowWeight, b.add(qint64(lngPalletID), "integer")});
    };
    const auto mixedWeight = [&]() {
        // Checked at the moment of use, so a zero quantity is an error for a mixed product only. A
        // mixed adjustment of 12 units weighing 30 gives a unit weight of 2.5.
        if (q == 0)
            throw DataServerError(11, kSource,
                                  QStringLiteral("Division by zero: a mixed-product "
                                                 "adjustment of 0 units has no unit weight."));
        return sql::number(w / double(q));
    };

    // A null key means that the left join found no placement, and the receipt lines are tried
    // instead.
    if (!found.Fields(QStringLiteral("LogDetDetID")).isNull()) {
        const Row templ = rowOf(found);
        // The template may be a committed row, so its stock is not there to be taken.
        if (q < 0) {
            strError = stockFailure(templ.productRef, templ.palletID, templ.logRef, q);
            return false;
        }
        // The new row takes the template's receipt, costs and unit weight; the journal row
        // is written against the template.
        journal << templ.journal(q, w);
        // The line to be summed is the template's, since the new row goes onto that same receipt.
        pairs.insert(templ.pair());
        stock::Binds b;
        const QString row =
            newRow(b, templ.logID, b.add(stock::numValue(templ.purchCost), "numeric"),
                   b.add(stock::numValue(templ.serviceFee), "numeric"),
                   b.add(mixed ? Variant(mixedWeight()) : stock::numValue(templ.weight), "float8"));
        // Must follow newRow on the same `b`: the journal values are added behind those of the
        // row, and both parts go out as one statement with one value list.
        const QString source = stock::journalValues(journal, b);
        // PostgreSQL carries out both inserts although the final SELECT reads neither of them. In
        // one statement, the row and its journal entry stand or fall together.
        Execute_SQL(QStringLiteral("WITH ins AS (") + row + QStringLiteral("), jr AS (")
                        + stock::journalInsert(source, common, b) + QStringLiteral(") SELECT 1"),
                    b.values());
    } else {
        Recordset receipt;
        // Pick 1 is the receipt the caller named, if it has a line of the product. Pick 2 is the
        // latest line of the product on a log of type 'Receipt' in this warehouse. Ordering by
        // Pick lets the named receipt win even when the other is newer.
        GetRst_Static(
            QStringLiteral("SELECT * FROM ((SELECT 1 AS Pick, tblLogDet.LogID, tblLog.LogType, "
                           "tblLog.LogRef FROM tblProduct INNER JOIN tblLogDet "
                           "ON tblProduct.ProductID = tblLogDet.ProductID "
                           "LEFT JOIN tblLog ON tblLog.LogID = tblLogDet.LogID "
                           "WHERE tblProduct.ProductID = $1 AND tblLogDet.LogID = $2 LIMIT 1) "
                           "UNION ALL (SELECT 2, tblLogDet.LogID, tblLog.LogType, tblLog.LogRef "
                           "FROM tblProduct INNER JOIN tblLogDet "
                           "ON tblProduct.ProductID = tblLogDet.ProductID "
                           "INNER JOIN tblLog ON tblLog.LogID = tblLogDet.LogID "
                           "WHERE tblProduct.ProductID = $1 AND tblLog.WarehouseID = $3 "
                           "AND tblLog.LogType = 'Receipt' "
                           "ORDER BY tblLogDet.ReceivedDate DESC NULLS LAST, tblLogDet.LogID DESC "
                           "LIMIT 1)) x ORDER BY Pick LIMIT 1"),
            receipt, {qint64(lngProductID), qint64(lngLogID), qint64(lngWarehouseID)});
        if (receipt.eof()) {
            strError = missingStock(lngPalletID, productRef, q);
            return false;
        }
        // Assigned before the row is built, because the insert, the cost expressions and the line
        // to be summed all use it.
        lngLogID = long(receipt.Fields(QStringLiteral("LogID")).toLong());
        // Never a row of negative stock: there is nothing here to take.
        if (q < 0) {
            strError = stockFailure(productRef, lngPalletID,
                                    receipt.Fields(QStringLiteral("LogRef")).toString(), q);
            return false;
        }
        stock::Binds b;
        const QString log = b.add(qint64(lngLogID), "integer");
        const QString product = b.add(qint64(lngProductID), "integer");
        // Cost and fee are SQL expressions evaluated within the insert, not figures fetched
        // beforehand. They reuse the placeholders of the log and the product.
        const QString cost =
            stock::logUnitCostOf(product, b.add(qint64(lngProductCatID), "integer"), log);
        const QString fee =
            stock::logServiceFeeOf(log, product, b.add(qint64(lngWarehouseID), "integer"));
        const QString row =
            newRow(b, lngLogID, cost, fee,
                   b.add(mixed ? Variant(mixedWeight()) : stock::numValue(unitWeight), "float8"));
        // The journal row describes the row just inserted, read back from its insert.
        const QString source = sql::compose(
            QStringLiteral("SELECT LogDetDetID, LogID, ProductID, ProductCatID, WarehouseID, "
                           "Quantity, Weight, DonorValue, PalletID, %1, %2 FROM ins"),
            {b.add(qint64(q), "integer"), b.add(sql::number(w), "float8")});
        // The journal selects from `ins`, so it gets the LogDetDetID that the database has just
        // assigned. Values bound from here could not contain it.
        const QString journalRows = stock::journalInsert(source, common, b);
        Recordset inserted;
        GetRst_Static(QStringLiteral("WITH ins AS (") + row
                          + QStringLiteral(" RETURNING *), jr AS (") + journalRows
                          + QStringLiteral(" RETURNING 1) SELECT ins.*, ")
                          + b.add(receipt.Fields(QStringLiteral("LogType")).toString(), "text")
                          + QStringLiteral(" AS LogType FROM ins"),
                      inserted, b.values());
        // Rebuilds the same entry in memory from the returned row. LogType is added to the result
        // because it belongs to tblLog and `ins` has no such column.
        JournalEntry e = rowOf(inserted).journal(q, w);
        journal << e;
        pairs.insert({lngLogID, lngProductID});
    }
    return true;
}

// Does the whole adjustment within the caller's transaction: lock, read the free rows, plan the
// walk, write, then bring the receipt lines up to date. The order matters, since a plan made
// before the lock could rest on quantities that another adjustment is changing. False means too
// little stock, with the reason in strError.
bool DataServerStock::adjustStock(long lngWarehouseID, long lngProductID, long lngProductCatID,
                                long &lngLogID, long &lngLocationID, long lngPalletID,
                                const QString &strUser, const QString &strAdjReason,
                                const QString &strComment, long &lngQtyAdjust,
                                double &dblWeightAdjust, QString &strError,
                                const QDateTime &dateTransDate, const QString &strOrigLocation,
                                const QString &strNewLocation, long lngOrderDetID)
{
    strError.clear();

    // Settings and product, under the stock lock of the product in the warehouse.
    Recordset head;
    // The left join keeps the two failures below distinguishable: no row at all means that
    // tblFoodBank is empty, a null ProductID that the product is missing. The lock is taken by the
    // cross join within this same statement.
    static const QString headRead =
        sql::compose(QStringLiteral("SELECT fb.UseBarCode, p.ProductID, p.MixedProduct, "
                                    "p.UnitWeight, p.ProductRef FROM (SELECT UseBarCode "
                                    "FROM tblFoodBank ORDER BY FoodBankID LIMIT 1) fb "
                                    "LEFT JOIN tblProduct p ON p.ProductID = $1 "
                                    "CROSS JOIN (%1) lk"),
                     {stock::lockNamed(QStringLiteral("$2::text"))});
    GetRst_Static(headRead, head,
                  {qint64(lngProductID), stock::stockLockName(lngWarehouseID, lngProductID)});
    if (head.eof())
        throw stock::missingRecord(QStringLiteral("Cannot find a valid tblFoodbank record"));
    if (head.Fields(QStringLiteral("ProductID")).isNull())
        throw stock::missingRecord(QStringLiteral("Product %1 does not exist.").arg(lngProductID));
    const bool barcode = head.Fields(QStringLiteral("UseBarCode")).toLong() != 0;
    const bool mixed = head.Fields(QStringLiteral("MixedProduct")).toLong() != 0;
    const Variant unitWeight = head.Fields(QStringLiteral("UnitWeight"));
    const QString productRef = head.Fields(QStringLiteral("ProductRef")).toString();
    // A product of fixed unit weight ignores the weight the caller passed: -4 units at 12.5 become
    // -50. Only a mixed product keeps the caller's figure.
    if (!mixed)
        dblWeightAdjust = unitWeight.toDouble() * double(lngQtyAdjust);

    // Without bar codes the search is bound to lngLogID even if that is 0. With bar codes, 0 opens
    // it to all receipts of the product.
    const bool byLog = lngLogID != 0 || !barcode;
    stock::Binds rowValues;
    QString where = QStringLiteral(" WHERE ");
    if (byLog)
        where += QStringLiteral("tblLogDetDet.LogID = ") + rowValues.add(qint64(lngLogID))
                 + QStringLiteral(" AND ");
    where +=
        sql::compose(QStringLiteral(" tblLogDetDet.ProductID = %1 AND "
                                    "tblLogDetDet.ProductCatID = %2 AND "
                                    "tblLogDetDet.WarehouseID = %3 AND OrderDetID = 0 "
                                    "AND FBODetID = 0 "),
                     {rowValues.add(qint64(lngProductID)), rowValues.add(qint64(lngProductCatID)),
                      rowValues.add(qint64(lngWarehouseID))});
    // A pallet outranks a location: when both are given, the location is not part of the search.
    // With neither, the free rows of the whole warehouse qualify.
    if (lngPalletID != 0)
        where += QStringLiteral(" AND PalletID = ") + rowValues.add(qint64(lngPalletID));
    else if (lngLocationID != 0)
        where += QStringLiteral(" AND LocationID = ") + rowValues.add(qint64(lngLocationID));
    // Taking away: first in, first out; adding: onto the newest.
    const QString order = lngQtyAdjust <= 0
                              ? QStringLiteral(" ORDER BY tblLogDet.ReceivedDate ASC NULLS FIRST, "
                                               "tblLogDetDet.PalletID, tblLogDetDet.LogDetDetID")
                              : QStringLiteral(" ORDER BY tblLogDet.ReceivedDate DESC NULLS LAST, "
                                               "tblLogDetDet.PalletID, tblLogDetDet.LogDetDetID");
    // The inner join to tblLogDet drops placements that have no receipt line of the same product
    // and category.
    GetRst_Static(kRowColumns
                      + QStringLiteral(
                          " FROM tblLogDetDet INNER JOIN tblLogDet ON tblLogDetDet.LogID = "
                          "tblLogDet.LogID AND tblLogDetDet.ProductID = tblLogDet.ProductID AND "
                          "tblLogDetDet.ProductCatID = tblLogDet.ProductCatID "
                          "INNER JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID "
                          "INNER JOIN tblProduct ON tblLogDetDet.ProductID = tblProduct.ProductID")
                      + where + order,
                  m_rstAdjust, rowValues.values());

    const stock::JournalCommon common{dateTransDate,   strUser,        strAdjReason, strComment,
                                      strOrigLocation, strNewLocation, lngOrderDetID};
    QList<JournalEntry> journal;
    QSet<stock::LinePair> pairs;

    if (!m_rstAdjust.eof()) {
        // Collected first because the walk must know whether a row is the last one, which is where
        // a shortfall shows.
        QList<Row> rows;
        for (; !m_rstAdjust.eof(); m_rstAdjust.MoveNext())
            rows.append(rowOf(m_rstAdjust));

        struct Change
        {
            Row row;
            long qty;
            double weight;
        };
        // One row at most is changed in place, as the walk stops once it has been found; the other
        // rows it passes are removed whole.
        std::optional<Change> change;
        QList<Row> removed;
        bool ok = true;
        // `q` and `w` are what is still to be placed, and they are the caller's variables. Taking
        // 10 from rows of 6, 3 and 5 units goes -10, -4, -1: the first two rows are removed and
        // the third is changed by -1.
        long &q = lngQtyAdjust;
        double &w = dblWeightAdjust;
        for (int i = 0; i < rows.size(); ++i) {
            const Row &row = rows.at(i);
            const double rowWeight = row.rowWeight();
            pairs.insert(row.pair());
            // Strictly greater: a row holding exactly the quantity wanted is removed further down
            // instead of staying behind with 0 units. The negation is done in 64 bits, so the
            // lowest value of a 32-bit long does not overflow.
            if (q < 0 && row.quantity > -qint64(q)) {
                // The row keeps part of its stock.
                if (!mixed || rounded(rowWeight) > rounded(std::fabs(w)) || w >= 0) {
                    change = Change{row, q, w};
                    journal << row.journal(q, w);
                    break;
                }
                // A mixed product whose weight takes the whole row: the surplus units go back
                // onto the next row.
                journal << row.journal(-row.quantity, -rowWeight);
                removed << row;
                // The remainder changes sign here. Taking 4 units weighing 60 from a row of 10 at
                // 5 removes all 10 units and 50 of weight, leaving +6 units and -10 of weight. A
                // next row of 8 at 5 then becomes 14 units weighing 30.
                q += long(row.quantity);
                w += rowWeight;
                continue;
            }
            if (q < 0) {
                // The row goes whole.
                journal << row.journal(-row.quantity, -rowWeight);
                removed << row;
                q = row.quantity == -qint64(q) ? 0 : q + long(row.quantity);
                // The row's weight is rounded but the remaining weight is not, so the shortcut to
                // 0 applies when that remainder is a whole number. It absorbs small fractions:
                // 49.8 against -50 counts as settled.
                w = rounded(rowWeight) == std::fabs(w) ? 0 : w + rowWeight;
                // Both must be used up. Weight left over after the last unit goes on to the next
                // row as a change of weight alone.
                if (q == 0 && w == 0)
                    break;
                // Units are still wanted and no row is left. Leaving now is harmless to the data,
                // as nothing has been written so far.
                if (q < 0 && i + 1 == rows.size()) {
                    strError = stockFailure(row.productRef, row.palletID, row.logRef, q);
                    ok = false;
                    break;
                }
                continue;
            }
            // Adding stock, or changing weight only.
            if (w >= 0 || rounded(rowWeight) > std::fabs(w)) {
                change = Change{row, q, w};
                journal << row.journal(q, w);
                break;
            }
            q += long(row.quantity);
            w += rowWeight;
            removed << row;
            journal << row.journal(-row.quantity, -rowWeight);
        }
        if (!ok) {
            return false;
        }

        // One statement: the changed row, the rows that go, the journal; each row only as read.
        QString statement = QStringLiteral("WITH ");
        QStringList counts;
        stock::Binds b;
        if (change) {
            // The right-hand sides see the row as it was before the update, so the weight formula
            // works with the old quantity. For a mixed product, 10 units at 5 less 4 units
            // weighing 12 give 38 / 6, about 6.33 per unit. Other products get the product's own
            // unit weight again.
            statement += sql::compose(
                QStringLiteral("upd AS (UPDATE tblLogDetDet d SET Quantity = d.Quantity + %1, "
                               "Weight = CASE WHEN p.MixedProduct = 0 THEN p.UnitWeight "
                               "ELSE ((d.Weight * d.Quantity) + %2) / (d.Quantity + %1) END "
                               "FROM tblProduct p WHERE p.ProductID = d.ProductID "
                               "AND d.LogDetDetID = %3 AND d.OrderDetID = 0 AND d.FBODetID = 0 "
                               "AND d.Quantity = %4 RETURNING 1), "),
                {b.add(qint64(change->qty), "integer"),
                 b.add(stock::figure(change->weight), "numeric"), b.add(change->row.id, "integer"),
                 b.add(change->row.quantity, "integer")});
            counts << QStringLiteral("(SELECT count(*) FROM upd)");
        }
        if (!removed.isEmpty()) {
            QStringList gone;
            for (const Row &row : removed)
                gone << QLatin1Char('(') + b.add(row.id, "integer") + QStringLiteral(", ")
                            + b.add(row.quantity, "integer") + QLatin1Char(')');
            // Matching on the pair of id and quantity keeps a row that has changed since the read.
            // The order and food-box conditions do the same for one that has been committed
            // meanwhile.
            statement += QStringLiteral("del AS (DELETE FROM tblLogDetDet WHERE "
                                        "(LogDetDetID, Quantity) IN (")
                         + gone.join(QStringLiteral(", "))
                         + QStringLiteral(") AND OrderDetID = 0 AND FBODetID = 0 RETURNING 1), ");
            counts << QStringLiteral("(SELECT count(*) FROM del)");
        }
        if (counts.isEmpty())
            return true; // nothing took the change
        const QString source = stock::journalValues(journal, b);
        statement += QStringLiteral("jr AS (") + stock::journalInsert(source, common, b)
                     + QStringLiteral(" RETURNING 1) SELECT ") + counts.join(QStringLiteral(", "));
        // The counts come back in the order in which they were added, the update before the
        // delete, and `col` steps over whichever parts the statement contains.
        Recordset done;
        GetRst_Static(statement, done, b.values());
        int col = 0;
        // The journal insert does not depend on the update or the delete having matched. A wrong
        // count must therefore throw, or the journal would keep entries for changes that were not
        // made.
        if (change && done.Fields(col++).toLong() != 1)
            throw stock::stockChanged(QStringLiteral("adjusted"));
        if (!removed.isEmpty() && done.Fields(col++).toLong() != removed.size())
            throw stock::stockChanged(QStringLiteral("adjusted"));
    } else {
        // No free row fits: a new row, after the newest row of the product (any state) or on a
        // receipt line of the product.
        AdjustCall call{lngWarehouseID, lngProductID, lngProductCatID, lngLogID,
                        lngLocationID,  lngPalletID,  lngQtyAdjust,    dblWeightAdjust,
                        strError,       byLog,        mixed,           unitWeight,
                        productRef,     common,       journal,         pairs};
        // The step reports its own reason through strError, so the false is simply passed on.
        if (!adjustByNewRow(call))
            return false;
    }

    // Pre-receipt lines follow their rows, then every touched line's sums.
    const PgConnection::Statement preReceipt = stock::preReceiptLines(journal);
    if (!preReceipt.sql.isEmpty())
        Execute_SQL(preReceipt.sql, preReceipt.params);
    // A caller that makes many adjustments can have the sums postponed. It then has to call
    // RefreshLineSums afterwards, or the receipt lines keep their old sums.
    if (m_lineSumsByCaller) {
        m_linesToSum.unite(pairs);
    } else {
        const QString sums = stock::lineSums(pairs);
        if (!sums.isEmpty())
            Execute_SQL(sums);
    }
    return true;
}

// Makes in one go those adjustments that come down to a single row, and reports which ones they
// were. A false entry means that nothing was written for it and it is left to the caller. No stock
// lock is taken here and m_rstAdjust is not touched.
QList<bool> DataServerStock::Adjust_Plain(const QList<PlainAdjust> &adjustments,
                                          const QString &strUser, const QString &strAdjReason,
                                          const QString &strComment, const QDateTime &dateTransDate)
{
    QList<bool> made(adjustments.size(), false);
    if (adjustments.isEmpty())
        return made;
    // The index travels with each key, because the result contains the plain adjustments alone and
    // has to be matched back to the list.
    JsonRows keys({QStringLiteral("i integer"), QStringLiteral("w integer"),
                   QStringLiteral("p integer"), QStringLiteral("c integer"),
                   QStringLiteral("l integer"), QStringLiteral("loc integer"),
                   QStringLiteral("pal integer")});
    for (qsizetype i = 0; i < adjustments.size(); ++i) {
        const PlainAdjust &a = adjustments[i];
        keys.add({qint64(i), qint64(a.warehouseID), qint64(a.productID), qint64(a.productCatID),
                  qint64(a.logID), qint64(a.locationID), qint64(a.palletID)});
    }
    // Plain means: one candidate row, a non-mixed product, a log of type 'Receipt', and no other
    // adjustment of the batch that names the same warehouse, product and pallet or reaches the
    // same row. The category is not part of that test, so two adjustments differing only in
    // category are both left out. With no tblFoodBank row there are no candidates and every entry
    // stays false.
    PgConnection &c = connection();
    // The free rows each adjustment on a pallet would read in its walk (of its receipt unless
    // bar codes are in use and it names none), found by warehouse and pallet; an adjustment
    // without a pallet is never plain, nor is any other of its product. Then those whose walk
    // is plain, with the one row it finds. The rows two adjustments would share are grouped
    // once: left inline, the planner groups them again for every adjustment.
    Recordset found = c.query(
        sql::compose(
            QStringLiteral(
                "WITH k AS (SELECT * FROM %1), "
                "fb AS (SELECT COALESCE(UseBarCode, 0) AS bc FROM tblFoodBank ORDER BY FoodBankID "
                "LIMIT 1), "
                "cand AS (SELECT k.i, d.LogDetDetID FROM k CROSS JOIN fb JOIN tblLogDetDet d ON "
                "d.WarehouseID = k.w AND d.PalletID = k.pal AND d.ProductID = k.p AND "
                "d.ProductCatID = k.c AND d.OrderDetID = 0 AND d.FBODetID = 0 AND "
                "((k.l = 0 AND fb.bc <> 0) OR d.LogID = k.l) "
                "JOIN tblLogDet ld ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID AND "
                "ld.ProductCatID = d.ProductCatID JOIN tblLog lg ON lg.LogID = d.LogID "
                "JOIN tblProduct pr ON pr.ProductID = d.ProductID WHERE k.pal <> 0), "
                "one AS (SELECT i, count(*) AS n, min(LogDetDetID) AS id FROM cand GROUP BY i), "
                "shared AS MATERIALIZED (SELECT LogDetDetID FROM cand GROUP BY LogDetDetID "
                "HAVING count(DISTINCT i) > 1), "
                "spot AS (SELECT i, count(*) OVER (PARTITION BY w, p, pal) AS same, "
                "bool_or(pal = 0) OVER (PARTITION BY w, p) AS loose FROM k) "
                "SELECT k.i, COALESCE(tblProduct.UnitWeight, 0) AS UnitWeightOf, "
                "tblProduct.ProductRef, tblProduct.MixedProduct, tblLog.LogRef, tblLog.LogType, "
                "tblLogDetDet.* FROM k JOIN spot ON spot.i = k.i JOIN one ON one.i = k.i "
                "JOIN tblLogDetDet ON tblLogDetDet.LogDetDetID = one.id "
                "JOIN tblLog ON tblLog.LogID = tblLogDetDet.LogID "
                "JOIN tblProduct ON tblProduct.ProductID = k.p "
                "WHERE one.n = 1 AND spot.same = 1 AND NOT spot.loose AND "
                "COALESCE(tblProduct.MixedProduct, 0) = 0 AND tblLog.LogType = 'Receipt' AND "
                "NOT EXISTS (SELECT 1 FROM shared WHERE shared.LogDetDetID = one.id) ORDER BY k.i"),
            {keys.table(1, QStringLiteral("k"))}),
        {keys.json()});

    // Each walk as Master_Inv_Adj makes it on its one row.
    JsonRows changed({QStringLiteral("id integer"), QStringLiteral("q integer"),
                      QStringLiteral("w float8"), QStringLiteral("qty integer")});
    // The quantity as read goes along in both lists, for the same check against intervening
    // changes as in adjustStock.
    JsonRows removed({QStringLiteral("id integer"), QStringLiteral("qty integer")});
    QList<JournalEntry> journal;
    QSet<stock::LinePair> pairs;
    for (; !found.eof(); found.MoveNext()) {
        const qsizetype i = qsizetype(found.Fields(QStringLiteral("i")).toLong());
        const Row row = rowOf(found);
        const long q = adjustments[i].quantity;
        const double w = found.Fields(QStringLiteral("UnitWeightOf")).toDouble() * double(q);
        // For a row of 10 units, -4 changes it, -10 removes it, and -12 matches neither branch and
        // stays false. So does a quantity of 0. Since the product is not mixed, weight cannot
        // force a partly used row out.
        if ((q > 0 && w >= 0) || (q < 0 && row.quantity > -qint64(q))) {
            changed.add({row.id, qint64(q), w, row.quantity});
            journal << row.journal(q, w);
        } else if (q < 0 && row.quantity == -qint64(q)) {
            removed.add({row.id, row.quantity});
            journal << row.journal(-row.quantity, -row.rowWeight());
        } else {
            continue;
        }
        // Placed after the branches, so a skipped adjustment does not have its receipt line
        // summed.
        pairs.insert(row.pair());
        // Marked ahead of the write. If the write fails or finds a changed row, an exception
        // leaves the method and the list does not reach the caller.
        made[i] = true;
    }
    if (journal.isEmpty())
        return made;

    // One statement: the changed rows, the rows that go, the journal; each row only as read.
    const stock::JournalCommon common{dateTransDate, strUser, strAdjReason, strComment, QString(),
                                      QString(),     0};
    // The two JSON texts take parameters 1 and 2, which the table() calls below refer to by
    // number. The journal's values have to be added after them.
    stock::Binds b({changed.json(), removed.json()});
    const QString source = stock::journalValues(journal, b);
    const QString journalRows = stock::journalInsert(source, common, b);
    Recordset done = c.query(
        sql::compose(QStringLiteral(
                         "WITH upd AS (UPDATE tblLogDetDet d SET Quantity = d.Quantity + u.q, "
                         "Weight = CASE WHEN p.MixedProduct = 0 THEN p.UnitWeight "
                         "ELSE ((d.Weight * d.Quantity) + u.w) / (d.Quantity + u.q) END "
                         "FROM %1, tblProduct p WHERE p.ProductID = d.ProductID AND d.LogDetDetID "
                         "= u.id AND "
                         "d.OrderDetID = 0 AND d.FBODetID = 0 AND d.Quantity = u.qty RETURNING 1), "
                         "del AS (DELETE FROM tblLogDetDet d USING %2 WHERE d.LogDetDetID = u.id "
                         "AND d.Quantity "
                         "= u.qty AND "
                         "d.OrderDetID = 0 AND d.FBODetID = 0 RETURNING 1), jr AS ("),
                     {changed.table(1, QStringLiteral("u")), removed.table(2, QStringLiteral("u"))})
            + journalRows
            + QStringLiteral(" RETURNING 1) SELECT (SELECT count(*) FROM upd), "
                             "(SELECT count(*) FROM del)"),
        b.values());
    // Both counts are compared, also for a list without rows, where 0 is expected. A mismatch on
    // one row fails the whole batch, since all of it was a single statement.
    if (done.Fields(0).toLong() != changed.size() || done.Fields(1).toLong() != removed.size())
        throw stock::stockChanged(QStringLiteral("adjusted"));
    if (m_lineSumsByCaller)
        m_linesToSum.unite(pairs);
    else if (const QString sums = stock::lineSums(pairs); !sums.isEmpty())
        Execute_SQL(sums);
    return made;
}

// Takes the stock locks of several warehouse and product pairs in one statement. Duplicates are
// dropped and the rest sorted, so two callers with overlapping lists ask for their locks in the
// same order and do not block each other crosswise.
void DataServerStock::LockStockOf(const QList<QPair<long, long>> &warehouseProducts)
{
    if (warehouseProducts.isEmpty())
        return;
    try {
        // The two lists are filled in step because unnest pairs them by position. (2,5), (1,7),
        // (2,5) become {2,1,2} and {5,7,5}, and the locks requested are (1,7) and then (2,5).
        QStringList warehouses, products;
        for (const auto &[warehouse, product] : warehouseProducts) {
            warehouses << n(warehouse);
            products << n(product);
        }
        connection().query(QStringLiteral("SELECT ")
                               + stock::lockStockOf(QStringLiteral("s.w::text"),
                                                    QStringLiteral("s.p::text"))
                               + QStringLiteral(" FROM (SELECT DISTINCT u.w, u.p FROM "
                                                "unnest($1::integer[], $2::integer[]) AS u(w, p)) "
                                                "s ORDER BY s.w, s.p"),
                           {QLatin1Char('{') + warehouses.join(QLatin1Char(',')) + QLatin1Char('}'),
                            QLatin1Char('{') + products.join(QLatin1Char(',')) + QLatin1Char('}')});
    } catch (const DataServerError &e) {
        throw stock::raised(e);
    }
}

// Completes adjustments made while m_lineSumsByCaller was set. The lines are held as a set, so one
// touched by many adjustments is summed once.
void DataServerStock::RefreshLineSums()
{
    try {
        const QString sums = stock::lineSums(m_linesToSum);
        if (!sums.isEmpty())
            Execute_SQL(sums);
        // Cleared after the statement has succeeded; if it throws, the lines remain noted.
        m_linesToSum.clear();
    } catch (const DataServerError &e) {
        throw stock::raised(e);
    }
}

// Records an adjustment of the row m_rstAdjust stands on, which must therefore be a real row left
// by an earlier read. It does not change the placement and does not refresh the line sums.
void DataServerStock::Update_LogDet_FromPallets(long lngQtyAdjust, const QDateTime &dateTransDate,
                                              double dblWeightAdjust, const QString &strUser,
                                              const QString &strAdjReason,
                                              const QString &strComment,
                                              const QString &strOrigLocation,
                                              const QString &strNewLocation, long lngOrderDetID)
{
    try {
        const QList<JournalEntry> entries{
            rowOf(m_rstAdjust).journal(lngQtyAdjust, dblWeightAdjust)};
        const PgConnection::Statement preReceipt = stock::preReceiptLines(entries);
        if (!preReceipt.sql.isEmpty()) {
            Execute_SQL(preReceipt.sql, preReceipt.params);
            // When the row calls for a pre-receipt statement, that replaces the journal entry.
            // This differs from adjustStock, which does both.
            return;
        }
        stock::Binds b;
        const QString source = stock::journalValues(entries, b);
        Execute_SQL(stock::journalInsert(source,
                                         {dateTransDate, strUser, strAdjReason, strComment,
                                          strOrigLocation, strNewLocation, lngOrderDetID},
                                         b),
                    b.values());
    } catch (const DataServerError &e) {
        throw stock::raised(e);
    }
}

} // namespace quiv
