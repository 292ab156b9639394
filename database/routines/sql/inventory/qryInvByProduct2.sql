-- qryInvByProduct2: pick and bulk stock per product and category over all warehouses, over
-- placement rows not picked up of every receipt header but pre-receipts.
CREATE OR REPLACE VIEW qryInvByProduct2 AS
SELECT d.ProductID, d.ProductCatID,
       SUM(CASE WHEN loc.LocationType = 'Pick' THEN d.Quantity ELSE 0 END) AS InPick,
       SUM(CASE WHEN loc.LocationType = 'BULK' THEN d.Quantity ELSE 0 END) AS InBulk,
       SUM(CASE WHEN d.OrderDetID <> 0 OR d.FBODetID <> 0
                THEN d.Quantity ELSE 0 END) AS Committed,
       SUM(CASE WHEN d.OnHold <> 0 OR ld.OnHold <> 0 OR loc.OnHold <> 0
                THEN d.Quantity ELSE 0 END) AS "On Hold",
       SUM(d.Quantity) AS "On Hand",
       SUM(CASE WHEN loc.LocationType = 'PICK' AND d.OrderDetID <> 0
                THEN d.Quantity ELSE 0 END) AS CommittedInPick,
       MAX(CASE WHEN loc.LocationType = 'PICK' AND d.OrderDetID = 0
                THEN loc.LocationName END) AS CurrentPickLocation,
       MAX(CASE WHEN loc.LocationType = 'PICK' AND d.OrderDetID = 0
                THEN loc.LocationID END) AS CurrentPickLocationID,
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumOnHandWeight,
       SUM(CASE WHEN l.LogType = 'PreReceipt' AND d.PickedUp IS NULL
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumOnPreReceiptWeight,
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumCommittedWeight,
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                     AND d.PickedDate IS NOT NULL
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumPickedWeight,
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                     AND d.PickedDate IS NULL
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumNotPickedWeight,
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                     AND (d.OnHold <> 0 OR ld.OnHold <> 0 OR loc.OnHold <> 0)
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumOnHoldWeight,
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                     AND d.OnHold = 0 AND ld.OnHold = 0 AND loc.OnHold = 0
                     AND d.OrderDetID = 0 AND d.FBODetID = 0
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumAvailableWeight
  FROM tblLogDetDet d
  JOIN tblLocation loc ON loc.LocationID = d.LocationID
  JOIN tblProduct p ON p.ProductID = d.ProductID
  JOIN tblLogDet ld
    ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID AND ld.ProductCatID = d.ProductCatID
  JOIN tblLog l ON l.LogID = d.LogID
 WHERE d.PickedUp IS NULL
   AND l.LogType <> 'PreReceipt'
 GROUP BY d.ProductID, d.ProductCatID;
