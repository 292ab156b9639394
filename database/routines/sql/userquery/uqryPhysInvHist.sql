-- uqryPhysInvHist: the physical count history with its variances.
CREATE OR REPLACE VIEW uqryPhysInvHist AS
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
