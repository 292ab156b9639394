-- uqryReceipt_To_Order: received stock followed into the order lines it went to, dated window.
CREATE OR REPLACE VIEW uqryReceipt_To_Order AS
SELECT d.DonorID, d.DonorRef, d.DonorName, w.WarehouseID, w.WarehouseRef, w.WarehouseName,
    p.ProductID, p.ProductRef, p.ProductName, od.OrderDetID, o.OrderID, o.OrderRef,
    a.AgencyID, a.AgencyRef, a.AgencyName, ld.ReceivedDate, dd.Quantity
FROM tblLogDetDet dd
JOIN tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID
    AND ld.ProductCatID = dd.ProductCatID
JOIN tblLog l ON l.LogID = ld.LogID
JOIN tblDonor d ON d.DonorID = l.DonorID
JOIN tblWarehouse w ON w.WarehouseID = l.WarehouseID
JOIN tblOrderDet od ON od.OrderDetID = dd.OrderDetID
JOIN tblOrder o ON o.OrderID = od.OrderID
JOIN tblAgency a ON a.AgencyID = o.AgencyID
JOIN tblProduct p ON p.ProductID = dd.ProductID
WHERE dd.OrderDetID <> 0
    AND o.EnteredDate >= {{cutoff}}
