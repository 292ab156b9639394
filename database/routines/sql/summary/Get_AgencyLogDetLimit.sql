-- Get_AgencyLogDetLimit: the per-agency limit set on a receipt line of the product that still
-- has available stock in the warehouse (a line with a limit is preferred); -1 when none is set.
-- Call: SELECT Get_AgencyLogDetLimit(product, warehouse, max quantity)
CREATE OR REPLACE FUNCTION Get_AgencyLogDetLimit(
    p_ProductID integer,
    p_WarehouseID integer,
    p_MaxQty integer)
RETURNS integer
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
DECLARE
    v_limit integer;
BEGIN
    SELECT ld.AgencyLimit
      INTO v_limit
      FROM tblLogDet ld
      JOIN tblLog l ON l.LogID = ld.LogID
     WHERE ld.ProductID = p_ProductID AND l.WarehouseID = p_WarehouseID AND ld.SumAvailable > 0
     ORDER BY COALESCE(ld.AgencyLimit, 0) > 0 DESC, ld.LogID, ld.ProductCatID
     LIMIT 1;
    IF v_limit > 0 THEN
        RETURN v_limit;
    END IF;
    RETURN -1;
END;
$$;
