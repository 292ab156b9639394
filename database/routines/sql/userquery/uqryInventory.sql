-- uqryInventory: stock on pallets. With bar codes a pallet is one row however many receipts it
-- holds; without, one row per receipt as well. Stock of a product without a storage code or a
-- product type is not listed.
CREATE OR REPLACE VIEW uqryInventory AS
SELECT p.ProductID, p.ProductRef, p.ProductName, w.WarehouseName,
    pc.ProductCatName AS Category,
    dd.PalletID AS Pallet,
    loc.LocationName, loc.LocationType,
    stor.CodeName AS Storage,
    sht.CodeName AS "FA Type",
    -- On hand: present stock of receipts; on hold: that and held by its row, line or
    -- location; available: on hand, not held and committed to no order or food box.
    SUM(CASE WHEN l.LogType = 'Receipt' AND dd.PickedUp IS NULL
             THEN dd.Quantity ELSE 0 END) AS OnHand,
    SUM(CASE WHEN l.LogType = 'PreReceipt' AND dd.PickedUp IS NULL
             THEN dd.Quantity ELSE 0 END) AS OnPreReceipt,
    SUM(CASE WHEN dd.PickedUp IS NULL AND (dd.OrderDetID <> 0 OR dd.FBODetID <> 0)
             THEN dd.Quantity ELSE 0 END) AS Committed,
    SUM(CASE WHEN l.LogType = 'Receipt' AND dd.PickedUp IS NULL
                  AND (ld.OnHold <> 0 OR dd.OnHold <> 0 OR loc.OnHold <> 0)
             THEN dd.Quantity ELSE 0 END) AS OnHold,
    SUM(CASE WHEN l.LogType = 'Receipt' AND dd.PickedUp IS NULL
                  AND NOT (ld.OnHold <> 0 OR dd.OnHold <> 0 OR loc.OnHold <> 0)
                  AND dd.OrderDetID = 0 AND dd.FBODetID = 0
             THEN dd.Quantity ELSE 0 END) AS Available,
    SUM(CASE WHEN l.LogType = 'Receipt' AND dd.PickedUp IS NULL
             THEN dd.Quantity * dd.Weight ELSE 0 END) AS OnHandWeight,
    SUM(CASE WHEN l.LogType = 'PreReceipt' AND dd.PickedUp IS NULL
             THEN dd.Quantity * dd.Weight ELSE 0 END) AS OnPreReceiptWeight,
    SUM(CASE WHEN dd.PickedUp IS NULL AND (dd.OrderDetID <> 0 OR dd.FBODetID <> 0)
             THEN dd.Quantity * dd.Weight ELSE 0 END) AS CommittedWeight,
    SUM(CASE WHEN l.LogType = 'Receipt' AND dd.PickedUp IS NULL
                  AND (ld.OnHold <> 0 OR dd.OnHold <> 0 OR loc.OnHold <> 0)
             THEN dd.Quantity * dd.Weight ELSE 0 END) AS OnHoldWeight,
    SUM(CASE WHEN l.LogType = 'Receipt' AND dd.PickedUp IS NULL
                  AND NOT (ld.OnHold <> 0 OR dd.OnHold <> 0 OR loc.OnHold <> 0)
                  AND dd.OrderDetID = 0 AND dd.FBODetID = 0
             THEN dd.Quantity * dd.Weight ELSE 0 END) AS AvailableWeight
{{^barCode}}
    , l.LogRef
{{/barCode}}
FROM tblLogDetDet dd
JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID
    AND ld.ProductCatID = dd.ProductCatID
JOIN tblLog l ON l.LogID = dd.LogID
JOIN tblLocation loc ON loc.LocationID = dd.LocationID
JOIN tblWarehouse w ON w.WarehouseID = dd.WarehouseID
JOIN tblProduct p ON p.ProductID = dd.ProductID
JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID
JOIN tblCode stor ON stor.CodeID = p.StorageID AND stor.CodeTypeID = 'PrStr'
JOIN tblCode sht ON sht.CodeID = p.SecHarvType AND sht.CodeTypeID = 'PrSecHar'
WHERE ld.SumOnHand > 0
GROUP BY p.ProductID, p.ProductRef, p.ProductName, w.WarehouseName, pc.ProductCatName,
    dd.PalletID, loc.LocationName, loc.LocationType, stor.CodeName, sht.CodeName
{{^barCode}}
    , l.LogRef
{{/barCode}}
HAVING SUM(CASE WHEN dd.PickedUp IS NULL THEN dd.Quantity ELSE 0 END) > 0
