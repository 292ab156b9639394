-- procAgencyStats: the statistics headers of an agency, newest first (all of tblAgencyStats).
-- Call: SELECT * FROM procAgencyStats(agency)
CREATE OR REPLACE FUNCTION procAgencyStats(p_AgencyID integer)
RETURNS SETOF tblAgencyStats
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT t.*
  FROM tblAgencyStats t
 WHERE t.AgencyID = $1
 ORDER BY t.StatDate DESC
$$;
