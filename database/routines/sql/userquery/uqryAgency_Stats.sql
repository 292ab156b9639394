-- uqryAgency_Stats: agency statistics of the dated window.
CREATE OR REPLACE VIEW uqryAgency_Stats AS
SELECT a.AgencyID, a.AgencyRef, s.StatDate, s.Meals, d.StatCatID, d.Quantity,
    d.Comment AS Detail_Comments,
    d.StatGroup,
    cat.CodeName,
    s.People, s.Males, s.Females,
    s.Comment AS Stat_Comments,
    a.AgencyName,
    sg.CodeName AS "Stat Group",
    s.EffectiveDate
FROM tblAgencyStats s
JOIN tblAgency a ON a.AgencyID = s.AgencyID
JOIN tblAgencyStatsDetl d ON d.AgencyID = s.AgencyID AND d.StatDate = s.StatDate
LEFT JOIN tblCode cat ON cat.CodeID = d.StatCatID AND cat.CodeTypeID = 'AgStatCat'
LEFT JOIN tblCode sg ON sg.CodeID = a.StatGroup AND sg.CodeTypeID = 'AgStatGroup'
WHERE s.StatDate >= {{cutoff}}
