-- procAgencysAgencysKELM: the active agencies, for sites of customer type KELM (the county
-- under the heading Country).
-- Call: SELECT * FROM procAgencysAgencysKELM()
CREATE OR REPLACE FUNCTION procAgencysAgencysKELM()
RETURNS TABLE (
    AgencyID integer, AgencyRef citext, AgencyName citext, Addr1 citext, Addr2 citext,
    City citext, State citext, Zip citext, Phone citext, FaxNumber citext, Contact citext,
    EMail citext, Suspended smallint, CreditLimit numeric(19,4), Balance numeric(19,4),
    LastPickUp timestamp(3), Country citext)
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT a.AgencyID, a.AgencyRef, a.AgencyName, a.Addr1, a.Addr2, a.City, a.State, a.Zip,
       a.Phone, a.FaxNumber, a.Contact, a.EMail, a.Suspended, a.CreditLimit, a.Balance,
       a.LastPickup, county.CodeName
  FROM tblAgency a
  LEFT JOIN tblCode county ON county.CodeTypeID = 'AgCounty' AND county.CodeID = a.CountyID
 WHERE a.Inactive = 0
$$;
