-- qryInvByWHSE: stock per warehouse, product and category from the receipt lines' stored sums
-- (groups with stock on hand only), and the finished food boxes of each warehouse.
CREATE OR REPLACE VIEW qryInvByWHSE AS
SELECT l.WarehouseID, w.WarehouseName, ld.ProductID, ld.ProductCatID,
       SUM(COALESCE(ld.QuantityRequested, 0)) AS "Requested Qty",
       SUM(CASE WHEN l.LogType = 'PreReceipt' THEN COALESCE(ld.QuantityReceived, 0) ELSE 0 END)
           AS "On PreReceipt",
       SUM(CASE WHEN l.LogType = 'PreReceipt' THEN 0 ELSE COALESCE(ld.QuantityReceived, 0) END)
           AS "Received Qty",
       SUM(CASE WHEN l.LogType = 'PreReceipt' THEN 0 ELSE COALESCE(ld.SumOnHand, 0) END)
           AS "On Hand",
       SUM(CASE WHEN l.LogType = 'PreReceipt' THEN 0 ELSE COALESCE(ld.SumCommitted, 0) END)
           AS Committed,
       SUM(CASE WHEN l.LogType = 'PreReceipt' THEN 0 ELSE COALESCE(ld.SumOnHold, 0) END)
           AS "On Hold"
  FROM tblLogDet ld
  JOIN tblLog l ON l.LogID = ld.LogID
  JOIN tblWarehouse w ON w.WarehouseID = l.WarehouseID
 GROUP BY l.WarehouseID, w.WarehouseName, ld.ProductID, ld.ProductCatID
HAVING SUM(CASE WHEN l.LogType = 'PreReceipt' THEN 0 ELSE COALESCE(ld.SumOnHand, 0) END) > 0
UNION
-- Boxes committed to an agency order count once that order is picked complete; boxes of no
-- agency order count while the food-box order has boxes left to ship.
SELECT f.WarehouseID, w.WarehouseName, p.ProductID, p.ProductCatID,
       SUM(fi.Quantity), 0, 0, SUM(fi.Quantity),
       SUM(CASE WHEN fi.OrderDetID <> 0 THEN fi.Quantity ELSE 0 END), 0
  FROM tblFoodBoxInv fi
  JOIN tblFBO f ON f.FBOID = fi.FBOID
  JOIN tblWarehouse w ON w.WarehouseID = f.WarehouseID
  JOIN tblProduct p ON p.ProductID = f.ParentProductID
  LEFT JOIN tblOrderDet od ON od.OrderDetID = fi.OrderDetID
  LEFT JOIN tblOrder o ON o.OrderID = od.OrderID
 WHERE (o.PickedUp = 0 AND o.PickedCompleteDate IS NOT NULL)
    OR (o.OrderRef IS NULL AND f.OrderQuantity > f.ShippedQuantity)
 GROUP BY f.WarehouseID, w.WarehouseName, p.ProductID, p.ProductCatID;
