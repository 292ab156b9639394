// The adjustment journal, new placement rows and the adjustment of one receipt line's free
// stock.
#include "dataserver/DataServerError.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/AdjReasons.h"
#include "dataserver/stock/StockSql.h"

#include <cmath>

namespace quiv {
namespace {

using stock::n;
using stock::raised;

} // namespace

// Journals one change to a placement row. The call either returns true or throws, so a false
// result never reaches the caller. The insert and the check that the row exists travel in one
// statement, which is why a missing row is noticed only after the insert has been sent.
bool DataServerStock::Save_tblLogAdjust(long LogDetDetID, long ServiceFeeID,
                                      const QString &strComments, const QString &strOrigLocation,
                                      const QString &strNewLocation, long lngOrigQty,
                                      long lngAdjQty, const QString &strAdjReason,
                                      const QString &strUserName, long lngPalletID,
                                      double dblAdjWeight)
{
    try {
        // The check stands before perform, so a weight it refuses stops the call before any SQL is
        // built or sent.
        requireFinite(kSource, QStringLiteral("Save_tblLogAdjust"), {{"weight", dblAdjWeight}});
        perform(connection(), [&] {
            // Starting the bind list with the row ID fixes it as $1, which the count below refers
            // to by number. savedAdjustments gets the same list, so its own values must come after
            // this one.
            stock::Binds b({qint64(LogDetDetID)});
            const QString insert = stock::savedAdjustments(
                {{LogDetDetID, lngOrigQty, lngAdjQty, dblAdjWeight, lngPalletID}},
                {ServiceFeeID, strComments, strOrigLocation, strNewLocation, strAdjReason,
                 strUserName},
                b);
            Recordset done;
            // PostgreSQL runs a data-modifying WITH to its end even when the main query doesn't
            // read it, so the insert happens although only the count is selected. Both come back
            // in one round trip.
            GetRst_Static(QStringLiteral("WITH ins AS (") + insert
                              + QStringLiteral(" RETURNING 1) SELECT (SELECT COUNT(*) FROM "
                                               "tblLogDetDet d JOIN tblLog g ON g.LogID = d.LogID "
                                               "JOIN tblProduct p ON p.ProductID = d.ProductID "
                                               "WHERE d.LogDetDetID = $1) AS found"),
                          done, b.values());
            // The joins are inner, so the count is also zero when the placement exists but its
            // receipt or its product does not.
            if (done.Fields(0).toLong() == 0)
                throw stock::missingRecord(
                    QStringLiteral("Placement row %1 does not exist.").arg(LogDetDetID));
        });
        return true;
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

// Adds one placement row and returns its new LogDetDetID. The record passed in must stand on a row
// that has ProductID, ProductCatID, LogID and Weight. Make_LogAdjustment calls this from inside
// its own perform block, so the perform here can run nested in another one.
long DataServerStock::Insert_tblLogDetDet(const Recordset &rstLogDet, long lngQty,
                                        long lngWarehouseID, long lngPassedLocationID,
                                        double dblWeight)
{
    try {
        requireFinite(kSource, QStringLiteral("Insert_tblLogDetDet"), {{"weight", dblWeight}});
        const qint64 productID = rstLogDet.Fields(QStringLiteral("ProductID")).toLong();
        const qint64 categoryID = rstLogDet.Fields(QStringLiteral("ProductCatID")).toLong();
        const qint64 logID = rstLogDet.Fields(QStringLiteral("LogID")).toLong();
        // Kept as a Variant, because a null weight must stay distinct from a weight of zero until
        // the product is known to be mixed or not.
        const Variant lineWeight = rstLogDet.Fields(QStringLiteral("Weight"));
        return perform(connection(), [&]() -> long {
            // The location: the passed one, else the product's receiving default in this
            // warehouse (by reference or name), else the warehouse's default.
            Recordset s;
            // NULLIF turns a passed 0 into null, so COALESCE moves on to the next choice. Passing
            // 7 gives location 7; passing 0 for a product with no receiving location in a
            // warehouse whose default is 12 gives 12.
            static const QString locationRead =
                QStringLiteral("SELECT p.MixedProduct, COALESCE(NULLIF($3::integer, 0), ")
                + stock::productReceivingLocation(QStringLiteral("p"), QStringLiteral("w"))
                + QStringLiteral(", w.DefaultLocationID) AS UseLocation FROM tblWarehouse w "
                                 "CROSS JOIN tblProduct p WHERE w.WarehouseID = $1 AND "
                                 "p.ProductID = $2");
            GetRst_Static(locationRead, s,
                          {qint64(lngWarehouseID), productID, qint64(lngPassedLocationID)});
            // The cross join of two single-row lookups is empty as soon as either the warehouse or
            // the product is missing, so the message has to name both.
            if (s.eof())
                throw stock::missingRecord(
                    QStringLiteral("Warehouse %1 or product %2 does not exist.")
                        .arg(lngWarehouseID)
                        .arg(productID));
            const bool mixed = s.Fields(QStringLiteral("MixedProduct")).toLong() != 0;
            // Only a product that isn't mixed needs the line's weight. A mixed one takes dblWeight
            // instead, so a null on its line is no obstacle.
            if (!mixed && lineWeight.isNull())
                throw DataServerError(err::InvalidUseOfNull, kSource,
                                      QStringLiteral("The receipt line has no unit weight."));
            // Either branch yields text, which the insert casts with $7::numeric.
            const QString weight = mixed ? sql::number(dblWeight) : stock::num(lineWeight);
            // $1 product, $2 category, $3 warehouse, $4 receipt, $5 location, $6 units, $7 unit
            // weight.
            static const QString insert =
                stock::receivedPlacementInsert() + QStringLiteral("VALUES (")
                + stock::receivedPlacementValues(
                    QStringLiteral("$1::integer"), QStringLiteral("$2::integer"),
                    QStringLiteral("$3::integer"), QStringLiteral("$4::integer"),
                    QStringLiteral("$5::integer"), QStringLiteral("$6::integer"),
                    QStringLiteral("$7::numeric"))
                + QStringLiteral(") RETURNING LogDetDetID");
            Recordset ins;
            GetRst_Static(insert, ins,
                          {productID, categoryID, qint64(lngWarehouseID), logID,
                           s.Fields(QStringLiteral("UseLocation")), qint64(lngQty),
                           Variant(weight)});
            return long(ins.Fields(0).toLong());
        });
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

// Changes the free stock of one receipt line in one of three ways. A negative quantity takes units
// from free placements, a quantity of zero or more goes onto the first free placement, and where
// that isn't possible or wanted a new placement is made. The stock change and its journal row
// share one perform block. Failure is reported by throwing, so the returned Variant is always
// true.
Variant DataServerStock::Make_LogAdjustment(long LogID, long ProductID, long ProductCatID,
                                          long OriginalQty, long AdjustmentQty,
                                          const QString &strComments, const QString &strUserName,
                                          long lngPassedLocationID, long lngPalletID,
                                          long lngAdjWeight)
{
    try {
        perform(connection(), [&] {
            // The comment text itself selects the mode and must match exactly. Assign mode changes
            // the journal reason and also limits the free rows below to those with PalletID 0.
            const bool assign = strComments == adjreason::kAddedByAssignComment;
            const QString reason = assign ? adjreason::kAddedByAssign : adjreason::kReceivedQty;

            // The line, its receipt and the settings, under the lock of the product's stock.
            Recordset line;
            // The lock is part of the select list, so it is taken for the line that was found. The
            // placements are read by a later statement on purpose: at PostgreSQL's default
            // isolation that statement gets a fresh snapshot and sees what a previous holder of
            // the lock committed.
            static const QString lineRead = sql::compose(
                QStringLiteral(
                    "SELECT tblLogDet.*, tblLog.WarehouseID, tblLog.LogType, "
                    "(SELECT UseBarCode FROM tblFoodBank ORDER BY FoodBankID LIMIT 1) AS "
                    "UseBarCode, %1 AS Locked FROM tblLogDet INNER JOIN tblLog "
                    "ON tblLogDet.LogID = tblLog.LogID WHERE tblLogDet.LogID = $1 AND "
                    "tblLogDet.ProductID = $2 AND tblLogDet.ProductCatID = $3"),
                {stock::lockStockOf(QStringLiteral("tblLog.WarehouseID"),
                                    QStringLiteral("tblLogDet.ProductID"))});
            GetRst_Static(lineRead, line, {qint64(LogID), qint64(ProductID), qint64(ProductCatID)});
            if (line.eof())
                throw stock::missingReceiptLine(LogID, ProductID, ProductCatID);
            const bool barcode = line.Fields(QStringLiteral("UseBarCode")).toLong() != 0;
            const qint64 warehouseID = line.Fields(QStringLiteral("WarehouseID")).toLong();
            const bool preReceipt = line.Fields(QStringLiteral("LogType"))
                                        .toString()
                                        .compare(QLatin1String("PreReceipt"), Qt::CaseInsensitive)
                                    == 0;
            long adjWeight = lngAdjWeight;
            // Zero means that the caller gave no weight, so it is worked out from the line.
            // nearbyint rounds halves to even in the default mode: 5 units of 2.5 make 12.5 and
            // give 12, while 7 units make 17.5 and give 18. The result is used only by the journal
            // row of a new placement at the end.
            if (adjWeight == 0)
                adjWeight = long(std::nearbyint(
                    double(AdjustmentQty) * line.Fields(QStringLiteral("Weight")).toDouble()));

            Recordset free;
            // Free means held by neither an order line nor a food-box line. The sort puts rows
            // with PalletID 0 first and makes the choice repeatable, both for the rows that are
            // used up and for the single row that receives added units.
            GetRst_Static(QStringLiteral("SELECT LogDetDetID, Quantity, PalletID FROM "
                                         "tblLogDetDet WHERE LogID = $1 AND ProductID = $2 AND "
                                         "ProductCatID = $3 AND OrderDetID = 0 AND FBODetID = 0")
                              + (assign ? QStringLiteral(" AND PalletID = 0") : QString())
                              + QStringLiteral(" ORDER BY PalletID, LogDetDetID"),
                          free, {qint64(LogID), qint64(ProductID), qint64(ProductCatID)});
            // In the field order used by Save_tblLogAdjust, these are a service fee ID of 0, the
            // comments, "0" for the old and the new location, the reason and the user.
            const stock::SavedCommon common{
                0, strComments, QStringLiteral("0"), QStringLiteral("0"), reason, strUserName};

            if (AdjustmentQty < 0) {
                // Whole rows go, the last one shrinks; every row only as read.
                qint64 rest = -qint64(AdjustmentQty);
                // The loop only plans. Journal entries, deletions and the shrinking update are
                // collected first, so that a shortage is found before anything is written. One
                // bind list serves both deletions and update, because they end up in the same
                // statement and their placeholders must not clash.
                QList<stock::SavedAdjustment> journal;
                stock::Binds b;
                QStringList gone;
                QString shrink;
                for (; !free.eof() && rest > 0; free.MoveNext()) {
                    const qint64 id = free.Fields(QStringLiteral("LogDetDetID")).toLong();
                    const qint64 q = free.Fields(QStringLiteral("Quantity")).toLong();
                    const qint64 pallet = free.Fields(QStringLiteral("PalletID")).toLong();
                    // Taking 12 from free rows of 4, 5 and 10 removes the first two, leaving 3,
                    // and the third shrinks to 7. A row that equals the rest exactly is deleted,
                    // so no row is left behind with zero units.
                    if (q <= rest) {
                        journal.append({id, 0, -q, 0.0, pallet});
                        // The quantity goes along with the ID, so the delete matches the row only
                        // while it still holds what was read.
                        gone << QLatin1Char('(') + b.add(id, "integer") + QStringLiteral(", ")
                                    + b.add(q, "integer") + QLatin1Char(')');
                        rest -= q;
                    } else {
                        journal.append({id, 0, -rest, 0.0, pallet});
                        shrink = sql::compose(
                            QStringLiteral("UPDATE tblLogDetDet SET Quantity = "
                                           "Quantity - %1 WHERE LogDetDetID = "
                                           "%2 AND Quantity = %3 AND "
                                           "OrderDetID = 0 AND FBODetID = 0 "
                                           "RETURNING 1"),
                            {b.add(rest, "integer"), b.add(id, "integer"), b.add(q, "integer")});
                        rest = 0;
                    }
                }
                // The free rows ran out before the request was met. What remains in rest is the
                // shortage the message reports: asking for 12 with 9 free gives 3.
                if (rest > 0)
                    throw DataServerError(
                        err::InvalidProcedureCall, kSource,
                        QStringLiteral("Not enough available to make adjustment: receipt %1, "
                                       "product %2 lacks %3 free units.")
                            .arg(LogID)
                            .arg(ProductID)
                            .arg(rest));
                // The journal reads the rows before they go.
                stock::writeSavedAdjustments(*this, journal, common);
                Recordset done;
                // Either part may be empty, and a select that returns no rows then takes its
                // place. The statement keeps its shape and the count for that part is 0. The two
                // parts touch different rows, so their order doesn't matter.
                GetRst_Static(
                    QStringLiteral("WITH ")
                        + (gone.isEmpty()
                               ? QStringLiteral("del AS (SELECT 1 WHERE false), ")
                               : QStringLiteral("del AS (DELETE FROM tblLogDetDet WHERE "
                                                "(LogDetDetID, Quantity) IN (")
                                     + gone.join(QStringLiteral(", "))
                                     + QStringLiteral(") AND OrderDetID = 0 AND FBODetID = 0 "
                                                      "RETURNING 1), "))
                        + QStringLiteral("upd AS (")
                        + (shrink.isEmpty() ? QStringLiteral("SELECT 1 WHERE false") : shrink)
                        + QStringLiteral(") SELECT (SELECT COUNT(*) FROM del), "
                                         "(SELECT COUNT(*) FROM upd)"),
                    done, b.values());
                // A lower count means that a planned row was changed, committed or removed after
                // it was read. The journal rows are already written here, so the exception has to
                // leave the perform block and not be swallowed inside it.
                if (done.Fields(0).toLong() != gone.size()
                    || done.Fields(1).toLong() != (shrink.isEmpty() ? 0 : 1))
                    throw stock::stockChanged(QStringLiteral("adjusted"));
                // Leaves the perform block only; the method itself goes on to return true.
                return;
            }

            // Units join an existing free row in assign mode, or when barcodes are off. With
            // barcodes on, received units get a placement of their own even if a free row exists.
            if (!free.eof() && (reason != adjreason::kReceivedQty || !barcode)) {
                const qint64 id = free.Fields(QStringLiteral("LogDetDetID")).toLong();
                const qint64 q = free.Fields(QStringLiteral("Quantity")).toLong();
                Recordset done;
                // The units take on the row's own location and pallet; the passed location and
                // pallet play no part here. The test on the old quantity makes the update miss a
                // row that has changed since it was read.
                GetRst_Static(QStringLiteral("UPDATE tblLogDetDet SET Quantity = Quantity + $1 "
                                             "WHERE LogDetDetID = $2 AND Quantity = $3 AND "
                                             "OrderDetID = 0 AND FBODetID = 0 RETURNING 1"),
                              done, {qint64(AdjustmentQty), id, q});
                if (done.RecordCount() != 1)
                    throw stock::stockChanged(QStringLiteral("adjusted"));
                stock::writeSavedAdjustments(
                    *this,
                    {{id, 0, AdjustmentQty, 0.0, free.Fields(QStringLiteral("PalletID")).toLong()}},
                    common);
                return;
            }

            // A placement of its own; its journal row names the line, not the row.
            Insert_tblLogDetDet(line, AdjustmentQty, long(warehouseID), lngPassedLocationID, 0);
            // The new placement of a pre-receipt stands without a journal row.
            if (preReceipt)
                return;
            // $1 receipt, $2 product, $3 category, $4 warehouse, $5 user, $6 comments, $7 units
            // before, $8 units added, $9 reason, $10 the line's unit weight, $11 pallet, $12
            // weight added.
            static const QString journalRow =
                QStringLiteral(
                    "INSERT INTO tblLogAdjust (LogID, ProductID, ProductCatID, WarehouseID, "
                    "TransDate, UserName, Comments, OrigQty, AdjQty, AdjReasonID, SumServiceFee, "
                    "SumPurchaseCost, PalletID, AdjWeight) VALUES ($1::integer, $2::integer, "
                    "$3::integer, $4::integer, CURRENT_DATE::timestamp, $5, $6, $7::integer, "
                    "$8::integer, $9, $10::numeric * ($8 * ")
                + stock::logServiceFeeOf(QStringLiteral("$1"), QStringLiteral("$2"),
                                         QStringLiteral("$4"))
                + QStringLiteral("), $8 * ")
                + stock::logUnitCostOf(QStringLiteral("$2"), QStringLiteral("$3"),
                                       QStringLiteral("$1"))
                + QStringLiteral(", $11::integer, $12::integer)");
            // A null weight gets this far only for a mixed product, as the insert above throws for
            // others. Bound as null, it makes SumServiceFee null as well.
            const Variant weight = line.Fields(QStringLiteral("Weight"));
            // Here the units before, the pallet and the weight come from the call, while the other
            // two paths journal 0 units before, no weight and the row's own pallet. With a unit
            // weight of 2.5, 8 units and a fee of 0.1, SumServiceFee is 2.5 * (8 * 0.1) = 2.
            Execute_SQL(journalRow,
                        {qint64(LogID), qint64(ProductID), qint64(ProductCatID), warehouseID,
                         strUserName, strComments, qint64(OriginalQty), qint64(AdjustmentQty),
                         reason, weight.isNull() ? Variant::null() : Variant(stock::num(weight)),
                         qint64(lngPalletID), qint64(adjWeight)});
        });
        return Variant(true);
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

} // namespace quiv
