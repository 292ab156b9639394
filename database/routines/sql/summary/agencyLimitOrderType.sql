-- Get_AgencyLimitOrderType (of a product) and Get_AgencyCatLimitOrderType (of a product
-- category): the agency's per-order limit of it on a pickup date: the amounts (pantry size plus
-- on-site size) of an applying order limit, the first when several apply; when none applies, -1
-- for a product and p_MaxQty for a category.
-- Get_AgencyLimitSystemType: the agency's limit per order of every kind ("System Order"), the
-- same sum of its first such limit; NULL when it has none. Items, dates and the over-limit flag
-- play no part.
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
    v_first integer;
    v_amount numeric;
BEGIN
    SELECT MIN(h.LimitID)
      INTO v_first
      FROM tblLimit h
      JOIN tblLimitDet d ON d.LimitID = h.LimitID
      JOIN tblAgency a ON a.AgencyID = p_AgencyID
     WHERE {{#system}}h.LimitType = 'System Order' AND {{/system}}d.Amount IS NOT NULL
       AND ((d.CodeTypeID = 'AgSsz' AND d.CodeID = a.OnSiteSizeID)
            OR (d.CodeTypeID = 'AgPsz' AND d.CodeID = a.PantrySizeID)){{^system}}
       AND h.{{KEY}} = p_{{KEY}} AND h.CategoryLimitType = {{LIMIT_KIND}}
       AND h.LimitType = 'Order' AND h.AllowOverLimit = 0
       AND (h.UseCurrentMonth <> 0 OR h.UseDates = 0
            OR (h.UseDates <> 0 AND h.EffectiveDate <= p_PickUpDate
                AND p_PickUpDate < date_trunc('day', h.ExpirationDate) + interval '1 day')){{/system}};

    IF v_first IS NULL THEN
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
END;
$$;
