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
        if (lngAssignID <= 0)
            throw stock::invalidCall(
                QStringLiteral("Pallet %1 is no pallet to assign stock to.").arg(lngAssignID));
        long left = lngQuantityAllocated;
        bool ok = true;
        try {
            perform(connection(), [&] {
                const long whole = lngQuantityAllocated;
                left = whole;
                Recordset product;
                GetRst_Static(
                    QStringLiteral("SELECT p.UnitWeight, p.MixedProduct FROM (%1) lk "
                                   "JOIN tblProduct p ON p.ProductID = %2")
                        .arg(stock::lockStock(lngWarehouseID, lngProductID), n(lngProductID)),
                    product);
                if (product.eof()) {
                    left = 0;
                    throw Refused{};
                }
                const bool mixed = product.Fields(QStringLiteral("MixedProduct")).toLong() != 0;
                if (mixed && whole == 0)
                    throw DataServerError(11, kSource,
                                          QStringLiteral("Division by zero: a mixed product's "
                                                         "unit weight needs a quantity."));
                const double unitWeight =
                    mixed ? double(lngTotalWeight) / double(whole)
                          : product.Fields(QStringLiteral("UnitWeight")).toDouble();

                Recordset free;
                GetRst_Static(
                    QStringLiteral(
                        "SELECT d.LogDetDetID, d.Quantity, d.LogID, d.ProductID FROM tblLogDetDet "
                        "d INNER JOIN tblLogDet ld ON ld.LogID = d.LogID AND ld.ProductID = "
                        "d.ProductID AND ld.ProductCatID = d.ProductCatID INNER JOIN tblLog g "
                        "ON g.LogID = d.LogID WHERE d.ProductID = %1 AND d.WarehouseID = %2 AND "
                        "d.Quantity > 0 AND d.OrderDetID = 0 AND d.FBODetID = 0 AND "
                        "d.PalletID = 0")
                            .arg(n(lngProductID), n(lngWarehouseID))
                        + (lngLogID != 0 ? QStringLiteral(" AND d.LogID = ") + n(lngLogID)
                                         : QString())
                        + QStringLiteral(" ORDER BY g.LogRef, d.LogDetDetID"),
                    free);

                QSet<stock::LinePair> pairs;
                QStringList taken;
                const stock::PartRow part = stock::takeWhole(free, left, taken);
                const qint64 splitID = part.id, splitQty = part.quantity;
                if (splitID != 0)
                    taken << QStringLiteral("(%1, %2)").arg(n(splitID), n(splitQty));
                // Every line met is re-summed, also those of rows left alone.
                for (free.MoveFirst(); !free.eof(); free.MoveNext())
                    pairs.insert({free.Fields(QStringLiteral("LogID")).toLong(), lngProductID});

                if (!taken.isEmpty()) {
                    const QString state =
                        QStringLiteral(" AND PalletID = 0 AND OrderDetID = 0 AND FBODetID = 0");
                    QString statement = QStringLiteral("WITH ");
                    if (splitID != 0) {
                        // The remainder keeps every column of the row but its quantity.
                        statement += QStringLiteral("cp AS (")
                                     + stock::copyPlacement(
                                         stock::placementColumns(*this),
                                         QStringLiteral("LogDetDetID = %1 AND Quantity = %2")
                                                 .arg(n(splitID), n(splitQty))
                                             + state,
                                         {{QStringLiteral("quantity"), n(splitQty - left)}})
                                     + QStringLiteral(" RETURNING 1), ");
                    }
                    statement +=
                        QStringLiteral("upd AS (UPDATE tblLogDetDet SET PalletID = %1, Weight = "
                                       "%2, Quantity = CASE WHEN LogDetDetID = %3 THEN %4 ELSE "
                                       "Quantity END WHERE (LogDetDetID, Quantity) IN (")
                            .arg(n(lngAssignID), sql::number(unitWeight), n(splitID), n(left))
                        + taken.join(QStringLiteral(", ")) + QStringLiteral(")") + state
                        + QStringLiteral(" RETURNING 1), pal AS (UPDATE tblPallet SET "
                                         "OriginalQty = %1 WHERE PalletID = %2 RETURNING 1) "
                                         "SELECT (SELECT COUNT(*) FROM upd), %3")
                              .arg(n(whole), n(lngAssignID),
                                   splitID != 0 ? QStringLiteral("(SELECT COUNT(*) FROM cp)")
                                                : QStringLiteral("0"));
                    stock::runCounted(*this, statement, taken.size(), splitID != 0 ? 1 : 0,
                                      QStringLiteral("put on a pallet"));
                    if (splitID != 0)
                        left = 0;
                }

                // A pallet is put on stock that is there; it never makes any. Too little free
                // stock refuses the whole assignment.
                if (left > 0)
                    throw Refused{};
                const QString sums = stock::lineSums(pairs);
                if (!sums.isEmpty())
                    Execute_SQL(sums);
            });
        } catch (const Refused &) {
            ok = false;
        }
        lngQuantityAllocated = left;
        return ok;
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

