-- procAgencyXProgram: the programs of an agency, every column of tblAgencyXProgram.
-- Call: SELECT * FROM procAgencyXProgram(agency)
CREATE OR REPLACE FUNCTION procAgencyXProgram(p_AgencyID integer)
RETURNS SETOF tblAgencyXProgram
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT t.*
  FROM tblAgencyXProgram t
 WHERE t.AgencyID = $1
$$;
