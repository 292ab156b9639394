-- procAgencyMemo: the memos of an agency, every column of tblAgencyMemo.
-- Call: SELECT * FROM procAgencyMemo(agency)
CREATE OR REPLACE FUNCTION procAgencyMemo(p_AgencyID integer)
RETURNS SETOF tblAgencyMemo
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT t.*
  FROM tblAgencyMemo t
 WHERE t.AgencyID = $1
$$;
