-- procAgencysAgencys: the agency list. 'Parent' gives the active agencies without a parent,
-- any other value every agency. County, group and assigned user are looked up, never filtered:
-- an agency whose code or user is missing (or belongs to another list or connection) is
-- listed with a null name.
-- Call: SELECT * FROM procAgencysAgencys('Parent')
CREATE OR REPLACE FUNCTION procAgencysAgencys(p_Type varchar(10))
RETURNS TABLE (
    AgencyID integer, AgencyRef citext, AgencyName citext, Addr1 citext, Addr2 citext,
    City citext, State citext, Zip citext, Phone citext, FaxNumber citext, Contact citext,
    EMail citext, Suspended smallint, DateSuspended timestamp(3), CreditLimit numeric(19,4),
    Balance numeric(19,4), LastPickUp timestamp(3), County citext, "Group" citext,
    ParentAgencyID integer, "Assigned To" citext)
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT a.AgencyID, a.AgencyRef, a.AgencyName, a.Addr1, a.Addr2, a.City, a.State, a.Zip,
       a.Phone, a.FaxNumber, a.Contact, a.EMail, a.Suspended, a.DateSuspended, a.CreditLimit,
       a.Balance, a.LastPickup, county.CodeName, grp.CodeName, a.ParentAgencyID, u.FullName
  FROM tblAgency a
  LEFT JOIN tblCode county ON county.CodeTypeID = 'AgCounty' AND county.CodeID = a.CountyID
  LEFT JOIN tblCode grp ON grp.CodeTypeID = 'AgGrp' AND grp.CodeID = a.AgencyGroupID
  LEFT JOIN LATERAL (
        SELECT usr.FullName
          FROM {{userTable}} usr
         WHERE usr.UserName = a.AssignedTo AND usr.SysID = {{sysID}}
         LIMIT 1) u ON true
 WHERE $1::citext IS DISTINCT FROM 'Parent'
    OR (a.Inactive = 0 AND COALESCE(a.ParentAgencyID, 0) = 0)
$$;
