-- qryUserDefAgency1 and uqryAgency_UserDefinedGroup: one row per stored value of the agencies'
-- user-defined fields, with the agency's codes by name. A row is listed when its field exists
-- with the entity type, its group exists, its dated set belongs to the agency and the agency
-- carries the group. "TRUE FALSE" fields store 1 or 0.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT e.AgencyID, e.AgencyRef, e.AgencyName,
    e.Addr1, e.Addr2, e.City, e.State, e.Zip, e.Phone, e.EIN,
    e.Suspended, e.Inactive, e.Balance,
    act.CodeName AS "Activity Code",
    cty.CodeName AS "County Code",
    typ.CodeName AS "Agency Type",
    grp.CodeName AS "Group",
    h.HDRDate AS "Header Date",
    g.GroupName,
    f.CodeName AS "Field Name",
    f.UDDataType AS "Data Type",
    CASE
        WHEN f.UDDataType = 'TRUE FALSE' AND v.DataValue = '1' THEN 'True'
        WHEN f.UDDataType = 'TRUE FALSE' AND v.DataValue = '0' THEN 'False'
        ELSE v.DataValue END AS DataValue
FROM tblUserDefinedDet v
JOIN tblUserDefined f ON f.UserDefinedID = v.UserDefinedID AND f.UserDefinedType = 'UserDefAgency'
JOIN tblUserDefinedGroup g ON g.UserDefinedGroupID = f.UserDefinedGroupID
JOIN tblUserDefinedHdr h ON h.UserDefinedHdrID = v.UserDefinedHDRID
JOIN tblAgency e ON e.AgencyID = h.EntityID
JOIN tblEntityXUserDefinedGroup x ON x.EntityID = e.AgencyID
    AND x.UserDefinedGroupID = g.UserDefinedGroupID AND x.UserDefinedType = f.UserDefinedType
LEFT JOIN tblCode act ON act.CodeID = e.Activity_Code AND act.CodeTypeID = 'AgActivity'
LEFT JOIN tblCode cty ON cty.CodeID = e.CountyID AND cty.CodeTypeID = 'AgCounty'
LEFT JOIN tblCode typ ON typ.CodeID = e.AgencyTypeID AND typ.CodeTypeID = 'AgTyp'
LEFT JOIN tblCode grp ON grp.CodeID = e.AgencyGroupID AND grp.CodeTypeID = 'AgGrp'
