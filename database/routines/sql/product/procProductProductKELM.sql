-- procProductProductKELM: one product for the product inquiry of KELM sites. Code look-ups
-- are outer joins, so a product without a unit, category or type is still shown.
-- Call: SELECT * FROM procProductProductKELM(product)
CREATE OR REPLACE FUNCTION procProductProductKELM(p_ProductID integer)
RETURNS TABLE (
    ProductID integer, ProductRef citext, ProductName citext, ProductCatID integer,
    ProductCatName citext, "Sub-Category" citext, StorageID citext, ClassID citext,
    ReorderPoint integer, QtyPerPallet integer, UnitMeasureName citext,
    LastShipped timestamp(3), Packing citext, UnitWeight double precision)
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT p.ProductID, p.ProductRef, p.ProductName, p.ProductCatID, cat.ProductCatName,
       ptype.CodeName, p.StorageID, p.ClassID, p.ReorderPoint, p.QtyPerPallet,
       um.UnitMeasureName, p.LastShipped, p.Packing, p.UnitWeight
  FROM tblProduct p
  LEFT JOIN tblUnitMeasure um ON um.UnitMeasureID = p.UnitMeasureID
  LEFT JOIN tblProductCat cat ON cat.ProductCatID = p.ProductCatID
  LEFT JOIN tblCode ptype ON ptype.CodeTypeID = 'PrSecHar' AND ptype.CodeID = p.SecHarvType
 WHERE p.ProductID = $1
$$;
