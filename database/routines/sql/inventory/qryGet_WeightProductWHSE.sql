-- qryGet_WeightProductWHSE: the weight of one unit per product and warehouse that have
-- placement rows, as Get_Weight gives it.
CREATE OR REPLACE VIEW qryGet_WeightProductWHSE AS
SELECT x.ProductID, x.WarehouseID, Get_Weight(x.ProductID, x.WarehouseID) AS Weight
  FROM (SELECT DISTINCT ProductID, WarehouseID FROM tblLogDetDet) x;
