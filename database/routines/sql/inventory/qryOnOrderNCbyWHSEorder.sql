-- qryOnOrderNCbyWHSEorder: the open, uncommitted order quantity per order and product.
CREATE OR REPLACE VIEW qryOnOrderNCbyWHSEorder AS
SELECT o.AgencyID, o.OrderID, o.WarehouseID, od.ProductID, od.ProductCatID, o.OrderRef,
       o.ReviewedDate, o.PickUpDate AS PickupDate, o.SelectedDate, o.PickedCompleteDate,
       o.ReleasedDate, a.AgencyRef, a.AgencyName, w.WarehouseName,
       SUM(od.Quantity) AS OnOrderNC, SUM(od.SumWeight) AS OnOrderNCWeight
  FROM tblOrderDet od
  JOIN tblOrder o ON o.OrderID = od.OrderID
  LEFT JOIN tblAgency a ON a.AgencyID = o.AgencyID
  LEFT JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
 WHERE o.OrderType <> 'CreditMemo'
   AND o.PickedUp = 0
   AND od.Quantity <> 0
   AND NOT EXISTS (SELECT 1 FROM tblLogDetDet d WHERE d.OrderDetID = od.OrderDetID)
 GROUP BY o.AgencyID, o.OrderID, o.WarehouseID, od.ProductID, od.ProductCatID, o.OrderRef,
          o.ReviewedDate, o.PickUpDate, o.SelectedDate, o.PickedCompleteDate, o.ReleasedDate,
          a.AgencyRef, a.AgencyName, w.WarehouseName;
