-- qryOnOrderNCbyWHSE: the open, uncommitted order quantity per order warehouse and product,
-- with the part on released and on selected orders not yet picked complete.
CREATE OR REPLACE VIEW qryOnOrderNCbyWHSE AS
SELECT o.WarehouseID, od.ProductID, od.ProductCatID, SUM(od.Quantity) AS OnOrderNC,
       SUM(od.SumWeight) AS OnOrderNCWeight,
       SUM(CASE WHEN o.ReleasedDate IS NOT NULL AND o.PickedCompleteDate IS NULL
                THEN od.Quantity ELSE 0 END) AS OnOrderNCReleased,
       SUM(CASE WHEN o.SelectedDate IS NOT NULL AND o.PickedCompleteDate IS NULL
                THEN od.Quantity ELSE 0 END) AS OnOrderNCSelected
  FROM tblOrderDet od
  JOIN tblOrder o ON o.OrderID = od.OrderID
 WHERE o.OrderType <> 'CreditMemo'
   AND o.PickedUp = 0
   AND od.Quantity <> 0
   AND NOT EXISTS (SELECT 1 FROM tblLogDetDet d WHERE d.OrderDetID = od.OrderDetID)
 GROUP BY o.WarehouseID, od.ProductID, od.ProductCatID;
