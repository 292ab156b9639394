-- Get_OrderPurchCost: the price of one unit of a purchased product for an agency's markup level,
-- priced from the receipt line whose stock an order would take first (earliest expiry, undated
-- stock after every dated line; then receiving before pick before bulk locations; pallet; date).
-- First rule that applies: the category charges no cost (0); the line's override price; the
-- product's override price; no markup for the category (the line's unit cost); the receipt's
-- markup for the level; the product's own markup when the level says so; the level's percent.
-- NULL when a rule needs the line's unit cost and no stock line exists (except the last rule: 0).
-- Call: SELECT Get_OrderPurchCost(markup level, receipt or NULL, product, category, warehouse)
-- The arguments after the receipt carry defaults only because a default may not be followed by
-- a parameter without one; callers pass all five.
CREATE OR REPLACE FUNCTION Get_OrderPurchCost(
    p_AgencyMarkupID integer,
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
    v_chargemarkup smallint;
    v_logid integer;
    v_useoverridesell smallint;
    v_overridesellprice double precision;
    v_unitcost double precision;
    v_useoverrideunitcost smallint;
    v_overrideunitcost double precision;
    v_productmarkup double precision;
    v_percent double precision;
    v_useproductmarkup smallint;
BEGIN
    IF EXISTS (SELECT 1 FROM tblProductCat
                WHERE ProductCatID = p_ProductCatID AND ChargePurchaseCost = 0) THEN
        RETURN 0;
    END IF;
    SELECT ChargeMarkup INTO v_chargemarkup FROM tblProductCat WHERE ProductCatID = p_ProductCatID;

    SELECT ld.LogID, ld.UseOverrideSell, ld.OverrideSellPrice, ld.UnitCost
      INTO v_logid, v_useoverridesell, v_overridesellprice, v_unitcost
      FROM tblLogDetDet dd
      JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID
                       AND ld.ProductCatID = dd.ProductCatID
      JOIN tblLog l ON l.LogID = dd.LogID
      JOIN tblLocation loc ON loc.LocationID = dd.LocationID
     WHERE dd.ProductID = p_ProductID AND dd.WarehouseID = p_WarehouseID
       AND dd.ProductCatID = p_ProductCatID
       AND (p_LogID IS NULL OR dd.LogID = p_LogID)
       AND dd.Quantity > 0 AND dd.OrderDetID = 0 AND dd.FBODetID = 0
       AND ld.OnHold = 0 AND l.LogType <> 'PreReceipt'
     ORDER BY {{expiryFirst}}, loc.LocationType DESC, dd.PalletID, dd.TransDate,
              dd.LogDetDetID
     LIMIT 1;

    IF v_useoverridesell <> 0 THEN
        RETURN v_overridesellprice;
    END IF;

    SELECT UseOverrideUnitCost, OverrideUnitCost, MarkupPercent
      INTO v_useoverrideunitcost, v_overrideunitcost, v_productmarkup
      FROM tblProduct WHERE ProductID = p_ProductID;
    IF v_useoverrideunitcost <> 0 THEN
        RETURN v_overrideunitcost;
    END IF;

    IF v_chargemarkup = 0 THEN
        RETURN v_unitcost;
    END IF;

    SELECT OverridePercent INTO v_percent
      FROM tblLogMarkup
     WHERE WarehouseID = p_WarehouseID AND ProductID = p_ProductID
       AND MarkupID = p_AgencyMarkupID AND LogID = v_logid AND OverridePercent IS NOT NULL
     LIMIT 1;
    IF FOUND THEN
        RETURN v_unitcost * (1 + v_percent / 100);
    END IF;

    SELECT Percent, UseProductMarkup INTO v_percent, v_useproductmarkup
      FROM tblMarkup WHERE MarkupID = p_AgencyMarkupID;
    IF v_useproductmarkup <> 0 THEN
        RETURN v_unitcost * (1 + v_productmarkup / 100);
    END IF;

    RETURN COALESCE(v_unitcost * (1 + v_percent / 100), 0);
END;
$$;
