-- Get_Weight: the weight of one unit of a product in a warehouse, as the stock that is not
-- reserved for an order line makes it up (a mixed product's weighted average), to 4 places.
-- 0 when the warehouse holds no such stock; a food box weighs its UnitWeight.
-- Call: SELECT Get_Weight(product, warehouse)
CREATE OR REPLACE FUNCTION Get_Weight(
    p_ProductID integer,
    p_WarehouseID integer)
RETURNS double precision
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
-- Planned once per session: its statements look up one key, which a generic plan serves well.
SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    v_unitweight double precision;
    v_mixed boolean;
    v_foodbox boolean;
    v_rows bigint;
    v_qty bigint;
    v_weight double precision;
BEGIN
    SELECT p.UnitWeight, COALESCE(p.MixedProduct <> 0, false),
           COALESCE(c.ProductCatName = 'Food Box', false)
      INTO v_unitweight, v_mixed, v_foodbox
      FROM tblProduct p
      LEFT JOIN tblProductCat c ON c.ProductCatID = p.ProductCatID
     WHERE p.ProductID = p_ProductID;

    IF v_foodbox THEN
        RETURN v_unitweight;
    END IF;

    SELECT COUNT(*), SUM(Quantity), SUM(Quantity * Weight)
      INTO v_rows, v_qty, v_weight
      FROM tblLogDetDet
     WHERE ProductID = p_ProductID AND WarehouseID = p_WarehouseID AND OrderDetID = 0;

    IF v_rows = 0 THEN
        RETURN 0;
    END IF;
    IF v_mixed AND v_qty > 0 THEN
        RETURN ROUND((v_weight / v_qty)::numeric, 4)::double precision;
    END IF;
    RETURN ROUND(v_unitweight::numeric, 4)::double precision;
END;
$$;
