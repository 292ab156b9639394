#include "desk/common/PalletTags.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/PalletRows.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <QDate>
#include <QStringList>

namespace quiv::desk::common {

namespace {

struct CounterNotSet
{};


// The label rows of the job's pallets, with the columns the pallet tag reads.
QString labelQuery(long logID, long productID, const QString &inJob)
{
    if (logID != 0)
        // Every tag of the receipt line, from its placement rows.
        return QStringLiteral(
                   "SELECT DISTINCT tblWarehouse.WarehouseID, tblWarehouse.WarehouseRef, "
                   "tblPallet.PalletID, tblLogDetDet.ProductID, tblProduct.ProductName, "
                   "tblProduct.ProductRef, tblDonor.DonorRef, tblDonor.DonorName, tblLog.LogRef, "
                   "tblProduct.QtyPerPallet, tblProduct.HIValue, tblLogDet.ReceivedDate, "
                   "tblLogDet.ExpireDate FROM tblLogDetDet INNER JOIN tblLogDet ON "
                   "tblLogDet.LogID = tblLogDetDet.LogID AND tblLogDet.ProductID = "
                   "tblLogDetDet.ProductID AND tblLogDet.ProductCatID = tblLogDetDet.ProductCatID "
                   "INNER JOIN tblLog ON tblLog.LogID = tblLogDetDet.LogID LEFT JOIN tblDonor ON "
                   "tblDonor.DonorID = tblLog.DonorID INNER JOIN tblProduct ON "
                   "tblProduct.ProductID = tblLogDetDet.ProductID INNER JOIN tblWarehouse ON "
                   "tblWarehouse.WarehouseID = tblLogDetDet.WarehouseID INNER JOIN tblPallet ON "
                   "tblPallet.LogID = tblLogDetDet.LogID AND tblPallet.ProductID = "
                   "tblLogDetDet.ProductID WHERE tblLogDetDet.LogID = %1")
                   .arg(sql::number(qint64(logID)))
               + (productID != 0 ? QStringLiteral(" AND tblLogDetDet.ProductID = ")
                                       + sql::number(qint64(productID))
                                 : QString())
               + QStringLiteral(" AND ") + inJob + QStringLiteral(" ORDER BY tblPallet.PalletID");
    if (productID != 0)
        return QStringLiteral(
                   "SELECT DISTINCT tblPallet.WarehouseID, tblWarehouse.WarehouseRef, "
                   "tblPallet.PalletID, tblPallet.ProductID, tblProduct.ProductName, "
                   "tblProduct.ProductRef, '' AS DonorRef, 'MassPickup' AS DonorName, '' AS "
                   "LogRef, tblProduct.QtyPerPallet, tblProduct.HIValue, LOCALTIMESTAMP(0) AS "
                   "ReceivedDate, NULL AS ExpireDate FROM tblPallet INNER JOIN tblWarehouse ON "
                   "tblWarehouse.WarehouseID = tblPallet.WarehouseID INNER JOIN tblProduct ON "
                   "tblProduct.ProductID = tblPallet.ProductID WHERE ")
               + inJob + QStringLiteral(" ORDER BY tblPallet.PalletID");
    return QStringLiteral("SELECT DISTINCT tblPallet.WarehouseID, tblWarehouse.WarehouseRef, "
                          "tblPallet.PalletID, '' AS ProductID, '' AS ProductName, '' AS "
                          "ProductRef, '' AS DonorRef, '' AS DonorName, '' AS LogRef, 0 AS "
                          "QtyPerPallet, 0 AS HiValue, %1 AS ReceivedDate, NULL AS ExpireDate "
                          "FROM tblPallet INNER JOIN tblWarehouse ON tblWarehouse.WarehouseID = "
                          "tblPallet.WarehouseID WHERE ")
               .arg(sql::text(text::paddedDate(QDate::currentDate())))
           + inJob + QStringLiteral(" ORDER BY tblPallet.PalletID");
}

} // namespace

bool palletNumberSetUp(const Variant &ref)
{
    return ref.toString() != QLatin1String("NoRef") && ref.isNumeric()
           && ref.toLong() >= kFirstPalletNumber;
}

QString palletCounterNotSet()
{
    return QStringLiteral("PalletID needs to be set in tblFoodbank. Contact the ZARN person "
                          "assigned to your bar code implementation!\n\nThe pallet counter is "
                          "set in quivconsole, Setup > Foodbank, page Ranges, \"Pallet ID\": "
                          "%1 or more.")
        .arg(kFirstPalletNumber - 1);
}

bool Create_PalletTags(const Services &s, int intCount, long lngWarehouseID, long lngLogID,
                       long lngProductID, long lngProductCatID)
{
    clsDataServer &data = s.dataServer();
    PgConnection &c = data.connection();
    const bool generic = lngLogID == 0 && lngProductID == 0;
    const Variant warehouse{qint64(lngWarehouseID)};

    // The new pallets come in one unit: a counter that is not set up leaves none made, and two
    // workstations queue on the counter.
    try {
        perform(c, [&] {
            QList<qint64> pallets;
            for (int i = 0; i < intCount; ++i) {
                Variant ref;
                data.Get_NewRef(QStringLiteral("PALLETID"), ref);
                if (!palletNumberSetUp(ref))
                    throw CounterNotSet{};
                pallets << qint64(ref.toLong());
            }
            if (pallets.isEmpty())
                return;
            stock::insertPallets(c, s.userName, pallets, lngLogID, lngProductID,
                                 generic ? 0 : lngProductCatID, lngWarehouseID);
        });
    } catch (const CounterNotSet &) {
        s.dlg().inform(palletCounterNotSet(), {}, Dialogs::Icon::Critical);
        return false;
    }

    // The job: a receipt line's every pallet; the unprinted receipt-less ones of the product;
    // or, for generic tags, every unprinted pallet of the warehouse (receipt pallets and those
    // an earlier failed run left included). Taken as they stand now, so that a pallet another
    // workstation makes meanwhile is neither printed nor marked here.
    Recordset job;
    if (lngLogID != 0)
        job = c.query(QStringLiteral("SELECT DISTINCT PalletID FROM tblPallet WHERE LogID = $1 "
                                     "AND ($2 = 0 OR ProductID = $2) AND PalletID <> 0 "
                                     "ORDER BY PalletID"),
                      {Variant(qint64(lngLogID)), Variant(qint64(lngProductID))});
    else if (generic)
        job = c.query(QStringLiteral("SELECT PalletID, max(CASE WHEN LogID <> 0 THEN 1 ELSE 0 "
                                     "END) FROM tblPallet WHERE WarehouseID = $1 AND Printed = 0 "
                                     "AND PalletID <> 0 GROUP BY PalletID ORDER BY PalletID"),
                      {warehouse});
    else
        job = c.query(QStringLiteral("SELECT DISTINCT PalletID FROM tblPallet WHERE WarehouseID = "
                                     "$1 AND Printed = 0 AND LogID = 0 AND ProductID = $2 AND "
                                     "PalletID <> 0 ORDER BY PalletID"),
                      {warehouse, Variant(qint64(lngProductID))});
    QStringList pallets;
    QList<qint64> receiptPallets; // of a generic job
    for (; !job.eof(); job.MoveNext()) {
        pallets << sql::number(job.Fields(0).toLong());
        if (generic && job.Fields(1).toLong() != 0)
            receiptPallets << qint64(job.Fields(0).toLong());
    }
    // An empty job selects no label, and Print_Label says so.
    const QString inJob = pallets.isEmpty()
                              ? QStringLiteral("false")
                              : QStringLiteral("tblPallet.PalletID IN (")
                                    + pallets.join(QLatin1Char(',')) + QLatin1Char(')');

    // Print_Label marks printed the pallets of the rows it printed.
    QString type = QStringLiteral("PalletTag");
    if (!data.Print_Label(s.userName, type, labelQuery(lngLogID, lngProductID, inJob)))
        return false;
    // A receipt pallet got a tag without its product here: it stays unprinted, so that the
    // receipt still prints its own tag.
    if (!receiptPallets.isEmpty())
        stock::keepReceiptPalletsUnprinted(c, receiptPallets);
    return true;
}

} // namespace quiv::desk::common
