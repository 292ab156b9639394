-- qryInvByWHSE2 (per warehouse, product and category) and qryInvByProduct2 (per product and
-- category over all warehouses): pick and bulk stock over placement rows not picked up of every
-- receipt header but pre-receipts. A placement row joins its receipt line on the line's whole
-- key, so a receipt holding one product in two categories is not counted twice. Per warehouse,
-- the pick quantity leaves out stock on hold and committed stock is what order lines hold; over
-- all warehouses food boxes' stock is committed too.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT {{#warehouse}}d.WarehouseID, {{/warehouse}}d.ProductID, d.ProductCatID,
{{#warehouse}}       SUM(CASE WHEN loc.LocationType = 'Pick'
                     AND d.OnHold = 0 AND ld.OnHold = 0 AND loc.OnHold = 0
                THEN d.Quantity ELSE 0 END) AS InPick,
{{/warehouse}}{{^warehouse}}       SUM(CASE WHEN loc.LocationType = 'Pick'
                THEN d.Quantity ELSE 0 END) AS InPick,
{{/warehouse}}       SUM(CASE WHEN loc.LocationType = 'BULK' THEN d.Quantity ELSE 0 END) AS InBulk,
{{#warehouse}}       SUM(CASE WHEN d.OrderDetID <> 0 THEN d.Quantity ELSE 0 END) AS Committed,
       p.ProductRef,
{{/warehouse}}{{^warehouse}}       SUM(CASE WHEN d.OrderDetID <> 0 OR d.FBODetID <> 0
                THEN d.Quantity ELSE 0 END) AS Committed,
{{/warehouse}}       SUM(CASE WHEN d.OnHold <> 0 OR ld.OnHold <> 0 OR loc.OnHold <> 0
                THEN d.Quantity ELSE 0 END) AS "On Hold",
       SUM(d.Quantity) AS "On Hand",
       SUM(CASE WHEN loc.LocationType = 'PICK' AND d.OrderDetID <> 0
                THEN d.Quantity ELSE 0 END) AS CommittedInPick,
{{#warehouse}}       SUM(CASE WHEN l.LogType = 'Receipt'
                     AND d.OnHold = 0 AND ld.OnHold = 0 AND loc.OnHold = 0
                     AND d.OrderDetID = 0 AND d.FBODetID = 0
                THEN d.Quantity ELSE 0 END) AS SumAvailable,
{{/warehouse}}       MAX(CASE WHEN loc.LocationType = 'PICK' AND d.OrderDetID = 0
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
{{#warehouse}}       , p.ProductName
{{/warehouse}}  FROM tblLogDetDet d
  JOIN tblLocation loc ON loc.LocationID = d.LocationID
  JOIN tblProduct p ON p.ProductID = d.ProductID
  JOIN tblLogDet ld
    ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID AND ld.ProductCatID = d.ProductCatID
  JOIN tblLog l ON l.LogID = d.LogID
 WHERE d.PickedUp IS NULL
   AND l.LogType <> 'PreReceipt'
 GROUP BY {{#warehouse}}d.WarehouseID, {{/warehouse}}d.ProductID, d.ProductCatID{{#warehouse}},
          p.ProductRef, p.ProductName{{/warehouse}};
