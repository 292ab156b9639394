-- qryProductTotals: stock figures per product (once per category combination of its stock and
-- open lines); a product without stock, open lines or allocations shows 0 everywhere.
CREATE OR REPLACE VIEW qryProductTotals AS
SELECT p.ProductID,
       COALESCE(i."On Hand", 0) AS "On Hand",
       COALESCE(i."On Hold", 0) AS "On Hold",
       COALESCE(i.Committed, 0) AS Committed,
       COALESCE(a.OnAlloc, 0) AS "On Alloc",
       COALESCE(n.OnOrderNC, 0) AS "On Order NC",
       COALESCE(i.SumOnHandWeight, 0) AS "On Hand Weight",
       COALESCE(i.SumOnHoldWeight, 0) AS "On Hold Weight",
       COALESCE(i.SumCommittedWeight, 0) AS "Committed Weight",
       COALESCE(a.OnAllocWeight, 0) AS "On Alloc Weight",
       COALESCE(n.OnOrderNCWeight, 0) AS "On Order NC Weight"
  FROM tblProduct p
  LEFT JOIN qryOnOrderNCbyProduct n ON n.ProductID = p.ProductID
  LEFT JOIN qryOnAllocbyProduct a ON a.ProductID = p.ProductID
  LEFT JOIN qryInvByProduct2 i ON i.ProductID = p.ProductID;
