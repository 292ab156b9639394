// Putting free stock on a pallet, and setting the free stock of a receipt line to a new count.
#include "dataserver/DataServerError.h"
#include "dataserver/ExpiryOrder.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/AdjReasons.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"

#include <algorithm>
#include <cmath>

namespace quiv {
namespace {

using stock::n;
using stock::raised;

// Ends an operation whose result is a refusal, so that what it began is undone.
struct Refused
{};

} // namespace

// Puts free stock that is on no pallet yet onto lngAssignID, whole rows first in receipt order and
// then part of one more row. lngQuantityAllocated goes in as the units wanted and comes back as
// the units not placed: 0 with true, or what was short with false. For 100 units from rows of 40,
// 30 and 50 it takes the 40 and the 30 and splits the 50 into 30 on the pallet and 20 left behind.
bool DataServerStock::Assign_PalletID(long lngAssignID, long lngProductID, long lngProductCatID,
                                    long lngWarehouseID, long &lngQuantityAllocated,
                                    const QString &strUserName, long lngLogID,
                                    long lngPassedLocationID, long lngTotalWeight)
{
    Q_UNUSED(lngProductCatID) // the categories come from the rows
    // Nothing is added to stock, so no journal row is written and no location is chosen.
    Q_UNUSED(strUserName)
    Q_UNUSED(lngPassedLocationID)
    try {
        // Pallet 0 marks a row as being on no pallet, so assigning to it would leave the stock
        // looking unassigned.
        if (lngAssignID <= 0)
            throw stock::invalidCall(
                QStringLiteral("Pallet %1 is no pallet to assign stock to.").arg(lngAssignID));
        // Declared outside the transaction body so that the shortage can still be reported after a
        // refusal has thrown its way out of it.
        long left = lngQuantityAllocated;
        bool ok = true;
        try {
            perform(connection(), [&] {
                const long whole = lngQuantityAllocated;
                left = whole;
                Recordset product;
                // One statement takes the stock lock and reads the product. The free rows are read
                // by a later statement, so that they are chosen with the lock already held.
                static const QString productRead =
                    sql::compose(QStringLiteral("SELECT p.UnitWeight, p.MixedProduct FROM (%1) lk "
                                                "JOIN tblProduct p ON p.ProductID = $2"),
                                 {stock::lockNamed(QStringLiteral("$1::text"))});
                GetRst_Static(
                    productRead, product,
                    {stock::stockLockName(lngWarehouseID, lngProductID), qint64(lngProductID)});
                // An unknown product is refused with 0 units left, unlike a shortage, which comes
                // back with the missing units.
                if (product.eof()) {
                    left = 0;
                    throw Refused{};
                }
                const bool mixed = product.Fields(QStringLiteral("MixedProduct")).toLong() != 0;
                if (mixed && whole == 0)
                    throw DataServerError(11, kSource,
                                          QStringLiteral("Division by zero: a mixed product's "
                                                         "unit weight needs a quantity."));
                // A mixed product has no fixed unit weight, so the caller's total is spread
                // evenly: 250 over 100 units gives 2.5. For other products lngTotalWeight is not
                // used.
                const double unitWeight =
                    mixed ? double(lngTotalWeight) / double(whole)
                          : product.Fields(QStringLiteral("UnitWeight")).toDouble();

                // Receipt 0 means stock of any receipt, and then $3 must be missing from both the
                // text and the bound values. The order by LogRef and then row key makes the choice
                // of rows repeatable.
                Recordset free;
                GetRst_Static(
                    QStringLiteral(
                        "SELECT d.LogDetDetID, d.Quantity, d.LogID, d.ProductID FROM tblLogDetDet "
                        "d INNER JOIN tblLogDet ld ON ld.LogID = d.LogID AND ld.ProductID = "
                        "d.ProductID AND ld.ProductCatID = d.ProductCatID INNER JOIN tblLog g "
                        "ON g.LogID = d.LogID WHERE d.ProductID = $1 AND d.WarehouseID = $2 AND "
                        "d.Quantity > 0 AND d.OrderDetID = 0 AND d.FBODetID = 0 AND "
                        "d.PalletID = 0")
                        + (lngLogID != 0 ? QStringLiteral(" AND d.LogID = $3") : QString())
                        + QStringLiteral(" ORDER BY g.LogRef, d.LogDetDetID"),
                    free,
                    lngLogID != 0 ? QList<Variant>{qint64(lngProductID), qint64(lngWarehouseID),
                                                   qint64(lngLogID)}
                                  : QList<Variant>{qint64(lngProductID), qint64(lngWarehouseID)});

                QSet<stock::LinePair> pairs;
                QStringList taken;
                stock::Binds b;
                // Rows that fit whole are added to `taken` and reduce `left`; a row larger than
                // the rest comes back as the part. In the example `left` is 30 after the 40 and
                // the 30, and the part is the row of 50. A part id of 0 means that no row needs
                // splitting.
                const stock::PartRow part = stock::takeWhole(free, left, taken, b);
                const qint64 splitID = part.id, splitQty = part.quantity;
                const QString split = b.add(splitID, "integer");
                QString splitRead;
                if (splitID != 0) {
                    splitRead = b.add(splitQty, "integer");
                    // The split row joins the others in `taken`, so that one UPDATE serves both
                    // kinds and taken.size() is the number of rows it must change.
                    taken << QLatin1Char('(') + split + QStringLiteral(", ") + splitRead
                                 + QLatin1Char(')');
                }
                // Every line met is re-summed, also those of rows left alone.
                for (free.MoveFirst(); !free.eof(); free.MoveNext())
                    pairs.insert({free.Fields(QStringLiteral("LogID")).toLong(), lngProductID});

                if (!taken.isEmpty()) {
                    // Repeats the conditions of the read. Together with the quantity as read they
                    // make a row that was committed or put on a pallet in between fall out of the
                    // update, which the row counts then show.
                    const QString state =
                        QStringLiteral(" AND PalletID = 0 AND OrderDetID = 0 AND FBODetID = 0");
                    QString statement = QStringLiteral("WITH ");
                    // The copy and the update belong to one statement and see the same state of
                    // the table, so the copy is taken from the row as it was, although the update
                    // changes its pallet and quantity. For the row of 50 with 30 wanted, the copy
                    // gets 50 - 30 = 20 units and stays off the pallet with its old weight.
                    if (splitID != 0) {
                        // The remainder keeps every column of the row but its quantity.
                        statement +=
                            QStringLiteral("cp AS (")
                            + stock::copyPlacement(
                                stock::placementColumns(*this),
                                QStringLiteral("LogDetDetID = ") + split
                                    + QStringLiteral(" AND Quantity = ") + splitRead + state,
                                {{QStringLiteral("quantity"), b.add(splitQty - left, "integer")}})
                            + QStringLiteral(" RETURNING 1), ");
                    }
                    const QString pallet = b.add(qint64(lngAssignID), "integer");
                    // Every row put on the pallet takes the new unit weight, but just the split
                    // row changes its quantity, to the 30 still wanted; without a split the CASE
                    // compares with key 0. The pallet's OriginalQty is the whole count asked for,
                    // not the share of one row.
                    statement +=
                        sql::compose(QStringLiteral("upd AS (UPDATE tblLogDetDet SET PalletID = "
                                                    "%1, Weight = %2, Quantity = CASE WHEN "
                                                    "LogDetDetID = %3 THEN %4 ELSE Quantity END "
                                                    "WHERE (LogDetDetID, Quantity) IN ("),
                                     {pallet, b.add(stock::figure(unitWeight), "numeric"), split,
                                      b.add(qint64(left), "integer")})
                        + taken.join(QStringLiteral(", ")) + QStringLiteral(")") + state
                        + sql::compose(QStringLiteral(" RETURNING 1), pal AS (UPDATE tblPallet "
                                                      "SET OriginalQty = %1 WHERE PalletID = %2 "
                                                      "RETURNING 1) SELECT (SELECT COUNT(*) FROM "
                                                      "upd), %3"),
                                       {b.add(qint64(whole), "integer"), pallet,
                                        splitID != 0 ? QStringLiteral("(SELECT COUNT(*) FROM cp)")
                                                     : QStringLiteral("0")});
                    // The two expected counts are the rows put on the pallet and the remainders
                    // copied, one or none. They match the two columns that the statement selects.
                    stock::runCounted(*this, statement, b.values(), taken.size(),
                                      splitID != 0 ? 1 : 0, QStringLiteral("put on a pallet"));
                    if (splitID != 0)
                        left = 0;
                }

                // A pallet is put on stock that is there; it never makes any. Too little free
                // stock refuses the whole assignment.
                if (left > 0)
                    throw Refused{};
                // The receipt lines of all the free rows read are in the set, so it is empty, and
                // there is nothing to sum, just when no free row was found.
                const QString sums = stock::lineSums(pairs);
                if (!sums.isEmpty())
                    Execute_SQL(sums);
            });
        } catch (const Refused &) {
            // A refusal is an ordinary answer for the caller and not an error. It leaves the body
            // by a throw because a shortage is found after the rows have been updated: with 70
            // free units and 100 wanted, those 70 go back to no pallet and 30 is reported.
            ok = false;
        }
        lngQuantityAllocated = left;
        return ok;
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

// Sets the free stock of one receipt line to a new count and a new total weight. lngLogDetDetID
// names the line through one of its rows; the rows changed are all its free ones, or that row
// alone for a product with box inventory, narrowed to a pallet when lngPalletID is not 0. An
// increase goes to the first row, while a decrease uses up rows in key order. False means that
// there was nothing to adjust or too little to take, and then nothing has been written.
bool DataServerStock::Inventory_Adjust(long lngLogDetDetID, long lngPalletID, long lngNewQty,
                                     const QString &strUser, const QString &strAdjReason,
                                     const QString &strComment, long lngNewWeight)
{
    try {
        return perform(connection(), [&]() -> bool {
            Recordset named;
            // The stock lock is taken by the same statement that finds the row, since the row is
            // what tells which warehouse and product to lock. The free rows are read afterwards,
            // under that lock.
            static const QString namedRead =
                sql::compose(QStringLiteral("SELECT d.LogID, d.ProductID, d.ProductCatID, "
                                            "p.UseBoxInventory, %1 AS Locked FROM tblLogDetDet d "
                                            "LEFT JOIN tblProduct p ON p.ProductID = d.ProductID "
                                            "WHERE d.LogDetDetID = $1"),
                             {stock::lockStockOf(QStringLiteral("d.WarehouseID"),
                                                 QStringLiteral("d.ProductID"))});
            GetRst_Static(namedRead, named, {qint64(lngLogDetDetID)});
            if (named.eof())
                throw stock::missingRecord(
                    QStringLiteral("Placement row %1 does not exist.").arg(lngLogDetDetID));
            // The product is LEFT JOINed so that its absence shows up here as a null and gets a
            // message of its own, instead of looking like a missing placement row.
            if (named.Fields(QStringLiteral("UseBoxInventory")).isNull())
                throw stock::missingRecord(
                    QStringLiteral("The product of placement row %1 does not "
                                   "exist.")
                        .arg(lngLogDetDetID));
            const bool box = named.Fields(QStringLiteral("UseBoxInventory")).toLong() != 0;
            const qint64 logID = named.Fields(QStringLiteral("LogID")).toLong();
            const qint64 productID = named.Fields(QStringLiteral("ProductID")).toLong();
            const qint64 categoryID = named.Fields(QStringLiteral("ProductCatID")).toLong();

            Recordset set;
            // Starts with the three keys of the line, so the next value added becomes $4. With
            // both extra conditions the row is $4 and the pallet $5; with the pallet alone, the
            // pallet is $4.
            stock::Binds setValues({logID, productID, categoryID});
            GetRst_Static(
                QStringLiteral("SELECT LogDetDetID, LogID, ProductID, ProductCatID, WarehouseID, "
                               "PalletID, Quantity, COALESCE(Weight, 0) AS Weight, "
                               "COALESCE(DonorValue, 0) AS DonorValue FROM tblLogDetDet WHERE "
                               "LogID = $1 AND ProductID = $2 AND ProductCatID = $3 AND "
                               "OrderDetID = 0 AND FBODetID = 0")
                    + (box ? QStringLiteral(" AND LogDetDetID = ")
                                 + setValues.add(qint64(lngLogDetDetID))
                           : QString())
                    + (lngPalletID != 0
                           ? QStringLiteral(" AND PalletID = ") + setValues.add(qint64(lngPalletID))
                           : QString())
                    + QStringLiteral(" ORDER BY LogDetDetID"),
                set, setValues.values());
            if (set.eof())
                return false; // nothing to adjust
            struct Row
            {
                qint64 id, log, product, category, warehouse, pallet, q;
                double w, dv;
            };
            QList<Row> rows;
            qint64 curQ = 0;
            double curW = 0;
            for (; !set.eof(); set.MoveNext()) {
                Row r{set.Fields(QStringLiteral("LogDetDetID")).toLong(),
                      set.Fields(QStringLiteral("LogID")).toLong(),
                      set.Fields(QStringLiteral("ProductID")).toLong(),
                      set.Fields(QStringLiteral("ProductCatID")).toLong(),
                      set.Fields(QStringLiteral("WarehouseID")).toLong(),
                      set.Fields(QStringLiteral("PalletID")).toLong(),
                      set.Fields(QStringLiteral("Quantity")).toLong(),
                      set.Fields(QStringLiteral("Weight")).toDouble(),
                      set.Fields(QStringLiteral("DonorValue")).toDouble()};
                curQ += r.q;
                curW += double(r.q) * r.w;
                rows << r;
            }
            // The new weight is a whole number, so the present one is rounded before the two are
            // compared; otherwise stock weighing 149.6 and confirmed at 150 would be journaled as
            // a change of 0.4.
            curW = std::nearbyint(curW);
            const qint64 dQ = qint64(lngNewQty) - curQ;
            const double dW = double(lngNewWeight) - curW;

            // Journal values: (row, OrigQty, AdjQty, AdjWeight); the rest follows from the row.
            stock::Binds b;
            QStringList journal;
            // Adds one row to the VALUES list of the journal insert. The order of the values must
            // stay that of the alias v(id, l, p, c, w, pal, oq, aq, wt, dv, aw): eight integers,
            // then three floats. The weight and donor value are the row's old figures per unit,
            // which the insert multiplies by the units adjusted.
            const auto entry = [&](const Row &r, qint64 orig, qint64 adj, double adjWeight) {
                QStringList v;
                for (qint64 key :
                     {r.id, r.log, r.product, r.category, r.warehouse, r.pallet, orig, adj})
                    v << b.add(key, "integer");
                for (double figure : {r.w, r.dv, adjWeight})
                    v << b.add(stock::figure(figure), "float8");
                journal << QLatin1Char('(') + v.join(QStringLiteral(", ")) + QLatin1Char(')');
            };
            // "UPDATE ... SET Quantity = q, Weight = w WHERE LogDetDetID = id AND Quantity = read"
            const auto reweigh = [&](qint64 q, double w, qint64 id, qint64 read) {
                // The text must end in its WHERE conditions, because the loop that builds the
                // statement appends the test for free stock with AND. The quantity as read guards
                // against a row changed in between.
                return sql::compose(QStringLiteral("UPDATE tblLogDetDet SET Quantity = %1, Weight "
                                                   "= %2 WHERE LogDetDetID = %3 AND Quantity = "
                                                   "%4"),
                                    {b.add(q, "integer"), b.add(stock::figure(w), "numeric"),
                                     b.add(id, "integer"), b.add(read, "integer")});
            };
            QStringList changes; // statements, each RETURNING 1
            // The whole gain goes to the row with the lowest key. If it holds 40 units at 2.5 and
            // 20 units weighing 50 are added, it becomes 60 units at (100 + 50) / 60 = 2.5. A
            // change of weight alone has dQ = 0 and comes this way too.
            if (dQ >= 0) {
                const Row &t = rows.first();
                if (t.q + dQ == 0)
                    throw DataServerError(11, kSource,
                                          QStringLiteral("Division by zero: the row holds no "
                                                         "units to carry the weight."));
                entry(t, t.q, dQ, dW);
                changes << reweigh(t.q + dQ, (double(t.q) * t.w + dW) / double(t.q + dQ), t.id,
                                   t.q);
            } else {
                // As -dQ is the present count less the new one, this is true exactly when the new
                // count is negative. A new count of 0 passes and takes every row.
                if (curQ < -dQ)
                    return false; // not enough available to make adjustment
                // Suppose rows of 40 units at 2 and 60 at 3, weighing 260, are set to 30 units
                // weighing 90: 70 units and 170 of weight must go. The first row goes whole,
                // leaving 30 units and 90 to take. The second keeps 30 units at (180 - 90) / 30 =
                // 3, so the line ends at the 90 asked for.
                qint64 rest = -dQ;
                double restWeight = std::fabs(dW);
                qint64 available = curQ;
                QStringList gone;
                for (const Row &r : rows) {
                    if (rest < 1)
                        break;
                    // A row that holds exactly the rest is deleted as well. That keeps the
                    // division in the other branch from meeting a zero, and leaves no row with 0
                    // units behind.
                    if (r.q <= rest) {
                        entry(r, available, -r.q, -(r.w * double(r.q)));
                        gone << QLatin1Char('(') + b.add(r.id, "integer") + QStringLiteral(", ")
                                    + b.add(r.q, "integer") + QLatin1Char(')');
                        rest -= r.q;
                        available -= r.q;
                        restWeight -= std::nearbyint(double(r.q) * r.w);
                    } else {
                        entry(r, r.q, -rest, -restWeight);
                        changes << reweigh(r.q - rest,
                                           (double(r.q) * r.w - restWeight) / double(r.q - rest),
                                           r.id, r.q);
                        rest = 0;
                        restWeight = 0;
                    }
                }
                // All the emptied rows go in one DELETE, matched on key and quantity as read, so
                // this one entry in `changes` can account for several journal rows.
                if (!gone.isEmpty())
                    changes << QStringLiteral("DELETE FROM tblLogDetDet WHERE (LogDetDetID, "
                                              "Quantity) IN (")
                                   + gone.join(QStringLiteral(", ")) + QStringLiteral(")");
            }
            // These are SQL expressions over the columns of v, so the server works out the fee and
            // the cost for each journal row. A decrease has negative units in v.aq, which makes
            // the fee, cost, donor value and weight sums negative too.
            const QString fee = stock::logServiceFeeOf(QStringLiteral("v.l"), QStringLiteral("v.p"),
                                                       QStringLiteral("v.w"));
            const QString cost = stock::logUnitCostOf(QStringLiteral("v.p"), QStringLiteral("v.c"),
                                                      QStringLiteral("v.l"));
            QString statement =
                QStringLiteral(
                    "WITH jr AS (INSERT INTO tblLogAdjust (LogDetDetID, ProductID, ProductCatID, "
                    "WarehouseID, LogID, PalletID, ServiceFeeID, TransDate, UserName, Comments, "
                    "OrigLocation, NewLocation, OrigQty, AdjQty, AdjReasonID, SumServiceFee, "
                    "SumPurchaseCost, DonorValue, Weight, AdjWeight) SELECT v.id, v.p, v.c, v.w, "
                    "v.l, v.pal, 0, LOCALTIMESTAMP(3), ")
                + sql::compose(QStringLiteral("%1, %2, '0', '0', v.oq, v.aq, %3, "),
                               {b.add(strUser, "text"), b.add(strComment, "text"),
                                b.add(strAdjReason, "text")})
                + fee + QStringLiteral(" * v.wt * v.aq, v.aq * ") + cost
                + QStringLiteral(", v.dv * v.aq, v.wt * v.aq, v.aw FROM (VALUES ")
                + journal.join(QStringLiteral(", "))
                + QStringLiteral(") v(id, l, p, c, w, pal, oq, aq, wt, dv, aw) RETURNING 1)");
            QStringList counts;
            int i = 0;
            // Each change becomes a named part, c0, c1 and so on, of the statement that also
            // writes the journal, so the journal and the stock change together or not at all. The
            // free-stock test added here leaves out a row that has been committed since it was
            // read.
            for (const QString &change : changes) {
                const QString name = QLatin1Char('c') + QString::number(i++);
                statement += sql::compose(QStringLiteral(", %1 AS (%2 AND OrderDetID = 0 AND "
                                                         "FBODetID = 0 RETURNING 1)"),
                                          {name, change});
                counts << QStringLiteral("(SELECT COUNT(*) FROM ") + name + QLatin1Char(')');
            }
            Recordset done;
            GetRst_Static(statement + QStringLiteral(" SELECT ")
                              + counts.join(QStringLiteral(" + ")),
                          done, b.values());
            // Each journal row stands for exactly one placement row updated or deleted, so the
            // counts must add up to the journal's size. In the example above one update and one
            // deletion match two journal rows; a smaller sum means that a row was no longer as
            // read.
            if (done.Fields(0).toLong() != journal.size())
                throw stock::stockChanged(QStringLiteral("adjusted"));
            Execute_SQL(stock::lineSums({{logID, productID}}));
            return true;
        });
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

// Moves lngQuantity free units from one pallet to another of the warehouse, source row by source
// row. Each piece is journaled, then merged into the target pallet's free row of the same receipt
// and product or copied there as a new row, and then taken off its source row. dblWeight is the
// total weight of the units moved. If the source runs out before the quantity is reached, the
// error gives up all of the moves.
bool DataServerStock::Combine_Pallets(long lngWarehouseID, const QString &strUserName,
                                    long lngFromPalletID, long lngToPalletID, long lngQuantity,
                                    double dblWeight)
{
    try {
        requireFinite(kSource, QStringLiteral("Combine_Pallets"), {{"weight", dblWeight}});
        // Pallet 0 is no pallet.
        if (lngFromPalletID <= 0 || lngToPalletID <= 0 || lngFromPalletID == lngToPalletID)
            throw DataServerError(err::InvalidProcedureCall, kSource,
                                  QStringLiteral("Stock cannot be combined from pallet %1 onto "
                                                 "pallet %2.")
                                      .arg(lngFromPalletID)
                                      .arg(lngToPalletID));
        perform(connection(), [&] {
            const QString to = n(lngToPalletID);
            const qint64 wh = lngWarehouseID, toPallet = lngToPalletID;
            // The lower pallet number is locked first whatever the direction. A move from 7 to 3
            // and one from 3 to 7 both start with pallet 3, so neither can hold one lock while
            // waiting for the other's.
            stock::runStatements(
                *this, {stock::lockStatement(QStringLiteral("pallet:%1:%2")
                                                 .arg(lngWarehouseID)
                                                 .arg(std::min(lngFromPalletID, lngToPalletID))),
                        stock::lockStatement(QStringLiteral("pallet:%1:%2")
                                                 .arg(lngWarehouseID)
                                                 .arg(std::max(lngFromPalletID, lngToPalletID)))});
            // First to expire first.
            Recordset source;
            GetRst_Static(
                sql::compose(
                    QStringLiteral("SELECT d.LogDetDetID, d.LogID, d.ProductID, d.Quantity, "
                                   "COALESCE(d.Weight, 0) AS Weight FROM tblLogDetDet d INNER "
                                   "JOIN tblLogDet ld ON ld.LogID = d.LogID AND ld.ProductID = "
                                   "d.ProductID AND ld.ProductCatID = d.ProductCatID WHERE "
                                   "d.PalletID = $1 AND d.WarehouseID = $2 AND d.OrderDetID = 0 "
                                   "AND d.FBODetID = 0 ORDER BY %1, ld.ReceivedDate, ld.LogID, "
                                   "d.LogDetDetID"),
                    {stockorder::expiryFirst()}),
                source, {qint64(lngFromPalletID), wh});
            // The source row as read: "LogDetDetID = $a AND Quantity = $b", free.
            const auto asRead = [](int a) {
                // `a` is the number of the first of two neighbouring placeholders: asRead(3)
                // compares the key with $3 and the quantity with $4. The values must be bound in
                // that order.
                return sql::compose(QStringLiteral("LogDetDetID = %1::integer AND Quantity = "
                                                   "%2::integer AND OrderDetID = 0 AND FBODetID "
                                                   "= 0"),
                                    {sql::placeholder(a), sql::placeholder(a + 1)});
            };
            const QStringList names = stock::placementColumns(*this);

            qint64 rest = lngQuantity;
            double restWeight = dblWeight;
            for (; !source.eof(); source.MoveNext()) {
                const qint64 id = source.Fields(QStringLiteral("LogDetDetID")).toLong();
                const qint64 q = source.Fields(QStringLiteral("Quantity")).toLong();
                const double w = source.Fields(QStringLiteral("Weight")).toDouble();
                // A row with exactly the rest is moved whole, so the shrinking update below always
                // leaves units to divide by.
                const bool split = q > rest;
                const qint64 pieceQty = split ? rest : q;
                // A whole row keeps its own weight, and a split piece takes what is left of the
                // caller's total. Moving 50 units weighing 130 from rows of 30 at 2 and 40 at 3
                // moves 30 units weighing 60 and then 20 weighing 70. Where the quantity ends
                // exactly at a row's end, dblWeight changes no weight.
                const double pieceWeight = split ? restWeight : double(q) * w;

                // The journal reads the source row before it changes or goes.
                stock::writeSavedAdjustments(
                    *this, {{id, 0, 0, 0.0, lngToPalletID}},
                    {0,
                     QStringLiteral("Combine %1/%2 from %3 to %4")
                         .arg(n(pieceQty), QString::number(pieceWeight), n(lngFromPalletID), to),
                     QStringLiteral("0"), QStringLiteral("0"), adjreason::kMove, strUserName});

                // Looked up again for each piece, because an earlier pass may have created the
                // row: two source rows of the same receipt and product end up in one target row.
                const Recordset target = stock::runStatements(
                    *this, {{QStringLiteral("SELECT LogDetDetID, Quantity FROM tblLogDetDet "
                                            "WHERE PalletID = $1 AND WarehouseID = $2 AND "
                                            "LogID = $3 AND ProductID = $4 AND OrderDetID = 0 "
                                            "AND FBODetID = 0 ORDER BY LogDetDetID LIMIT 1"),
                             {toPallet, wh, source.Fields(QStringLiteral("LogID")),
                              source.Fields(QStringLiteral("ProductID"))}}});
                Recordset done;
                if (!target.eof()) {
                    const qint64 tq = target.Fields(QStringLiteral("Quantity")).toLong();
                    // The merged row gets the average weight: 10 units at 2 joined by 20 units
                    // weighing 70 become 30 units at (20 + 70) / 30 = 3. Both assignments read the
                    // row's old Quantity, so their order does not matter. When the sum is 0 units
                    // the weight stays, as there is nothing to divide by.
                    done = stock::runStatements(
                        *this,
                        {{QStringLiteral("UPDATE tblLogDetDet SET Weight = CASE WHEN Quantity + "
                                         "$1::integer = 0 THEN Weight ELSE (COALESCE(Weight, 0) * "
                                         "Quantity + $2::numeric) / (Quantity + $1) END, "
                                         "Quantity = Quantity + $1 WHERE LogDetDetID = $3 AND "
                                         "Quantity = $4 AND OrderDetID = 0 AND FBODetID = 0 "
                                         "RETURNING 1"),
                          {pieceQty, stock::figure(pieceWeight),
                           target.Fields(QStringLiteral("LogDetDetID")), tq}}});
                } else {
                    // Where the target pallet stands, else the warehouse's default location.
                    const Recordset where = stock::runStatements(
                        *this, {{QStringLiteral("SELECT COALESCE((SELECT LocationID FROM "
                                                "tblLogDetDet WHERE PalletID = $1 AND "
                                                "WarehouseID = $2 ORDER BY LogDetDetID LIMIT 1), "
                                                "(SELECT DefaultLocationID FROM tblWarehouse "
                                                "WHERE WarehouseID = $2))"),
                                 {toPallet, wh}}});
                    // Null when the target pallet gives no location in this warehouse and no
                    // default is found either; the new row would then stand nowhere.
                    if (where.Fields(0).isNull())
                        throw DataServerError(err::InvalidUseOfNull, kSource,
                                              QStringLiteral("Warehouse %1 has no default "
                                                             "location.")
                                                  .arg(lngWarehouseID));
                    // $1, $2 the source row, $3 warehouse, $4 location, $5 units, $6 unit weight,
                    // $7 the target pallet.
                    done = stock::runStatements(
                        *this,
                        {{stock::copyPlacement(
                              names, asRead(1),
                              {{QStringLiteral("transdate"), QStringLiteral("CURRENT_DATE")},
                               {QStringLiteral("warehouseid"), QStringLiteral("$3::integer")},
                               {QStringLiteral("locationid"), QStringLiteral("$4::integer")},
                               {QStringLiteral("quantity"), QStringLiteral("$5::integer")},
                               {QStringLiteral("weight"), QStringLiteral("$6::numeric")},
                               {QStringLiteral("fbodetid"), QStringLiteral("0")},
                               {QStringLiteral("orderdetid"), QStringLiteral("0")},
                               {QStringLiteral("palletid"), QStringLiteral("$7::integer")},
                               {QStringLiteral("palletidbc"), QStringLiteral("''")}})
                              + QStringLiteral(" RETURNING 1"),
                          {id, q, wh, where.Fields(0), pieceQty,
                           stock::figure(pieceQty == 0 ? 0.0 : pieceWeight / double(pieceQty)),
                           toPallet}}});
                }
                // Either way the write returns one row when it succeeds. None means that the
                // target row changed its units or was committed, or that the source row to copy is
                // no longer as read.
                if (done.RecordCount() != 1)
                    throw stock::stockChanged(QStringLiteral("combined"));

                Recordset changed;
                if (split) {
                    // The source keeps the weight that the piece does not take: 40 units at 3,
                    // less 20 weighing 70, leave 20 at (120 - 70) / 20 = 2.5. The piece's weight
                    // and units are $1 and $2, which is why the row as read starts at $3.
                    static const QString shrink =
                        QStringLiteral("UPDATE tblLogDetDet SET Weight = (COALESCE(Weight, 0) * "
                                       "Quantity - $1::numeric) / (Quantity - $2::integer), "
                                       "Quantity = Quantity - $2 WHERE ")
                        + asRead(3) + QStringLiteral(" RETURNING 1");
                    changed = stock::runStatements(
                        *this, {{shrink, {stock::figure(pieceWeight), pieceQty, id, q}}});
                    rest = 0;
                } else {
                    static const QString gone = QStringLiteral("DELETE FROM tblLogDetDet WHERE ")
                                                + asRead(1) + QStringLiteral(" RETURNING 1");
                    changed = stock::runStatements(*this, {{gone, {id, q}}});
                    // Only whole rows reduce the rest step by step, and their real weight comes
                    // off the caller's total, so that a later split piece takes just the
                    // remainder.
                    rest -= pieceQty;
                    restWeight -= pieceWeight;
                }
                // The units are already on the target by now, so a source row that could not be
                // reduced or deleted must stop the move, or the units would count on both pallets.
                if (changed.RecordCount() != 1)
                    throw stock::stockChanged(QStringLiteral("combined"));
                if (rest < 1)
                    return;
            }
            // Reached when the free rows end before the quantity does; `rest` is then the
            // shortage. With 70 free units and 100 asked for, the message says 30 too few.
            throw stock::missingRecord(
                QStringLiteral("Pallet %1 holds %2 free units too few to move "
                               "%3 onto pallet %4.")
                    .arg(lngFromPalletID)
                    .arg(rest)
                    .arg(lngQuantity)
                    .arg(lngToPalletID));
        });
        return true;
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

} // namespace quiv
