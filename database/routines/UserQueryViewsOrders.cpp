// User-query views over receipts, receipt lines, stock followed into orders, orders and order
// lines. Optional codes and classifications are outer look-ups so no receipt or order line is
// hidden by a missing one.

#include "database/routines/UserQueryViewsInternal.h"

namespace quiv::routines::uq {

// Yields one row per receipt, with no date limit. Donor and warehouse are inner joins, so a
// receipt is listed only when both exist; receipt type and food drive are outer joins and leave
// their columns null. Aliases in double quotes keep their case and spaces in PostgreSQL, while a
// bare one such as Originated folds to lower case.
QString uqryReceiptsReceipts(const ViewContext &vc)
{
    QString s = QStringLiteral(R"sql(
SELECT l.LogID, l.DonorID,
    l.LogType AS "Receipt Type",
    d.DonorRef, d.DonorName, d.Addr1, d.Addr2, d.City, d.State, d.Zip, d.Phone, d.Contact,
    l.LogRef, w.WarehouseName, l.LogDate,
    rt.ReceiptTypeName AS Originated,
    l.DeliveryStatusID AS "Delivery/ Pickup",
    l.DonationType AS "Donation Type",
    l.DeliveryMethodID AS "Delivery By",
    l.DeliveredBy, l.OriginCity, l.TotalPounds, l.TotalFreight,
    l.SecHarvNo AS "FA/VDO/Other Reference No",
    l.ApprovedBy, l.Approved, l.Closed, l.APFreight, l.EnteredBy, l.ExpectedDate,
    l.PrintedNotice, l.PrintedReceipt,
    l.ContainerPUD AS "Container Pickup/Delivery",
    l.ContainerPUDDate AS "Container Drop Off",
    l.PrintFlag, l.Comment, l.FromOffsite, l.LogConfirmed, l.ConfirmedDate, l.EntryOrigin,
    fd.Name AS "Food Drive Name",
    fd.BeginDate AS "Food Drive Begin",
    fd.EndDate AS "Food Drive End",{SHBLUE}
    l.RetailPUD, l.FoodDrive, l.Barrels, l.Boxes, l.Totes, l.Bags, l.MoneyBox,
    l.FoodDriveEndDate, l.DonationAmount,
    l.FAReceiptImport AS "FA MC"
FROM tblLog l
JOIN tblDonor d ON d.DonorID = l.DonorID
JOIN tblWarehouse w ON w.WarehouseID = l.WarehouseID
LEFT JOIN tblReceiptType rt ON rt.ReceiptTypeID = l.ReceiptTypeID
LEFT JOIN tblFoodDrive fd ON fd.FoodDriveID = l.FoodDriveID
)sql");
    // The placeholder stands right after the comma that ends the Food Drive End column. The
    // standard text therefore brings its own closing comma, and the empty text for the two special
    // customer types leaves the list valid.
    s.replace(QLatin1String("{SHBLUE}"),
              vc.standard() ? QStringLiteral("\n    l.PrintedSHBlue,") : QString());
    return s;
}

QString uqryReceiptsReceiptDet(const ViewContext &vc, bool dated)
{
    // ParentDonorRef holds the parent's DonorID as text, or nothing.
    QString s = QStringLiteral(R"sql(
SELECT l.LogID, p.ProductID, d.DonorID,
    l.LogType AS "Receipt Type",
    l.LogDate, d.DonorRef, d.DonorName, l.LogRef, l.TotalFreight, w.WarehouseName,
    cot.CodeName AS "Class of Trade",
    l.DeliveryMethodID AS "Delivered By",
    rt.ReceiptTypeName AS Originated,
    l.DeliveryStatusID AS "Delivery/Pickup",
    d.Addr1, d.Addr2, d.City, d.State, d.Zip, d.Contact,
    p.ProductRef, p.ProductName,
    ld.ReceivedDate, ld.QuantityReceived, ld.ReceivedWeight,
    CASE WHEN pd.DonorID IS NULL THEN '' ELSE pd.DonorRef END AS "Parent Donor Ref",
    CASE WHEN pd.DonorID IS NULL THEN '' ELSE pd.DonorName END AS "Parent Donor Name",
    pc.ProductCatName AS Category,
    n.NutritionDescription,
    ld.MeetsNutritionPolicy,
    CASE WHEN pc.UseDVPerPound = 0 THEN ld.QuantityReceived * ld.DonorValue
         ELSE ld.ReceivedWeight * ld.DVPerPound END AS Value,
    a2h.A2HProdCatName AS "FA Product Cat",
    rt.QPRColumn, rt.QPRGroup,
    sht.CodeName AS "FA Type"
FROM tblLogDet ld
JOIN tblLog l ON l.LogID = ld.LogID
JOIN tblDonor d ON d.DonorID = l.DonorID
JOIN tblWarehouse w ON w.WarehouseID = l.WarehouseID
JOIN tblProduct p ON p.ProductID = ld.ProductID
JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID
LEFT JOIN tblReceiptType rt ON rt.ReceiptTypeID = l.ReceiptTypeID
LEFT JOIN tblA2HProdCat a2h ON a2h.A2HProdCatID = ld.A2HProdCatID
LEFT JOIN tblCode sht ON sht.CodeID = p.SecHarvType AND sht.CodeTypeID = 'PrSecHar'
LEFT JOIN tblCode cot ON cot.CodeID = d.DonorCOT_Code AND cot.CodeTypeID = 'DonorCOT_Code'
LEFT JOIN tblDonor pd ON pd.DonorID::text = btrim(d.ParentDonorRef::text)
LEFT JOIN tblNutrition n ON n.NutritionID = ld.NutritionID
WHERE ld.QuantityReceived <> 0
)sql");
    // The text above ends inside its WHERE clause, so the date limit can follow as one more AND.
    // The cutoff goes in unquoted and has to be a complete SQL expression by itself.
    if (dated)
        s += QStringLiteral("    AND l.LogDate >= ") + vc.cutoff + QLatin1Char('\n');
    return s;
}

// Follows stock from the receipt to the order that took it: each tblLogDetDet row with an order
// line gives a row, joined back to its receipt line by LogID, ProductID and ProductCatID together.
// Without the category, a placement could match other lines of the same receipt and product.
QString uqryReceiptToOrder(const ViewContext &vc)
{
    QString s = QStringLiteral(R"sql(
SELECT d.DonorID, d.DonorRef, d.DonorName, w.WarehouseID, w.WarehouseRef, w.WarehouseName,
    p.ProductID, p.ProductRef, p.ProductName, od.OrderDetID, o.OrderID, o.OrderRef,
    a.AgencyID, a.AgencyRef, a.AgencyName, ld.ReceivedDate, dd.Quantity
FROM tblLogDetDet dd
JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID
    AND ld.ProductCatID = dd.ProductCatID
JOIN tblLog l ON l.LogID = ld.LogID
JOIN tblDonor d ON d.DonorID = l.DonorID
JOIN tblWarehouse w ON w.WarehouseID = l.WarehouseID
JOIN tblOrderDet od ON od.OrderDetID = dd.OrderDetID
JOIN tblOrder o ON o.OrderID = od.OrderID
JOIN tblAgency a ON a.AgencyID = o.AgencyID
JOIN tblProduct p ON p.ProductID = dd.ProductID
WHERE dd.OrderDetID <> 0
    AND o.EnteredDate >= {CUTOFF}
)sql");
    // The limit is on the order's entry date, not the receipt's, so old stock that went into a
    // recent order still shows.
    s.replace(QLatin1String("{CUTOFF}"), vc.cutoff);
    return s;
}

// One row per order, voided ones included, with no date limit. Reviewed, Selected, Released and
// Picked are told from whether their date is set: ReleasedDate filled and PickedCompleteDate empty
// read Released Y and Picked N. Confirmed comes from PickedUp, not from ConfirmedDate, and Total
// Grants is null as soon as one of its three parts is.
QString uqryOrdersBasic()
{
    return QStringLiteral(R"sql(
SELECT o.OrderID, o.AgencyID, a.AgencyRef, a.AgencyName, w.WarehouseName,
    o.OrderRef, o.EnteredBy, o.OrderType,
    date_trunc('day', o.EnteredDate) AS EnteredDate,
    o.ContactName, o.PickedUp, o.PickUpDate,
    o.PickedUpBy AS "Picked Up By",
    o.Void, o.Balance,
    CASE WHEN o.ReviewedDate IS NULL THEN 'N' ELSE 'Y' END AS Reviewed,
    CASE WHEN o.EntryComplete <> 0 THEN 'Y' ELSE 'N' END AS "Entry Complete",
    CASE WHEN o.SelectedDate IS NULL THEN 'N' ELSE 'Y' END AS Selected,
    CASE WHEN o.ReleasedDate IS NULL THEN 'N' ELSE 'Y' END AS Released,
    CASE WHEN o.PickedCompleteDate IS NULL THEN 'N' ELSE 'Y' END AS Picked,
    CASE WHEN o.PickedUp = 0 THEN 'N' ELSE 'Y' END AS Confirmed,
    CASE WHEN o.Void <> 0 THEN 'Y' ELSE 'N' END AS DELETED,
    o.SumWeight AS "Total Weight",
    o.SumPCost AS "Total Cost",
    o.SumSFee AS "Total Service Fee",
    o.SumMiscCost AS "Total Misc Cost",
    o.SumPCostGrant + o.SumSFeeGrant + o.SumMiscCostGrant AS "Total Grants",
    o.SumPayments AS "Total Payments",
    o.ReviewedDate, o.ReleasedDate, o.PickedCompleteDate, o.ConfirmedDate, o.ReviewedBy,
    o.ReleasedBy, o.PickedCompleteBy, o.ConfirmedBy, o.SelectedDate, o.SelectedBy, o.HandBill,
    o.EntryComplete, o.MobilePantryDrop,
    sv.CodeName AS "Ship Via",
    o.FAOrderImport AS "FA MC",
    o.EntryOrigin
FROM tblOrder o
JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
JOIN tblAgency a ON a.AgencyID = o.AgencyID
LEFT JOIN tblCode sv ON sv.CodeID = o.ShipViaID AND sv.CodeTypeID = 'OrdShipVia'
)sql");
}

// One row per order line. Category goes through the line's own ProductCatID, so it shows the
// category stored with the line even if the product now has another. tblCode is joined once per
// kind of code, with the CodeTypeID test in ON, because in WHERE it would drop lines that lack the
// code.
QString uqryOrderDetails(const ViewContext &vc)
{
    QString s = QStringLiteral(R"sql(
SELECT od.OrderID, p.ProductID, p.ProductRef, p.ProductName,
    pc.ProductCatName AS Category,
    w.WarehouseName, o.OrderRef, a.AgencyID, a.AgencyRef, a.AgencyName, od.Quantity,
    od.SumWeight AS Weight,
    od.SumPCost AS Price,
    od.SumSFee AS "Service Fee",
    o.PickUpDate, od.PickedCompleteBy, od.PickedCompleteDate,
    cty.CodeName AS "County Code",
    fd.CodeName AS "Federal District",
    sd.CodeName AS "State District",
    grp.CodeName AS "Group",
    typ.CodeName AS Type,
    stor.CodeName AS Storage,
    sht.CodeName AS "FA Type",
    o.PickedUp, o.ConfirmedDate
FROM tblOrderDet od
JOIN tblProduct p ON p.ProductID = od.ProductID
JOIN tblProductCat pc ON pc.ProductCatID = od.ProductCatID
JOIN tblOrder o ON o.OrderID = od.OrderID
JOIN tblAgency a ON a.AgencyID = o.AgencyID
JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
LEFT JOIN tblCode stor ON stor.CodeID = p.StorageID AND stor.CodeTypeID = 'PrStr'
LEFT JOIN tblCode sht ON sht.CodeID = p.SecHarvType AND sht.CodeTypeID = 'PrSecHar'
LEFT JOIN tblCode typ ON typ.CodeID = a.AgencyTypeID AND typ.CodeTypeID = 'AgTyp'
LEFT JOIN tblCode grp ON grp.CodeID = a.AgencyGroupID AND grp.CodeTypeID = 'AgGrp'
LEFT JOIN tblCode sd ON sd.CodeID = a.StateDistrict_Code AND sd.CodeTypeID = 'AgState'
LEFT JOIN tblCode fd ON fd.CodeID = a.FedDistrict_Code AND fd.CodeTypeID = 'AgFed'
LEFT JOIN tblCode cty ON cty.CodeID = a.CountyID AND cty.CodeTypeID = 'AgCounty'
WHERE o.EnteredDate >= {CUTOFF}
)sql");
    s.replace(QLatin1String("{CUTOFF}"), vc.cutoff);
    return s;
}

namespace {

// Stock taken per order line (qryOrderDetULog) with its order, agency and product. For a food
// box the row's product is a component; the box is the order line's product.
QString orderCostsFrom()
{
    // The leading line break keeps FROM apart from the last column of the SELECT this is appended
    // to, and the closing one lets a WHERE follow. The box product and its category are outer
    // joins, so a row whose ODProductID matches no product stays.
    return QStringLiteral(R"sql(
FROM qryOrderDetULog u
JOIN tblOrder o ON o.OrderID = u.OrderID
JOIN tblAgency a ON a.AgencyID = o.AgencyID
JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
JOIN tblProduct p ON p.ProductID = u.ProductID
JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID
LEFT JOIN tblProduct bp ON bp.ProductID = u.ODProductID
LEFT JOIN tblProductCat bpc ON bpc.ProductCatID = bp.ProductCatID
LEFT JOIN tblCode sht ON sht.CodeID = p.SecHarvType AND sht.CodeTypeID = 'PrSecHar'
LEFT JOIN tblCode stor ON stor.CodeID = p.StorageID AND stor.CodeTypeID = 'PrStr'
LEFT JOIN tblCode cty ON cty.CodeID = a.CountyID AND cty.CodeTypeID = 'AgCounty'
)sql");
}

// The ELSE branch also takes a null category name, so a line that is no food box shows empty text
// and not null. bp and bpc are aliases from orderCostsFrom(), so the expression works only with
// that FROM clause.
const char kFoodBoxProduct[] =
    "CASE WHEN bpc.ProductCatName = 'Food Box' THEN bp.ProductRef ELSE '' END";
const char kFoodBoxProductName[] =
    "CASE WHEN bpc.ProductCatName = 'Food Box' THEN bp.ProductName ELSE '' END";

} // namespace

// Puts the column list, the shared FROM clause and the date limit together first and fills the
// placeholders afterwards, so that {CUTOFF} in the last piece is replaced too.
QString uqryOrderDetailsWCosts(const ViewContext &vc)
{
    QString s = QStringLiteral(R"sql(
SELECT p.ProductID, o.OrderID, a.AgencyID, a.AgencyRef, a.AgencyName,
    {FBP} AS FoodBoxProduct,
    {FBPNAME} AS FoodBoxProductName,
    p.ProductRef, p.ProductName,
    pc.ProductCatName AS Category,
    u.SumQuantity AS Quantity,
    u.SumWeight AS Weight,
    u.TotalDonorValue AS "DV/FBC",
    u.ServiceFee, u.PurchaseCost, o.OrderRef, a.City, a.State, a.Zip,
    sht.CodeName AS "FA Type",
    w.WarehouseName,
    cty.CodeName AS "County Code",
    stor.CodeName AS Storage,
    o.PickUpDate AS PickupDate,
    o.ConfirmedDate, o.PickedUp)sql")
                + orderCostsFrom() + QStringLiteral("WHERE o.EnteredDate >= {CUTOFF}\n");
    // {FBP} with its closing brace does not occur inside {FBPNAME}, so the order of these two
    // calls does not matter.
    s.replace(QLatin1String("{FBP}"), QLatin1String(kFoodBoxProduct));
    s.replace(QLatin1String("{FBPNAME}"), QLatin1String(kFoodBoxProductName));
    s.replace(QLatin1String("{CUTOFF}"), vc.cutoff);
    return s;
}

// Reads the same source as uqryOrderDetailsWCosts() but sets no limit on the order's entry date.
// Its columns stand in another order and leave out ProductID.
QString uqryOrderDetailsWoDates()
{
    QString s = QStringLiteral(R"sql(
SELECT a.AgencyRef, a.AgencyName,
    {FBP} AS FoodBoxProduct,
    {FBPNAME} AS FoodBoxProductName,
    p.ProductRef, p.ProductName,
    pc.ProductCatName AS Category,
    u.SumQuantity AS Quantity,
    u.SumWeight AS Weight,
    u.TotalDonorValue AS "DV/FBC",
    u.ServiceFee, u.PurchaseCost, o.OrderRef, a.City, a.State, a.Zip,
    sht.CodeName AS "FA Type",
    o.OrderID, w.WarehouseName, a.AgencyID,
    cty.CodeName AS "County Code",
    stor.CodeName AS Storage,
    o.PickUpDate AS PickupDate,
    o.ConfirmedDate, o.PickedUp)sql")
                + orderCostsFrom();
    s.replace(QLatin1String("{FBP}"), QLatin1String(kFoodBoxProduct));
    s.replace(QLatin1String("{FBPNAME}"), QLatin1String(kFoodBoxProductName));
    return s;
}

} // namespace quiv::routines::uq
