-- qryLogAdjByLogIDProductID: adjusted quantity and weight per product and receipt, over the
-- adjustment rows that change either.
CREATE OR REPLACE VIEW qryLogAdjByLogIDProductID AS
SELECT a.ProductID, a.LogID, SUM(a.AdjQty) AS AdjQty, SUM(a.AdjWeight) AS AdjWeight
  FROM tblLogAdjust a
 WHERE a.AdjQty <> 0 OR a.AdjWeight <> 0
 GROUP BY a.ProductID, a.LogID;
