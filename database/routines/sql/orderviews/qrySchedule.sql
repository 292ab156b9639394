-- qrySchedule: every order with one of its schedule rows (the first by key) and that row's
-- schedule location; nulls when the order has none.
CREATE OR REPLACE VIEW qrySchedule AS
SELECT o.OrderID, s.ScheduleID, s.BeginDate, s.Comment, sl.Type, sl.SchedLocatName
  FROM tblOrder o
  LEFT JOIN LATERAL (
        SELECT x.ScheduleID, x.BeginDate, x.Comment, x.SchedLocatID
          FROM tblSchedule x
         WHERE x.OrderID = o.OrderID
         ORDER BY x.ScheduleID
         LIMIT 1) s ON true
  LEFT JOIN tblSchedLocat sl ON sl.SchedLocatID = s.SchedLocatID;
