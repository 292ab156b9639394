-- procAgencyStatsDet: the statistics detail rows of an agency, every column of tblAgencyStatsDetl.
-- Call: SELECT * FROM procAgencyStatsDet(agency)
CREATE OR REPLACE FUNCTION procAgencyStatsDet(p_AgencyID integer)
RETURNS SETOF tblAgencyStatsDetl
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT t.*
  FROM tblAgencyStatsDetl t
 WHERE t.AgencyID = $1
$$;
