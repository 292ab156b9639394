-- How much of a product the agency may still put on an order for a pickup date: the free
-- quantity of the warehouse (QtyAvailable), capped by the allocation limit when one applies;
-- otherwise by the period limit, else the order limit, else the agency's system limit, and when
-- none of those exists by a receipt line's agency limit.
-- QtyAvailToOrder: the quantity already on the order's line of the product counts against the
-- allocation, system, order and receipt-line limits. NULL when the product has no availability
-- row and no limit applies.
-- GetReCheckAvaliableQty (recheck): the same figure seen from an order whose line of the
-- product is already counted in QtyAvailable: the line's quantity is added back to the free
-- quantity and taken off the period limit instead.
-- Call: SELECT {{FUNCTION}}(agency, product, warehouse, pickup date, order)
CREATE OR REPLACE FUNCTION {{FUNCTION}}(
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
    v_linekey integer := 0;
    v_here integer;
    v_alloc integer;
    v_result integer;
    v_limited boolean := false;
    v_limit integer;
BEGIN
    SELECT COALESCE(od.Quantity, 0), od.OrderDetID
      INTO v_current, v_linekey
      FROM tblOrderDet od
      JOIN tblOrder o ON o.OrderID = od.OrderID
     WHERE od.OrderID = p_OrderID AND o.AgencyID = p_AgencyID AND od.ProductID = p_ProductID
     ORDER BY od.OrderDetID
     LIMIT 1;
    IF NOT FOUND THEN
        v_current := 0;
        v_linekey := 0;
    END IF;

    SELECT QtyAvailable INTO v_here
      FROM tblProductXWH2 WHERE ProductID = p_ProductID AND WarehouseID = p_WarehouseID;

    -- A recheck asks for the allocation as it stands, the line's own charge included.
    v_alloc := Get_Alloc_Limit(p_ProductID, p_AgencyID, p_WarehouseID, p_PickUpDate,
                               {{#recheck}}0{{/recheck}}{{^recheck}}v_linekey{{/recheck}});
    IF v_alloc >= 0 THEN
        IF v_alloc >= v_here THEN
            v_result := v_here;
        ELSE
            v_result := v_alloc{{^recheck}} - v_current{{/recheck}};
        END IF;
        RETURN GREATEST(v_result, 0);
    END IF;

    v_result := v_here;

    v_limit := Get_AgencyLimitSystemType(p_AgencyID);
    IF v_limit >= 0 THEN
        v_limited := true;
        v_result := v_limit{{^recheck}} - v_current{{/recheck}};
    END IF;

    v_limit := Get_AgencyLimitOrderType(p_AgencyID, p_ProductID, v_here, p_PickUpDate);
    IF v_limit >= 0 THEN
        v_limited := true;
        v_result := v_limit{{^recheck}} - v_current{{/recheck}};
    END IF;

    v_limit := Get_AgencyLimitPeriodType(p_AgencyID, p_ProductID, v_here, p_PickUpDate);
    IF v_limit >= 0 THEN
        v_limited := true;
        v_result := v_limit{{#recheck}} - v_current{{/recheck}};
    END IF;

    IF v_result < 0 THEN
        v_result := 0;
    END IF;

    IF NOT v_limited THEN
        v_limit := Get_AgencyLogDetLimit(p_ProductID, p_WarehouseID, v_result);
        IF v_limit >= 0 THEN
            v_limited := true;
            v_result := v_limit{{^recheck}} - v_current{{/recheck}};
        END IF;
    END IF;

    IF NOT v_limited OR v_result > v_here THEN
        RETURN v_here{{#recheck}} + v_current{{/recheck}};
    END IF;
    RETURN v_result;
END;
$$;
