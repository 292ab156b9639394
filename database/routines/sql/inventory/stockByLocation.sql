-- qryInvByWHSEloc, qryInvByWHSElocPallet and qryInvByWHSElocPalletLog: stock per warehouse,
-- product, category and location, over the placement rows of receipt lines with stock on hand;
-- picked-up rows count in no sum. The pallet views are per pallet as well, for pallets that still
-- hold something: the first with donor values (donor value per pound where the category says
-- so), the second per receipt as well.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT {{#perReceipt}}d.LogID, {{/perReceipt}}d.WarehouseID, d.ProductID, d.ProductCatID,
       d.LocationID{{#pallet}}, d.PalletID{{/pallet}},
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                THEN d.Quantity ELSE 0 END) AS SumOnHand,
       SUM(CASE WHEN l.LogType = 'PreReceipt' AND d.PickedUp IS NULL
                THEN d.Quantity ELSE 0 END) AS SumOnPreReceipt,
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                THEN d.Quantity ELSE 0 END) AS SumCommitted,
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                     AND d.PickedDate IS NOT NULL
                THEN d.Quantity ELSE 0 END) AS SumPicked,
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                     AND d.PickedDate IS NULL
                THEN d.Quantity ELSE 0 END) AS SumNotPicked,
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                     AND (d.OnHold <> 0 OR ld.OnHold <> 0 OR loc.OnHold <> 0)
                THEN d.Quantity ELSE 0 END) AS SumOnHold,
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                     AND d.OnHold = 0 AND ld.OnHold = 0 AND loc.OnHold = 0
                     AND d.OrderDetID = 0 AND d.FBODetID = 0
                THEN d.Quantity ELSE 0 END) AS SumAvailable,
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumOnHand{{WEIGHT}},
       SUM(CASE WHEN l.LogType = 'PreReceipt' AND d.PickedUp IS NULL
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumOnPreReceipt{{WEIGHT}},
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumCommitted{{WEIGHT}},
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                     AND d.PickedDate IS NOT NULL
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumPicked{{WEIGHT}},
       SUM(CASE WHEN d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)
                     AND d.PickedDate IS NULL
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumNotPicked{{WEIGHT}},
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                     AND (d.OnHold <> 0 OR ld.OnHold <> 0 OR loc.OnHold <> 0)
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumOnHold{{WEIGHT}},
       SUM(CASE WHEN l.LogType = 'Receipt' AND d.PickedUp IS NULL
                     AND d.OnHold = 0 AND ld.OnHold = 0 AND loc.OnHold = 0
                     AND d.OrderDetID = 0 AND d.FBODetID = 0
                THEN d.Quantity * d.Weight ELSE 0 END) AS SumAvailable{{WEIGHT}},
{{#donorValues}}
       SUM(CASE WHEN d.PickedUp IS NULL
                THEN CASE WHEN COALESCE(cat.UseDVPerPound, 0) = 0
                          THEN d.Quantity * ld.DonorValue
                          ELSE d.Weight * d.Quantity * ld.DVPerPound END
                ELSE 0 END) AS SumDVOnHand,
       SUM(CASE WHEN d.PickedUp IS NULL AND d.OrderDetID = 0
                THEN CASE WHEN COALESCE(cat.UseDVPerPound, 0) = 0
                          THEN d.Quantity * ld.DonorValue
                          ELSE d.Weight * d.Quantity * ld.DVPerPound END
                ELSE 0 END) AS SumDVAvailable,
       SUM(CASE WHEN d.PickedUp IS NULL AND d.OrderDetID <> 0
                THEN CASE WHEN COALESCE(cat.UseDVPerPound, 0) = 0
                          THEN d.Quantity * ld.DonorValue
                          ELSE d.Weight * d.Quantity * ld.DVPerPound END
                ELSE 0 END) AS SumDVCommitted,
{{/donorValues}}
       MAX(d.TransDate) AS TransDate,
       loc.LocationName,
       loc.LocationType
  FROM tblLogDetDet d
  JOIN tblLogDet ld
    ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID AND ld.ProductCatID = d.ProductCatID
  JOIN tblLog l ON l.LogID = ld.LogID
  JOIN tblLocation loc ON loc.LocationID = d.LocationID
{{#donorValues}}
  LEFT JOIN tblProductCat cat ON cat.ProductCatID = d.ProductCatID
{{/donorValues}}
 WHERE ld.SumOnHand > 0
 GROUP BY d.WarehouseID, d.ProductID, d.ProductCatID, d.LocationID, loc.LocationName,
          loc.LocationType{{#donorValues}}, d.PalletID,
          cat.Purchased{{/donorValues}}{{#perReceipt}}, d.PalletID, d.LogID{{/perReceipt}}{{#pallet}}
HAVING SUM(CASE WHEN d.PickedUp IS NULL THEN d.Quantity ELSE 0 END) > 0{{/pallet}};
