-- procProductProductsKELM: the active products with their alternate identifiers (one row per
-- alternate), for KELM sites.
-- Call: SELECT * FROM procProductProductsKELM()
CREATE OR REPLACE FUNCTION procProductProductsKELM()
RETURNS TABLE (
    ProductID integer, ProductRef citext, ProductName citext, ProductCatID integer,
    "Category Name" citext, StorageID citext, ClassID citext, ReorderPoint integer,
    "Qty Per Pallet" integer, UnitMeasureName citext, LastShipped timestamp(3),
    Packing citext, UnitWeight double precision, Voltage citext, "UN Commodity No" citext,
    "UN Commodity" citext)
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT DISTINCT p.ProductID, p.ProductRef, p.ProductName, p.ProductCatID, cat.ProductCatName,
       p.StorageID, p.ClassID, p.ReorderPoint,
       CASE WHEN p.HIValue <> 0 THEN p.QtyPerPallet * p.HIValue ELSE p.QtyPerPallet END,
       um.UnitMeasureName, p.LastShipped, p.Packing, p.UnitWeight, storage.CodeName,
       alt.ProductAltID, alt.Description
  FROM tblProduct p
  LEFT JOIN tblProductCat cat ON cat.ProductCatID = p.ProductCatID
  LEFT JOIN tblProductAlt alt ON alt.ProductID = p.ProductID
  LEFT JOIN tblUnitMeasure um ON um.UnitMeasureID = p.UnitMeasureID
  LEFT JOIN tblCode storage ON storage.CodeTypeID = 'PrStr' AND storage.CodeID = p.StorageID
 WHERE p.Inactive = 0
$$;
