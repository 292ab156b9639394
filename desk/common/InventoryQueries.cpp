#include "desk/common/InventoryQueries.h"

#include "dataserver/SqlLiteral.h"
#include "desk/common/SqlText.h"

namespace quiv::desk::common {
namespace {

QString orZero(const QString &x)
{
    return Case_When(x + QStringLiteral(" IS NOT NULL"), x, QStringLiteral("0"));
}

} // namespace

QString InventorySummarySQL(const QString &key, long productKey)
{
    if (key == QLatin1String("InvWarehouseSum")) {
        const QString onOrder = orZero(QStringLiteral("qryOnOrderNCbyWHSE.OnOrderNC"));
        const QString onAlloc = orZero(QStringLiteral("qryOnAllocbyWHSE.OnAlloc"));
        QString sql = QStringLiteral(
                          "SELECT tblProduct.ProductRef, tblProduct.ProductName, "
                          "tblProduct.MixedProduct AS \"Mixed Product\", qryInvByWHSE.WarehouseID, "
                          "qryInvByWHSE.WarehouseName, qryInvByWHSE.ProductID, "
                          "qryInvByWHSE.\"On PreReceipt\", qryInvByWHSE.\"On Hand\", "
                          "qryInvByWHSE.Committed, qryInvByWHSE.\"On Hold\", "
                          "qryInvByWHSE.Committed + %1 AS \"Total On Order\", "
                          "%2 AS \"On Alloc\", %1 AS \"On Order NC\", "
                          "qryInvByWHSE.\"On Hand\" - (qryInvByWHSE.Committed + "
                          "qryInvByWHSE.\"On Hold\" + %1 + %2) AS \"Available\" "
                          "FROM qryInvByWHSE INNER JOIN tblProduct "
                          "ON qryInvByWHSE.ProductID = tblProduct.ProductID "
                          "LEFT OUTER JOIN qryOnAllocbyWHSE "
                          "ON qryInvByWHSE.WarehouseID = qryOnAllocbyWHSE.WarehouseID "
                          "AND qryInvByWHSE.ProductID = qryOnAllocbyWHSE.ProductID "
                          "LEFT OUTER JOIN qryOnOrderNCbyWHSE "
                          "ON qryInvByWHSE.WarehouseID = qryOnOrderNCbyWHSE.WarehouseID "
                          "AND qryInvByWHSE.ProductID = qryOnOrderNCbyWHSE.ProductID")
                          .arg(onOrder, onAlloc);
        if (productKey != 0)
            sql += QStringLiteral(" WHERE (qryInvByWHSE.ProductID = ") + sql::number(productKey)
                   + QLatin1Char(')');
        return sql;
    }
    if (key == QLatin1String("InvProductSum")) {
        const QString notPre = QStringLiteral("tblLog.LogType <> 'PreReceipt'");
        auto sumIf = [](const QString &condition, const char *column) {
            return QStringLiteral("SUM(")
                   + Case_When(condition, QLatin1String(column), QStringLiteral("0"))
                   + QLatin1Char(')');
        };
        const QString onOrder = orZero(QStringLiteral("qryOnOrderNCbyProduct.OnOrderNC"));
        QString sql =
            QStringLiteral("SELECT tblLogDet.ProductID, tblLogDet.ProductCatID, "
                           "SUM(tblLogDet.QuantityRequested) AS \"Requested Qty\", "
                           "%1 AS \"On PreReceipt\", %2 AS \"Received Qty\", %3 AS \"On Hand\", "
                           "%4 AS \"Committed\", %5 AS \"On Hold\", %6 AS \"Available\", "
                           "%7 AS OnOrderNC "
                           "FROM tblLogDet INNER JOIN tblLog ON tblLogDet.LogID = tblLog.LogID "
                           "LEFT OUTER JOIN qryOnOrderNCbyProduct "
                           "ON tblLogDet.ProductID = qryOnOrderNCbyProduct.ProductID "
                           "WHERE tblLogDet.SumOnHand <> 0 "
                           "GROUP BY tblLogDet.ProductID, tblLogDet.ProductCatID, %7")
                .arg(sumIf(QStringLiteral("tblLog.LogType = 'PreReceipt'"),
                           "tblLogDet.QuantityReceived"),
                     sumIf(notPre, "tblLogDet.QuantityReceived"),
                     sumIf(notPre, "tblLogDet.SumOnHand"), sumIf(notPre, "tblLogDet.SumCommitted"),
                     sumIf(notPre, "tblLogDet.SumOnHold"), sumIf(notPre, "tblLogDet.SumAvailable"),
                     onOrder);
        if (productKey != 0)
            sql += QStringLiteral(" HAVING (tblLogDet.ProductID = ") + sql::number(productKey)
                   + QLatin1Char(')');
        return sql;
    }
    return {};
}

QString InventoryAdjustmentSQL(long productKey, long warehouseKey, long receiptKey)
{
    QString sql = QStringLiteral(
        "SELECT tblLogAdjust.WarehouseID, tblWarehouse.WarehouseName, tblLogAdjust.ProductID, "
        "tblProduct.ProductRef, tblProduct.ProductName, tblLogAdjust.ProductCatID, "
        "tblProductCat.ProductCatName, tblLogAdjust.LogID, tblLog.LogRef, tblLogAdjust.TransDate, "
        "tblLogAdjust.OrigQty, tblLogAdjust.AdjQty, tblLogAdjust.AdjWeight, tblLogAdjust.OrigCost, "
        "tblLogAdjust.NewCost, tblLogAdjust.OrigSFAmount, tblLogAdjust.NewSFAmount, "
        "tblLogAdjust.AdjReasonID, tblCode.CodeName AS Reason, tblCode.CodeTypeID, "
        "tblLogAdjust.Comments "
        "FROM tblLogAdjust INNER JOIN tblLog ON tblLogAdjust.LogID = tblLog.LogID "
        "INNER JOIN tblProduct ON tblLogAdjust.ProductID = tblProduct.ProductID "
        "INNER JOIN tblProductCat ON tblLogAdjust.ProductCatID = tblProductCat.ProductCatID "
        "INNER JOIN tblWarehouse ON tblLogAdjust.WarehouseID = tblWarehouse.WarehouseID "
        "INNER JOIN tblCode ON tblLogAdjust.AdjReasonID = tblCode.CodeID "
        "WHERE tblCode.CodeTypeID = 'AdjReason' ");
    // A warehouse or a receipt given alone narrows the list as well (rather than listing every
    // adjustment of every product).
    sql += QStringLiteral("AND tblLogAdjust.ProductID = ") + sql::number(productKey);
    if (warehouseKey != 0)
        sql += QStringLiteral(" AND tblLogAdjust.WarehouseID = ") + sql::number(warehouseKey);
    if (receiptKey != 0)
        sql += QStringLiteral(" AND tblLogAdjust.LogID = ") + sql::number(receiptKey);
    return sql;
}

} // namespace quiv::desk::common
