-- qryUserDefDonor1, qryUserDefProduct1 and qryUserDefGrant1: one row per stored value of the
-- user-defined fields of donors, products or grants ({{TABLE}} here), identified by the
-- entity's key, reference and name. A row is listed when its field exists with the entity
-- type, its group exists, its dated set belongs to the entity and the entity carries the
-- group. "TRUE FALSE" fields store 1 or 0.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT e.{{KEY}}, e.{{REF}}, e.{{NAME}},
    h.HDRDate, g.GroupName,
    f.CodeName AS "Field Name",
    CASE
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
