-- Get_AgencyProductPeriodUsage and Get_AgencyProductCatPeriodUsage: the quantity of a product
-- (in its present category) or of a product category on the agency's orders picked up within a
-- period, both ends included; every order counts.
-- Call: SELECT {{FUNCTION}}(agency, product or category, start, end)
CREATE OR REPLACE FUNCTION {{FUNCTION}}(
    p_AgencyID integer,
    p_{{KEY}} integer,
    p_StartDate timestamp,
    p_EndDate timestamp)
RETURNS integer
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
BEGIN
    RETURN COALESCE((SELECT SUM(od.Quantity)
                       FROM tblOrderDet od
                       JOIN tblOrder o ON o.OrderID = od.OrderID
{{^category}}                       JOIN tblProduct p ON p.ProductID = od.ProductID
{{/category}}                      WHERE o.AgencyID = p_AgencyID AND od.{{KEY}} = p_{{KEY}}{{^category}}
                        AND od.ProductCatID = p.ProductCatID{{/category}}
                        AND o.PickUpDate >= p_StartDate AND o.PickUpDate <= p_EndDate), 0);
END;
$$;
