-- uqryAllocations: allocation batch lines of the dated window.
CREATE OR REPLACE VIEW uqryAllocations AS
SELECT a.AgencyID, a.AgencyRef, a.AgencyName, p.ProductID, p.ProductRef, p.ProductName,
    b.BatchRef, b.BatchID,
    bd.QtyLimit, bd.QtyAccepted, bd.IsComplete, bd.GeneratedDate, bd.OrderID, bd.OrderDetID,
    o.EnteredDate
FROM tblAllocBatchDet bd
JOIN tblAgency a ON a.AgencyID = bd.AgencyID
JOIN tblProduct p ON p.ProductID = bd.ProductID
JOIN tblAllocBatch b ON b.BatchID = bd.BatchID
LEFT JOIN tblOrder o ON o.OrderID = bd.OrderID
WHERE bd.GeneratedDate >= {{cutoff}}
