-- qryOrderSchedLocat: the scheduled window of each order per schedule location.
CREATE OR REPLACE VIEW qryOrderSchedLocat AS
SELECT MIN(s.BeginDate) AS BeginDate, MAX(s.EndDate) AS EndDate, o.OrderID, sl.SchedLocatName
  FROM tblOrder o
  JOIN tblSchedule s ON s.OrderID = o.OrderID
  JOIN tblSchedLocat sl ON sl.SchedLocatID = s.SchedLocatID
 GROUP BY o.OrderID, sl.SchedLocatName;
