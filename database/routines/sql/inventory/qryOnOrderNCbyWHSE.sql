-- qryOnOrderNCbyWHSE: the open, uncommitted order quantity per order warehouse and product,
-- with the part on released and on selected orders not yet picked complete. Products whose open
-- lines are all committed keep their row (with 0 not committed): the replenishment list joins
-- its orders to this view, and committed stock is what has to stand on the pick locations.
CREATE OR REPLACE VIEW qryOnOrderNCbyWHSE AS
SELECT o.WarehouseID, od.ProductID, od.ProductCatID,
       COALESCE(SUM(od.Quantity) FILTER (WHERE nc.Open), 0) AS OnOrderNC,
       COALESCE(SUM(od.SumWeight) FILTER (WHERE nc.Open), 0) AS OnOrderNCWeight,
       COALESCE(SUM(CASE WHEN o.ReleasedDate IS NOT NULL AND o.PickedCompleteDate IS NULL
                         THEN od.Quantity ELSE 0 END) FILTER (WHERE nc.Open), 0)
           AS OnOrderNCReleased,
       COALESCE(SUM(CASE WHEN o.SelectedDate IS NOT NULL AND o.PickedCompleteDate IS NULL
                         THEN od.Quantity ELSE 0 END) FILTER (WHERE nc.Open), 0)
           AS OnOrderNCSelected
  FROM tblOrderDet od
  JOIN tblOrder o ON o.OrderID = od.OrderID
 CROSS JOIN LATERAL (
       SELECT NOT EXISTS (SELECT 1 FROM tblLogDetDet d WHERE d.OrderDetID = od.OrderDetID)
           AS Open) nc
 WHERE o.OrderType <> 'CreditMemo'
   AND o.PickedUp = 0
   AND od.Quantity <> 0
 GROUP BY o.WarehouseID, od.ProductID, od.ProductCatID;
