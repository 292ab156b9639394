-- qryInvByWHSEloc: stock per warehouse, product, category and location, over the placement
-- rows of receipt lines with stock on hand; picked-up rows count in no sum.
CREATE OR REPLACE VIEW qryInvByWHSEloc AS
SELECT d.WarehouseID, d.ProductID, d.ProductCatID, d.LocationID,
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                THEN d.Quantity ELSE 0 END) AS SumOnHand,
       SUM(CASE WHEN l.LogType = 'PreReceipt' AND d.PickedUp IS NULL
                THEN d.Quantity ELSE 0 END) AS SumOnPreReceipt,
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                THEN d.Quantity ELSE 0 END) AS SumCommitted,
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                     AND d.PickedDate IS NOT NULL
                THEN d.Quantity ELSE 0 END) AS SumPicked,
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                     AND d.PickedDate IS NULL
                THEN d.Quantity ELSE 0 END) AS SumNotPicked,
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                     AND (d.OnHold <> 0 OR ld.OnHold <> 0 OR loc.OnHold <> 0)
                THEN d.Quantity ELSE 0 END) AS SumOnHold,
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                     AND d.OnHold = 0 AND ld.OnHold = 0 AND loc.OnHold = 0
                     AND d.OrderDetID = 0 AND d.FBODetID = 0
                THEN d.Quantity ELSE 0 END) AS SumAvailable,
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumOnHandWT,
       SUM(CASE WHEN l.LogType = 'PreReceipt' AND d.PickedUp IS NULL
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumOnPreReceiptWT,
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumCommittedWT,
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                     AND d.PickedDate IS NOT NULL
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumPickedWT,
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                     AND d.PickedDate IS NULL
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumNotPickedWT,
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                     AND (d.OnHold <> 0 OR ld.OnHold <> 0 OR loc.OnHold <> 0)
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumOnHoldWT,
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                     AND d.OnHold = 0 AND ld.OnHold = 0 AND loc.OnHold = 0
                     AND d.OrderDetID = 0 AND d.FBODetID = 0
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumAvailableWT,
       MAX(d.TransDate) AS TransDate,
       loc.LocationName,
       loc.LocationType
  FROM tblLogDetDet d
  JOIN tblLogDet ld
    ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID AND ld.ProductCatID = d.ProductCatID
  JOIN tblLog l ON l.LogID = ld.LogID
  JOIN tblLocation loc ON loc.LocationID = d.LocationID
 WHERE ld.SumOnHand > 0
 GROUP BY d.WarehouseID, d.ProductID, d.ProductCatID, d.LocationID, loc.LocationName,
          loc.LocationType;
