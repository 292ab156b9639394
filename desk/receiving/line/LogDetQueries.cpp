#include "desk/receiving/line/LogDetQueries.h"

#include "dataserver/PgConnection.h"

namespace quiv::desk::receiving::LogDetQueries {

namespace {

QList<Variant> keys(long a, long b, long c) { return {qint64(a), qint64(b), qint64(c)}; }

const QString kProductJoins = QStringLiteral(
    "FROM tblProduct INNER JOIN tblProductCat ON tblProduct.ProductCatID = "
    "tblProductCat.ProductCatID INNER JOIN tblUnitMeasure ON tblProduct.UnitMeasureID = "
    "tblUnitMeasure.UnitMeasureID LEFT JOIN tblA2HProdCat ON tblProduct.A2HProdCatID = "
    "tblA2HProdCat.A2HProdCatID ");

} // namespace

Recordset header(PgConnection &c, long logID)
{
    return c.query(
        QStringLiteral(
            "SELECT tblLog.LogID, tblLog.LogRef, tblLog.WarehouseID, tblLog.LogType, "
            "tblLog.PrintFlag, tblLog.DonorID, tblLog.TotalPounds, tblLog.LogConfirmed, "
            "tblLog.LogDate, tblLog.ReceiptTypeID, tblLog.InternalLogRef, "
            "tblWarehouse.WarehouseName, tblDonor.DonorName, tblLog.Approved, "
            "tblWarehouse.DefaultLocationID, tblWarehouse.InActive "
            "FROM tblLog, tblWarehouse, tblDonor WHERE tblLog.WarehouseID = "
            "tblWarehouse.WarehouseID AND tblLog.DonorID = tblDonor.DonorID AND LogID = $1"),
        {qint64(logID)});
}

Recordset line(PgConnection &c, long logID, long productID, long productCatID)
{
    return c.query(QStringLiteral("SELECT * FROM tblLogDet WHERE LogID = $1 AND ProductID = $2 "
                                  "AND ProductCatID = $3"),
                   keys(logID, productID, productCatID));
}

Recordset lineForUpdate(PgConnection &c, long logID, long productID, long productCatID)
{
    return c.query(QStringLiteral("SELECT * FROM tblLogDet WHERE LogID = $1 AND ProductID = $2 "
                                  "AND ProductCatID = $3 FOR UPDATE"),
                   keys(logID, productID, productCatID));
}

Recordset productList(PgConnection &c)
{
    return c.query(
        QStringLiteral("SELECT tblProduct.ProductID, tblProduct.ProductRef, tblProduct.Inactive, "
                       "tblProduct.ProductName, tblProduct.ProductCatID, "
                       "tblProductCat.UseDVPerPound, tblProduct.NutritionID, "
                       "tblProduct.MeetsNutritionPolicy, tblProduct.A2HProdCatID, "
                       "tblProductCat.ProductCatName, tblProductCat.Purchased, "
                       "tblProductCat.ChargePurchaseCost, tblProductCat.ChargeServiceFee, "
                       "tblProduct.UnitWeight, tblUnitMeasure.UnitMeasureName, "
                       "tblA2HProdCat.A2HProdCatName, tblProduct.MixedProduct ")
        + kProductJoins
        + QStringLiteral("WHERE tblProductCat.ProductCatName <> 'Food Box' "
                         "ORDER BY tblProduct.ProductRef"));
}

QString productPickSql()
{
    return QStringLiteral("SELECT tblProduct.ProductID AS ReturnID, tblProduct.ProductRef AS "
                          "\"Product No\", tblProduct.ProductName AS \"Product Name\", "
                          "tblProductCat.ProductCatName AS \"Category\", tblProduct.UnitWeight AS "
                          "\"Unit Weight\", tblUnitMeasure.UnitMeasureName AS \"Unit of Measure\", "
                          "tblProduct.Packing AS \"Packing\", tblProduct.MixedProduct AS "
                          "\"MixedProduct\" ")
           + kProductJoins
           + QStringLiteral("WHERE tblProduct.Inactive = 0 AND tblProductCat.ProductCatName <> "
                            "'Food Box' ORDER BY tblProduct.ProductRef");
}

Recordset categories(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT ProductCatID, ProductCatName FROM tblProductCat "
                                  "ORDER BY ProductCatName"));
}

Recordset faCategories(PgConnection &c, const Variant &receiptTypeID)
{
    return c.query(
        QStringLiteral("SELECT tblReceiptType.ReceiptTypeID, tblA2HProdCat.QPRGroup, "
                       "tblA2HProdCat.A2HProdCatID, tblA2HProdCat.A2HProdCatName "
                       "FROM tblA2HProdCat INNER JOIN tblReceiptType ON "
                       "tblA2HProdCat.QPRGroup = tblReceiptType.QPRGroup "
                       "WHERE tblReceiptType.ReceiptTypeID = $1 "
                       "ORDER BY tblA2HProdCat.A2HProdCatName"),
        {receiptTypeID.isNull() || receiptTypeID.isEmpty() ? Variant(qint64(0)) : receiptTypeID});
}

