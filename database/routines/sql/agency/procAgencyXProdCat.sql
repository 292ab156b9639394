-- procAgencyXProdCat: the product categories of an agency, every column of tblAgencyXProdCat.
-- Call: SELECT * FROM procAgencyXProdCat(agency)
CREATE OR REPLACE FUNCTION procAgencyXProdCat(p_AgencyID integer)
RETURNS SETOF tblAgencyXProdCat
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT t.*
  FROM tblAgencyXProdCat t
 WHERE t.AgencyID = $1
$$;
