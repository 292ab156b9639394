// Warehouse transfer posting: free stock of a product leaves its warehouse and arrives in another
// under a twin of its receipt header and line, recorded as a transfer line; a step can be taken
// back.
#include "dataserver/DataServerError.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/AdjReasons.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"

#include <algorithm>

namespace quiv {
namespace {

using stock::n;

DataServerError transferFailed(const QString &why)
{
    return DataServerError(err::InvalidProcedureCall, DataServerStock::kSource, why);
}

} // namespace

void DataServerStock::Post_Transfer(long lngFromWHSEID, const QString &strFromWHSEName,
                                    const QString &strFromLogRef, long lngFromLogID,
                                    long lngToWHSEID, const QString &strToWHSEName,
                                    long lngProductID, long lngProductCatID,
                                    long lngQuantityToTransfer, long lngTransferID,
                                    long lngFromLocationID, long lngToLocation, long lngPalletID,
                                    const QString &strUserName, const QString &strTType,
                                    long lngToPalletID, double dblWeightToTransfer)
{
    Q_UNUSED(strFromLogRef) // the caller's display value; the receipt key says which
    requireFinite(kSource, QStringLiteral("Post_Transfer"), {{"weight", dblWeightToTransfer}});
    if (lngQuantityToTransfer <= 0)
        throw transferFailed(QStringLiteral("The quantity to transfer must be more than 0."));
    // Pallet 0 is no pallet: without a receipt there is nothing to choose the stock by.
    if (lngFromLogID == 0 && lngPalletID == 0)
        throw transferFailed(QStringLiteral("Choose the receipt or the pallet to transfer."));
    const bool add = strTType.isEmpty() || strTType == QLatin1String("Add");
    // From here on the target pallet is 0 only when no pallet is involved.
    const long targetPallet = lngPalletID != 0 && lngToPalletID == 0 ? lngPalletID : lngToPalletID;

    PgConnection &c = connection();
    perform(c, [&] {
        // Both warehouses' stock of the product, always in the same order, so two transfers in
        // opposite directions queue instead of deadlocking.
        const long low = std::min(lngFromWHSEID, lngToWHSEID);
        const long high = std::max(lngFromWHSEID, lngToWHSEID);
        Execute_SQL(stock::lockStock(low, lngProductID) + QStringLiteral("; ")
                    + stock::lockStock(high, lngProductID));

        Recordset groups;
        GetRst_Static(
            QStringLiteral(
                "SELECT tblLog.LogID, tblLog.LogRef, SUM(tblLogDetDet.Quantity) AS SumQuantity, "
                "SUM(tblLogDetDet.Quantity * tblLogDetDet.Weight) AS SumWeight "
                "FROM tblLogDetDet INNER JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID "
                "WHERE OrderDetID = 0 AND FBODetID = 0 AND ProductID = %1 "
                "AND tblLog.WarehouseID = %2 ")
                    .arg(n(lngProductID), n(lngFromWHSEID))
                + (lngFromLogID != 0 ? QStringLiteral("AND tblLogDetDet.LogID = ") + n(lngFromLogID)
                                     : QStringLiteral("AND PalletID = ") + n(lngPalletID))
                // A receipt whose free rows hold nothing has nothing to move.
                + QStringLiteral(" GROUP BY tblLog.LogID, tblLog.LogRef "
                                 "HAVING SUM(tblLogDetDet.Quantity) > 0 ORDER BY tblLog.LogID"),
            groups);

        long remaining = lngQuantityToTransfer;
        double remainingWeight = dblWeightToTransfer;
        long fromLocation = lngFromLocationID;
        long toLocation = lngToLocation;
        if (!groups.eof() && toLocation == 0) {
            Recordset w;
            GetRst_Static(QStringLiteral("SELECT DefaultLocationID FROM tblWarehouse "
                                         "WHERE WarehouseID = ")
                              + n(lngToWHSEID),
                          w);
            if (w.eof() || w.Fields(0).isNull())
                throw transferFailed(QStringLiteral("The warehouse %1 has no default location to "
                                                    "receive the transfer.")
                                         .arg(strToWHSEName));
            toLocation = long(w.Fields(0).toLong());
        }

        for (; !groups.eof() && remaining != 0; groups.MoveNext()) {
            const long sourceLog = long(groups.Fields(QStringLiteral("LogID")).toLong());
            const QString logRef = groups.Fields(QStringLiteral("LogRef")).toString();
            const bool noRef = groups.Fields(QStringLiteral("LogRef")).isNull();

            // The twin header: found (revived when voided) or copied from the source header,
            // one poster at a time per reference and warehouse.
            Recordset twin;
            GetRst_Static(
                stock::lockName(QStringLiteral("twin:%1:").arg(lngToWHSEID) + logRef)
                    + QStringLiteral(
                          "; WITH f AS (SELECT LogID, Comment FROM tblLog "
                          "WHERE LogRef IS NOT DISTINCT FROM %1 AND WarehouseID = %2 "
                          "ORDER BY LogID LIMIT 1), "
                          "rv AS (UPDATE tblLog SET Comment = '', LogType = 'Receipt' "
                          "WHERE LogID = (SELECT LogID FROM f WHERE Comment = 'DELETED') "
                          "RETURNING LogID), "
                          "ins AS (INSERT INTO tblLog (LogType, LogRef, DonorID, OriginCity, "
                          "DeliveredBy, TotalFreight, SecHarvNo, Comment, FromOffSite, "
                          "WarehouseID, "
                          "DonationType, DeliveryStatusID, DeliveryMethodID, ReceiptTypeID, "
                          "LogDate, TotalPounds, PrintFlag, PrintedReceipt, PrintedNotice, "
                          "PrintedSHBlue, LogConfirmed, ConfirmedDate) "
                          "SELECT LogType, LogRef, DonorID, OriginCity, DeliveredBy, 0, SecHarvNo, "
                          "Comment, FromOffSite, %2, DonationType, DeliveryStatusID, "
                          "DeliveryMethodID, ReceiptTypeID, %3, TotalPounds, PrintFlag, "
                          "PrintedReceipt, PrintedNotice, PrintedSHBlue, LogConfirmed, "
                          "ConfirmedDate FROM tblLog WHERE LogID = %4 "
                          "AND NOT EXISTS (SELECT 1 FROM f) RETURNING LogID) "
                          "SELECT LogID FROM f UNION ALL SELECT LogID FROM ins")
                          .arg(noRef ? QStringLiteral("NULL") : sql::text(logRef), n(lngToWHSEID),
                               sql::date(QDate::currentDate()), n(sourceLog)),
                twin);
            if (twin.eof())
                throw transferFailed(
                    QStringLiteral("The receipt %1 could not be found.").arg(logRef));
            long twinLog = long(twin.Fields(0).toLong());

            // The twin line, copied with its service fees the first time.
            Recordset twinLine;
            GetRst_Static(
                QStringLiteral(
                    "WITH f AS (SELECT 1 FROM tblLogDet WHERE LogID = %1 AND ProductID = %2 "
                    "AND ProductCatID = %3), "
                    "ins AS (INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, LogDetRef, "
                    "QuantityRequested, DonorValue, SpecialCode, ProductCondition, AgencyLimit, "
                    "UnitCost, Pallets, OverrideSellPrice, OnHold, AvailableToOrder, "
                    "PrintPalletTag, UseOverrideSell, ExpireDate, LastShipDate, ReceivedDate, "
                    "QuantityReceived, OriginatedID, PublishFlag, Weight, A2HProdCatID, "
                    "DVPerPound, NutritionID, MeetsNutritionPolicy) "
                    "SELECT %1, ProductID, ProductCatID, LogDetRef, 0, DonorValue, SpecialCode, "
                    "ProductCondition, AgencyLimit, UnitCost, Pallets, OverrideSellPrice, OnHold, "
                    "AvailableToOrder, PrintPalletTag, UseOverrideSell, ExpireDate, LastShipDate, "
                    "ReceivedDate, 0, OriginatedID, PublishFlag, Weight, A2HProdCatID, "
                    "DVPerPound, NutritionID, MeetsNutritionPolicy FROM tblLogDet "
                    "WHERE LogID = %4 AND ProductID = %2 AND ProductCatID = %3 "
                    "AND NOT EXISTS (SELECT 1 FROM f) RETURNING 1), "
                    "fees AS (INSERT INTO tblLogSFee (LogID, ProductID, WarehouseID, "
                    "ServiceFeeID, Amount) SELECT %1, ProductID, %5, ServiceFeeID, Amount "
                    "FROM tblLogSFee WHERE LogID = %4 AND ProductID = %2 AND WarehouseID = %6 "
                    "AND EXISTS (SELECT 1 FROM ins) RETURNING 1) "
                    "SELECT (SELECT count(*) FROM f) + (SELECT count(*) FROM ins)")
                    .arg(n(twinLog), n(lngProductID), n(lngProductCatID), n(sourceLog),
                         n(lngToWHSEID), n(lngFromWHSEID)),
                twinLine);
            if (twinLine.Fields(0).toLong() == 0)
                throw transferFailed(QStringLiteral("The receipt %1 has no line of product %2 in "
                                                    "category %3 to transfer.")
                                         .arg(logRef)
                                         .arg(lngProductID)
                                         .arg(lngProductCatID));

            long moved;
            double movedWeight;
            const long groupQty = long(groups.Fields(QStringLiteral("SumQuantity")).toLong());
            if (groupQty < remaining) {
                moved = groupQty;
                movedWeight = groups.Fields(QStringLiteral("SumWeight")).toDouble();
                remaining -= moved;
                remainingWeight -= movedWeight;
            } else {
                moved = remaining;
                movedWeight = remainingWeight;
                remaining = 0;
                remainingWeight = 0;
            }

            // Out of the source before into the target, each step checked.
            QString failure;
            long outLog = lngFromLogID == 0 && lngPalletID != 0 ? 0 : sourceLog;
            long outQty = -moved;
            double outWeight = -movedWeight;
            if (!Master_Inv_Adj(lngFromWHSEID, lngProductID, lngProductCatID, outLog, fromLocation,
                                lngPalletID, strUserName, adjreason::kTransferOut,
                                QStringLiteral("Transfer to ") + strToWHSEName, outQty, outWeight,
                                failure, nowLocal()))
                throw transferFailed(failure);
            if (!Master_Inv_Adj(lngToWHSEID, lngProductID, lngProductCatID, twinLog, toLocation,
                                targetPallet, strUserName, adjreason::kTransferIn,
                                QStringLiteral("Transfer From ") + strFromWHSEName, moved,
                                movedWeight, failure, nowLocal()))
                throw transferFailed(failure);

            const QString line = QStringLiteral("TransferID = %1 AND LogID = %2 AND ProductID = %3 "
                                                "AND ProductCatID = %4 AND PalletID = %5")
                                     .arg(n(lngTransferID), n(sourceLog), n(lngProductID),
                                          n(lngProductCatID), n(targetPallet));
            if (add) {
                QString statement =
                    QStringLiteral("WITH u AS (UPDATE tblLogTransferDet SET "
                                   "Quantity = COALESCE(Quantity, 0) + %1, TWeight = TWeight + %2 "
                                   "WHERE %3 RETURNING 1) INSERT INTO tblLogTransferDet "
                                   "(TransferID, LogID, ProductID, ProductCatID, Quantity, "
                                   "NewLogID, PalletID, TWeight) SELECT %4, %5, %6, %7, %1, %8, "
                                   "%9, %2 WHERE NOT EXISTS (SELECT 1 FROM u)")
                        .arg(n(moved), sql::number(movedWeight), line, n(lngTransferID),
                             n(sourceLog), n(lngProductID), n(lngProductCatID), n(twinLog),
                             n(targetPallet));
                if (targetPallet != 0) {
                    // In transit: the pallet is held in the target warehouse until received.
                    const QString pallet = QStringLiteral("WarehouseID = %1 AND PalletID = %2")
                                               .arg(n(lngToWHSEID), n(targetPallet));
                    statement +=
                        QStringLiteral("; UPDATE tblLogDetDet SET OnHold = 1 WHERE ") + pallet
                        + QStringLiteral("; SELECT procUpdateSumLogDetSet(array_agg(LogID), "
                                         "array_agg(ProductID)) FROM (SELECT DISTINCT LogID, "
                                         "ProductID FROM tblLogDetDet WHERE ")
                        + pallet + QStringLiteral(") x");
                }
                Execute_SQL(statement);
            } else {
                Execute_SQL(QStringLiteral("DELETE FROM tblLogTransferDet WHERE "
                                           "tblLogTransferDet.TransferID = %1 "
                                           "AND tblLogTransferDet.NewLogID = %2 "
                                           "AND tblLogTransferDet.ProductID = %3 "
                                           "AND tblLogTransferDet.ProductCatID = %4 "
                                           "AND tblLogTransferDet.Quantity = %5 "
                                           "AND tblLogTransferDet.PalletID = %6")
                                .arg(n(lngTransferID), n(sourceLog), n(lngProductID),
                                     n(lngProductCatID), n(moved), n(lngPalletID)));
            }
        }
    });

    // A pallet split off under a new number gets its tag, from the source warehouse's printers,
    // once the move is in; the label job reports its own failures and the move stands.
    if (targetPallet != 0 && targetPallet != lngPalletID) {
        QString tagType = QStringLiteral("PalletTag");
        Print_Label(
            strUserName, tagType,
            QStringLiteral("SELECT DISTINCT tblWarehouse.WarehouseID, tblWarehouse.WarehouseRef, "
                           "tblLogDetDet.PalletID, tblLogDetDet.ProductID, tblProduct.ProductName, "
                           "tblProduct.ProductRef, tblDonor.DonorRef, tblDonor.DonorName, "
                           "tblLog.LogRef, tblProduct.QtyPerPallet, tblProduct.HIValue, "
                           "tblLogDet.ReceivedDate, tblLogDet.ExpireDate FROM tblLogDetDet "
                           "INNER JOIN tblWarehouse ON tblWarehouse.WarehouseID = "
                           "tblLogDetDet.WarehouseID "
                           "INNER JOIN tblLogDet ON tblLogDetDet.LogID = tblLogDet.LogID "
                           "AND tblLogDet.ProductID = tblLogDetDet.ProductID "
                           "AND tblLogDet.ProductCatID = tblLogDetDet.ProductCatID "
                           "INNER JOIN tblProduct ON tblLogDetDet.ProductID = tblProduct.ProductID "
                           "INNER JOIN tblLog ON tblLog.LogID = tblLogDet.LogID "
                           "INNER JOIN tblDonor ON tblDonor.DonorID = tblLog.DonorID "
                           "WHERE tblLogDetDet.PalletID = ")
                + n(targetPallet),
            lngFromWHSEID);
    }
}

} // namespace quiv