Recordset adjustReasons(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = "
                                  "'AdjReason' ORDER BY CodeName"));
}

Recordset nutrition(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT NutritionID, NutritionDescription FROM tblNutrition "
                                  "ORDER BY NutritionDescription"));
}

Recordset serviceFeeLevels(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT ServiceFeeID, ServiceFeeName, DefaultAmount FROM "
                                  "tblServiceFee ORDER BY ServiceFeeID"));
}

Recordset markupLevels(PgConnection &c)
{
    return c.query(
        QStringLiteral("SELECT MarkupID, MarkupName, Percent FROM tblMarkup ORDER BY MarkupID"));
}

Recordset settings(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT * FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"));
}

Recordset productFees(PgConnection &c, long productID)
{
    return c.query(
        QStringLiteral("SELECT tblServiceFee.ServiceFeeName, "
                       "tblProductXServFee.OverrideAmount, tblProductXServFee.UseOverride "
                       "FROM tblProductXServFee INNER JOIN tblServiceFee ON "
                       "tblProductXServFee.ServiceFeeID = tblServiceFee.ServiceFeeID "
                       "WHERE tblProductXServFee.ProductID = $1"),
        {qint64(productID)});
}

Recordset productMaster(PgConnection &c, long productID)
{
    return c.query(QStringLiteral("SELECT MixedProduct, UseProductDV, DefaultDonorValue, "
                                  "UseDefaultRecpt, DefaultUnitCost FROM tblProduct "
                                  "WHERE ProductID = $1"),
                   {qint64(productID)});
}

Recordset debitSource(PgConnection &c, const QString &logRef, long warehouseID,
                      const QString &productRef, bool withWeight)
{
    const QString columns = QStringLiteral(
        "SELECT tblLog.LogRef, tblLogDet.SumAvailable, tblProduct.ProductRef, "
        "tblLogDet.DonorValue, tblLogDet.UnitCost, tblProduct.UnitWeight, tblLogDet.LogID, "
        "tblLogDet.ProductID, tblLogDet.ProductCatID, ");
    const QString from = QStringLiteral(
        "FROM tblLog INNER JOIN tblLogDet ON tblLog.LogID = tblLogDet.LogID INNER JOIN "
        "tblProduct ON tblLogDet.ProductID = tblProduct.ProductID ");
    const QString where = QStringLiteral("WHERE tblLog.LogRef = $1 AND tblLog.WarehouseID = $2 "
                                         "AND tblProduct.ProductRef = $3 ");
    const QList<Variant> params{logRef, qint64(warehouseID), productRef};
    if (!withWeight)
        return c.query(columns + QStringLiteral("0::double precision AS SumWeightAvailable ") + from
                           + where + QStringLiteral("ORDER BY tblLogDet.ProductCatID"),
                       params);
    return c.query(
        columns
            + QStringLiteral("SUM(tblLogDetDet.Quantity * tblLogDetDet.Weight) AS "
                             "SumWeightAvailable ")
            + from
            + QStringLiteral("INNER JOIN tblLogDetDet ON tblLogDetDet.LogID = tblLogDet.LogID "
                             "AND tblLogDetDet.ProductID = tblLogDet.ProductID "
                             "AND tblLogDetDet.OrderDetID = 0 AND tblLogDetDet.FBODetID = 0 ")
            + where
            + QStringLiteral("GROUP BY tblLog.LogRef, tblLogDet.SumAvailable, "
                             "tblProduct.ProductRef, tblLogDet.DonorValue, tblLogDet.UnitCost, "
                             "tblProduct.UnitWeight, tblLogDet.LogID, tblLogDet.ProductID, "
                             "tblLogDet.ProductCatID ORDER BY tblLogDet.ProductCatID"),
        params);
}

Recordset disposition(PgConnection &c, long productID)
{
    return c.query(QStringLiteral("SELECT tblDisposition.* FROM tblDisposition INNER JOIN "
                                  "tblProduct ON tblProduct.DispositionID = "
                                  "tblDisposition.DispositionID WHERE tblProduct.ProductID = $1"),
                   {qint64(productID)});
}

