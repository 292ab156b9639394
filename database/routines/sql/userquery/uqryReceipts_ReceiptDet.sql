-- uqryReceipts_ReceiptDet (receipt lines of the dated window) and uqryReceiptDetailwoDates
-- (every receipt line): received lines with their donor, product and value. ParentDonorRef
-- holds the parent's DonorID as text, or nothing.
CREATE OR REPLACE VIEW {{VIEW}} AS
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
{{#dated}}
    AND l.LogDate >= {{cutoff}}
{{/dated}}
