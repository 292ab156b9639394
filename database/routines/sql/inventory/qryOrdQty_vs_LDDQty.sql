-- qryOrdQty_vs_LDDQty: lines of picked-complete orders whose quantity differs from the sum of
-- the placement rows that carry them.
CREATE OR REPLACE VIEW qryOrdQty_vs_LDDQty AS
SELECT od.OrderDetID, od.OrderID, od.ProductID, od.ProductCatID, od.Quantity AS OrdQty,
       COALESCE(SUM(d.Quantity), 0) AS LDDQty, o.OrderRef, p.ProductRef
  FROM tblOrderDet od
  JOIN tblOrder o ON o.OrderID = od.OrderID
  LEFT JOIN tblLogDetDet d ON d.OrderDetID = od.OrderDetID
  LEFT JOIN tblProduct p ON p.ProductID = od.ProductID
 WHERE o.PickedCompleteDate IS NOT NULL
 GROUP BY od.OrderDetID, od.OrderID, od.ProductID, od.ProductCatID, od.Quantity, o.OrderRef,
          p.ProductRef
HAVING od.Quantity <> COALESCE(SUM(d.Quantity), 0);
