-- procAgencyPrograms: the programs (child agencies) of an agency.
-- Call: SELECT * FROM procAgencyPrograms(agency)
CREATE OR REPLACE FUNCTION procAgencyPrograms(p_AgencyID integer)
RETURNS TABLE (AgencyID integer, AgencyRef citext, AgencyName citext)
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT a.AgencyID, a.AgencyRef, a.AgencyName
  FROM tblAgency a
 WHERE a.ParentAgencyID = $1
$$;
