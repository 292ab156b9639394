-- QtyCatAvailToOrder: how much of a product category the agency may still order for a pickup
-- date, at most the given maximum: the period limit when it is below the maximum, else the
-- order limit when that is.
-- Call: SELECT QtyCatAvailToOrder(agency, category, max quantity, pickup date)
CREATE OR REPLACE FUNCTION QtyCatAvailToOrder(
    p_AgencyID integer,
    p_ProductCatID integer,
    p_MaxQty integer,
    p_PickUpDate timestamp)
RETURNS integer
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
DECLARE
    v_result integer := p_MaxQty;
    v_order integer;
    v_period integer;
BEGIN
    v_order := Get_AgencyCatLimitOrderType(p_AgencyID, p_ProductCatID, p_MaxQty, p_PickUpDate);
    v_period := Get_AgencyCatLimitPeriodType(p_AgencyID, p_ProductCatID, p_MaxQty, p_PickUpDate);
    IF v_order < p_MaxQty THEN
        v_result := v_order;
    END IF;
    IF v_period < p_MaxQty THEN
        v_result := v_period;
    END IF;
    RETURN v_result;
END;
$$;
