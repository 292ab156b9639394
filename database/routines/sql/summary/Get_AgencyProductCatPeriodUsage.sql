-- Get_AgencyProductCatPeriodUsage: the quantity of a product category on the agency's orders
-- picked up within a period, both ends included; every order counts.
-- Call: SELECT Get_AgencyProductCatPeriodUsage(agency, category, start, end)
CREATE OR REPLACE FUNCTION Get_AgencyProductCatPeriodUsage(
    p_AgencyID integer,
    p_ProductCatID integer,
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
                      WHERE o.AgencyID = p_AgencyID AND od.ProductCatID = p_ProductCatID
                        AND o.PickUpDate >= p_StartDate AND o.PickUpDate <= p_EndDate), 0);
END;
$$;
