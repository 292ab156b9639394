-- qryLogQtyByLogIDProductID: placed quantity and weight per product and receipt, over every
-- placement row, picked up or not.
CREATE OR REPLACE VIEW qryLogQtyByLogIDProductID AS
SELECT d.ProductID, d.LogID, SUM(d.Quantity) AS Qty, SUM(d.Weight * d.Quantity) AS Weight
  FROM tblLogDetDet d
 GROUP BY d.ProductID, d.LogID;
