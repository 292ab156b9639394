-- procAgencysAgencysInactive: the inactive agencies.
-- Call: SELECT * FROM procAgencysAgencysInactive()
CREATE OR REPLACE FUNCTION procAgencysAgencysInactive()
RETURNS TABLE (
    AgencyID integer, AgencyRef citext, AgencyName citext, Addr1 citext, Addr2 citext,
    City citext, State citext, Zip citext, Phone citext, FaxNumber citext, Contact citext,
    EMail citext, Suspended smallint, CreditLimit numeric(19,4), Balance numeric(19,4),
    LastPickUp timestamp(3), County citext, ParentAgencyID integer, "Group" citext)
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT a.AgencyID, a.AgencyRef, a.AgencyName, a.Addr1, a.Addr2, a.City, a.State, a.Zip,
       a.Phone, a.FaxNumber, a.Contact, a.EMail, a.Suspended, a.CreditLimit, a.Balance,
       a.LastPickup, county.CodeName, a.ParentAgencyID, grp.CodeName
  FROM tblAgency a
  LEFT JOIN tblCode county ON county.CodeTypeID = 'AgCounty' AND county.CodeID = a.CountyID
  LEFT JOIN tblCode grp ON grp.CodeTypeID = 'AgGrp' AND grp.CodeID = a.AgencyGroupID
 WHERE a.Inactive <> 0
$$;
