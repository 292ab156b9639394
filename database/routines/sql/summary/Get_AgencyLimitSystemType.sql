-- Get_AgencyLimitSystemType: the agency's limit per order of every kind ("System Order"): the
-- amounts (pantry size plus on-site size) of such a limit, the first when several exist; NULL
-- when it has none. Items, dates and the over-limit flag play no part.
-- Call: SELECT Get_AgencyLimitSystemType(agency)
CREATE OR REPLACE FUNCTION Get_AgencyLimitSystemType(
    p_AgencyID integer)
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
     WHERE h.LimitType = 'System Order' AND d.Amount IS NOT NULL
       AND ((d.CodeTypeID = 'AgSsz' AND d.CodeID = a.OnSiteSizeID)
            OR (d.CodeTypeID = 'AgPsz' AND d.CodeID = a.PantrySizeID));

    IF v_first IS NULL THEN
        RETURN NULL;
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
