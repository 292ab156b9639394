-- qryUserDefAgency1 and uqryAgency_UserDefinedGroup (agencies), qryUserDefDonor1,
-- qryUserDefProduct1 and qryUserDefGrant1: one row per stored value of the user-defined fields
-- of the entities of {{TABLE}}, identified by the entity's key, reference and name; an agency's
-- row also carries its address, state, codes by name and the field's data type. A row is listed
-- when its field exists with the entity type, its group exists, its dated set belongs to the
-- entity and the entity carries the group. "TRUE FALSE" fields store 1 or 0.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT e.{{KEY}}, e.{{REF}}, e.{{NAME}},
{{#agency}}    e.Addr1, e.Addr2, e.City, e.State, e.Zip, e.Phone, e.EIN,
    e.Suspended, e.Inactive, e.Balance,
    act.CodeName AS "Activity Code",
    cty.CodeName AS "County Code",
    typ.CodeName AS "Agency Type",
    grp.CodeName AS "Group",
    h.HDRDate AS "Header Date",
    g.GroupName,
    f.CodeName AS "Field Name",
    f.UDDataType AS "Data Type",
{{/agency}}{{^agency}}    h.HDRDate, g.GroupName,
    f.CodeName AS "Field Name",
{{/agency}}    CASE
        WHEN f.UDDataType = 'TRUE FALSE' AND v.DataValue = '1' THEN 'True'
        WHEN f.UDDataType = 'TRUE FALSE' AND v.DataValue = '0' THEN 'False'
        ELSE v.DataValue END AS DataValue
FROM tblUserDefinedDet v
JOIN tblUserDefined f ON f.UserDefinedID = v.UserDefinedID AND f.UserDefinedType = {{TYPE}}
JOIN tblUserDefinedGroup g ON g.UserDefinedGroupID = f.UserDefinedGroupID
JOIN tblUserDefinedHdr h ON h.UserDefinedHdrID = v.UserDefinedHDRID
JOIN {{TABLE}} e ON e.{{KEY}} = h.EntityID
JOIN tblEntityXUserDefinedGroup x ON x.EntityID = e.{{KEY}}
    AND x.UserDefinedGroupID = g.UserDefinedGroupID AND x.UserDefinedType = f.UserDefinedType
{{#agency}}LEFT JOIN tblCode act ON act.CodeID = e.Activity_Code AND act.CodeTypeID = 'AgActivity'
LEFT JOIN tblCode cty ON cty.CodeID = e.CountyID AND cty.CodeTypeID = 'AgCounty'
LEFT JOIN tblCode typ ON typ.CodeID = e.AgencyTypeID AND typ.CodeTypeID = 'AgTyp'
LEFT JOIN tblCode grp ON grp.CodeID = e.AgencyGroupID AND grp.CodeTypeID = 'AgGrp'
{{/agency}}
