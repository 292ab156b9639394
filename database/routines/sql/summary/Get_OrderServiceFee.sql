-- Get_OrderServiceFee: the service fee per pound that an agency's fee level pays for a product
-- from a warehouse. First rule that applies: the category charges no fee (0); the product's
-- override for the level; the fee of a receipt line with free stock there (of the given receipt
-- when one is named); the level's default amount; 0.
-- Call: SELECT Get_OrderServiceFee(fee level, receipt or NULL, product, category, warehouse)
-- The arguments after the receipt carry defaults only because a default may not be followed by
-- a parameter without one; callers pass all five.
CREATE OR REPLACE FUNCTION Get_OrderServiceFee(
    p_ServiceFeeID integer,
    p_LogID integer DEFAULT NULL,
    p_ProductID integer DEFAULT NULL,
    p_ProductCatID integer DEFAULT NULL,
    p_WarehouseID integer DEFAULT NULL)
RETURNS double precision
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
-- Planned once per session: its statements look up one key, which a generic plan serves well.
SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
    v_fee numeric(19, 4);
BEGIN
    IF EXISTS (SELECT 1 FROM tblProductCat
                WHERE ProductCatID = p_ProductCatID AND ChargeServiceFee = 0) THEN
        RETURN 0;
    END IF;

    SELECT OverrideAmount INTO v_fee
      FROM tblProductXServFee
     WHERE ProductID = p_ProductID AND ServiceFeeID = p_ServiceFeeID
       AND UseOverride <> 0 AND OverrideAmount IS NOT NULL
     LIMIT 1;
    IF FOUND THEN
        RETURN v_fee::double precision;
    END IF;

    SELECT s.Amount INTO v_fee
      FROM tblLogSFee s
     WHERE s.ServiceFeeID = p_ServiceFeeID AND s.ProductID = p_ProductID
       AND s.Amount IS NOT NULL
       AND (p_LogID IS NULL OR s.LogID = p_LogID)
       AND EXISTS (SELECT 1
                     FROM tblLogDetDet dd
                     JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID
                                      AND ld.ProductCatID = dd.ProductCatID
                     JOIN tblLocation loc ON loc.LocationID = dd.LocationID
                    WHERE dd.LogID = s.LogID AND dd.ProductID = p_ProductID
                      AND dd.WarehouseID = p_WarehouseID AND dd.Quantity > 0
                      AND dd.OrderDetID = 0 AND dd.FBODetID = 0 AND ld.OnHold = 0)
     ORDER BY s.LogID
     LIMIT 1;
    IF FOUND THEN
        RETURN v_fee::double precision;
    END IF;

    SELECT DefaultAmount INTO v_fee FROM tblServiceFee WHERE ServiceFeeID = p_ServiceFeeID;
    RETURN COALESCE(v_fee, 0)::double precision;
END;
$$;
