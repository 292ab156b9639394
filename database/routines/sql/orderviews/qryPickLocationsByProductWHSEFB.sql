-- qryPickLocationsByProductWHSEFB: every location holding finished food boxes not committed
-- to an order line, per box product and warehouse.
CREATE OR REPLACE VIEW qryPickLocationsByProductWHSEFB AS
SELECT DISTINCT f.ParentProductID AS ProductID, f.WarehouseID, loc.LocationName,
       loc.LocationType, loc.LocationID
  FROM tblFoodBoxInv fi
  JOIN tblLocation loc ON loc.LocationID = fi.LocationID
  JOIN tblFBO f ON f.FBOID = fi.FBOID
 WHERE fi.OrderDetID = 0;
