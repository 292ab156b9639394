-- uqryInventory_Adjustments (adjustments of the dated window) and
-- uqryInventory_AdjustmentsWODates (every adjustment): stock adjustments with their value; those
-- of a product without a storage code are not listed, those without a reason are.
CREATE OR REPLACE VIEW {{VIEW}} AS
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
JOIN tblCode stor ON stor.CodeID = p.StorageID AND stor.CodeTypeID = 'PrStr'
WHERE (adj.AdjQty <> 0 OR adj.AdjWeight <> 0)
{{#dated}}
    AND adj.TransDate >= {{cutoff}}
{{/dated}}
