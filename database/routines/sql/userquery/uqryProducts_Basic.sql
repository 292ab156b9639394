-- uqryProducts_Basic: products with their codes by name; the product-type column is named
-- after the site's customer type. A product without a product type or a nutrition row is not
-- listed.
CREATE OR REPLACE VIEW uqryProducts_Basic AS
SELECT p.ProductID, p.ProductRef, p.LastShipped,
    p.ProductName AS Name,
{{#kelm}}
    sht.CodeName AS "Sub-Category",
{{/kelm}}
{{#wlb}}
    sht.CodeName AS "Product Type",
{{/wlb}}
{{#standard}}
    sht.CodeName AS "FA Type",
    a2h.A2HProdCatName AS "FA Product Cat",
{{/standard}}
    p.ProductCatID,
    pc.ProductCatName AS Category,
    stor.CodeName AS Storage,
    cls.CodeName AS Class,
    cyc.CodeName AS "Cycle Count",
    p.CoveredByGrant,
    p.ReorderPoint AS ReOrderPoint,
    p.QtyPerPallet AS "TI Value/Qty Per Pallet",
    p.MarkupPercent,
    um.UnitMeasureName AS "Unit of Meas",
    p.Packing, p.UnitWeight,
    p.Inactive AS InActive,
    p.ShoppingList,
    disp.DispositionName AS Disposition,
    p.UseDefaultRecpt AS "Use Default Receipt",
    p.DefaultWHLoc AS "Default WarehouseLoc",
    p.DefaultUnitCost AS "Base Price",
    p.UseOverrideUnitCost AS "Use Override Unit Price",
    p.OverrideUnitCost AS "Override Unit Price",
    p.UPC,
    p.OFR AS "Food Rescue",
    p.RP AS "Retail Pickup",
    p.RPAGENCY AS "Agency Retail Pickup",
    p.DefaultDonorValue AS "Cost/Donor Value",
    p.UseProductDV AS "Use FBC/DV on Receipt",
    p.HIValue AS "HI Value",
    p.OnSite, p.OffSite, p.ReorderQuantity, p.RecurringOrders,
    p.Comment AS Description,
    p.DonorValueSource, p.DefaultCube, p.MixedProduct,
    n.NutritionDescription,
    p.Kosher, p.CoveredByStateGrant, p.MeetsNutritionPolicy,
    p.BOMInactive AS "BOM Inactive"
FROM tblProduct p
LEFT JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID
LEFT JOIN tblDisposition disp ON disp.DispositionID = p.DispositionID
LEFT JOIN tblA2HProdCat a2h ON a2h.A2HProdCatID = p.A2HProdCatID
LEFT JOIN tblUnitMeasure um ON um.UnitMeasureID = p.UnitMeasureID
LEFT JOIN tblCode stor ON stor.CodeID = p.StorageID AND stor.CodeTypeID = 'PrStr'
LEFT JOIN tblCode cls ON cls.CodeID = p.ClassID AND cls.CodeTypeID = 'PrCls'
LEFT JOIN tblCode cyc ON cyc.CodeID = p.CycleCountID AND cyc.CodeTypeID = 'PrCyc'
JOIN tblCode sht ON sht.CodeID = p.SecHarvType AND sht.CodeTypeID = 'PrSecHar'
JOIN tblNutrition n ON n.NutritionID = p.NutritionID
