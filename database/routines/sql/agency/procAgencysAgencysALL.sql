-- procAgencysAgencysALL: the active agencies with every column of tblAgency (the column list
-- is read from the table when the function is made; the portal password is left out), then
-- the county name.
-- Call: SELECT * FROM procAgencysAgencysALL()
CREATE OR REPLACE FUNCTION procAgencysAgencysALL()
RETURNS TABLE ({{AGENCY_COLUMN_TYPES}}, County citext)
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT {{AGENCY_COLUMNS}}, county.CodeName
  FROM tblAgency a
  LEFT JOIN tblCode county ON county.CodeTypeID = 'AgCounty' AND county.CodeID = a.CountyID
 WHERE a.Inactive = 0
$$;
