-- Every statistic code joins the statistics group "Original", so categories added since the last
-- upgrade are asked there too. Rows already present, active or not, are left as users set them.
INSERT INTO tblStatXGroup (StatGroup, StatCode, Inactive)
SELECT DISTINCT 'Original', c.CodeID, 0
FROM tblCode c
WHERE c.CodeTypeID = 'AgStatCat'
  AND c.CodeID IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM tblStatXGroup g
                  WHERE g.StatGroup = 'Original' AND g.StatCode = c.CodeID);
