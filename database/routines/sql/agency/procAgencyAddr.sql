-- procAgencyAddr: the addresses of an agency, every column of tblAgencyAddr.
-- Call: SELECT * FROM procAgencyAddr(agency)
CREATE OR REPLACE FUNCTION procAgencyAddr(p_AgencyID integer)
RETURNS SETOF tblAgencyAddr
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT t.*
  FROM tblAgencyAddr t
 WHERE t.AgencyID = $1
$$;
