-- Get_AgencyLimitPeriodType (of a product) and Get_AgencyCatLimitPeriodType (of a product
-- category): what the agency may still order of it under its period limits on a pickup date: the
-- amounts of every applying limit (both size codes) less what its orders in the limit's period
-- already hold, never below 0; when no period limit applies, -1 for a product and p_MaxQty for a
-- category.
-- A limit's period runs from its EffectiveDate to the end of its ExpirationDate day, or over the
-- pickup date's month when it counts by month; several limits take the period of the first.
-- Call: SELECT {{FUNCTION}}(agency, product or category, max quantity, pickup date)
CREATE OR REPLACE FUNCTION {{FUNCTION}}(
    p_AgencyID integer,
    p_{{KEY}} integer,
    p_MaxQty integer,
    p_PickUpDate timestamp)
RETURNS integer
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
DECLARE
    v_count bigint;
    v_max numeric;
    v_first integer;
    v_start timestamp;
    v_end timestamp;
    v_left numeric;
BEGIN
    SELECT COUNT(*), SUM(d.Amount), MIN(h.LimitID)
      INTO v_count, v_max, v_first
      FROM tblLimit h
      JOIN tblLimitDet d ON d.LimitID = h.LimitID
      JOIN tblAgency a ON a.AgencyID = p_AgencyID
     WHERE d.Amount IS NOT NULL
       AND ((d.CodeTypeID = 'AgSsz' AND d.CodeID = a.OnSiteSizeID)
            OR (d.CodeTypeID = 'AgPsz' AND d.CodeID = a.PantrySizeID))
       AND h.{{KEY}} = p_{{KEY}} AND h.CategoryLimitType = {{LIMIT_KIND}}
       AND h.LimitType = 'Period' AND h.AllowOverLimit = 0
       AND (h.UseCurrentMonth <> 0 OR h.UseDates = 0
            OR (h.UseDates <> 0 AND h.EffectiveDate <= p_PickUpDate
                AND p_PickUpDate < date_trunc('day', h.ExpirationDate) + interval '1 day'));

    IF v_count = 0 THEN
        RETURN {{NO_LIMIT}};
    END IF;

    SELECT CASE WHEN UseCurrentMonth <> 0 THEN date_trunc('month', p_PickUpDate)
                ELSE EffectiveDate END,
           CASE WHEN UseCurrentMonth <> 0
                THEN date_trunc('month', p_PickUpDate) + interval '1 month' - interval '1 second'
                ELSE date_trunc('day', ExpirationDate) + interval '1 day' - interval '1 second' END
      INTO v_start, v_end
      FROM tblLimit
     WHERE LimitID = v_first;

    v_left := trunc(v_max) - {{USAGE}}(p_AgencyID, p_{{KEY}}, v_start, v_end);
    RETURN GREATEST(v_left, 0)::integer;
END;
$$;
