-- One row for each whole number from 1 to 999.
INSERT INTO tblSeq999 (SeqID)
SELECT n
FROM generate_series(1, 999) AS g(n)
WHERE NOT EXISTS (SELECT 1 FROM tblSeq999 s WHERE s.SeqID = g.n);
