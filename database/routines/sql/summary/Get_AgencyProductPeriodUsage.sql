-- Get_AgencyProductPeriodUsage: the quantity of a product (in its present category) on the
-- agency's orders picked up within a period, both ends included; every order counts.
-- Call: SELECT Get_AgencyProductPeriodUsage(agency, product, start, end)
CREATE OR REPLACE FUNCTION Get_AgencyProductPeriodUsage(
    p_AgencyID integer,
    p_ProductID integer,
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
                       JOIN tblProduct p ON p.ProductID = od.ProductID
                      WHERE o.AgencyID = p_AgencyID AND od.ProductID = p_ProductID
                        AND od.ProductCatID = p.ProductCatID
                        AND o.PickUpDate >= p_StartDate AND o.PickUpDate <= p_EndDate), 0);
END;
$$;
