-- GetReCheckAvaliableQty: the figure of QtyAvailToOrder seen from an order whose line of the
-- product is already counted in QtyAvailable: the line's quantity is added back to the free
-- quantity and taken off the period limit instead of the order, system and receipt-line limits.
-- Call: SELECT GetReCheckAvaliableQty(agency, product, warehouse, pickup date, order)
CREATE OR REPLACE FUNCTION GetReCheckAvaliableQty(
    p_AgencyID integer,
    p_ProductID integer,
    p_WarehouseID integer,
    p_PickUpDate timestamp,
    p_OrderID integer)
RETURNS integer
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
DECLARE
    v_current integer := 0;
    v_here integer;
    v_alloc integer;
    v_result integer;
    v_limited boolean := false;
    v_limit integer;
BEGIN
    SELECT COALESCE(od.Quantity, 0)
      INTO v_current
      FROM tblOrderDet od
      JOIN tblOrder o ON o.OrderID = od.OrderID
     WHERE od.OrderID = p_OrderID AND o.AgencyID = p_AgencyID AND od.ProductID = p_ProductID
     ORDER BY od.OrderDetID
     LIMIT 1;
    IF NOT FOUND THEN
        v_current := 0;
    END IF;

    SELECT QtyAvailable INTO v_here
      FROM tblProductXWH2 WHERE ProductID = p_ProductID AND WarehouseID = p_WarehouseID;

    v_alloc := Get_Alloc_Limit(p_ProductID, p_AgencyID, p_WarehouseID, p_PickUpDate, 0);
    IF v_alloc >= 0 THEN
        IF v_alloc >= v_here THEN
            v_result := v_here;
        ELSE
            v_result := v_alloc;
        END IF;
        RETURN GREATEST(v_result, 0);
    END IF;

    v_result := v_here;

    v_limit := Get_AgencyLimitSystemType(p_AgencyID);
    IF v_limit >= 0 THEN
        v_limited := true;
        v_result := v_limit;
    END IF;

    v_limit := Get_AgencyLimitOrderType(p_AgencyID, p_ProductID, v_here, p_PickUpDate);
    IF v_limit >= 0 THEN
        v_limited := true;
        v_result := v_limit;
    END IF;

    v_limit := Get_AgencyLimitPeriodType(p_AgencyID, p_ProductID, v_here, p_PickUpDate);
    IF v_limit >= 0 THEN
        v_limited := true;
        v_result := v_limit - v_current;
    END IF;

    IF v_result < 0 THEN
        v_result := 0;
    END IF;

    IF NOT v_limited THEN
        v_limit := Get_AgencyLogDetLimit(p_ProductID, p_WarehouseID, v_result);
        IF v_limit >= 0 THEN
            v_limited := true;
            v_result := v_limit;
        END IF;
    END IF;

    IF NOT v_limited OR v_result > v_here THEN
        RETURN v_here + v_current;
    END IF;
    RETURN v_result;
END;
$$;
