-- uqryAgency_MembershipFee: agencies with their balances and codes.
CREATE OR REPLACE VIEW uqryAgency_MembershipFee AS
SELECT a.AgencyID, a.AgencyRef, a.AgencyName, a.Addr1, a.Addr2, a.City, a.State, a.Zip,
    a.Phone, a.FaxNumber, a.Contact, a.EMail, a.Suspended, a.DateSuspended, a.LocaleServiced,
    a.Inactive, a.Balance, a.FreeFoodOnly,
    sen.CodeName AS "State Senator",
    act.CodeName AS "Activity Code",
    sd.CodeName AS "State District",
    fd.CodeName AS "Federal District",
    cty.CodeName AS "County Code",
    cit.CodeName AS "City Code",
    typ.CodeName AS Type,
    grp.CodeName AS "Group",
    a.LastSold, a.LastPaid, a.CreditLimit, a.LateCharge
FROM tblAgency a
LEFT JOIN tblCode sen ON sen.CodeID = a.StateSenator AND sen.CodeTypeID = 'AgStateSenator'
LEFT JOIN tblCode act ON act.CodeID = a.Activity_Code AND act.CodeTypeID = 'AgActivity'
LEFT JOIN tblCode sd ON sd.CodeID = a.StateDistrict_Code AND sd.CodeTypeID = 'AgState'
LEFT JOIN tblCode fd ON fd.CodeID = a.FedDistrict_Code AND fd.CodeTypeID = 'AgFed'
LEFT JOIN tblCode cty ON cty.CodeID = a.CountyID AND cty.CodeTypeID = 'AgCounty'
LEFT JOIN tblCode cit ON cit.CodeID = a.CityID AND cit.CodeTypeID = 'AgCity'
LEFT JOIN tblCode typ ON typ.CodeID = a.AgencyTypeID AND typ.CodeTypeID = 'AgTyp'
LEFT JOIN tblCode grp ON grp.CodeID = a.AgencyGroupID AND grp.CodeTypeID = 'AgGrp'
