-- qryGLInvReceived: value of product received on receipts, into inventory against accrued
-- payables.
-- Lines take part when their category is purchased and the settings row keeps inventory in
-- the ledger, or the category is donated and the settings row posts donated product; both
-- options are read at query time.
-- Row layout of every general-ledger line view: a row's amount still to post is Original
-- less Posted; it is credited to GLAcct and debited to ARInvAcct (a negative amount the other
-- way round). {{VIEW}} is the to-post view or its posted twin, {{ROW_CONDITION}} the row test.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT l.LogID AS MainID, l.LogRef AS MainRef, l.LogType AS MainType,
       'Inventory'::citext AS BalType, ld.ReceivedDate AS GLDate, 'Receipts'::citext AS RecType,
       SUM(COALESCE(ld.SumPCost, 0)) AS Original,
       SUM(COALESCE(ld.GLPostedInventory, 0)) AS Posted,
       CASE WHEN g.WarehouseID IS NOT NULL THEN g.AccruedPayable ELSE cat.AccruedPayable END
           AS GLAcct,
       CASE WHEN g.WarehouseID IS NOT NULL THEN g.GLInventory ELSE cat.GLInventory END
           AS ARInvAcct,
       p.ProductRef || ' : ' || p.ProductName AS DetailItem, 8 AS PrintOrder, l.WarehouseID,
       cat.Purchased, dn.DonorRef AS Ref, dn.DonorName AS Name, l.PrintedReceipt AS OkPost
  FROM tblLogDet ld
  JOIN tblLog l ON l.LogID = ld.LogID
  JOIN tblWarehouse w ON w.WarehouseID = l.WarehouseID
  JOIN tblDonor dn ON dn.DonorID = l.DonorID
  JOIN tblProduct p ON p.ProductID = ld.ProductID
  JOIN tblProductCat cat ON cat.ProductCatID = ld.ProductCatID
  LEFT JOIN LATERAL (
        SELECT gl.WarehouseID, gl.AccruedPayable, gl.GLInventory
          FROM tblProductCatWhGL gl
         WHERE gl.ProductCatID = ld.ProductCatID AND gl.WarehouseID = l.WarehouseID
         LIMIT 1) g ON true
 WHERE ((cat.Purchased <> 0 AND EXISTS (SELECT 1 FROM tblFoodBank fb WHERE fb.UseGLInventory <> 0))
        OR (cat.Purchased = 0 AND EXISTS (SELECT 1 FROM tblFoodBank fb WHERE fb.PostDonated <> 0)))
   AND {{ROW_CONDITION}}
 GROUP BY l.LogID, l.LogRef, l.LogType, ld.ReceivedDate,
          CASE WHEN g.WarehouseID IS NOT NULL THEN g.AccruedPayable ELSE cat.AccruedPayable END,
          CASE WHEN g.WarehouseID IS NOT NULL THEN g.GLInventory ELSE cat.GLInventory END,
          p.ProductRef || ' : ' || p.ProductName, l.WarehouseID, cat.Purchased, dn.DonorRef,
          dn.DonorName, l.PrintedReceipt;
