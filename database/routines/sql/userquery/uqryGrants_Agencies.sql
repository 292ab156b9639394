-- uqryGrants_Agencies: each grant's agencies with what they used and have left.
CREATE OR REPLACE VIEW uqryGrants_Agencies AS
SELECT g.GrantID, g.GrantRef, g.GrantName, x.AgencyID,
    g.AgencyPooled AS Pooled,
    g.Active, x.Effective, x.Expires, x.Eligible,
    CASE WHEN g.AgencyPooled <> 0 THEN g.InitialGrant + g.AccumInterest
         ELSE x.InitialGrant + x.AccumInterest END AS TotalGrant,
    CASE WHEN g.AgencyPooled <> 0 THEN g.InitialGrant + g.AccumInterest - g.Balance
         ELSE x.InitialGrant + x.AccumInterest - x.Balance END AS Used,
    CASE WHEN g.AgencyPooled <> 0 THEN g.Balance ELSE x.Balance END AS Balance,
    a.AgencyRef, a.AgencyName
FROM tblGrantXAgency x
JOIN tblGrant g ON g.GrantID = x.GrantID
JOIN tblAgency a ON a.AgencyID = x.AgencyID
