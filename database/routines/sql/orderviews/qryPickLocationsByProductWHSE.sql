-- qryPickLocationsByProductWHSE: the pick location of each product and warehouse with
-- stock available.
-- The pick location is the first free placement row of the product in the warehouse that
-- is neither on hold by its receipt line or location nor on a pre-receipt, ranked by location
-- type descending (receiving, pick, bulk), then expiry date descending with undated stock
-- after every dated one, then received date, then pallet.
CREATE OR REPLACE VIEW qryPickLocationsByProductWHSE AS
SELECT q.ProductID, q.WarehouseID, pick.LocationName, pick.LocationType, pick.LocationID
  FROM (SELECT DISTINCT s.WarehouseID, s.ProductID
          FROM qryInvByWHSEloc s
         WHERE s.SumAvailable > 0) q
  LEFT JOIN LATERAL (
        SELECT loc.LocationName, loc.LocationType, loc.LocationID, c.PalletID
          FROM tblLogDetDet c
          JOIN tblLogDet cld
            ON cld.LogID = c.LogID AND cld.ProductID = c.ProductID
               AND cld.ProductCatID = c.ProductCatID
          JOIN tblLocation loc ON loc.LocationID = c.LocationID
          JOIN tblLog cl ON cl.LogID = c.LogID
         WHERE c.WarehouseID = q.WarehouseID AND c.ProductID = q.ProductID
           AND c.Quantity > 0 AND c.PickedUp IS NULL
           AND c.OrderDetID = 0 AND c.FBODetID = 0
           AND cld.OnHold = 0 AND loc.OnHold = 0
           AND cl.LogType <> 'PreReceipt'
         ORDER BY loc.LocationType DESC, cld.ExpireDate DESC NULLS LAST,
                  cld.ReceivedDate, c.PalletID
         LIMIT 1) pick ON true;
