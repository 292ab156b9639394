/*
 * Composes the SQL text of the receipt views from fixed pieces and the few parts that vary: ids, a
 * caption and an optional column. Get_ReceiptSQL chooses by key; both header views start from
 * headerView, both line views share quantityColumns and kLineTables, and filter narrows a view to
 * one receipt or donor. The database is read here for the settings row alone, and only by the two
 * line views. The finished text goes back to the caller, which runs it, and nothing is kept
 * between calls.
 */
#include "desk/receiving/lists/ReceiptViews.h"

#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/SqlText.h"

namespace quiv::desk::receiving {
namespace {

// The initial values count: they are what the line views work with when tblFoodBank has no row.
struct Settings
{
    // Trimmed on reading and compared without regard to case, so "kelm " in the table gives the
    // same caption as "KELM".
    QString customerType;
    bool showVAP = false;
};

// Without a row the customer type stays empty, which leads productTypeCaption to "FA Type", and
// the VAP column is left out.
Settings settings(clsDataServer &data)
{
    Recordset r;
    // With several rows the one with the lowest FoodBankID counts; without the ORDER BY the
    // database could return a different one each time.
    data.GetRst_Static(QStringLiteral("SELECT CustomerType, ShowVAP FROM tblFoodBank "
                                      "ORDER BY FoodBankID LIMIT 1"),
                       r);
    Settings s;
    if (!r.eof()) {
        s.customerType = r.Fields(0).toString().trimmed();
        s.showVAP = r.Fields(1).toLong() != 0;
    }
    return s;
}

// The result becomes a column heading inside the statement. Two of the captions contain a blank
// and one a hyphen, so callers pass it through sql::identifier rather than joining it in bare.
QString productTypeCaption(const QString &customerType)
{
    if (customerType.compare(QLatin1String("KELM"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Sub-Category");
    if (customerType.compare(QLatin1String("WLB"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Product Type");
    return QStringLiteral("FA Type");
}

QString when(const QString &condition, const QString &a, const QString &b)
{
    return common::Case_When(condition, a, b);
}

// The six quantity columns of a receipt line: a pre-receipt's quantity shows as on pre-receipt
// only.
QString quantityColumns()
{
    // The two conditions are opposites, so a quantity is never counted in both of the first two
    // columns. A pre-receipt line of 40 gives 40, 0, 0, 0, 0, 0; a line of another type with 40
    // received and 25 on hand gives 0, 40, 25 and then its other sums. The text has no comma at
    // either end, so the caller writes the separators.
    const QString pre = QStringLiteral("tblLog.LogType = 'PreReceipt'");
    const QString notPre = QStringLiteral("tblLog.LogType <> 'PreReceipt'");
    return when(pre, QStringLiteral("tblLogDet.QuantityReceived"), QStringLiteral("0"))
           + QStringLiteral(" AS \"On PreReceipt\", ")
           + when(notPre, QStringLiteral("tblLogDet.QuantityReceived"), QStringLiteral("0"))
           + QStringLiteral(" AS \"Received Qty\", ")
           + when(notPre, QStringLiteral("tblLogDet.SumOnHand"), QStringLiteral("0"))
           + QStringLiteral(" AS \"On Hand\", ")
           + when(notPre, QStringLiteral("tblLogDet.SumCommitted"), QStringLiteral("0"))
           + QStringLiteral(" AS \"Committed\", ")
           + when(notPre, QStringLiteral("tblLogDet.SumOnHold"), QStringLiteral("0"))
           + QStringLiteral(" AS \"On Hold\", ")
           + when(notPre, QStringLiteral("tblLogDet.SumAvailable"), QStringLiteral("0"))
           + QStringLiteral(" AS \"Available\"");
}

// Lines with their product, category and product type; a product without a type is listed.
const QString kLineTables = QStringLiteral(
    "FROM tblLogDet INNER JOIN tblLog ON tblLog.LogID = tblLogDet.LogID "
    "LEFT OUTER JOIN tblProduct ON tblProduct.ProductID = tblLogDet.ProductID "
    "LEFT OUTER JOIN tblProductCat ON tblProductCat.ProductCatID = tblLogDet.ProductCatID "
    "LEFT OUTER JOIN tblCode ON CAST(tblProduct.SecHarvType AS citext) = tblCode.CodeID "
    "AND tblCode.CodeTypeID = 'PrSecHar' ");

// The closing WHERE TRUE changes no result; it is there so that filter, the agency condition or a
// caller's own text can follow with AND, and so that the statement is still valid when nothing
// follows.
QString headerView()
{
    // A delivery method of another code type counts as none rather than hiding the receipt.
    return QStringLiteral(
        "SELECT tblLog.LogID, tblLog.LogRef, tblLog.DonorID, tblDonor.DonorName, "
        "tblWarehouse.WarehouseName, tblLog.LogDate, tblLog.ExpectedDate, "
        "tblLog.DeliveryStatusID AS \"Receipt Pickup/Delivery\", "
        "tblLog.ContainerPUD AS \"Container Pickup/Delivery\", "
        "tblLog.ContainerPUDDate AS \"Container Drop Off\", tblLog.TotalPounds, "
        "tblLog.SecHarvNo AS \"FA# - VDO - Other\", tblLog.EnteredBy AS \"Entered By\", "
        "tblLog.RetailPUD AS \"Retail Pickup\", tblLog.FoodDrive, tblLog.TotalFreight, "
        "tblLog.LogConfirmed, tblLog.ConfirmedDate, "
        "COALESCE(tblCode.CodeName, 'NONE') AS \"Delivered By\", "
        "tblLog.FAReceiptImport AS \"FA MC\", tblLog.EntryOrigin "
        "FROM tblLog LEFT OUTER JOIN tblDonor ON tblLog.DonorID = tblDonor.DonorID "
        "LEFT OUTER JOIN tblWarehouse ON tblLog.WarehouseID = tblWarehouse.WarehouseID "
        "LEFT OUTER JOIN tblCode ON tblLog.DeliveryMethodID = tblCode.CodeID "
        "AND tblCode.CodeTypeID = 'RecDel' WHERE TRUE ");
}

// Zero means "not given". The receipt is tested first and wins: donor 7 with receipt 12 filters on
// LogID = 12 alone, donor 7 with receipt 0 on the donor, and two zeros add nothing, which lists
// everything.
QString filter(const QString &table, long donorID, long logID)
{
    if (logID != 0)
        return QStringLiteral("AND ") + table + QStringLiteral(".LogID = ") + sql::number(logID);
    // The donor is a column of the header, so this condition names tblLog whatever `table` is; it
    // works for the line view because kLineTables joins tblLog.
    if (donorID != 0)
        return QStringLiteral("AND tblLog.DonorID = ") + sql::number(donorID);
    return {};
}

// Two selects joined by UNION ALL: placement rows not yet picked up, then finished food boxes of
// the same product. Columns are matched by position, so a column added to one half needs a partner
// of a fitting type at the same place in the other, and in the first half also an entry in GROUP
// BY unless it is a sum. Rows that agree in all grouped columns merge: 10 units of weight 2.5 and
// 4 of weight 3 show as Quantity 14, Weight 37.
QString logLocations(long productID)
{
    // Used in both selects and in the GROUP BY. PickedCompleteDate is not grouped by itself, so
    // PostgreSQL accepts the column only while the grouped expression is the same as the selected
    // one. Stock without an order has NULL here from the outer join and shows 'N'.
    const QString picked = when(QStringLiteral("tblOrder.PickedCompleteDate IS NULL"),
                                QStringLiteral("'N'"), QStringLiteral("'Y'"));
    // The order of the cases decides: a pre-receipt is named as such even when an order is
    // attached, and an order's reference comes before the food box test. A NULL FBODetID does not
    // satisfy <> 0 and falls through to STOCK.
    const QString orderRef = QStringLiteral(
        "CASE WHEN tblLog.LogType = 'PreReceipt' THEN CAST('PreReceipt' AS citext) "
        "WHEN tblOrder.OrderRef IS NOT NULL "
        "THEN tblOrder.OrderRef WHEN tblLogDetDet.FBODetID <> 0 THEN CAST('FOOD BOX' AS citext) "
        "ELSE CAST('STOCK' AS citext) END");
    return QStringLiteral(
               "SELECT tblLogDetDet.LogID, tblLog.LogRef, tblLog.LogType, tblLogDetDet.ProductID, "
               "tblLogDetDet.ProductCatID, tblLogDetDet.WarehouseID, "
               "SUM(tblLogDetDet.Quantity) AS Quantity, "
               "ROUND(CAST(SUM(tblLogDetDet.Weight * tblLogDetDet.Quantity) AS numeric), 0) "
               "AS Weight, tblLocation.LocationName, ")
           + orderRef
           + QStringLiteral(" AS OrderRef, tblLocation.LocationType, tblLogDetDet.PalletID AS "
                            "Pallet, tblLogDet.ReceivedDate, tblLogDet.ExpireDate, ")
           + picked
           + QStringLiteral(
               " AS \"Picked\" FROM tblLogDetDet LEFT OUTER JOIN tblOrderDet ON "
               "tblLogDetDet.OrderDetID = tblOrderDet.OrderDetID LEFT OUTER JOIN tblOrder ON "
               "tblOrderDet.OrderID = tblOrder.OrderID INNER JOIN tblLocation ON "
               "tblLogDetDet.LocationID = tblLocation.LocationID INNER JOIN tblLogDet ON "
               "tblLogDetDet.LogID = tblLogDet.LogID AND tblLogDetDet.ProductID = "
               "tblLogDet.ProductID AND tblLogDetDet.ProductCatID = tblLogDet.ProductCatID "
               "INNER JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID "
               "WHERE tblLogDetDet.PickedUp IS NULL AND tblLogDetDet.ProductID = ")
           + sql::number(productID)
           + QStringLiteral(
               " GROUP BY tblLogDetDet.LogID, tblLog.LogRef, tblLog.LogType, "
               "tblLogDetDet.ProductID, tblLogDetDet.ProductCatID, tblLogDetDet.WarehouseID, "
               "tblLocation.LocationName, tblOrder.OrderRef, tblLocation.LocationType, "
               "tblLogDetDet.PalletID, tblLogDetDet.PickedUp, tblLogDet.ReceivedDate, "
               "tblLogDet.ExpireDate, tblLogDetDet.FBODetID, ")
           + picked
           + QStringLiteral(
               " UNION ALL SELECT tblFBO.FBOID, tblFBO.FBOrderRef, "
               "CAST('Food Box Order' AS citext), tblFBO.ParentProductID, "
               "tblProduct.ProductCatID, tblFBO.WarehouseID, CAST(tblFoodBoxInv.Quantity AS "
               "bigint), ROUND(CAST(tblFoodBoxInv.Quantity * tblProduct.UnitWeight AS numeric), "
               "0), tblLocation.LocationName, CASE WHEN tblFoodBoxInv.OrderDetID = 0 THEN "
               "CAST('STOCK' AS citext) ELSE tblOrder.OrderRef END, tblLocation.LocationType, "
               "tblFoodBoxInv.PalletID, tblFBO.FBOrderDate, CAST(NULL AS timestamp(3)), ")
           + picked
           + QStringLiteral(
               " FROM tblFoodBoxInv INNER JOIN tblFBO ON tblFoodBoxInv.FBOID = tblFBO.FBOID "
               "INNER JOIN tblProduct ON tblProduct.ProductID = tblFBO.ParentProductID "
               "INNER JOIN tblLocation ON tblFoodBoxInv.LocationID = tblLocation.LocationID "
               "LEFT OUTER JOIN tblOrderDet ON tblFoodBoxInv.OrderDetID = tblOrderDet.OrderDetID "
               "LEFT OUTER JOIN tblOrder ON tblOrderDet.OrderID = tblOrder.OrderID "
               "WHERE tblFBO.ParentProductID = ")
           + sql::number(productID)
           + QStringLiteral(" AND ((tblOrder.PickedUp = 0 AND tblOrder.PickedCompleteDate IS "
                            "NOT NULL) OR (tblFBO.OrderQuantity > tblFBO.ShippedQuantity AND "
                            "tblFoodBoxInv.OrderDetID = 0))");
}

} // namespace

// The key also decides which ids count: LogHdrSum and LogDetSum take donorID and logID,
// LogLocations and ProductReceipts productID, AgencyPickupLogHdrSum agencyID, and LogDetDet none.
// An id that the view does not use is ignored without notice.
QString Get_ReceiptSQL(clsDataServer &data, const QString &key, long donorID, long logID,
                       long productID, long agencyID)
{
    // The rows are not narrowed here by any argument, so a caller that wants less than the whole
    // table has to add its own WHERE.
    if (key == QLatin1String("LogDetDet")) {
        return QStringLiteral(
            "SELECT tblLogDetDet.ProductID AS ReturnID, tblLogDetDet.LogDetDetID, "
            "tblLogDetDet.LogDetDetID AS \"Box Number\", tblLogDetDet.TransDate, "
            "tblLogDetDet.ProductID, tblLogDetDet.ProductCatID, tblLogDetDet.WarehouseID, "
            "tblLogDetDet.LogID, tblLogDetDet.OrderDetID, tblLogDetDet.LocationID, "
            "tblLogDetDet.Quantity, tblLogDetDet.PickedUp, tblLogDetDet.Weight, "
            "tblLogDetDet.PickedDate, tblLogDetDet.PickedBy, tblLogDetDet.PickedQty, "
            "tblLogDetDet.PalletID AS Pallet, tblLogDetDet.SerialNo, tblLogDetDet.Volume, "
            "tblLogDetDet.ModelNo, tblLogDetDet.Manufacturer, tblLogDetDet.DonorValue, "
            "tblLogDetDet.EquipmentStatus, tblLogDetDet.ExpireDate, tblLogDetDet.Packing, "
            "tblLogDetDet.OriginalPackaging, tblLogDetDet.DonorValueSource, "
            "tblLocation.LocationName, tblProduct.ProductRef, tblProduct.ProductName, "
            "tblProductCat.ProductCatName, tblLog.LogRef, tblLog.LogDate, "
            "tblWarehouse.WarehouseName FROM tblLogDetDet "
            "LEFT OUTER JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID "
            "LEFT OUTER JOIN tblProductCat ON tblLogDetDet.ProductCatID = "
            "tblProductCat.ProductCatID "
            "LEFT OUTER JOIN tblProduct ON tblLogDetDet.ProductID = tblProduct.ProductID "
            "LEFT OUTER JOIN tblLocation ON tblLogDetDet.LocationID = tblLocation.LocationID "
            "LEFT OUTER JOIN tblWarehouse ON tblLogDetDet.WarehouseID = "
            "tblWarehouse.WarehouseID ");
    }
    if (key == QLatin1String("LogLocations"))
        return logLocations(productID);
    if (key == QLatin1String("LogHdrSum"))
        return headerView() + filter(QStringLiteral("tblLog"), donorID, logID);
    // IN lists a receipt once even when several of the agency's orders point to it, where a join
    // would repeat it. Orders with ReceiptToOrderLogID 0 are left out. Unlike donorID in filter,
    // an agencyID of 0 does not mean all agencies.
    if (key == QLatin1String("AgencyPickupLogHdrSum")) {
        return headerView()
               + QStringLiteral("AND tblLog.LogID IN (SELECT tblOrder.ReceiptToOrderLogID FROM "
                                "tblOrder WHERE tblOrder.AgencyID = ")
               + sql::number(agencyID) + QStringLiteral(" AND tblOrder.ReceiptToOrderLogID <> 0) ");
    }
    // The VAP column, when shown, moves every later column one place on, so these are better read
    // by name than by position. The two cost columns multiply the received quantity only when the
    // category's flag is set: 40 units at a DonorValue of 1.25 give a Food Bank Cost of 50,
    // otherwise 0. A line whose category is not found counts as unflagged through COALESCE.
    if (key == QLatin1String("LogDetSum")) {
        const Settings s = settings(data);
        return QStringLiteral("SELECT tblLog.DonorID, tblLogDet.LogID, tblLogDet.ProductID, "
                              "tblProduct.ProductRef, tblProduct.ProductName, tblProduct.Packing, "
                              "tblLogDet.ProductCatID, tblProductCat.ProductCatName AS "
                              "\"Product Category\", tblCode.CodeName AS ")
               + sql::identifier(productTypeCaption(s.customerType)) + QStringLiteral(", ")
               + (s.showVAP ? QStringLiteral("tblLogDet.VAP AS \"VAP Value\", ") : QString())
               + quantityColumns()
               + QStringLiteral(
                   ", tblLogDet.ReceivedWeight AS ReceivedWeight, "
                   "(CASE WHEN COALESCE(tblProductCat.Purchased, 0) <> 0 THEN "
                   "tblLogDet.QuantityReceived * tblLogDet.DonorValue ELSE 0 END) AS "
                   "\"Food Bank Cost\", CAST((CASE WHEN COALESCE(tblProductCat."
                   "ChargePurchaseCost, 0) <> 0 THEN tblLogDet.QuantityReceived * "
                   "tblLogDet.UnitCost ELSE 0 END) AS numeric(19,4)) AS \"Base Price\" ")
               + kLineTables + QStringLiteral("WHERE TRUE ")
               + filter(QStringLiteral("tblLogDet"), donorID, logID);
    }
    // The warehouse join has to come between kLineTables and the condition, which is why
    // kLineTables ends without a WHERE. The product is always part of the condition, so a
    // productID of 0 does not list all products.
    if (key == QLatin1String("ProductReceipts")) {
        // Only the caption is taken from the settings in this view; ShowVAP has no effect on its
        // columns.
        const Settings s = settings(data);
        return QStringLiteral("SELECT tblLog.DonorID, tblLogDet.LogID, tblLog.LogType, "
                              "tblLogDet.ProductID, tblLog.WarehouseID, tblLog.LogRef, "
                              "tblWarehouse.WarehouseName, tblLog.LogDate, "
                              "tblLogDet.QuantityRequested AS \"Requested Qty\", ")
               + quantityColumns()
               + QStringLiteral(", tblLogDet.ReceivedWeight AS Weight, tblProduct.ProductRef, "
                                "tblProduct.ProductName, tblLogDet.ProductCatID, "
                                "tblProductCat.ProductCatName AS \"Product Category\", "
                                "tblCode.CodeName AS ")
               + sql::identifier(productTypeCaption(s.customerType)) + QLatin1Char(' ')
               + kLineTables
               + QStringLiteral("LEFT OUTER JOIN tblWarehouse ON tblLog.WarehouseID = "
                                "tblWarehouse.WarehouseID WHERE tblLogDet.ProductID = ")
               + sql::number(productID);
    }
    // A condition appended to this would stand alone as a bare "AND ...", so a caller must not
    // extend the text without knowing that its key is one of those above.
    return {};
}

} // namespace quiv::desk::receiving
