-- uqryOrder_Details: order lines of the dated window with their agency codes.
CREATE OR REPLACE VIEW uqryOrder_Details AS
SELECT od.OrderID, p.ProductID, p.ProductRef, p.ProductName,
    pc.ProductCatName AS Category,
    w.WarehouseName, o.OrderRef, a.AgencyID, a.AgencyRef, a.AgencyName, od.Quantity,
    od.SumWeight AS Weight,
    od.SumPCost AS Price,
    od.SumSFee AS "Service Fee",
    o.PickUpDate, od.PickedCompleteBy, od.PickedCompleteDate,
    cty.CodeName AS "County Code",
    fd.CodeName AS "Federal District",
    sd.CodeName AS "State District",
    grp.CodeName AS "Group",
    typ.CodeName AS Type,
    stor.CodeName AS Storage,
    sht.CodeName AS "FA Type",
    o.PickedUp, o.ConfirmedDate
FROM tblOrderDet od
JOIN tblProduct p ON p.ProductID = od.ProductID
JOIN tblProductCat pc ON pc.ProductCatID = od.ProductCatID
JOIN tblOrder o ON o.OrderID = od.OrderID
JOIN tblAgency a ON a.AgencyID = o.AgencyID
JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
LEFT JOIN tblCode stor ON stor.CodeID = p.StorageID AND stor.CodeTypeID = 'PrStr'
LEFT JOIN tblCode sht ON sht.CodeID = p.SecHarvType AND sht.CodeTypeID = 'PrSecHar'
LEFT JOIN tblCode typ ON typ.CodeID = a.AgencyTypeID AND typ.CodeTypeID = 'AgTyp'
LEFT JOIN tblCode grp ON grp.CodeID = a.AgencyGroupID AND grp.CodeTypeID = 'AgGrp'
LEFT JOIN tblCode sd ON sd.CodeID = a.StateDistrict_Code AND sd.CodeTypeID = 'AgState'
LEFT JOIN tblCode fd ON fd.CodeID = a.FedDistrict_Code AND fd.CodeTypeID = 'AgFed'
LEFT JOIN tblCode cty ON cty.CodeID = a.CountyID AND cty.CodeTypeID = 'AgCounty'
WHERE o.EnteredDate >= {{cutoff}}
