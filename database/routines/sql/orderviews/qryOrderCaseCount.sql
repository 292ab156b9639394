-- qryOrderCaseCount: cases per order, over lines whose product has a unit of measure; lines of
-- products distributed by the pound add nothing. Orders without such lines have no row.
CREATE OR REPLACE VIEW qryOrderCaseCount AS
SELECT od.OrderID,
       SUM(CASE WHEN um.DistributeByPound = 0 THEN od.Quantity ELSE 0 END) AS CaseCount
  FROM tblOrderDet od
  JOIN tblProduct p ON p.ProductID = od.ProductID
  JOIN tblUnitMeasure um ON um.UnitMeasureID = p.UnitMeasureID
 GROUP BY od.OrderID;
