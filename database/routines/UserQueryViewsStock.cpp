// User-query views over products, stock on pallets, adjustments, count history and allocation
// batches. Optional codes (storage, product type, reason, nutrition ...) are outer look-ups so a
// product without one is still listed.

#include "database/routines/UserQueryViewsInternal.h"

namespace quiv::routines::uq {

// Yields one row per product, inactive ones included. All look-ups are outer joins, even the
// category. The customer type decides the heading of the product type column and whether FA
// Product Cat follows it.
QString uqryProductsBasic(const ViewContext &vc)
{
    QString productType;
    // The text lands after "sht.CodeName AS", so it has to start with an alias. The standard case
    // closes that alias with a comma and adds a whole second column; none of the texts may end in
    // a comma, since the template supplies it.
    if (vc.kelm)
        productType = QStringLiteral("\"Sub-Category\"");
    else if (vc.wlb)
        productType = QStringLiteral("\"Product Type\"");
    else
        productType = QStringLiteral("\"FA Type\",\n    a2h.A2HProdCatName AS \"FA Product Cat\"");

    QString s = QStringLiteral(R"sql(
SELECT p.ProductID, p.ProductRef, p.LastShipped,
    p.ProductName AS Name,
    sht.CodeName AS {PRODUCTTYPE},
    p.ProductCatID,
    pc.ProductCatName AS Category,
    stor.CodeName AS Storage,
    cls.CodeName AS Class,
    cyc.CodeName AS "Cycle Count",
    p.CoveredByGrant,
    p.ReorderPoint AS ReOrderPoint,
    p.QtyPerPallet AS "TI Value/Qty Per Pallet",
    p.MarkupPercent,
    um.UnitMeasureName AS "Unit of Meas",
    p.Packing, p.UnitWeight,
    p.Inactive AS InActive,
    p.ShoppingList,
    disp.DispositionName AS Disposition,
    p.UseDefaultRecpt AS "Use Default Receipt",
    p.DefaultWHLoc AS "Default WarehouseLoc",
    p.DefaultUnitCost AS "Base Price",
    p.UseOverrideUnitCost AS "Use Override Unit Price",
    p.OverrideUnitCost AS "Override Unit Price",
    p.UPC,
    p.OFR AS "Food Rescue",
    p.RP AS "Retail Pickup",
    p.RPAGENCY AS "Agency Retail Pickup",
    p.DefaultDonorValue AS "Cost/Donor Value",
    p.UseProductDV AS "Use FBC/DV on Receipt",
    p.HIValue AS "HI Value",
    p.OnSite, p.OffSite, p.ReorderQuantity, p.RecurringOrders,
    p.Comment AS Description,
    p.DonorValueSource, p.DefaultCube, p.MixedProduct,
    n.NutritionDescription,
    p.Kosher, p.CoveredByStateGrant, p.MeetsNutritionPolicy,
    p.BOMInactive AS "BOM Inactive"
FROM tblProduct p
LEFT JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID
LEFT JOIN tblDisposition disp ON disp.DispositionID = p.DispositionID
LEFT JOIN tblA2HProdCat a2h ON a2h.A2HProdCatID = p.A2HProdCatID
LEFT JOIN tblUnitMeasure um ON um.UnitMeasureID = p.UnitMeasureID
LEFT JOIN tblCode stor ON stor.CodeID = p.StorageID AND stor.CodeTypeID = 'PrStr'
LEFT JOIN tblCode cls ON cls.CodeID = p.ClassID AND cls.CodeTypeID = 'PrCls'
LEFT JOIN tblCode cyc ON cyc.CodeID = p.CycleCountID AND cyc.CodeTypeID = 'PrCyc'
LEFT JOIN tblCode sht ON sht.CodeID = p.SecHarvType AND sht.CodeTypeID = 'PrSecHar'
LEFT JOIN tblNutrition n ON n.NutritionID = p.NutritionID
)sql");
    s.replace(QLatin1String("{PRODUCTTYPE}"), productType);
    return s;
}

// Adds up placements per product, warehouse, pallet and location. Example: a pallet from a Receipt
// holds 6 free units and 4 tied to an order, at 10 pounds each: OnHand is 10, Committed 4,
// Available 6 and OnHandWeight 100. With its location on hold, OnHold becomes 10 and Available 0,
// while Committed stays 4. HAVING drops groups with nothing left that is not picked up.
QString uqryInventory(const ViewContext &vc)
{
    // With bar codes a pallet is one row however many receipts it holds; without, one row per
    // receipt as well.
    QString s = QStringLiteral(R"sql(
SELECT p.ProductID, p.ProductRef, p.ProductName, w.WarehouseName,
    pc.ProductCatName AS Category,
    dd.PalletID AS Pallet,
    loc.LocationName, loc.LocationType,
    stor.CodeName AS Storage,
    sht.CodeName AS "FA Type",
    SUM(CASE WHEN {RECEIPT} THEN dd.Quantity ELSE 0 END) AS OnHand,
    SUM(CASE WHEN {PRERECEIPT} THEN dd.Quantity ELSE 0 END) AS OnPreReceipt,
    SUM(CASE WHEN {COMMITTED} THEN dd.Quantity ELSE 0 END) AS Committed,
    SUM(CASE WHEN {ONHOLD} THEN dd.Quantity ELSE 0 END) AS OnHold,
    SUM(CASE WHEN {AVAILABLE} THEN dd.Quantity ELSE 0 END) AS Available,
    SUM(CASE WHEN {RECEIPT} THEN dd.Quantity * dd.Weight ELSE 0 END) AS OnHandWeight,
    SUM(CASE WHEN {PRERECEIPT} THEN dd.Quantity * dd.Weight ELSE 0 END) AS OnPreReceiptWeight,
    SUM(CASE WHEN {COMMITTED} THEN dd.Quantity * dd.Weight ELSE 0 END) AS CommittedWeight,
    SUM(CASE WHEN {ONHOLD} THEN dd.Quantity * dd.Weight ELSE 0 END) AS OnHoldWeight,
    SUM(CASE WHEN {AVAILABLE} THEN dd.Quantity * dd.Weight ELSE 0 END) AS AvailableWeight{LOGREF}
FROM tblLogDetDet dd
JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID
    AND ld.ProductCatID = dd.ProductCatID
JOIN tblLog l ON l.LogID = dd.LogID
JOIN tblLocation loc ON loc.LocationID = dd.LocationID
JOIN tblWarehouse w ON w.WarehouseID = dd.WarehouseID
JOIN tblProduct p ON p.ProductID = dd.ProductID
JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID
LEFT JOIN tblCode stor ON stor.CodeID = p.StorageID AND stor.CodeTypeID = 'PrStr'
LEFT JOIN tblCode sht ON sht.CodeID = p.SecHarvType AND sht.CodeTypeID = 'PrSecHar'
WHERE ld.SumOnHand > 0
GROUP BY p.ProductID, p.ProductRef, p.ProductName, w.WarehouseName, pc.ProductCatName,
    dd.PalletID, loc.LocationName, loc.LocationType, stor.CodeName, sht.CodeName{LOGREFGROUP}
HAVING SUM(CASE WHEN dd.PickedUp IS NULL THEN dd.Quantity ELSE 0 END) > 0
)sql");
    // A hold at one of three levels is enough: receipt line, placement or location. The
    // parentheses are needed because the text is put after AND and after NOT, which bind tighter
    // than OR.
    const QString onHold = QStringLiteral("(ld.OnHold <> 0 OR dd.OnHold <> 0 OR loc.OnHold <> 0)");
    const QString present = QStringLiteral("dd.PickedUp IS NULL");
    const QString receipt = QStringLiteral("l.LogType = 'Receipt' AND ") + present;
    // The opening brace is part of the match, so {RECEIPT} is not found inside {PRERECEIPT}.
    // replace() changes all occurrences, which covers the quantity and the weight sum alike.
    s.replace(QLatin1String("{RECEIPT}"), receipt);
    s.replace(QLatin1String("{PRERECEIPT}"),
              QStringLiteral("l.LogType = 'PreReceipt' AND ") + present);
    // LogType is not tested here, so promised stock of a pre-receipt counts as committed too. The
    // parentheses keep the OR from bypassing the PickedUp test.
    s.replace(QLatin1String("{COMMITTED}"),
              present + QStringLiteral(" AND (dd.OrderDetID <> 0 OR dd.FBODetID <> 0)"));
    s.replace(QLatin1String("{ONHOLD}"), receipt + QStringLiteral(" AND ") + onHold);
    // Available is OnHand less held stock and less stock tied to an OrderDetID or FBODetID. Both
    // ids must equal 0; a null id does not pass.
    s.replace(QLatin1String("{AVAILABLE}"),
              receipt + QStringLiteral(" AND NOT ") + onHold
                  + QStringLiteral(" AND dd.OrderDetID = 0 AND dd.FBODetID = 0"));
    // l.LogRef goes into SELECT and GROUP BY under the same condition, because PostgreSQL refuses
    // a selected column that is neither grouped nor aggregated.
    s.replace(QLatin1String("{LOGREF}"),
              vc.useBarCode ? QString() : QStringLiteral(",\n    l.LogRef"));
    s.replace(QLatin1String("{LOGREFGROUP}"),
              vc.useBarCode ? QString() : QStringLiteral(", l.LogRef"));
    return s;
}

QString uqryInventoryAdjustments(const ViewContext &vc, bool dated)
{
    QString s = QStringLiteral(R"sql(
SELECT p.ProductID, d.DonorRef, w.WarehouseName, l.LogRef, p.ProductRef, p.ProductName,
    pc.ProductCatName AS Category,
    d.DonorName, adj.TransDate, adj.UserName, adj.Comments,
    adj.AdjQty AS "Adjust Quantity",
    adj.AdjWeight AS "Adjust Weight",
    CASE WHEN pc.UseDVPerPound = 0 THEN adj.AdjQty * ld.DonorValue
         ELSE adj.AdjWeight * ld.DVPerPound END AS "Donor Value",
    stor.CodeName AS Storage,
    rsn.CodeName AS "Reason Description",
    rsn.CodeID AS "Reason Code"
FROM tblLogAdjust adj
JOIN tblLogDet ld ON ld.LogID = adj.LogID AND ld.ProductID = adj.ProductID
    AND ld.ProductCatID = adj.ProductCatID
JOIN tblWarehouse w ON w.WarehouseID = adj.WarehouseID
JOIN tblLog l ON l.LogID = ld.LogID
JOIN tblDonor d ON d.DonorID = l.DonorID
JOIN tblProduct p ON p.ProductID = ld.ProductID
JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID
LEFT JOIN tblCode rsn ON rsn.CodeID = adj.AdjReasonID AND rsn.CodeTypeID = 'AdjReason'
LEFT JOIN tblCode stor ON stor.CodeID = p.StorageID AND stor.CodeTypeID = 'PrStr'
WHERE (adj.AdjQty <> 0 OR adj.AdjWeight <> 0)
)sql");
    if (dated)
        s += QStringLiteral("    AND adj.TransDate >= ") + vc.cutoff + QLatin1Char('\n');
    return s;
}

// A variance compares the count with the stock not yet committed: 8 counted against 10 on hand
// less 3 committed gives 8 - 7 = 1. The receipt and the FBO are outer joins, so a history row
// lacking either stays, with a null LogRef or an empty FBO Ref.
QString uqryPhysInvHist()
{
    return QStringLiteral(R"sql(
SELECT p.ProductID, p.ProductRef, p.ProductName, l.LogRef,
    h.PalletID, h.PhysicalCount, h.QuantityOnHand, h.QuantityCommitted, h.PrintedEntered,
    h.PhysicalWeight, h.WeightOnHand, h.WeightCommitted, h.PhysicalDV, h.DVOnHand,
    h.DVCommitted, h.PhyInvUpdatedDate, h.PhyInvUpdatedBy,
    h.PhysicalCount - (h.QuantityOnHand - h.QuantityCommitted) AS "Quantity Variance",
    h.PhysicalWeight - (h.WeightOnHand - h.WeightCommitted) AS "Weight Variance",
    h.PhysicalDV - (h.DVOnHand - h.DVCommitted) AS "Value Variance",
    w.WarehouseName,
    pc.ProductCatName AS Category,
    CASE WHEN f.FBOID IS NULL THEN '' ELSE f.FBOrderRef END AS "FBO Ref"
FROM tblLogPhyInvHist h
JOIN tblProduct p ON p.ProductID = h.ProductID
JOIN tblWarehouse w ON w.WarehouseID = h.WarehouseID
JOIN tblProductCat pc ON pc.ProductCatID = h.ProductCatID
LEFT JOIN tblLog l ON l.LogID = h.LogID
LEFT JOIN tblFBO f ON f.FBOID = h.FBOID
)sql");
}

// Lists batch lines generated on or after the cutoff; a line without a GeneratedDate fails the
// comparison and is left out. The order is an outer join, so a line that has none stays, with a
// null EnteredDate.
QString uqryAllocations(const ViewContext &vc)
{
    QString s = QStringLiteral(R"sql(
SELECT a.AgencyID, a.AgencyRef, a.AgencyName, p.ProductID, p.ProductRef, p.ProductName,
    b.BatchRef, b.BatchID,
    bd.QtyLimit, bd.QtyAccepted, bd.IsComplete, bd.GeneratedDate, bd.OrderID, bd.OrderDetID,
    o.EnteredDate
FROM tblAllocBatchDet bd
JOIN tblAgency a ON a.AgencyID = bd.AgencyID
JOIN tblProduct p ON p.ProductID = bd.ProductID
JOIN tblAllocBatch b ON b.BatchID = bd.BatchID
LEFT JOIN tblOrder o ON o.OrderID = bd.OrderID
WHERE bd.GeneratedDate >= {CUTOFF}
)sql");
    s.replace(QLatin1String("{CUTOFF}"), vc.cutoff);
    return s;
}

} // namespace quiv::routines::uq