bool DataServerStock::Inventory_Adjust(long lngLogDetDetID, long lngPalletID, long lngNewQty,
                                     const QString &strUser, const QString &strAdjReason,
                                     const QString &strComment, long lngNewWeight)
{
    try {
        return perform(connection(), [&]() -> bool {
            Recordset named;
            GetRst_Static(
                QStringLiteral("SELECT d.LogID, d.ProductID, d.ProductCatID, "
                               "p.UseBoxInventory, %2 AS Locked FROM tblLogDetDet d "
                               "LEFT JOIN tblProduct p ON p.ProductID = d.ProductID "
                               "WHERE d.LogDetDetID = %1")
                    .arg(n(lngLogDetDetID), stock::lockStockOf(QStringLiteral("d.WarehouseID"),
                                                               QStringLiteral("d.ProductID"))),
                named);
            if (named.eof())
                throw DataServerError(
                    err::NoCurrentRecord, kSource,
                    QStringLiteral("Placement row %1 does not exist.").arg(lngLogDetDetID));
            if (named.Fields(QStringLiteral("UseBoxInventory")).isNull())
                throw DataServerError(err::NoCurrentRecord, kSource,
                                      QStringLiteral("The product of placement row %1 does not "
                                                     "exist.")
                                          .arg(lngLogDetDetID));
            const bool box = named.Fields(QStringLiteral("UseBoxInventory")).toLong() != 0;
            const qint64 logID = named.Fields(QStringLiteral("LogID")).toLong();
            const qint64 productID = named.Fields(QStringLiteral("ProductID")).toLong();
            const qint64 categoryID = named.Fields(QStringLiteral("ProductCatID")).toLong();

            Recordset set;
            GetRst_Static(
                QStringLiteral("SELECT LogDetDetID, LogID, ProductID, ProductCatID, WarehouseID, "
                               "PalletID, Quantity, COALESCE(Weight, 0) AS Weight, "
                               "COALESCE(DonorValue, 0) AS DonorValue FROM tblLogDetDet WHERE "
                               "LogID = %1 AND ProductID = %2 AND ProductCatID = %3 AND "
                               "OrderDetID = 0 AND FBODetID = 0")
                        .arg(n(logID), n(productID), n(categoryID))
                    + (box ? QStringLiteral(" AND LogDetDetID = ") + n(lngLogDetDetID) : QString())
                    + (lngPalletID != 0 ? QStringLiteral(" AND PalletID = ") + n(lngPalletID)
                                        : QString())
                    + QStringLiteral(" ORDER BY LogDetDetID"),
                set);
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
            curW = std::nearbyint(curW);
            const qint64 dQ = qint64(lngNewQty) - curQ;
            const double dW = double(lngNewWeight) - curW;

            // Journal values: (row, OrigQty, AdjQty, AdjWeight); the rest follows from the row.
            QStringList journal;
            const auto entry = [&](const Row &r, qint64 orig, qint64 adj, double adjWeight) {
                journal << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7::integer, %8::integer, "
                                          "%9::float8, ")
                                   .arg(n(r.id), n(r.log), n(r.product), n(r.category),
                                        n(r.warehouse), n(r.pallet), n(orig), n(adj),
                                        sql::number(r.w))
                               + QStringLiteral("%1::float8, %2::float8)")
                                     .arg(sql::number(r.dv), sql::number(adjWeight));
            };
            QStringList changes; // statements, each RETURNING 1
            if (dQ >= 0) {
                const Row &t = rows.first();
                if (t.q + dQ == 0)
                    throw DataServerError(11, kSource,
                                          QStringLiteral("Division by zero: the row holds no "
                                                         "units to carry the weight."));
                entry(t, t.q, dQ, dW);
                changes << QStringLiteral("UPDATE tblLogDetDet SET Quantity = %1, Weight = %2 "
                                          "WHERE LogDetDetID = %3 AND Quantity = %4")
                               .arg(n(t.q + dQ),
                                    sql::number((double(t.q) * t.w + dW) / double(t.q + dQ)),
                                    n(t.id), n(t.q));
            } else {
                if (curQ < -dQ)
                    return false; // not enough available to make adjustment
                qint64 rest = -dQ;
                double restWeight = std::fabs(dW);
                qint64 available = curQ;
                QStringList gone;
                for (const Row &r : rows) {
                    if (rest < 1)
                        break;
                    if (r.q <= rest) {
                        entry(r, available, -r.q, -(r.w * double(r.q)));
                        gone << QStringLiteral("(%1, %2)").arg(n(r.id), n(r.q));
                        rest -= r.q;
                        available -= r.q;
                        restWeight -= std::nearbyint(double(r.q) * r.w);
                    } else {
                        entry(r, r.q, -rest, -restWeight);
                        changes << QStringLiteral("UPDATE tblLogDetDet SET Quantity = %1, "
                                                  "Weight = %2 WHERE LogDetDetID = %3 AND "
                                                  "Quantity = %4")
                                       .arg(n(r.q - rest),
                                            sql::number((double(r.q) * r.w - restWeight)
                                                        / double(r.q - rest)),
                                            n(r.id), n(r.q));
                        rest = 0;
                        restWeight = 0;
                    }
                }
                if (!gone.isEmpty())
                    changes << QStringLiteral("DELETE FROM tblLogDetDet WHERE (LogDetDetID, "
                                              "Quantity) IN (")
                                   + gone.join(QStringLiteral(", ")) + QStringLiteral(")");
            }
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
                    "v.l, v.pal, 0, LOCALTIMESTAMP(3), %1, %2, '0', '0', v.oq, v.aq, %3, ")
                    .arg(sql::text(strUser), sql::text(strComment), sql::text(strAdjReason))
                + fee + QStringLiteral(" * v.wt * v.aq, v.aq * ") + cost
                + QStringLiteral(", v.dv * v.aq, v.wt * v.aq, v.aw FROM (VALUES ")
                + journal.join(QStringLiteral(", "))
                + QStringLiteral(") v(id, l, p, c, w, pal, oq, aq, wt, dv, aw) RETURNING 1)");
            QStringList counts;
            int i = 0;
            for (const QString &change : changes) {
                statement += QStringLiteral(", c%1 AS (%2 AND OrderDetID = 0 AND FBODetID = 0 "
                                            "RETURNING 1)")
                                 .arg(i)
                                 .arg(change);
                counts << QStringLiteral("(SELECT COUNT(*) FROM c%1)").arg(i++);
            }
            Recordset done;
            GetRst_Static(
                statement + QStringLiteral(" SELECT ") + counts.join(QStringLiteral(" + ")), done);
            if (done.Fields(0).toLong() != journal.size())
                throw stock::stockChanged(QStringLiteral("adjusted"));
            Execute_SQL(stock::lineSums({{logID, productID}}));
            return true;
        });
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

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
            const QString wh = n(lngWarehouseID), to = n(lngToPalletID);
            Execute_SQL(stock::lockName(QStringLiteral("pallet:%1:%2")
                                            .arg(lngWarehouseID)
                                            .arg(std::min(lngFromPalletID, lngToPalletID)))
                        + QStringLiteral("; ")
                        + stock::lockName(QStringLiteral("pallet:%1:%2")
                                              .arg(lngWarehouseID)
                                              .arg(std::max(lngFromPalletID, lngToPalletID))));
            // First to expire first.
            Recordset source;
            GetRst_Static(
                QStringLiteral("SELECT d.LogDetDetID, d.LogID, d.ProductID, d.Quantity, "
                               "COALESCE(d.Weight, 0) AS Weight FROM tblLogDetDet d INNER JOIN "
                               "tblLogDet ld ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID "
                               "AND ld.ProductCatID = d.ProductCatID WHERE d.PalletID = %1 AND "
                               "d.WarehouseID = %2 AND d.OrderDetID = 0 AND d.FBODetID = 0 "
                               "ORDER BY %3, ld.ReceivedDate, ld.LogID, d.LogDetDetID")
                    .arg(n(lngFromPalletID), wh, stockorder::expiryFirst()),
                source);
            const QStringList names = stock::placementColumns(*this);

            qint64 rest = lngQuantity;
            double restWeight = dblWeight;
            for (; !source.eof(); source.MoveNext()) {
                const qint64 id = source.Fields(QStringLiteral("LogDetDetID")).toLong();
                const qint64 q = source.Fields(QStringLiteral("Quantity")).toLong();
                const double w = source.Fields(QStringLiteral("Weight")).toDouble();
                const bool split = q > rest;
                const qint64 pieceQty = split ? rest : q;
                const double pieceWeight = split ? restWeight : double(q) * w;
                const QString asRead = QStringLiteral("LogDetDetID = %1 AND Quantity = %2 AND "
                                                      "OrderDetID = 0 AND FBODetID = 0")
                                           .arg(n(id), n(q));

                // The journal reads the source row before it changes or goes.
                Execute_SQL(stock::savedAdjustments(
                    {{id, 0, 0, 0.0, lngToPalletID}},
                    {0,
                     QStringLiteral("Combine %1/%2 from %3 to %4")
                         .arg(n(pieceQty), QString::number(pieceWeight), n(lngFromPalletID), to),
                     QStringLiteral("0"), QStringLiteral("0"), adjreason::kMove, strUserName}));

                Recordset target;
                GetRst_Static(QStringLiteral("SELECT LogDetDetID, Quantity FROM tblLogDetDet "
                                             "WHERE PalletID = %1 AND WarehouseID = %2 AND "
                                             "LogID = %3 AND ProductID = %4 AND OrderDetID = 0 "
                                             "AND FBODetID = 0 ORDER BY LogDetDetID LIMIT 1")
                                  .arg(to, wh, n(source.Fields(QStringLiteral("LogID")).toLong()),
                                       n(source.Fields(QStringLiteral("ProductID")).toLong())),
                              target);
                Recordset done;
                if (!target.eof()) {
                    const qint64 tq = target.Fields(QStringLiteral("Quantity")).toLong();
                    GetRst_Static(
                        QStringLiteral("UPDATE tblLogDetDet SET Weight = CASE WHEN Quantity + %1 "
                                       "= 0 THEN Weight ELSE (COALESCE(Weight, 0) * Quantity + "
                                       "%2) / (Quantity + %1) END, Quantity = Quantity + %1 "
                                       "WHERE LogDetDetID = %3 AND Quantity = %4 AND OrderDetID "
                                       "= 0 AND FBODetID = 0 RETURNING 1")
                            .arg(n(pieceQty), sql::number(pieceWeight),
                                 n(target.Fields(QStringLiteral("LogDetDetID")).toLong()), n(tq)),
                        done);
                } else {
                    // Where the target pallet stands, else the warehouse's default location.
                    Recordset where;
                    GetRst_Static(QStringLiteral("SELECT COALESCE((SELECT LocationID FROM "
                                                 "tblLogDetDet WHERE PalletID = %1 AND "
                                                 "WarehouseID = %2 ORDER BY LogDetDetID LIMIT 1), "
                                                 "(SELECT DefaultLocationID FROM tblWarehouse "
                                                 "WHERE WarehouseID = %2))")
                                      .arg(to, wh),
                                  where);
                    if (where.Fields(0).isNull())
                        throw DataServerError(err::InvalidUseOfNull, kSource,
                                              QStringLiteral("Warehouse %1 has no default "
                                                             "location.")
                                                  .arg(lngWarehouseID));
                    GetRst_Static(
                        stock::copyPlacement(
                            names, asRead,
                            {{QStringLiteral("transdate"), QStringLiteral("CURRENT_DATE")},
                             {QStringLiteral("warehouseid"), wh},
                             {QStringLiteral("locationid"), stock::num(where.Fields(0))},
                             {QStringLiteral("quantity"), n(pieceQty)},
                             {QStringLiteral("weight"),
                              sql::number(pieceQty == 0 ? 0.0 : pieceWeight / double(pieceQty))},
                             {QStringLiteral("fbodetid"), QStringLiteral("0")},
                             {QStringLiteral("orderdetid"), QStringLiteral("0")},
                             {QStringLiteral("palletid"), to},
                             {QStringLiteral("palletidbc"), QStringLiteral("''")}})
                            + QStringLiteral(" RETURNING 1"),
                        done);
                }
                if (done.RecordCount() != 1)
                    throw stock::stockChanged(QStringLiteral("combined"));

                Recordset changed;
                if (split) {
                    GetRst_Static(QStringLiteral("UPDATE tblLogDetDet SET Weight = (COALESCE("
                                                 "Weight, 0) * Quantity - %1) / (Quantity - %2), "
                                                 "Quantity = Quantity - %2 WHERE ")
                                          .arg(sql::number(pieceWeight), n(pieceQty))
                                      + asRead + QStringLiteral(" RETURNING 1"),
                                  changed);
                    rest = 0;
                } else {
                    GetRst_Static(QStringLiteral("DELETE FROM tblLogDetDet WHERE ") + asRead
                                      + QStringLiteral(" RETURNING 1"),
                                  changed);
                    rest -= pieceQty;
                    restWeight -= pieceWeight;
                }
                if (changed.RecordCount() != 1)
                    throw stock::stockChanged(QStringLiteral("combined"));
                if (rest < 1)
                    return;
            }
            throw DataServerError(err::NoCurrentRecord, kSource,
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
