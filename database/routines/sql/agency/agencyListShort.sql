-- procAgencysAgencysInactive (the inactive agencies) and procAgencysAgencysKELM (the active
-- agencies, for sites of customer type KELM: the county under the heading Country, without the
-- parent and the group).
-- Call: SELECT * FROM procAgencysAgencysInactive(), procAgencysAgencysKELM()
CREATE OR REPLACE FUNCTION {{NAME}}()
RETURNS TABLE (
    AgencyID integer, AgencyRef citext, AgencyName citext, Addr1 citext, Addr2 citext,
    City citext, State citext, Zip citext, Phone citext, FaxNumber citext, Contact citext,
    EMail citext, Suspended smallint, CreditLimit numeric(19,4), Balance numeric(19,4),
{{#inactive}}    LastPickUp timestamp(3), County citext, ParentAgencyID integer, "Group" citext)
{{/inactive}}{{^inactive}}    LastPickUp timestamp(3), Country citext)
{{/inactive}}LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT a.AgencyID, a.AgencyRef, a.AgencyName, a.Addr1, a.Addr2, a.City, a.State, a.Zip,
       a.Phone, a.FaxNumber, a.Contact, a.EMail, a.Suspended, a.CreditLimit, a.Balance,
       a.LastPickup, county.CodeName{{#inactive}}, a.ParentAgencyID, grp.CodeName{{/inactive}}
  FROM tblAgency a
  LEFT JOIN tblCode county ON county.CodeTypeID = 'AgCounty' AND county.CodeID = a.CountyID
{{#inactive}}  LEFT JOIN tblCode grp ON grp.CodeTypeID = 'AgGrp' AND grp.CodeID = a.AgencyGroupID
 WHERE a.Inactive <> 0
{{/inactive}}{{^inactive}} WHERE a.Inactive = 0
{{/inactive}}$$;
