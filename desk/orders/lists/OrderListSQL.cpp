#include "desk/orders/lists/OrderListSQL.h"

#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "desk/common/SqlText.h"

namespace quiv::desk::orders {
namespace {

using common::Case_When;

bool isOn(const Recordset &r, const char *column)
{
    const Variant v = r.Fields(QLatin1String(column));
    if (v.isNull() || v.isEmpty() || v.toString().trimmed().isEmpty())
        return false;
    return v.toDouble() != 0;
}

// A step of an order as the lists show it: a one-letter column that says whether the order took
// the step ('Y' where `condition` is `trueMeansYes`) and the date column that goes with it.
struct Step
{
    const char *condition;
    bool trueMeansYes;
    const char *caption;
    const char *date; // with its alias; none for the steps whose date the lists leave out
};

const Step kReviewed{"tblOrder.ReviewedDate IS NULL", false, "Reviewed",
                     "tblOrder.ReviewedDate AS \"Reviewed Date\""};
const Step kEntryComplete{"tblOrder.EntryComplete <> 0", true, "Entry Complete", nullptr};
const Step kSelected{"tblOrder.SelectedDate IS NULL", false, "Selected",
                     "tblOrder.SelectedDate AS \"Selected Date\""};
const Step kReleased{"tblOrder.ReleasedDate IS NULL", false, "Released",
                     "tblOrder.ReleasedDate AS \"Released Date\""};
const Step kPicked{"tblOrder.PickedCompleteDate IS NULL", false, "Picked",
                   "tblOrder.PickedCompleteDate AS \"Picked Date\""};
const Step kDelivered{"tblOrder.DeliveredPUDate IS NULL", false, "Delivered/Picked Up", nullptr};
const Step kConfirmed{"tblOrder.PickedUp * 1=0", false, "Confirmed",
                      "tblOrder.ConfirmedDate AS \"Confirmed Date\""};

QString flag(const Step &step)
{
    const QString y = QStringLiteral("'Y'");
    const QString n = QStringLiteral("'N'");
    return Case_When(QLatin1String(step.condition), step.trueMeansYes ? y : n,
                     step.trueMeansYes ? n : y)
           + QStringLiteral(" AS \"") + QLatin1String(step.caption) + QStringLiteral("\", ");
}

// The step's flag with its date.
QString flagAndDate(const Step &step)
{
    return flag(step) + QLatin1String(step.date) + QStringLiteral(", ");
}

// The release and picking steps, where the site uses them.
QString releaseAndPicking(const OrderListOptions &o)
{
    QString s;
    if (o.useReleaseOrders)
        s += flagAndDate(kReleased);
    if (o.usePickingOrders)
        s += flagAndDate(kPicked);
    return s;
}

QString productType(const OrderListOptions &o)
{
    if (o.customerType == QLatin1String("KELM"))
        return QStringLiteral("tblCode.CodeName AS \"Sub-Category\", ");
    if (o.customerType == QLatin1String("WLB"))
        return QStringLiteral("tblCode.CodeName AS \"Product Type\", ");
    return QStringLiteral("tblCode.CodeName AS \"FA Type\", ");
}

// The agency groups are the "AgGrp" codes.
const QString kAgGrp = QStringLiteral(
    "(SELECT CodeID AS AgGrpID, CodeName AS AgGrpName FROM tblCode WHERE CodeTypeID = 'AgGrp') "
    "AS qryAgGrp");

QString orderHdrSum(long agencyID, long orderID, const OrderListOptions &o)
{
    QString s =
        QStringLiteral("SELECT DISTINCT tblOrder.OrderID, tblOrder.OrderRef AS \"Order Ref\", "
                       "tblOrder.AgencyID, tblOrder.WarehouseID, tblAgency.AgencyRef, "
                       "tblAgency.AgencyName, tblOrder.EnteredDate, tblOrder.EnteredBy, "
                       "tblOrder.ContactName, tblCode.CodeName AS \"Ship Via\", "
                       "qryAgGrp.AgGrpName, tblOrder.EntryOrigin, "
                       "qryOrderCaseCount.CaseCount, "
                       "tblWarehouse.WarehouseName AS \"Order Warehouse\", ");
    s += flagAndDate(kReviewed);
    s += flag(kEntryComplete) + QStringLiteral("tblOrder.FAOrderImport AS \"FA MC\", ");
    s += Case_When(QStringLiteral("tblSchedule.ScheduleID IS NOT NULL"),
                   QStringLiteral("tblSchedLocat.SchedLocatName"),
                   Case_When(QStringLiteral("tblSchedLocat_1.SchedLocatName IS NULL"),
                             QStringLiteral("'No Del/PU Location'"),
                             QStringLiteral("tblSchedLocat_1.SchedLocatName")))
         + QStringLiteral(" AS \"Delivery/Pickup Location\", ");
    if (o.usePickLocations)
        s += flagAndDate(kSelected);
    s += releaseAndPicking(o);
    if (o.useDeliverOrders)
        s += flag(kDelivered);
    s += Case_When(QStringLiteral("tblWarehouse_1.WarehouseName IS NULL"),
                   QStringLiteral("tblWarehouse.WarehouseName"),
                   QStringLiteral("tblWarehouse_1.WarehouseName"))
         + QStringLiteral(" AS \"Pick Up Warehouse\", ");
    s += flagAndDate(kConfirmed);
    s += QStringLiteral(
        "tblOrder.PickUpDate AS \"Deliver/Pick Up Date\", tblOrder.SumWeight AS \"Total Pounds\", "
        "tblOrder.SumPCost AS \"Price\", tblOrder.SumSFee AS \"Service Fee\", "
        "tblOrder.SumMiscCost AS \"Misc Cost\", "
        "tblOrder.SumPCost + tblOrder.SumSFee + SumMiscCost AS \"Total\", "
        "tblOrder.SumPCostGrant + tblOrder.SumSFeeGrant + tblOrder.SumMiscCostGrant AS "
        "\"Total Grants\", tblOrder.SumPayments AS Payments, tblOrder.Balance ");
    // Every order is kept whether or not it has a ship-via code.
    s += QStringLiteral("FROM tblCode RIGHT OUTER JOIN (tblOrder INNER JOIN tblAgency "
                        "ON tblOrder.AgencyID = tblAgency.AgencyID INNER JOIN tblWarehouse "
                        "ON tblOrder.WarehouseID = tblWarehouse.WarehouseID) ON tblCode.CodeID = "
                        "tblOrder.ShipViaID "
                        "LEFT OUTER JOIN (tblSchedLocat INNER JOIN tblSchedule "
                        "ON tblSchedLocat.SchedLocatID = tblSchedule.SchedLocatID) "
                        "ON tblSchedule.OrderID = tblOrder.OrderID "
                        "LEFT OUTER JOIN tblSchedLocat AS tblSchedLocat_1 "
                        "ON tblSchedLocat_1.SchedLocatID = tblAgency.SchedLocatID "
                        "LEFT OUTER JOIN tblWarehouse AS tblWarehouse_1 "
                        "ON tblWarehouse_1.WarehouseID = tblOrder.PUWarehouseID "
                        "LEFT OUTER JOIN ")
         + kAgGrp
         + QStringLiteral(" ON qryAgGrp.AgGrpID = tblAgency.AgencyGroupID "
                          "LEFT OUTER JOIN qryOrderCaseCount "
                          "ON qryOrderCaseCount.OrderID = tblOrder.OrderID ");
    if (orderID != 0)
        s += QStringLiteral(" WHERE tblOrder.OrderID = ") + sql::number(orderID)
             + QStringLiteral(" AND ") + kShipViaCondition + QLatin1Char(' ');
    else if (agencyID != 0)
        s += QStringLiteral(" WHERE (tblOrder.AgencyID = ") + sql::number(agencyID)
             + QStringLiteral(" OR ParentAgencyID = ") + sql::number(agencyID)
             + QStringLiteral(") AND ") + kShipViaCondition + QLatin1Char(' ');
    return s;
}

QString orderHdrAudit(long agencyID, long orderID)
{
    QString s = QStringLiteral(
        "SELECT tblOrder.OrderID, tblOrder.OrderRef AS \"Invoice\", tblOrder.AgencyID, "
        "tblAgency.AgencyRef, tblAgency.AgencyName, tblOrder.EnteredDate, "
        "tblOrder.EnteredBy AS \"Entered By\", ");
    s += flag(kConfirmed);
    s += QStringLiteral("tblOrder.PickUpDate, tblOrder.ReviewedDate, "
                        "tblOrder.ReviewedBy AS \"Reviewed By\", tblOrder.PickedCompleteDate, "
                        "tblOrder.PickedCompleteBy AS \"Picked By\", tblOrder.ConfirmedDate, "
                        "tblOrder.ConfirmedBy AS \"Confirmed By\" "
                        "FROM tblOrder, tblAgency WHERE tblOrder.AgencyID = tblAgency.AgencyID ");
    if (orderID != 0)
        s += QStringLiteral("AND tblOrder.OrderID = ") + sql::number(orderID);
    else if (agencyID != 0)
        s += QStringLiteral("AND tblOrder.AgencyID = ") + sql::number(agencyID);
    return s;
}

QString orderDetSum(long agencyID, long orderID, const OrderListOptions &o)
{
    QString s =
        QStringLiteral("SELECT tblOrder.OrderID, tblOrderDet.OrderDetID, tblOrder.WarehouseID, "
                       "tblOrderDet.LineID AS Line, tblOrderDet.ProductID, tblProduct.ProductRef, "
                       "tblProduct.ProductName, tblProduct.ProductCatID, tblCode.CodeTypeID, "
                       "tblCode_1.CodeName AS Storage, ");
    s += productType(o);
    s += QStringLiteral(
        "tblProductCat.ProductCatName \"Product Category\", tblOrderDet.Quantity, "
        "tblOrderDet.SumWeight AS Weight, tblProduct.MixedProduct, "
        "tblOrderDet.SumPCost AS \"Price\", tblOrderDet.SumSFee AS \"Service Fee\", "
        "tblOrderDet.SumPCost + tblOrderDet.SumSFee as \"Total\", "
        "tblOrderDet.PickedCompleteDate, tblOrderDet.PickedCompleteBy "
        "FROM tblOrder, tblOrderDet, tblProduct, tblProductCat, tblCode, tblCode AS tblCode_1 "
        "WHERE tblOrder.OrderID = tblOrderDet.OrderID "
        "AND tblOrderDet.ProductID = tblProduct.ProductID "
        "AND tblOrderDet.ProductCatID = tblProductCat.ProductCatID "
        "AND tblCode.CodeID = tblProduct.SecHarvType "
        "AND tblCode_1.CodeID = tblProduct.StorageID AND tblCode_1.CodeTypeID = 'PrStr' ");
    if (orderID != 0)
        s += QStringLiteral(" AND tblCode.CodeTypeID = 'PrSecHar' AND tblOrderDet.OrderID = ")
             + sql::number(orderID);
    if (agencyID != 0)
        s += QStringLiteral(" AND tblCode.CodeTypeID = 'PrSecHar' AND tblOrder.AgencyID = ")
             + sql::number(agencyID);
    if (orderID == 0 && agencyID == 0)
        s += QStringLiteral(" AND tblCode.CodeTypeID = 'PrSecHar'");
    return s;
}

QString orderDetLogs(long orderID)
{
    QString s = QStringLiteral(
        "SELECT tblLogDetDet.OrderDetID, tblLog.LogRef, tblLog.DonorID, tblDonor.DonorName, "
        "tblLogDetDet.Quantity, tblLogDetDet.LogDetDetID, tblLocation.LocationName, "
        "tblLocation.LocationType, tblWarehouse.WarehouseName "
        "FROM tblLogDetDet INNER JOIN tblLocation ON tblLogDetDet.LocationID = "
        "tblLocation.LocationID "
        "AND tblLogDetDet.WarehouseID = tblLocation.WarehouseID "
        "INNER JOIN tblWarehouse ON tblLogDetDet.WarehouseID = tblWarehouse.WarehouseID "
        "INNER JOIN tblOrderDet ON tblLogDetDet.OrderDetID = tblOrderDet.OrderDetID "
        "INNER JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID "
        "INNER JOIN tblDonor ON tblLog.DonorID = tblDonor.DonorID ");
    if (orderID != 0)
        s += QStringLiteral("WHERE tblOrderDet.OrderID = ") + sql::number(orderID);
    return s;
}

QString productOrders(long productID, const OrderListOptions &o)
{
    QString s = QStringLiteral(
        "SELECT tblOrder.OrderID, tblOrderDet.OrderDetID, tblOrder.OrderRef, tblAgency.AgencyRef, "
        "tblAgency.AgencyName, tblOrder.PickUpDate, tblOrderDet.LineID, tblProduct.ProductID, "
        "tblProduct.ProductRef, tblProduct.ProductName, tblCode.CodeTypeID, "
        "tblProductCat.ProductCatName, tblWarehouse.WarehouseName, tblOrderDet.Quantity, "
        "tblOrderDet.SumPCost AS Cost, tblOrderDet.SumSFee AS SFee, "
        "tblOrderDet.SumWeight AS Weight, ");
    s += productType(o);
    s += flagAndDate(kReviewed);
    if (o.useBarcode)
        s += flagAndDate(kSelected) + flag(kEntryComplete);
    s += releaseAndPicking(o);
    // Where deliveries are kept, the confirmed date stands after them, and again at the end.
    if (o.useDeliverOrders)
        s += flag(kDelivered) + QStringLiteral("tblOrder.ConfirmedDate AS \"Confirmed Date\", ");
    s += flag(kConfirmed);
    s += QStringLiteral(
             "tblOrder.ConfirmedDate "
             "FROM tblOrderDet INNER JOIN tblOrder ON tblOrderDet.OrderID = tblOrder.OrderID "
             "INNER JOIN tblWarehouse ON tblOrder.WarehouseID = tblWarehouse.WarehouseID "
             "INNER JOIN tblAgency ON tblOrder.AgencyID = tblAgency.AgencyID "
             "INNER JOIN tblProduct ON tblOrderDet.ProductID = tblProduct.ProductID "
             "INNER JOIN tblCode ON tblCode.CodeID = tblProduct.SecHarvType "
             "INNER JOIN tblProductCat ON tblOrderDet.ProductCatID = tblProductCat.ProductCatID "
             "WHERE tblProduct.ProductID = ")
         + sql::number(productID) + QStringLiteral(" AND tblCode.CodeTypeID = 'PrSecHar'");
    return s;
}

} // namespace

OrderListOptions OrderListOptions::fromSettings(const Recordset &foodBank)
{
    OrderListOptions o;
    o.usePickLocations = isOn(foodBank, "UsePickLocations");
    o.useBarcode = isOn(foodBank, "UseBarcode");
    o.useReleaseOrders = isOn(foodBank, "UseReleaseOrders");
    o.usePickingOrders = isOn(foodBank, "UsePickingOrders");
    o.useDeliverOrders = isOn(foodBank, "UseDeliverOrders");
    const Variant type = foodBank.Fields(QStringLiteral("CustomerType"));
    o.customerType = type.isNull() ? QString() : type.toString();
    return o;
}

OrderListOptions OrderListOptions::fromSettings(const Recordset *foodBank)
{
    return foodBank ? fromSettings(*foodBank) : OrderListOptions{};
}

QString OrderListSQL(const QString &listKey, long agencyID, long orderID, long productID,
                     const OrderListOptions &options)
{
    if (listKey == QLatin1String("OrderHdrSum"))
        return orderHdrSum(agencyID, orderID, options);
    if (listKey == QLatin1String("OrderHdrAudit"))
        return orderHdrAudit(agencyID, orderID);
    if (listKey == QLatin1String("OrderDetSum"))
        return orderDetSum(agencyID, orderID, options);
    if (listKey == QLatin1String("OrderDetLogs"))
        return orderDetLogs(orderID);
    if (listKey == QLatin1String("ProductOrders"))
        return productOrders(productID, options);
    return {};
}

} // namespace quiv::desk::orders
