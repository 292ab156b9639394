-- Get_GrantIsAvail: 1 when an active grant pays for the product for the agency today: the product
-- is covered by grants, the agency's allotment is eligible with a balance and in force (its
-- first and last day included, a missing date leaving that end open), the grant covers the
-- product's category and excludes it neither by user code, class nor type; else 0.
-- A product without a class (or type) counts as excluded by a grant that excludes any class
-- (or type).
-- Call: SELECT Get_GrantIsAvail(agency, product)
CREATE OR REPLACE FUNCTION Get_GrantIsAvail(
    p_AgencyID integer,
    p_ProductID integer)
RETURNS smallint
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
BEGIN
    IF EXISTS (
        SELECT 1
          FROM tblProduct p
          JOIN tblGrantXAgency ga ON ga.AgencyID = p_AgencyID
          JOIN tblGrant g ON g.GrantID = ga.GrantID
         WHERE p.ProductID = p_ProductID AND p.CoveredByGrant <> 0
           AND ga.Eligible <> 0 AND ga.Balance > 0 AND g.Active <> 0
           AND (ga.Effective IS NULL OR ga.Effective::date <= CURRENT_DATE)
           AND (ga.Expires IS NULL OR CURRENT_DATE <= ga.Expires::date)
           AND EXISTS (SELECT 1 FROM tblGrantXProdCat gc
                        WHERE gc.GrantID = g.GrantID AND gc.ProductCatID = p.ProductCatID)
           AND NOT EXISTS (SELECT 1
                             FROM tblGrantExclude e
                             JOIN tblProductXUser u ON u.CodeID = e.CodeID
                            WHERE e.GrantID = g.GrantID AND e.CodeTypeID = 'UserDefProduct'
                              AND u.ProductID = p.ProductID)
           AND NOT EXISTS (SELECT 1 FROM tblGrantExclude e
                            WHERE e.GrantID = g.GrantID AND e.CodeTypeID = 'PrCls'
                              AND e.CodeID IS NOT NULL
                              AND (p.ClassID IS NULL OR e.CodeID = p.ClassID))
           AND NOT EXISTS (SELECT 1 FROM tblGrantExclude e
                            WHERE e.GrantID = g.GrantID AND e.CodeTypeID = 'PrSecHar'
                              AND e.CodeID IS NOT NULL
                              AND (p.SecHarvType IS NULL OR e.CodeID = p.SecHarvType))) THEN
        RETURN 1;
    END IF;
    RETURN 0;
END;
$$;
