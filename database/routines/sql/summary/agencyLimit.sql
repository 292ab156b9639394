-- The agency limits of a product or a product category on a pickup date. A limit applies when
-- it is of the function's type, has an amount for the agency's pantry or on-site size, is for
-- the item or category, does not allow going over it and is in force on the pickup date (always
-- when it counts by month or has no dates, else from its EffectiveDate to the end of its
-- ExpirationDate day).
-- Get_AgencyLimitOrderType (of a product) and Get_AgencyCatLimitOrderType (of a category): the
-- per-order limit: the amounts (pantry size plus on-site size) of an applying order limit, the
-- first when several apply.
-- Get_AgencyLimitPeriodType and Get_AgencyCatLimitPeriodType: what the agency may still order
-- under its period limits: the amounts of every applying limit (both size codes) less what its
-- orders in the limit's period already hold, never below 0. A limit's period runs from its
-- EffectiveDate to the end of its ExpirationDate day, or over the pickup date's month when it
-- counts by month; several limits take the period of the first.
-- When no limit applies, -1 for a product and p_MaxQty for a category.
-- Get_AgencyLimitSystemType: the agency's limit per order of every kind ("System Order"), the
-- same sum as an order limit's of its first such limit; NULL when it has none. Items, dates and
-- the over-limit flag play no part.
-- Call: SELECT {{FUNCTION}}(agency, product or category, max quantity, pickup date),
-- Get_AgencyLimitSystemType(agency)
CREATE OR REPLACE FUNCTION {{FUNCTION}}(
    p_AgencyID integer{{^system}},
    p_{{KEY}} integer,
    p_MaxQty integer,
    p_PickUpDate timestamp{{/system}})
RETURNS integer
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
DECLARE
{{^period}}    v_first integer;
    v_amount numeric;
{{/period}}{{#period}}    v_count bigint;
    v_max numeric;
    v_first integer;
    v_start timestamp;
    v_end timestamp;
    v_left numeric;
{{/period}}BEGIN
{{^period}}    SELECT MIN(h.LimitID)
      INTO v_first
{{/period}}{{#period}}    SELECT COUNT(*), SUM(d.Amount), MIN(h.LimitID)
      INTO v_count, v_max, v_first
{{/period}}      FROM tblLimit h
      JOIN tblLimitDet d ON d.LimitID = h.LimitID
      JOIN tblAgency a ON a.AgencyID = p_AgencyID
     WHERE {{#system}}h.LimitType = 'System Order' AND {{/system}}d.Amount IS NOT NULL
       AND ((d.CodeTypeID = 'AgSsz' AND d.CodeID = a.OnSiteSizeID)
            OR (d.CodeTypeID = 'AgPsz' AND d.CodeID = a.PantrySizeID)){{^system}}
       AND h.{{KEY}} = p_{{KEY}} AND h.CategoryLimitType = {{LIMIT_KIND}}
       AND h.LimitType = {{LIMIT_TYPE}} AND h.AllowOverLimit = 0
       AND (h.UseCurrentMonth <> 0 OR h.UseDates = 0
            OR (h.UseDates <> 0 AND h.EffectiveDate <= p_PickUpDate
                AND p_PickUpDate < date_trunc('day', h.ExpirationDate) + interval '1 day')){{/system}};

{{^period}}    IF v_first IS NULL THEN
        RETURN {{NO_LIMIT}};
    END IF;

    SELECT SUM(d.Amount)
      INTO v_amount
      FROM tblLimitDet d
      JOIN tblAgency a ON a.AgencyID = p_AgencyID
     WHERE d.LimitID = v_first AND d.Amount IS NOT NULL
       AND ((d.CodeTypeID = 'AgSsz' AND d.CodeID = a.OnSiteSizeID)
            OR (d.CodeTypeID = 'AgPsz' AND d.CodeID = a.PantrySizeID));
    RETURN trunc(v_amount)::integer;
{{/period}}{{#period}}    IF v_count = 0 THEN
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
{{/period}}END;
$$;
