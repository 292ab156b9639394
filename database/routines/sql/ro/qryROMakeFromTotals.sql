-- qryROMakeFromTotals: the recurring-order totals resolved through the ordered products' bills
-- of materials: one row per ordered product without a bill, else one per bill line and
-- product that can fill it. A filling product made from a larger one is counted in cases of
-- that product: the case factor is how many components one make-from unit yields (its weight
-- over the component's, rounded down); a factor of 0 (unknown or too light a make-from
-- product) gives 0 cases rather than failing the whole view.
CREATE OR REPLACE VIEW qryROMakeFromTotals AS
SELECT op.ProductRef,
       CASE WHEN b.BOMDetID IS NULL THEN op.ProductRef
            WHEN b.MakeFromID IS NULL THEN b.ComponentRef
            ELSE b.MakeFromRef END AS MakeFromProductRef,
       CASE WHEN b.BOMDetID IS NULL THEN t.ProductID
            WHEN b.MakeFromID IS NULL THEN b.ComponentID
            ELSE b.MakeFromID END AS MakeFromProductID,
       CASE WHEN b.BOMDetID IS NULL THEN t.OrderQuantity
            ELSE t.OrderQuantity * b.QuantityPer END AS QuantityRequired,
       CASE WHEN b.BOMDetID IS NULL THEN t.OrderQuantity::double precision
            WHEN b.MakeFromID IS NULL THEN (t.OrderQuantity * b.QuantityPer)::double precision
            WHEN b.CaseFactor > 0 THEN (t.OrderQuantity * b.QuantityPer)::double precision
                                       / b.CaseFactor
            ELSE 0 END AS CasesRequired,
       CASE WHEN b.BOMDetID IS NULL OR b.MakeFromID IS NULL THEN 1
            ELSE b.CaseFactor END AS QtyPerCase,
       b.Priority,
       t.ProductID, t.WarehouseID, t.ROID, t.SchedLocatID
  FROM qryROProductTotals t
  LEFT JOIN tblProduct op ON op.ProductID = t.ProductID
  LEFT JOIN (
        SELECT bd.BOMDetID, bd.ParentProductID, bd.QuantityPer, x.Priority,
               comp.ProductID AS ComponentID, comp.ProductRef AS ComponentRef,
               mf.ProductID AS MakeFromID, mf.ProductRef AS MakeFromRef,
               COALESCE(CASE WHEN comp.UnitWeight > 0
                             THEN FLOOR(mf.UnitWeight / comp.UnitWeight) END, 0)::integer
                   AS CaseFactor
          FROM tblBOMDet bd
          JOIN tblBOMDetDet x ON x.BOMDetID = bd.BOMDetID
          JOIN tblProduct comp ON comp.ProductID = x.ProductID
          LEFT JOIN tblProduct mf ON mf.ProductID = x.MakeFromProductID) b
    ON b.ParentProductID = t.ProductID;
