-- The open, uncommitted order quantity and weight: per order warehouse and product
-- (qryOnOrderNCbyWHSE), with the part on released and on selected orders not yet picked
-- complete; or per order and product with the order's dates, agency and warehouse
-- (qryOnOrderNCbyWHSEorder, perOrder). Groups whose open lines are all committed keep their row
-- (with 0 not committed): the replenishment list reads its orders from these views, and
-- committed stock is what has to stand on the pick locations.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT {{#perOrder}}o.AgencyID, o.OrderID, {{/perOrder}}o.WarehouseID, od.ProductID, od.ProductCatID,{{#perOrder}} o.OrderRef,
       o.ReviewedDate, o.PickUpDate AS PickupDate, o.SelectedDate, o.PickedCompleteDate,
       o.ReleasedDate, a.AgencyRef, a.AgencyName, w.WarehouseName,{{/perOrder}}
       COALESCE(SUM(od.Quantity) FILTER (WHERE nc.Open), 0) AS OnOrderNC,
       COALESCE(SUM(od.SumWeight) FILTER (WHERE nc.Open), 0) AS OnOrderNCWeight{{^perOrder}},
       COALESCE(SUM(CASE WHEN o.ReleasedDate IS NOT NULL AND o.PickedCompleteDate IS NULL
                         THEN od.Quantity ELSE 0 END) FILTER (WHERE nc.Open), 0)
           AS OnOrderNCReleased,
       COALESCE(SUM(CASE WHEN o.SelectedDate IS NOT NULL AND o.PickedCompleteDate IS NULL
                         THEN od.Quantity ELSE 0 END) FILTER (WHERE nc.Open), 0)
           AS OnOrderNCSelected{{/perOrder}}
  FROM tblOrderDet od
  JOIN tblOrder o ON o.OrderID = od.OrderID{{#perOrder}}
  LEFT JOIN tblAgency a ON a.AgencyID = o.AgencyID
  LEFT JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID{{/perOrder}}
 CROSS JOIN LATERAL (
       SELECT NOT EXISTS (SELECT 1 FROM tblLogDetDet d WHERE d.OrderDetID = od.OrderDetID)
           AS Open) nc
 WHERE o.OrderType <> 'CreditMemo'
   AND o.PickedUp = 0
   AND od.Quantity <> 0
 GROUP BY {{#perOrder}}o.AgencyID, o.OrderID, {{/perOrder}}o.WarehouseID, od.ProductID, od.ProductCatID{{#perOrder}}, o.OrderRef,
          o.ReviewedDate, o.PickUpDate, o.SelectedDate, o.PickedCompleteDate, o.ReleasedDate,
          a.AgencyRef, a.AgencyName, w.WarehouseName{{/perOrder}};
