-- qryOrderDetULog: what each order line took from stock, by receipt donor, receipt type,
-- national category and nutrition, with its share of the line's service fee and purchase cost.
-- A food-box line is split into the components its placement rows hold, sharing the line's fee
-- and cost by weight. Credit-memo adjustments come back negated, one row each.
CREATE OR REPLACE VIEW qryOrderDetULog AS
SELECT od.OrderID, od.OrderDetID, od.ProductID AS ODProductID,
       CASE WHEN cat.ProductCatName = 'Food Box' THEN d.ProductID ELSE od.ProductID END
           AS ProductID,
       SUM(d.Quantity) AS SumQuantity,
       SUM(d.Weight * d.Quantity) AS SumWeight,
       SUM(CASE WHEN cat.UseDVPerPound <> 0 THEN d.Weight * d.Quantity * ld.DVPerPound
                ELSE d.Quantity * ld.DonorValue END) AS TotalDonorValue,
       SUM(CASE WHEN cat.ProductCatName IS DISTINCT FROM 'Food Box' AND od.SumSFee <> 0
                    THEN d.ServiceFee * (d.Quantity * d.Weight)
                WHEN cat.ProductCatName = 'Food Box' AND od.SumWeight <> 0
                    THEN (d.Quantity * d.Weight / od.SumWeight) * od.SumSFee
                ELSE 0 END) AS ServiceFee,
       SUM(CASE WHEN cat.ProductCatName IS DISTINCT FROM 'Food Box' AND od.SumPCost <> 0
                    THEN d.Quantity * d.PurchCost
                WHEN cat.ProductCatName = 'Food Box' AND od.SumWeight <> 0
                    THEN ROUND((d.Quantity * d.Weight / od.SumWeight)::numeric, 8) * od.SumPCost
                ELSE 0 END) AS PurchaseCost,
       l.DonorID, l.ReceiptTypeID, ld.A2HProdCatID,
       COALESCE(n.NutritionDescription, 'No Data Entered') AS NutritionDescription
  FROM tblOrderDet od
  JOIN tblLogDetDet d ON d.OrderDetID = od.OrderDetID
  JOIN tblProductCat cat ON cat.ProductCatID = od.ProductCatID
  JOIN tblLogDet ld
    ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID AND ld.ProductCatID = d.ProductCatID
  JOIN tblLog l ON l.LogID = ld.LogID
  LEFT JOIN tblNutrition n ON n.NutritionID = ld.NutritionID
 GROUP BY od.OrderID, od.OrderDetID, d.ProductID, od.ProductID, cat.ProductCatName,
          cat.Purchased, cat.UseDVPerPound, l.DonorID, l.ReceiptTypeID, ld.A2HProdCatID,
          n.NutritionDescription, od.SumWeight, od.SumSFee, od.SumPCost
UNION ALL
SELECT od.OrderID, od.OrderDetID, od.ProductID, a.ProductID,
       a.AdjQty * -1, a.AdjWeight * -1,
       CASE WHEN cat.UseDVPerPound <> 0 THEN (a.AdjWeight * -1) * ld.DVPerPound
            ELSE (a.AdjQty * -1) * ld.DonorValue END,
       CASE WHEN od.SumWeight <> 0 THEN (od.SumSFee / od.SumWeight) * (a.AdjWeight * -1)
            ELSE 0 END,
       CASE WHEN od.Quantity <> 0 THEN (od.SumPCost / od.Quantity) * (a.AdjQty * -1)
            ELSE 0 END,
       l.DonorID, l.ReceiptTypeID, ld.A2HProdCatID,
       COALESCE(n.NutritionDescription, 'No Data Entered')
  FROM tblLogAdjust a
  JOIN tblOrderDet od ON od.OrderDetID = a.OrderDetID
  JOIN tblOrder o ON o.OrderID = od.OrderID
  JOIN tblLogDet ld
    ON ld.LogID = a.LogID AND ld.ProductID = a.ProductID AND ld.ProductCatID = a.ProductCatID
  JOIN tblProductCat cat ON cat.ProductCatID = a.ProductCatID
  JOIN tblLog l ON l.LogID = ld.LogID
  LEFT JOIN tblNutrition n ON n.NutritionID = ld.NutritionID
 WHERE o.OrderType = 'CreditMemo';
