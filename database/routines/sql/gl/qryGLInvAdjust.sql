-- qryGLInvAdjust: value of inventory adjustments whose reason posts to the ledger for the
-- adjustment's warehouse, against the reason's account. Adjustments of reason 99 are never
-- ready to post.
-- Lines take part when their category is purchased and the settings row keeps inventory in
-- the ledger, or the category is donated and the settings row posts donated product; both
-- options are read at query time.
-- Row layout of every general-ledger line view: a row's amount still to post is Original
-- less Posted; it is credited to GLAcct and debited to ARInvAcct (a negative amount the other
-- way round). {{VIEW}} is the to-post view or its posted twin, {{ROW_CONDITION}} the row test.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT l.LogID AS MainID, l.LogRef AS MainRef, l.LogType AS MainType,
       'Inventory'::citext AS BalType, LogAdjust.TransDate AS GLDate,
       'Adjustment'::citext AS RecType,
       SUM(COALESCE(LogAdjust.SumPurchaseCost, 0)) AS Original,
       SUM(COALESCE(LogAdjust.PostedPurchaseCost, 0)) AS Posted,
       LogAdjust.GLAcct,
       CASE WHEN g.WarehouseID IS NOT NULL THEN g.GLInventory ELSE cat.GLInventory END
           AS ARInvAcct,
       p.ProductRef || ' : ' || p.ProductName AS DetailItem, 10 AS PrintOrder, l.WarehouseID,
       cat.Purchased, dn.DonorRef AS Ref, dn.DonorName AS Name,
       (CASE WHEN LogAdjust.AdjReasonID = '99' THEN 0 ELSE l.PrintedReceipt END)::smallint
           AS OkPost
  FROM tblLog l
  JOIN (SELECT la.LogID, la.TransDate, la.SumPurchaseCost, la.PostedPurchaseCost,
               la.AdjReasonID, la.ProductCatID, la.ProductID, c.CodeName, x.GLAcct
          FROM tblCodeXGLAcct x
          JOIN tblCode c
            ON c.CodeTypeID = x.CodeTypeID AND c.CodeID = x.CodeID AND c.CodeTypeID = 'AdjReason'
          JOIN tblLogAdjust la ON la.AdjReasonID = c.CodeID AND la.WarehouseID = x.WarehouseID
         WHERE x.PostToGL <> 0) LogAdjust ON LogAdjust.LogID = l.LogID
  JOIN tblDonor dn ON dn.DonorID = l.DonorID
  JOIN tblProductCat cat ON cat.ProductCatID = LogAdjust.ProductCatID
  JOIN tblProduct p ON p.ProductID = LogAdjust.ProductID
  LEFT JOIN LATERAL (
        SELECT gl.WarehouseID, gl.GLInventory
          FROM tblProductCatWhGL gl
         WHERE gl.ProductCatID = LogAdjust.ProductCatID AND gl.WarehouseID = l.WarehouseID
         LIMIT 1) g ON true
 WHERE ((cat.Purchased <> 0 AND EXISTS (SELECT 1 FROM tblFoodBank fb WHERE fb.UseGLInventory <> 0))
        OR (cat.Purchased = 0 AND EXISTS (SELECT 1 FROM tblFoodBank fb WHERE fb.PostDonated <> 0)))
   AND {{ROW_CONDITION}}
 GROUP BY l.LogID, l.LogRef, l.LogType, LogAdjust.TransDate, LogAdjust.GLAcct,
          CASE WHEN g.WarehouseID IS NOT NULL THEN g.GLInventory ELSE cat.GLInventory END,
          p.ProductRef || ' : ' || p.ProductName, l.WarehouseID, cat.Purchased, dn.DonorRef,
          dn.DonorName,
          (CASE WHEN LogAdjust.AdjReasonID = '99' THEN 0 ELSE l.PrintedReceipt END)::smallint;