Recordset placements(PgConnection &c, long logID, long productID, long productCatID,
                     long warehouseID, bool useBarcode)
{
    QString sql = QStringLiteral(
        "SELECT d.LogDetDetID, d.ProductID, d.ProductCatID, d.WarehouseID, d.LogID, "
        "d.OrderDetID, d.LocationID, tblLocation.LocationName AS \"Location\", d.Quantity, "
        "ROUND((d.Quantity * d.Weight)::numeric, 2) AS \"Weight\", "
        "CASE WHEN tblLog.LogType = 'PreReceipt' THEN 'PreReceipt' "
        "WHEN d.OrderDetID <> 0 AND tblOrder.OrderID IS NULL THEN 'PURGED' "
        "WHEN d.OrderDetID <> 0 THEN tblOrder.OrderRef "
        "WHEN d.FBODetID <> 0 THEN 'FBO:' || COALESCE(tblFBO.FBOrderRef, '') "
        "ELSE 'STOCK' END AS \"OrderRef\", tblOrder.EnteredDate AS \"Entered Date\", "
        "tblOrder.PickUpDate AS \"Pick Up Date\", "
        "CASE WHEN d.OrderDetID <> 0 AND tblOrder.OrderID IS NOT NULL AND tblOrder.PickedUp <> 0 "
        "THEN 'Y' ELSE '' END AS \"Confirmed\"");
    if (useBarcode)
        sql += QStringLiteral(", d.PalletID AS \"PALLET\", tblLocation.LocationType AS \"Type\"");
    sql += QStringLiteral(
        " FROM tblLogDetDet d LEFT JOIN tblOrderDet ON d.OrderDetID = tblOrderDet.OrderDetID "
        "LEFT JOIN tblOrder ON tblOrderDet.OrderID = tblOrder.OrderID "
        "INNER JOIN tblLocation ON d.LocationID = tblLocation.LocationID "
        "INNER JOIN tblLog ON d.LogID = tblLog.LogID AND tblLocation.WarehouseID = "
        "tblLog.WarehouseID "
        "LEFT JOIN tblFBODet ON d.FBODetID = tblFBODet.FBODetID "
        "LEFT JOIN tblFBO ON tblFBODet.FBOID = tblFBO.FBOID "
        "WHERE d.LogID = $1 AND d.ProductID = $2 AND d.ProductCatID = $3 AND tblLog.WarehouseID = "
        "$4 ORDER BY tblOrder.PickUpDate ASC NULLS FIRST, d.LogDetDetID");
    return c.query(sql,
                   {qint64(logID), qint64(productID), qint64(productCatID), qint64(warehouseID)});
}

Recordset serviceFees(PgConnection &c, long logID, long productID, long warehouseID)
{
    return c.query(QStringLiteral("SELECT f.LogID, f.WarehouseID, f.ProductID, f.ServiceFeeID, "
                                  "s.ServiceFeeName AS \"Level\", f.Amount FROM tblLogSFee f "
                                  "LEFT JOIN tblServiceFee s ON s.ServiceFeeID = f.ServiceFeeID "
                                  "WHERE f.LogID = $1 AND f.ProductID = $2 AND f.WarehouseID = $3 "
                                  "ORDER BY f.ctid"),
                   {qint64(logID), qint64(productID), qint64(warehouseID)});
}

Recordset markups(PgConnection &c, long logID, long productID, long warehouseID)
{
    return c.query(QStringLiteral("SELECT m.LogID, m.WarehouseID, m.ProductID, m.MarkupID, "
                                  "k.MarkupName AS \"Level\", m.OverridePercent FROM tblLogMarkup "
                                  "m LEFT JOIN tblMarkup k ON k.MarkupID = m.MarkupID WHERE "
                                  "m.LogID = $1 AND m.ProductID = $2 AND m.WarehouseID = $3 "
                                  "ORDER BY m.ctid"),
                   {qint64(logID), qint64(productID), qint64(warehouseID)});
}

Recordset adjustments(PgConnection &c, long logID, long productID, long warehouseID,
                      bool useBarcode)
{
    QString sql =
        QStringLiteral("SELECT a.LogAdjustID, a.LogDetDetID, a.ProductID, a.ProductCatID, "
                       "a.TransDate AS \"Trans Date\", a.UserName AS \"User\", a.Comments, "
                       "a.AdjQty AS \"Adjust Qty\", tblCode.CodeName AS \"Reason\", "
                       "a.OrigLocation AS \"From\", a.NewLocation AS \"To\", "
                       "a.AdjWeight AS \"Adjust Weight\"");
    if (useBarcode)
        sql += QStringLiteral(", a.PalletID AS \"PALLET\"");
    sql += QStringLiteral(" FROM tblLogAdjust a LEFT JOIN tblCode ON a.AdjReasonID = "
                          "tblCode.CodeID WHERE (tblCode.CodeTypeID = 'AdjReason' OR "
                          "tblCode.CodeID IS NULL) AND a.ProductID = $2 AND a.WarehouseID = $3 "
                          "AND a.LogID = $1 ORDER BY a.TransDate DESC, a.LogAdjustID DESC");
    return c.query(sql, {qint64(logID), qint64(productID), qint64(warehouseID)});
}

} // namespace quiv::desk::receiving::LogDetQueries
