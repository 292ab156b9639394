-- uqryAgency_ProdCats: the product categories each agency may order.
CREATE OR REPLACE VIEW uqryAgency_ProdCats AS
SELECT a.AgencyID, a.AgencyRef, a.AgencyName, a.State, a.Zip,
    pc.ProductCatID, pc.ProductCatName,
    cty.CodeName AS "County Code",
    typ.CodeName AS Type,
    grp.CodeName AS "Group",
    act.CodeName AS "Activity Code"
FROM tblAgencyXProdCat x
JOIN tblAgency a ON a.AgencyID = x.AgencyID
JOIN tblProductCat pc ON pc.ProductCatID = x.ProductCatID
LEFT JOIN tblCode cty ON cty.CodeID = a.CountyID AND cty.CodeTypeID = 'AgCounty'
LEFT JOIN tblCode typ ON typ.CodeID = a.AgencyTypeID AND typ.CodeTypeID = 'AgTyp'
LEFT JOIN tblCode grp ON grp.CodeID = a.AgencyGroupID AND grp.CodeTypeID = 'AgGrp'
LEFT JOIN tblCode act ON act.CodeID = a.Activity_Code AND act.CodeTypeID = 'AgActivity'
