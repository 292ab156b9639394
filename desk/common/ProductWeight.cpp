#include "desk/common/ProductWeight.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/ReceiptLineUpkeep.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::common {

bool Check_ProductInUse(const Services &s, long productKey)
{
    try {
        clsDataServer &data = s.dataServer();
        Recordset r;
        data.GetRst_Static(QStringLiteral("SELECT COALESCE(u.DistributeByPound, 0) AS ByPound "
                                          "FROM tblProduct p LEFT JOIN tblUnitMeasure u "
                                          "ON u.UnitMeasureID = p.UnitMeasureID "
                                          "WHERE p.ProductID = ")
                               + sql::number(productKey),
                           r);
        if (r.eof())
            throw DataServerError(err::NoCurrentRecord, clsDataServer::kSource,
                                  QStringLiteral("Either BOF or EOF is True, or the current "
                                                 "record has been deleted."));
        if (r.Fields(0).toDouble() != 0)
            return false;
        data.GetRst_Static(QStringLiteral("SELECT 1 FROM tblLogAdjust WHERE ProductID = %1 AND "
                                          "(COALESCE(AdjWeight, 0) <> 0 OR "
                                          "COALESCE(AdjReasonID, '') <> '**MOVE**') LIMIT 1")
                               .arg(sql::number(productKey)),
                           r);
        if (!r.eof())
            return false;
        data.GetRst_Static(QStringLiteral("SELECT 1 FROM tblOrderDet WHERE ProductID = %1 LIMIT 1")
                               .arg(sql::number(productKey)),
                           r);
        return r.eof();
    } catch (const DataServerError &e) {
        showError(s.dlg(), e);
        return false;
    }
}

bool Update_ProductWeight(const Services &s, long productKey, double unitWeight)
{
    try {
        stock::setProductWeight(s.dataServer(), productKey, unitWeight);
        return true;
    } catch (const DataServerError &e) {
        showError(s.dlg(), e);
        return false;
    }
}

double Get_AvailableWeight(const Services &s, long warehouseKey, long productKey, long categoryKey,
                           long orderKey, const QString &editMode)
{
    clsDataServer &data = s.dataServer();
    const QString where =
        QStringLiteral(" WHERE ProductID = %1 AND ProductCatID = %2 "
                       "AND WarehouseID = %3")
            .arg(sql::number(productKey), sql::number(categoryKey), sql::number(warehouseKey));
    Recordset r;
    data.GetRst_Static(QStringLiteral("SELECT SUM(SumAvailableWeight) FROM qryInvByWHSE2") + where,
                       r);
    double result = r.eof() || r.Fields(0).isNull() ? 0.0 : r.Fields(0).toDouble();
    data.GetRst_Static(
        QStringLiteral("SELECT SUM(OnOrderNCWeight) FROM qryOnOrderNCbyWHSE") + where, r);
    if (!r.eof() && !r.Fields(0).isNull())
        result -= r.Fields(0).toDouble();
    if (editMode == QLatin1String("AddNew"))
        return result;
    data.GetRst_Static(
        QStringLiteral("SELECT SUM(SumWeight) FROM tblOrderDet WHERE OrderID = %1 "
                       "AND ProductID = %2 AND ProductCatID = %3")
            .arg(sql::number(orderKey), sql::number(productKey), sql::number(categoryKey)),
        r);
    if (!r.eof() && !r.Fields(0).isNull())
        result += r.Fields(0).toDouble();
    return result;
}

} // namespace quiv::desk::common
