-- qryPickLocations: the pick location of each order line whose product has stock in the
-- order's warehouse (a line with stock but no candidate has nulls); with perLine unset,
-- qryPickLocationsByProductWHSE: the pick location of each product and warehouse with stock
-- available.
-- The pick location is the first free placement row of the product in the warehouse that
-- is neither on hold by its receipt line or location nor on a pre-receipt, ranked by location
-- type descending (receiving, pick, bulk), then expiry date descending with undated stock
-- before every dated one (as if it expired later than any), then received date, then pallet.
CREATE OR REPLACE VIEW {{VIEW}} AS
{{#perLine}}SELECT od.OrderDetID, pick.LocationName, pick.LocationType, pick.PalletID
  FROM tblOrder o
  JOIN tblOrderDet od ON od.OrderID = o.OrderID
{{/perLine}}{{^perLine}}SELECT q.ProductID, q.WarehouseID, pick.LocationName, pick.LocationType,
       pick.LocationID
  FROM (SELECT DISTINCT s.WarehouseID, s.ProductID
          FROM qryInvByWHSEloc s
         WHERE s.SumAvailable > 0) q
{{/perLine}}  LEFT JOIN LATERAL (
        SELECT loc.LocationName, loc.LocationType, loc.LocationID, c.PalletID
          FROM tblLogDetDet c
          JOIN tblLogDet ld
            ON ld.LogID = c.LogID AND ld.ProductID = c.ProductID
               AND ld.ProductCatID = c.ProductCatID
          JOIN tblLocation loc ON loc.LocationID = c.LocationID
          JOIN tblLog cl ON cl.LogID = c.LogID
         WHERE c.WarehouseID = {{WAREHOUSE}} AND c.ProductID = {{PRODUCT}}
           AND c.Quantity > 0 AND c.PickedUp IS NULL
           AND c.OrderDetID = 0 AND c.FBODetID = 0
           AND ld.OnHold = 0 AND loc.OnHold = 0
           AND cl.LogType <> 'PreReceipt'
         ORDER BY loc.LocationType DESC, {{latestExpiryFirst}},
                  ld.ReceivedDate, c.PalletID
         LIMIT 1) pick ON true{{#perLine}}
 WHERE EXISTS (SELECT 1 FROM qryInvByWHSEloc q
                WHERE q.WarehouseID = o.WarehouseID AND q.ProductID = od.ProductID){{/perLine}};
