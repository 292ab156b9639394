-- qryGet_WeightProduct: the weight of one unit of each product, to 4 places. A mixed product
-- weighs the average of its stock not picked up, but never more than its UnitWeight. The
-- picked-up test stands in the WHERE clause: a product without placement rows keeps one row,
-- one whose rows are all picked up has none.
CREATE OR REPLACE VIEW qryGet_WeightProduct AS
SELECT p.ProductID,
       ROUND(CASE WHEN p.MixedProduct = 0 THEN p.UnitWeight
                  WHEN SUM(d.Quantity) <= 0 THEN p.UnitWeight
                  WHEN SUM(d.Quantity) > 0
                      THEN LEAST(p.UnitWeight, SUM(d.Quantity * d.Weight) / SUM(d.Quantity))
             END::numeric, 4)::double precision AS Weight
  FROM tblProduct p
  LEFT JOIN tblLogDetDet d ON d.ProductID = p.ProductID
 WHERE d.PickedUp IS NULL
 GROUP BY p.ProductID, p.MixedProduct, p.UnitWeight;
