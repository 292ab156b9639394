-- uqryGrants_Basic: the grants.
CREATE OR REPLACE VIEW uqryGrants_Basic AS
SELECT GrantID, GrantRef,
    GrantName AS Name,
    AgencyPooled AS "Agency Pooled",
    Active, Effective, Expires, Priority,
    InitialGrant AS "Initial Grant",
    AccumInterest AS Adjustments,
    Balance,
    CoversServiceFees AS "Covers Fees",
    CoversCosts AS "Covers Costs",
    CoversMiscCharges AS "Covers Misc Charges"
FROM tblGrant
