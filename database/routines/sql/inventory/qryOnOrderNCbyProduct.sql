-- qryOnOrderNCbyProduct: quantity and weight on open order lines that no placement row carries
-- yet (credit memos and picked-up orders never count), per product and category.
CREATE OR REPLACE VIEW qryOnOrderNCbyProduct AS
SELECT od.ProductID, od.ProductCatID, SUM(od.Quantity) AS OnOrderNC,
       SUM(od.SumWeight) AS OnOrderNCWeight
  FROM tblOrderDet od
  JOIN tblOrder o ON o.OrderID = od.OrderID
 WHERE o.OrderType <> 'CreditMemo'
   AND o.PickedUp = 0
   AND od.Quantity <> 0
   AND NOT EXISTS (SELECT 1 FROM tblLogDetDet d WHERE d.OrderDetID = od.OrderDetID)
 GROUP BY od.ProductID, od.ProductCatID;
