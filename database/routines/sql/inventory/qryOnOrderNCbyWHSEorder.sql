-- qryOnOrderNCbyWHSEorder: every open order line group per order and product, with the quantity
-- and weight of its lines that have no stock committed yet. A fully committed line keeps its row
-- (with 0 not committed): the replenishment list reads the orders from here, and committed stock
-- is what has to stand on the pick locations.
CREATE OR REPLACE VIEW qryOnOrderNCbyWHSEorder AS
SELECT o.AgencyID, o.OrderID, o.WarehouseID, od.ProductID, od.ProductCatID, o.OrderRef,
       o.ReviewedDate, o.PickUpDate AS PickupDate, o.SelectedDate, o.PickedCompleteDate,
       o.ReleasedDate, a.AgencyRef, a.AgencyName, w.WarehouseName,
       COALESCE(SUM(od.Quantity) FILTER (WHERE nc.Open), 0) AS OnOrderNC,
       COALESCE(SUM(od.SumWeight) FILTER (WHERE nc.Open), 0) AS OnOrderNCWeight
  FROM tblOrderDet od
  JOIN tblOrder o ON o.OrderID = od.OrderID
  LEFT JOIN tblAgency a ON a.AgencyID = o.AgencyID
  LEFT JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
 CROSS JOIN LATERAL (
       SELECT NOT EXISTS (SELECT 1 FROM tblLogDetDet d WHERE d.OrderDetID = od.OrderDetID)
           AS Open) nc
 WHERE o.OrderType <> 'CreditMemo'
   AND o.PickedUp = 0
   AND od.Quantity <> 0
 GROUP BY o.AgencyID, o.OrderID, o.WarehouseID, od.ProductID, od.ProductCatID, o.OrderRef,
          o.ReviewedDate, o.PickUpDate, o.SelectedDate, o.PickedCompleteDate, o.ReleasedDate,
          a.AgencyRef, a.AgencyName, w.WarehouseName;
