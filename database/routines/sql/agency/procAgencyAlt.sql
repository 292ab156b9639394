-- procAgencyAlt: the alternate codes of an agency, every column of tblAgencyAlt.
-- Call: SELECT * FROM procAgencyAlt(agency)
CREATE OR REPLACE FUNCTION procAgencyAlt(p_AgencyID integer)
RETURNS SETOF tblAgencyAlt
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT t.*
  FROM tblAgencyAlt t
 WHERE t.AgencyID = $1
$$;
