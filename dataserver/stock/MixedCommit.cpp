// A new total weight for the stock committed to an order line of mixed product.
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>

#include <cmath>

namespace quiv {

// Spreads the new total over the line's rows: every row but the last keeps its unit weight and is
// subtracted from the total, and the last takes what remains. With rows of 40 units at 2.0 and 60
// at 2.5 and a call for 100 units weighing 240, the last row gets 240 - 80 = 160 over 60 units,
// about 2.667 each. On success lngQuantity and dblWeight come back as the last row's share, here
// 60 and 160; after a failure they keep the caller's values.
bool DataServerStock::MixedProductCommit(long lngOrderDetID, const QString &strAdjReason,
                                         const QString &strComment, const QString &strUser,
                                         long &lngQuantity, double &dblWeight)
{
    Recordset settings;
    GetRst_Static(QStringLiteral("SELECT UsePickLocations FROM tblFoodBank ORDER BY FoodBankID "
                                 "LIMIT 1"),
                  settings);
    // This decides which row comes last and so takes the new weight: with pick locations in use,
    // rows in 'Pick' locations are read first, then 'BULK', then the rest. No food bank row counts
    // as not in use.
    const bool pickOrder = !settings.eof() && settings.Fields(0).toLong() != 0;
    struct NoStock
    {};
    try {
        requireFinite(kSource, QStringLiteral("MixedProductCommit"), {{"weight", dblWeight}});
        long qty = lngQuantity;
        double weight = dblWeight;
        perform(connection(), [&] {
            // Both start again from the caller's figures because the loop below subtracts from
            // them; a body run a second time would otherwise subtract the same rows twice.
            qty = lngQuantity;
            weight = dblWeight;
            if (lngOrderDetID <= 0) // line 0 would name free stock
                throw NoStock{};
            Recordset rows;
            GetRst_Static(
                QStringLiteral(
                    "SELECT d.LogDetDetID, d.LogID, d.ProductID, d.WarehouseID, d.PalletID, "
                    "d.Quantity, COALESCE(d.Weight, 0) AS Weight, d.LocationID FROM tblLogDetDet "
                    "d INNER JOIN tblLocation l ON l.LocationID = d.LocationID INNER JOIN "
                    "tblLogDet ld ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID AND "
                    "ld.ProductCatID = d.ProductCatID INNER JOIN tblLog g ON g.LogID = d.LogID "
                    "WHERE d.OrderDetID = $1 ORDER BY ")
                    + (pickOrder ? QStringLiteral("CASE WHEN l.LocationType = 'Pick' THEN 1 WHEN "
                                                  "l.LocationType = 'BULK' THEN 2 ELSE 3 END, ")
                                 : QString())
                    + QStringLiteral("ld.ReceivedDate, l.LocationType DESC, d.PalletID, "
                                     "d.TransDate, d.LogDetDetID"),
                rows, {qint64(lngOrderDetID)});
            if (rows.eof())
                throw NoStock{};
            rows.MoveLast();
            // The rows were read before this lock was held, so the last row's update below checks
            // again that it belongs to the line and still has the units read.
            Execute_SQL(stock::lockStock(rows.Fields(QStringLiteral("WarehouseID")).toLong(),
                                         rows.Fields(QStringLiteral("ProductID")).toLong()));
            for (rows.MoveFirst(); !rows.eof(); rows.MoveNext()) {
                const qint64 q = rows.Fields(QStringLiteral("Quantity")).toLong();
                const double w = rows.Fields(QStringLiteral("Weight")).toDouble();
                if (rows.AbsolutePosition() < rows.RecordCount()) {
                    qty -= long(q);
                    weight -= double(q) * w;
                    continue;
                }
                // The rest of the caller's count divides the last row's weight. It is zero when
                // the earlier rows use it up: 40 units passed for rows of 40 and 60 leave 0.
                if (qty == 0)
                    throw DataServerError(11, kSource, QStringLiteral("Division by zero"));
                const qint64 id = rows.Fields(QStringLiteral("LogDetDetID")).toLong();
                const qint64 logID = rows.Fields(QStringLiteral("LogID")).toLong();
                const qint64 productID = rows.Fields(QStringLiteral("ProductID")).toLong();
                const qint64 palletID = rows.Fields(QStringLiteral("PalletID")).toLong();
                // The spot: $1 receipt, $2 product, $3 pallet, $4 location.
                static const QString spot =
                    QStringLiteral("LogID = $1::integer AND ProductID = $2::integer AND PalletID "
                                   "= $3::integer AND LocationID IS NOT DISTINCT FROM $4::integer");
                // The free rows of the spot carry what the committed row gives up or takes:
                // $5 line, $6 its weight, $7 its units, $8 its unit weight, $9 its row, $10
                // the row's units as read.
                static const QString reweigh =
                    QStringLiteral("WITH s AS (SELECT SUM(Quantity * COALESCE(Weight, 0)) AS sw, "
                                   "SUM(Quantity) AS sq FROM tblLogDetDet WHERE ")
                    + spot
                    + QStringLiteral(" AND OrderDetID IN (0, $5::integer)), fr AS (UPDATE "
                                     "tblLogDetDet SET Weight = (s.sw - $6::numeric) / (s.sq - "
                                     "$7::integer) FROM s WHERE ")
                    + spot
                    + QStringLiteral(" AND OrderDetID = 0 AND FBODetID = 0 AND s.sq <> $7 "
                                     "RETURNING 1), me AS (UPDATE tblLogDetDet SET Weight = "
                                     "$8::numeric WHERE LogDetDetID = $9::integer AND OrderDetID "
                                     "= $5 AND Quantity = $10::integer RETURNING 1) SELECT "
                                     "(SELECT COUNT(*) FROM fr), (SELECT COUNT(*) FROM me)");
                // The spot keeps its total weight. With 20 free units at 2.5 beside the 60, it
                // weighs 200; the committed row takes 160 and the free units get (200 - 160) / (80
                // - 60) = 2.0 each. The sum holds the old weights, as all parts of the statement
                // see the rows as they stood at its start. Where the spot has no other units, s.sq
                // equals $7 and no free row is updated, which avoids a division by zero.
                Recordset done;
                GetRst_Static(reweigh, done,
                              {logID, productID, palletID,
                               rows.Fields(QStringLiteral("LocationID")), qint64(lngOrderDetID),
                               stock::figure(weight), qint64(qty),
                               stock::figure(weight / double(qty)), id, q});
                // No row matched: the piece left the line or changed its units after it was read,
                // so the weight worked out for it no longer fits.
                if (done.Fields(1).toLong() != 1)
                    throw stock::stockChanged(QStringLiteral("re-weighed"));
                const double former = double(q) * w;
                // With no free row to take the difference, the stock itself has become heavier or
                // lighter, so an adjustment records it: 60 units at 2.5 weighed 150 and now weigh
                // 160, which writes 10. The tolerance keeps rounding of the doubles from making an
                // adjustment.
                if (done.Fields(0).toLong() == 0 && std::fabs(weight - former) > 1e-9)
                    stock::writeSavedAdjustments(*this, {{id, 0, 0, weight - former, palletID}},
                                                 {0, strComment, {}, {}, strAdjReason, strUser});
                Execute_SQL(stock::lineSums({{logID, productID}}));
            }
        });
        lngQuantity = qty;
        dblWeight = weight;
        return true;
    } catch (const NoStock &) {
        const QString text = QStringLiteral("There is a problem with the product committed to this "
                                            "order detail. Please review this carefully.");
        raiseWhenNested(
            DataServerError(err::StatementFailed, QStringLiteral("MixedProductCommit"), text));
        dialogs().inform(text, QCoreApplication::applicationName(), Dialogs::Icon::Critical);
        return false;
    } catch (const DataServerError &e) {
        raiseWhenNested(e);
        dialogs().inform(numberedText(e, QStringLiteral(" - ")),
                         QStringLiteral("Mixed Product Commit"), Dialogs::Icon::Critical);
        return false;
    }
}

} // namespace quiv
