/*
 * Registers a mixed-product case on its pallet and prints its tag. setupMPTagPrint first counts
 * the case in tblPallet within one transaction, then hands the query from mixedProductQuery to
 * printLabel. That order matters: the pallet form of the query joins tblPallet, so a new pallet's
 * row must be committed before the label rows are read.
 */
#include "dataserver/labels/MixedProductSetup.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/DataServerCore.h"
#include "dataserver/labels/LabelJob.h"
#include "dataserver/labels/LabelText.h"

namespace quiv::labels {

QString mixedProductQuery(const MixedProductCase &c)
{
    // The pallet form has no DISTINCT because it sorts by LogDetDetID, which is not selected, and
    // PostgreSQL rejects that combination. The log form needs DISTINCT, since several detail rows
    // of one product in a log would otherwise repeat the same label row.
    const bool pallet = c.palletID != 0;
    QString sql = pallet ? QStringLiteral("SELECT ") : QStringLiteral("SELECT DISTINCT ");
    sql += QStringLiteral(
               "tblLog.LogID, tblLog.LogRef, tblProduct.ProductID, tblProduct.ProductRef, "
               "tblProduct.LD1PrintOnTransform, tblProduct.LD2PrintOnTransform, "
               "tblProduct.LabelHeader, tblProduct.LabelDetail1, tblProduct.PrintWHSEAddressOnLD1, "
               "tblProduct.LD1PrintOnReceipt, tblProduct.LabelDetail2, "
               "tblProduct.PrintWHSEAddressOnLD2, tblProduct.LD2PrintOnReceipt, "
               "tblProduct.ProductName, tblProduct.Packing, tblWarehouse.WarehouseRef, "
               "tblWarehouse.WarehouseID, ")
           // The weight as the tag prints it and the bar code carries it: with a point.
           + sql::text(valueText(Variant(c.caseWeight))) + QStringLiteral(" AS CaseWeight ");
    // The IDs are written into the text as numbers and the weight as a quoted literal, so the
    // query has no $ parameters and the job's values stay empty.
    if (pallet)
        sql +=
            QStringLiteral("FROM tblWarehouse INNER JOIN tblPallet "
                           "ON tblWarehouse.WarehouseID = tblPallet.WarehouseID "
                           "INNER JOIN tblProduct ON tblPallet.ProductID = tblProduct.ProductID "
                           "INNER JOIN tblLogDetDet ON tblPallet.PalletID = tblLogDetDet.PalletID "
                           "INNER JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID "
                           "WHERE tblPallet.PalletID = ")
            + sql::number(qint64(c.palletID))
            + QStringLiteral(" ORDER BY tblLogDetDet.LogDetDetID");
    else
        sql +=
            QStringLiteral("FROM tblLog INNER JOIN tblWarehouse "
                           "ON tblLog.WarehouseID = tblWarehouse.WarehouseID "
                           "INNER JOIN tblLogDetDet ON tblLog.LogID = tblLogDetDet.LogID "
                           "INNER JOIN tblProduct ON tblLogDetDet.ProductID = tblProduct.ProductID "
                           "WHERE tblLog.LogID = ")
            + sql::number(qint64(c.logID)) + QStringLiteral(" AND tblProduct.ProductID = ")
            + sql::number(qint64(c.productID));
    return sql;
}

bool setupMPTagPrint(DataServerCore &ds, const MixedProductCase &c, QString &twoDSetting)
{
    // Pallet 0 is no pallet: a case without one is counted nowhere.
    if (c.palletID != 0) {
        PgConnection &db = ds.connection();
        // The advisory lock belongs to this transaction and is held until it ends, so the update
        // and the insert must both stay inside it.
        Transaction t(db);
        // Two first registrations of one pallet at once still make a single row.
        db.query(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('tblPallet'), $1)"),
                 {qint64(c.palletID)});
        // Adds one per call, whatever c.qty says, as that is the number of tag copies. The
        // affected row count tells whether the pallet is already registered.
        const qint64 counted = db.execute(QStringLiteral("UPDATE tblPallet SET OriginalQty = "
                                                         "OriginalQty + 1 WHERE PalletID = $1"),
                                          {qint64(c.palletID)});
        // First case of this pallet: the row starts with OriginalQty 1, and the next call raises
        // it to 2. Without the lock, two callers could both see 0 here and both insert.
        if (counted == 0)
            db.execute(QStringLiteral("INSERT INTO tblPallet (UserName, PalletID, DateCreated, "
                                      "LogID, ProductID, ProductCatID, OriginalQty, WarehouseID) "
                                      "VALUES ($1, $2, $3, $4, $5, $6, 1, $7)"),
                       {c.userName, qint64(c.palletID), nowLocal(), qint64(c.logID),
                        qint64(c.productID), qint64(c.productCatID), qint64(c.warehouseID)});
        // Committed before printing starts, so the count stands even when printLabel returns
        // false.
        t.commit();
    }
    LabelJob job;
    job.userName = c.userName;
    job.tagType = QStringLiteral("MixedProductTag");
    job.select = mixedProductQuery(c);
    job.warehouseID = c.warehouseID;
    job.qty = c.qty;
    job.source = c.source;
    return printLabel(ds, job, twoDSetting);
}

} // namespace quiv::labels
