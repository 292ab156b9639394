-- qryGLInvOrdered: value of product shipped on orders, negated: out of inventory into cost of
-- goods, on the order's own warehouse (a warehouse account that is empty falls back to the
-- category's).
-- Lines take part when their category is purchased and the settings row keeps inventory in
-- the ledger, or the category is donated and the settings row posts donated product; both
-- options are read at query time.
-- Row layout of every general-ledger line view: a row's amount still to post is Original
-- less Posted; it is credited to GLAcct and debited to ARInvAcct (a negative amount the other
-- way round). {{VIEW}} is the to-post view or its posted twin; its order lines are those of
-- orderLines under its row test.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT x.OrderID AS MainID, x.OrderRef AS MainRef, x.OrderType AS MainType,
       'Inventory'::citext AS BalType, x.PostToGLDate AS GLDate, 'Ordered'::citext AS RecType,
       SUM(COALESCE(x.SumInventory, 0)) * -1 AS Original,
       SUM(COALESCE(x.GLPostedInventory, 0)) * -1 AS Posted,
       COALESCE(g.GLCOGS, cat.GLCOGS) AS GLAcct,
       COALESCE(g.GLInventory, cat.GLInventory) AS ARInvAcct,
       p.ProductRef || ' : ' || p.ProductName AS DetailItem, 9 AS PrintOrder, x.WarehouseID,
       cat.Purchased, x.AgencyRef AS Ref, x.AgencyName AS Name, x.OkPost
  FROM ({{ORDER_LINES}}) x
  JOIN tblProductCat cat ON cat.ProductCatID = x.ProductCatID
  JOIN tblProduct p ON p.ProductID = x.ProductID
  LEFT JOIN LATERAL (
        SELECT gl.GLCOGS, gl.GLInventory
          FROM tblProductCatWhGL gl
         WHERE gl.ProductCatID = x.ProductCatID AND gl.WarehouseID = x.WarehouseID
         LIMIT 1) g ON true
 WHERE ((cat.Purchased <> 0 AND EXISTS (SELECT 1 FROM tblFoodBank fb WHERE fb.UseGLInventory <> 0))
        OR (cat.Purchased = 0 AND EXISTS (SELECT 1 FROM tblFoodBank fb WHERE fb.PostDonated <> 0)))
 GROUP BY x.OrderID, x.OrderRef, x.OrderType, x.PostToGLDate,
          COALESCE(g.GLCOGS, cat.GLCOGS), COALESCE(g.GLInventory, cat.GLInventory),
          p.ProductRef || ' : ' || p.ProductName, x.WarehouseID, cat.Purchased, x.AgencyRef,
          x.AgencyName, x.OkPost;
