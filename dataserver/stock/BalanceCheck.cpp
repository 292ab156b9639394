// Receipt-line balance check: a tripwire that debug mode runs after stock changes.
#include "dataserver/DataServerError.h"
#include "dataserver/stock/DataServerStock.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv {
namespace {

// The check over the receipt lines `strWhere` selects (a condition on the joined tables tblLog,
// tblLogDet, tblProduct and tblWarehouse, with its keyword; its values in `params`).
void warnUnbalanced(DataServerStock &ds, const QString &strFrom, const QString &strWhere,
                    const QList<Variant> &params)
{
    Recordset r;
    ds.GetRst_Static(
        QStringLiteral(
            "SELECT * FROM (SELECT tblLogDet.LogID, tblLogDet.ProductID, tblProduct.ProductRef, "
            "tblLog.LogRef, tblWarehouse.WarehouseName, "
            "COALESCE(SUM(tblLogDet.QuantityRequested), 0) AS QuantityRequested, "
            "COALESCE(SUM(tblLogDet.QuantityReceived), 0) AS QuantityReceived, "
            "COALESCE((SELECT SUM(dd.Quantity) FROM tblLogDetDet dd "
            "WHERE dd.LogID = tblLogDet.LogID AND dd.ProductID = tblLogDet.ProductID), 0) "
            "AS LDDQty, "
            "COALESCE((SELECT SUM(a.AdjQty) FROM tblLogAdjust a WHERE a.LogID = tblLogDet.LogID "
            "AND a.ProductID = tblLogDet.ProductID), 0) AS LAQty, "
            "COALESCE((SELECT SUM(a.AdjQty) FROM tblLogAdjust a WHERE a.LogID = tblLogDet.LogID "
            "AND a.ProductID = tblLogDet.ProductID AND a.AdjReasonID = '99'), 0) AS Adj99, "
            "MAX(tblLogDet.ReceivedDate) AS ReceivedDate "
            "FROM tblLogDet INNER JOIN tblLog ON tblLogDet.LogID = tblLog.LogID "
            "INNER JOIN tblProduct ON tblLogDet.ProductID = tblProduct.ProductID "
            "INNER JOIN tblWarehouse ON tblLog.WarehouseID = tblWarehouse.WarehouseID ")
            + strWhere
            + QStringLiteral(
                " GROUP BY tblLogDet.LogID, tblLogDet.ProductID, tblProduct.ProductRef, "
                "tblLog.LogRef, tblWarehouse.WarehouseName) g "
                "WHERE g.LDDQty - (g.LAQty + g.QuantityRequested) <> 0 "
                "OR ROUND(g.Adj99) <> g.QuantityReceived - g.QuantityRequested "
                "ORDER BY g.LogID, g.ProductID LIMIT 1"),
        r, params);
    if (r.eof())
        return;
    const QString text =
        QStringLiteral("DO NOT PRESS OK!\n\nCall technical support now, before anyone changes "
                       "this stock again, and keep this message on the screen.\n\n")
        + QStringLiteral("LogID = ") + r.Fields(QStringLiteral("LogID")).toString()
        + QStringLiteral(" ProductID = ") + r.Fields(QStringLiteral("ProductID")).toString()
        + QStringLiteral("\n LogRef = ") + r.Fields(QStringLiteral("LogRef")).toString()
        + QStringLiteral(" ProductRef = ") + r.Fields(QStringLiteral("ProductRef")).toString()
        + QStringLiteral(" Warehouse = ") + r.Fields(QStringLiteral("WarehouseName")).toString();
    // Inside a caller's operation the message waits for its commit, so that the screen it stays
    // on holds no lock; an operation rolled back has stored nothing unbalanced.
    Dialogs *shown = &ds.dialogs();
    ds.connection().afterCommit(
        [shown, text, strFrom] { shown->inform(text, strFrom, Dialogs::Icon::Critical); });
}

} // namespace

bool DataServerStock::Find_Unbalanced_Records(const QString &strFrom, const QString &strWhere)
{
    // The condition comes from the program's own code, never from outside.
    warnUnbalanced(*this, strFrom, strWhere, {});
    return false;
}

bool DataServerStock::Find_Unbalanced_Records(const QString &strFrom, long lngLogID,
                                              long lngProductID, long lngProductCatID,
                                              long lngWarehouseID)
{
    QList<Variant> keys{qint64(lngLogID), qint64(lngProductID), qint64(lngProductCatID)};
    QString where = QStringLiteral("WHERE tblLog.LogType = 'Receipt' AND tblLog.LogID = $1 AND "
                                   "tblLogDet.ProductID = $2 AND tblLogDet.ProductCatID = $3");
    if (lngWarehouseID != 0) {
        where += QStringLiteral(" AND tblLog.WarehouseID = $4");
        keys << qint64(lngWarehouseID);
    }
    warnUnbalanced(*this, strFrom, where, keys);
    return false;
}

long DataServerStock::TransformReturnID(const QString &, long, long, long, long, long, double, long,
                                      long, long, long, double)
{
    return 0;
}

} // namespace quiv
