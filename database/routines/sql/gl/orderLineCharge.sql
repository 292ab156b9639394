-- qryGLOrderPurchCost and qryGLOrderSvcFee: purchase cost or service fees of order lines
-- ({{AMOUNT}} and {{POSTED}} of the line, booked to the category's {{ACCOUNT}}), on the
-- receivables account of the pick-up warehouse when the order has one.
-- Row layout of every general-ledger line view: a row's amount still to post is Original
-- less Posted; it is credited to GLAcct and debited to ARInvAcct (a negative amount the other
-- way round). {{VIEW}} is the to-post view or its posted twin; its order lines are those of
-- orderLines under its row test.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT x.OrderID AS MainID, x.OrderRef AS MainRef, x.OrderType AS MainType,
       'AR'::citext AS BalType, x.PostToGLDate AS GLDate, {{REC_TYPE}}::citext AS RecType,
       SUM(COALESCE(x.{{AMOUNT}}, 0)) AS Original, SUM(COALESCE(x.{{POSTED}}, 0)) AS Posted,
       CASE WHEN g.WarehouseID IS NOT NULL THEN g.{{ACCOUNT}} ELSE cat.{{ACCOUNT}} END
           AS GLAcct,
       x.ARAcct AS ARInvAcct, p.ProductRef || ' : ' || p.ProductName AS DetailItem,
       1 AS PrintOrder, x.EffWarehouseID AS WarehouseID, cat.Purchased,
       x.AgencyRef AS Ref, x.AgencyName AS Name, x.OKPost
  FROM ({{ORDER_LINES}}) x
  JOIN tblProductCat cat ON cat.ProductCatID = x.ProductCatID
  JOIN tblProduct p ON p.ProductID = x.ProductID
  LEFT JOIN LATERAL (
        SELECT gl.WarehouseID, gl.{{ACCOUNT}}
          FROM tblProductCatWhGL gl
         WHERE gl.ProductCatID = x.ProductCatID AND gl.WarehouseID = x.EffWarehouseID
         LIMIT 1) g ON true
 GROUP BY x.OrderID, x.OrderRef, x.OrderType, x.PostToGLDate,
          CASE WHEN g.WarehouseID IS NOT NULL THEN g.{{ACCOUNT}} ELSE cat.{{ACCOUNT}} END,
          x.ARAcct,
          p.ProductRef || ' : ' || p.ProductName, x.EffWarehouseID, cat.Purchased, x.AgencyRef,
          x.AgencyName, x.OKPost;
