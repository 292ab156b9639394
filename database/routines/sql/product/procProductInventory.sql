-- procProductInventory: stock on hand by receipt, product, category, warehouse, location,
-- pallet, product type and status (STOCK, or UnConfirmedOrder while a placement row is
-- committed to an order line), over placement rows not picked up of every receipt header but
-- pre-receipts. Code look-ups are outer joins, so no stock is hidden. The weight is rounded as
-- numeric: a half pound goes away from zero (262.5 lb shows 263), as on the order form.
-- Call: SELECT * FROM procProductInventory()
CREATE OR REPLACE FUNCTION procProductInventory()
RETURNS TABLE (
    LogRef citext, ProductRef citext, UnitWeight double precision, ProductName citext,
    ProductCatName citext, OnHand bigint, OnHandWeight double precision, LogID integer,
    ProductID integer, ProductCatID integer, WarehouseID integer, LocationName citext,
    LocationType citext, MixedProduct smallint, NutritionDescription citext,
    WarehouseName citext, Packing citext, Pallet integer, {{TYPE_HEADING}} citext,
    Status text)
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT l.LogRef, p.ProductRef, p.UnitWeight, p.ProductName, cat.ProductCatName,
       SUM(d.Quantity), ROUND(SUM(d.Quantity * d.Weight)::numeric)::double precision,
       ld.LogID, ld.ProductID, ld.ProductCatID, l.WarehouseID, loc.LocationName, loc.LocationType,
       p.MixedProduct, n.NutritionDescription, w.WarehouseName, p.Packing, d.PalletID,
       ptype.CodeName,
       CASE WHEN d.OrderDetID = 0 THEN 'STOCK' ELSE 'UnConfirmedOrder' END
  FROM tblLogDetDet d
  JOIN tblLogDet ld
    ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID AND ld.ProductCatID = d.ProductCatID
  JOIN tblLog l ON l.LogID = ld.LogID
  JOIN tblProduct p ON p.ProductID = ld.ProductID
  LEFT JOIN tblProductCat cat ON cat.ProductCatID = ld.ProductCatID
  LEFT JOIN tblLocation loc ON loc.LocationID = d.LocationID
  LEFT JOIN tblWarehouse w ON w.WarehouseID = l.WarehouseID
  LEFT JOIN tblCode ptype ON ptype.CodeTypeID = 'PrSecHar' AND ptype.CodeID = p.SecHarvType
  LEFT JOIN tblNutrition n ON n.NutritionID = p.NutritionID
 WHERE d.PickedUp IS NULL
   AND l.LogType <> 'PreReceipt'
 GROUP BY l.LogRef, p.ProductRef, p.UnitWeight, p.ProductName, cat.ProductCatName, ld.LogID,
          ld.ProductID, ld.ProductCatID, l.WarehouseID, loc.LocationName, loc.LocationType,
          p.MixedProduct, n.NutritionDescription, w.WarehouseName, p.Packing, d.PalletID,
          ptype.CodeName, CASE WHEN d.OrderDetID = 0 THEN 'STOCK' ELSE 'UnConfirmedOrder' END
$$;
