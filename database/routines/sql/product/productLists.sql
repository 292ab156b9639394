-- {{NAME}}: the product lists. procProductProducts holds the active products without stock
-- figures; the three lists with them (procProductsCombined the active products,
-- procProductInactive the inactive ones, procProductProduct one product by its key) differ
-- only in which products they hold.
-- Code look-ups are outer joins: a product without a type, storage code, unit or
-- nutrition row is listed with a null name.
-- Call: SELECT * FROM procProductProducts(), procProductsCombined(), procProductInactive(),
-- procProductProduct(product)
CREATE OR REPLACE FUNCTION {{NAME}}({{PARAMETERS}})
RETURNS TABLE (
    ProductID integer, ProductRef citext, ProductName citext, ProductCatID integer,
    ProductCatName citext, {{TYPE_HEADING}} citext, StorageID citext, ClassID citext,
    ReorderPoint integer, "Qty Per Pallet" integer, UnitMeasureName citext,
    LastShipped timestamp(3), Packing citext, UnitWeight double precision, Storage citext,
    MixedProduct smallint, NutritionDescription citext{{#stock}},
    "On Hand" bigint, "On Hold" bigint, Committed bigint, "On Alloc" bigint,
    "On Order NC" bigint, Available bigint, "On Hand Weight" double precision,
    "On Hold Weight" double precision, "Committed Weight" double precision,
    "On Alloc Weight" double precision, "On Order NC Weight" double precision,
    "Available Weight" double precision{{/stock}})
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT p.ProductID, p.ProductRef, p.ProductName, p.ProductCatID, cat.ProductCatName,
       ptype.CodeName, p.StorageID, p.ClassID, p.ReorderPoint,
       CASE WHEN p.HIValue <> 0 THEN p.QtyPerPallet * p.HIValue ELSE p.QtyPerPallet END,
       um.UnitMeasureName, p.LastShipped, p.Packing, p.UnitWeight, storage.CodeName,
       p.MixedProduct, n.NutritionDescription{{#stock}},
       t."On Hand", t."On Hold", t.Committed, t."On Alloc", t."On Order NC",
       t."On Hand" - (t."On Hold" + t.Committed + t."On Alloc" + t."On Order NC"),
       t."On Hand Weight", t."On Hold Weight", t."Committed Weight", t."On Alloc Weight",
       t."On Order NC Weight",
       t."On Hand Weight" - (t."On Hold Weight" + t."Committed Weight" + t."On Alloc Weight"
                             + t."On Order NC Weight"){{/stock}}
  FROM tblProduct p
{{#stock}}  JOIN qryProductTotals t ON t.ProductID = p.ProductID
{{/stock}}  LEFT JOIN tblUnitMeasure um ON um.UnitMeasureID = p.UnitMeasureID
  LEFT JOIN tblProductCat cat ON cat.ProductCatID = p.ProductCatID
  LEFT JOIN tblCode ptype ON ptype.CodeTypeID = 'PrSecHar' AND ptype.CodeID = p.SecHarvType
  LEFT JOIN tblCode storage ON storage.CodeTypeID = 'PrStr' AND storage.CodeID = p.StorageID
  LEFT JOIN tblNutrition n ON n.NutritionID = p.NutritionID
 WHERE {{PRODUCTS}}
$$;
