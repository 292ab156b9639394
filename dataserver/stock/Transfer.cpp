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

// Wraps a reason in the data server's error type, with one fixed error number and the stock
// source, so a refused transfer looks the same to the caller whichever check stopped it. The text
// also carries the failure that Master_Inv_Adj hands back, so the cause reaches the user as it was
// worded there.
DataServerError transferFailed(const QString &why)
{
    return DataServerError(err::InvalidProcedureCall, DataServerStock::kSource, why);
}

} // namespace

// Moves the units receipt by receipt. Under the stock locks it totals the free stock per receipt,
// then for each one finds or makes the twin header and line in the target warehouse, adjusts the
// stock out and in through Master_Inv_Adj, and writes or deletes the transfer line. The order
// matters: the twin line must exist before stock is booked on it, and the transfer line needs the
// twin's key. A thrown failure leaves the body at once, so no later step runs. The tag is printed
// after the body has ended.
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
    // The quantity is negated for the step out and used as it is for the step in, so a negative
    // one would turn the move round: -5 would add 5 to the source warehouse and take 5 from the
    // target.
    if (lngQuantityToTransfer <= 0)
        throw transferFailed(QStringLiteral("The quantity to transfer must be more than 0."));
    // Pallet 0 is no pallet: without a receipt there is nothing to choose the stock by.
    if (lngFromLogID == 0 && lngPalletID == 0)
        throw transferFailed(QStringLiteral("Choose the receipt or the pallet to transfer."));
    // The comparison is exact, so any text other than an empty one or "Add" takes a step back. The
    // choice affects only the transfer line and the pallet's hold. The stock moves from the first
    // warehouse to the second either way, so a step back is called with the receiving warehouse as
    // the source.
    const bool add = strTType.isEmpty() || strTType == QLatin1String("Add");
    // From here on the target pallet is 0 only when no pallet is involved.
    const long targetPallet = lngPalletID != 0 && lngToPalletID == 0 ? lngPalletID : lngToPalletID;

    PgConnection &c = connection();
    // The running figures are declared inside this body, so the arguments keep the values the
    // caller passed. Only targetPallet, settled beforehand, is used again after it.
    perform(c, [&] {
        // Both warehouses' stock of the product, always in the same order, so two transfers in
        // opposite directions queue instead of deadlocking.
        const long low = std::min(lngFromWHSEID, lngToWHSEID);
        const long high = std::max(lngFromWHSEID, lngToWHSEID);
        // Each lock is a statement of its own, and the stock is read in a later one, so the totals
        // below already show what an earlier holder of the locks has changed. Moving from
        // warehouse 7 to 3 and from 3 to 7 both lock 3 first.
        stock::runStatements(*this,
                             {stock::lockStatement(stock::stockLockName(low, lngProductID)),
                              stock::lockStatement(stock::stockLockName(high, lngProductID))});

        Recordset groups;
        // Only rows tied to no order line and no food box line count as free. With a receipt given
        // there is at most one group; a pallet can carry several receipts, which are then used up
        // in ascending LogID order. $3 is the receipt whenever one is given, and the pallet
        // otherwise, so the same three parameters serve both texts.
        GetRst_Static(
            QStringLiteral(
                "SELECT tblLog.LogID, tblLog.LogRef, SUM(tblLogDetDet.Quantity) AS SumQuantity, "
                "SUM(tblLogDetDet.Quantity * tblLogDetDet.Weight) AS SumWeight "
                "FROM tblLogDetDet INNER JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID "
                "WHERE OrderDetID = 0 AND FBODetID = 0 AND ProductID = $1 "
                "AND tblLog.WarehouseID = $2 ")
                + (lngFromLogID != 0 ? QStringLiteral("AND tblLogDetDet.LogID = $3")
                                     : QStringLiteral("AND PalletID = $3"))
                // A receipt whose free rows hold nothing has nothing to move.
                + QStringLiteral(" GROUP BY tblLog.LogID, tblLog.LogRef "
                                 "HAVING SUM(tblLogDetDet.Quantity) > 0 ORDER BY tblLog.LogID"),
            groups,
            {qint64(lngProductID), qint64(lngFromWHSEID),
             qint64(lngFromLogID != 0 ? lngFromLogID : lngPalletID)});

        long remaining = lngQuantityToTransfer;
        double remainingWeight = dblWeightToTransfer;
        long fromLocation = lngFromLocationID;
        long toLocation = lngToLocation;
        // The target location is settled once, before the loop, so that every receipt arrives at
        // the same place and a warehouse without a default is refused before any row has changed.
        // A location the caller names is used without this lookup.
        if (!groups.eof() && toLocation == 0) {
            Recordset w;
            GetRst_Static(QStringLiteral("SELECT DefaultLocationID FROM tblWarehouse "
                                         "WHERE WarehouseID = $1"),
                          w, {qint64(lngToWHSEID)});
            if (w.eof() || w.Fields(0).isNull())
                throw transferFailed(QStringLiteral("The warehouse %1 has no default location to "
                                                    "receive the transfer.")
                                         .arg(strToWHSEName));
            toLocation = long(w.Fields(0).toLong());
        }

        // Each pass handles one source receipt and has its own twin, pair of adjustments and
        // transfer line. The loop stops as soon as the requested quantity is used up, leaving
        // later receipts untouched.
        for (; !groups.eof() && remaining != 0; groups.MoveNext()) {
            const long sourceLog = long(groups.Fields(QStringLiteral("LogID")).toLong());
            const QString logRef = groups.Fields(QStringLiteral("LogRef")).toString();
            // A missing reference is remembered apart from its text, since toString() turns it
            // into an empty string. It must reach the query as NULL: IS NOT DISTINCT FROM matches
            // NULL with NULL, but not NULL with an empty text.
            const bool noRef = groups.Fields(QStringLiteral("LogRef")).isNull();

            // The twin header: found (revived when voided) or copied from the source header,
            // one poster at a time per reference and warehouse.
            // $1 the reference, $2 the target warehouse, $3 today, $4 the source header.
            static const QString twinHeader = QStringLiteral(
                "WITH f AS (SELECT LogID, Comment FROM tblLog "
                "WHERE LogRef IS NOT DISTINCT FROM $1 AND WarehouseID = $2::integer "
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
                "Comment, FromOffSite, $2, DonationType, DeliveryStatusID, "
                "DeliveryMethodID, ReceiptTypeID, $3::date, TotalPounds, PrintFlag, "
                "PrintedReceipt, PrintedNotice, PrintedSHBlue, LogConfirmed, "
                "ConfirmedDate FROM tblLog WHERE LogID = $4::integer "
                "AND NOT EXISTS (SELECT 1 FROM f) RETURNING LogID) "
                "SELECT LogID FROM f UNION ALL SELECT LogID FROM ins");
            // The lock is sent as a separate statement ahead of the query, so the search for a
            // twin sees one that another poster has just added. Without it two posters could both
            // find none and each insert a header. The update that revives a voided twin runs
            // although the final SELECT never reads it, as PostgreSQL carries out every
            // data-changing WITH part.
            Recordset twin = stock::runStatements(
                *this, {stock::lockStatement(QStringLiteral("twin:%1:").arg(lngToWHSEID) + logRef),
                        {twinHeader,
                         {noRef ? Variant::null() : Variant(logRef), qint64(lngToWHSEID),
                          QDate::currentDate().toString(Qt::ISODate), qint64(sourceLog)}}});
            // The query gives the key of the twin found or of the one inserted. No row means that
            // there was no twin and that the source header was not there to copy either.
            if (twin.eof())
                throw transferFailed(
                    QStringLiteral("The receipt %1 could not be found.").arg(logRef));
            long twinLog = long(twin.Fields(0).toLong());

            // The twin line, copied with its service fees the first time.
            // $1 the twin header, $2 product, $3 category, $4 the source header, $5 the target
            // warehouse, $6 the source warehouse.
            static const QString twinLineText = QStringLiteral(
                "WITH f AS (SELECT 1 FROM tblLogDet WHERE LogID = $1::integer AND ProductID = "
                "$2::integer AND ProductCatID = $3::integer), "
                "ins AS (INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, LogDetRef, "
                "QuantityRequested, DonorValue, SpecialCode, ProductCondition, AgencyLimit, "
                "UnitCost, Pallets, OverrideSellPrice, OnHold, AvailableToOrder, "
                "PrintPalletTag, UseOverrideSell, ExpireDate, LastShipDate, ReceivedDate, "
                "QuantityReceived, OriginatedID, PublishFlag, Weight, A2HProdCatID, "
                "DVPerPound, NutritionID, MeetsNutritionPolicy) "
                "SELECT $1, ProductID, ProductCatID, LogDetRef, 0, DonorValue, SpecialCode, "
                "ProductCondition, AgencyLimit, UnitCost, Pallets, OverrideSellPrice, OnHold, "
                "AvailableToOrder, PrintPalletTag, UseOverrideSell, ExpireDate, LastShipDate, "
                "ReceivedDate, 0, OriginatedID, PublishFlag, Weight, A2HProdCatID, "
                "DVPerPound, NutritionID, MeetsNutritionPolicy FROM tblLogDet "
                "WHERE LogID = $4::integer AND ProductID = $2 AND ProductCatID = $3 "
                "AND NOT EXISTS (SELECT 1 FROM f) RETURNING 1), "
                "fees AS (INSERT INTO tblLogSFee (LogID, ProductID, WarehouseID, "
                "ServiceFeeID, Amount) SELECT $1, ProductID, $5::integer, ServiceFeeID, Amount "
                "FROM tblLogSFee WHERE LogID = $4 AND ProductID = $2 AND WarehouseID = "
                "$6::integer AND EXISTS (SELECT 1 FROM ins) RETURNING 1) "
                "SELECT (SELECT count(*) FROM f) + (SELECT count(*) FROM ins)");
            // The copied line starts with 0 requested and 0 received, so it does not claim the
            // source's units as its own. Fees are copied only when the line is inserted here; a
            // line that already exists keeps the fees it has.
            const Recordset twinLine = stock::runStatements(
                *this, {{twinLineText,
                         {qint64(twinLog), qint64(lngProductID), qint64(lngProductCatID),
                          qint64(sourceLog), qint64(lngToWHSEID), qint64(lngFromWHSEID)}}});
            // This SELECT has no FROM, so it always returns one row and needs no eof() check. It
            // counts the line found plus the line inserted; 0 means that the source receipt has no
            // such line to copy.
            if (twinLine.Fields(0).toLong() == 0)
                throw transferFailed(QStringLiteral("The receipt %1 has no line of product %2 in "
                                                    "category %3 to transfer.")
                                         .arg(logRef)
                                         .arg(lngProductID)
                                         .arg(lngProductCatID));

            long moved;
            double movedWeight;
            const long groupQty = long(groups.Fields(QStringLiteral("SumQuantity")).toLong());
            // A receipt holding less than is still needed gives all its units at their own
            // recorded weight. The last one gives the rest of both figures, so the weights add up
            // to the caller's. For 10 units weighing 100, a first receipt of 6 units weighing 54
            // leaves 4 units and 46, which the second gives even if its own rows weigh
            // differently. A receipt holding exactly the remaining quantity takes the second
            // branch.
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
            // When the stock was chosen by pallet alone, the step out names no receipt and leaves
            // the pallet to identify the rows. The twin and the transfer line still use the
            // receipt of this group.
            long outLog = lngFromLogID == 0 && lngPalletID != 0 ? 0 : sourceLog;
            long outQty = -moved;
            double outWeight = -movedWeight;
            if (!Master_Inv_Adj(lngFromWHSEID, lngProductID, lngProductCatID, outLog, fromLocation,
                                lngPalletID, strUserName, adjreason::kTransferOut,
                                QStringLiteral("Transfer to ") + strToWHSEName, outQty, outWeight,
                                failure, nowLocal()))
                throw transferFailed(failure);
            // The step in uses the positive figures, the twin's key and the target pallet, which
            // differs from the source pallet when the units are split off. Both steps carry the
            // same units and weight, so what leaves one warehouse arrives in the other.
            if (!Master_Inv_Adj(lngToWHSEID, lngProductID, lngProductCatID, twinLog, toLocation,
                                targetPallet, strUserName, adjreason::kTransferIn,
                                QStringLiteral("Transfer From ") + strFromWHSEName, moved,
                                movedWeight, failure, nowLocal()))
                throw transferFailed(failure);

            if (add) {
                // $1 transfer, $2 source header, $3 product, $4 category, $5 pallet, $6 units,
                // $7 weight, $8 twin header.
                static const QString added = QStringLiteral(
                    "WITH u AS (UPDATE tblLogTransferDet SET Quantity = COALESCE(Quantity, 0) + "
                    "$6::integer, TWeight = TWeight + $7::numeric WHERE TransferID = $1::integer "
                    "AND LogID = $2::integer AND ProductID = $3::integer AND ProductCatID = "
                    "$4::integer AND PalletID = $5::integer RETURNING 1) INSERT INTO "
                    "tblLogTransferDet (TransferID, LogID, ProductID, ProductCatID, Quantity, "
                    "NewLogID, PalletID, TWeight) SELECT $1, $2, $3, $4, $6, $8::integer, $5, $7 "
                    "WHERE NOT EXISTS (SELECT 1 FROM u)");
                // The insert runs only when the update found no line, so repeated steps with the
                // same transfer, receipt, product, category and pallet build up one line: 6 units
                // and then 4 give a single line of 10. The weight goes as digits and is cast to
                // numeric in the statement.
                QList<PgConnection::Statement> statements{
                    {added,
                     {qint64(lngTransferID), qint64(sourceLog), qint64(lngProductID),
                      qint64(lngProductCatID), qint64(targetPallet), qint64(moved),
                      stock::figure(movedWeight), qint64(twinLog)}}};
                if (targetPallet != 0) {
                    // In transit: the pallet is held in the target warehouse until received.
                    const QList<Variant> pallet{qint64(lngToWHSEID), qint64(targetPallet)};
                    // The hold covers every row of the pallet in the target warehouse, not just
                    // those that arrived in this pass. It has to follow the step in, which is what
                    // puts the units there.
                    statements.append({QStringLiteral("UPDATE tblLogDetDet SET OnHold = 1 WHERE "
                                                      "WarehouseID = $1 AND PalletID = $2"),
                                       pallet});
                    // The hold was written straight to the placement rows, so the sums of the
                    // receipt lines are recomputed afterwards. Both arrays come from the same
                    // distinct rows, so each LogID lines up with its ProductID.
                    statements.append(
                        {QStringLiteral("SELECT procUpdateSumLogDetSet(array_agg(LogID), "
                                        "array_agg(ProductID)) FROM (SELECT DISTINCT LogID, "
                                        "ProductID FROM tblLogDetDet WHERE WarehouseID = $1 AND "
                                        "PalletID = $2) x"),
                         pallet});
                }
                stock::runStatements(*this, statements);
            } else {
                // Taking back runs from the receiving warehouse, so this pass's source receipt is
                // the twin that the line recorded as NewLogID. The quantity must match as well: a
                // line of 10 units goes when 10 are moved back and stays when 4 are.
                stock::runStatements(
                    *this, {{QStringLiteral("DELETE FROM tblLogTransferDet WHERE "
                                            "tblLogTransferDet.TransferID = $1 "
                                            "AND tblLogTransferDet.NewLogID = $2 "
                                            "AND tblLogTransferDet.ProductID = $3 "
                                            "AND tblLogTransferDet.ProductCatID = $4 "
                                            "AND tblLogTransferDet.Quantity = $5 "
                                            "AND tblLogTransferDet.PalletID = $6"),
                             {qint64(lngTransferID), qint64(sourceLog), qint64(lngProductID),
                              qint64(lngProductCatID), qint64(moved), qint64(lngPalletID)}}});
            }
        }
    });

    // A pallet split off under a new number gets its tag, from the source warehouse's printers,
    // once the move is in; the label job reports its own failures and the move stands.
    if (targetPallet != 0 && targetPallet != lngPalletID) {
        // Pallet 7 moved without a new number keeps 7 as its target and needs no tag; units of it
        // moved to pallet 12 get a tag for 12. The label job is given a finished query text
        // instead of parameters, so the pallet number is appended as plain digits.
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
