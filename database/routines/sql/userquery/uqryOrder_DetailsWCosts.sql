-- uqryOrder_DetailsWCosts (the dated window) and uqryOrderDetailswoDates (every date): stock
-- taken per order line (qryOrderDetULog) with its costs. For a food box the row's product is a
-- component; the box is the order line's product.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT {{#dated}}p.ProductID, o.OrderID, a.AgencyID, {{/dated}}a.AgencyRef, a.AgencyName,
    CASE WHEN bpc.ProductCatName = 'Food Box' THEN bp.ProductRef ELSE '' END
        AS FoodBoxProduct,
    CASE WHEN bpc.ProductCatName = 'Food Box' THEN bp.ProductName ELSE '' END
        AS FoodBoxProductName,
    p.ProductRef, p.ProductName,
    pc.ProductCatName AS Category,
    u.SumQuantity AS Quantity,
    u.SumWeight AS Weight,
    u.TotalDonorValue AS "DV/FBC",
    u.ServiceFee, u.PurchaseCost, o.OrderRef, a.City, a.State, a.Zip,
    sht.CodeName AS "FA Type",
    {{^dated}}o.OrderID, {{/dated}}w.WarehouseName,{{^dated}} a.AgencyID,{{/dated}}
    cty.CodeName AS "County Code",
    stor.CodeName AS Storage,
    o.PickUpDate AS PickupDate,
    o.ConfirmedDate, o.PickedUp
FROM qryOrderDetULog u
JOIN tblOrder o ON o.OrderID = u.OrderID
JOIN tblAgency a ON a.AgencyID = o.AgencyID
JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
JOIN tblProduct p ON p.ProductID = u.ProductID
JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID
LEFT JOIN tblProduct bp ON bp.ProductID = u.ODProductID
LEFT JOIN tblProductCat bpc ON bpc.ProductCatID = bp.ProductCatID
LEFT JOIN tblCode sht ON sht.CodeID = p.SecHarvType AND sht.CodeTypeID = 'PrSecHar'
LEFT JOIN tblCode stor ON stor.CodeID = p.StorageID AND stor.CodeTypeID = 'PrStr'
LEFT JOIN tblCode cty ON cty.CodeID = a.CountyID AND cty.CodeTypeID = 'AgCounty'
{{#dated}}WHERE o.EnteredDate >= {{cutoff}}{{/dated}}
