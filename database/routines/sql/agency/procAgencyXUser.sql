-- procAgencyXUser: the user codes of an agency, every column of tblAgencyXUser.
-- Call: SELECT * FROM procAgencyXUser(agency)
CREATE OR REPLACE FUNCTION procAgencyXUser(p_AgencyID integer)
RETURNS SETOF tblAgencyXUser
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT t.*
  FROM tblAgencyXUser t
 WHERE t.AgencyID = $1
$$;
