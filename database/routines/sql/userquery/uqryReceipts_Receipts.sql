-- uqryReceipts_Receipts: receipt headers; sites of the standard customer type see whether the
-- blue receipt was printed.
CREATE OR REPLACE VIEW uqryReceipts_Receipts AS
SELECT l.LogID, l.DonorID,
    l.LogType AS "Receipt Type",
    d.DonorRef, d.DonorName, d.Addr1, d.Addr2, d.City, d.State, d.Zip, d.Phone, d.Contact,
    l.LogRef, w.WarehouseName, l.LogDate,
    rt.ReceiptTypeName AS Originated,
    l.DeliveryStatusID AS "Delivery/ Pickup",
    l.DonationType AS "Donation Type",
    l.DeliveryMethodID AS "Delivery By",
    l.DeliveredBy, l.OriginCity, l.TotalPounds, l.TotalFreight,
    l.SecHarvNo AS "FA/VDO/Other Reference No",
    l.ApprovedBy, l.Approved, l.Closed, l.APFreight, l.EnteredBy, l.ExpectedDate,
    l.PrintedNotice, l.PrintedReceipt,
    l.ContainerPUD AS "Container Pickup/Delivery",
    l.ContainerPUDDate AS "Container Drop Off",
    l.PrintFlag, l.Comment, l.FromOffsite, l.LogConfirmed, l.ConfirmedDate, l.EntryOrigin,
    fd.Name AS "Food Drive Name",
    fd.BeginDate AS "Food Drive Begin",
    fd.EndDate AS "Food Drive End",{{#standard}}
    l.PrintedSHBlue,{{/standard}}
    l.RetailPUD, l.FoodDrive, l.Barrels, l.Boxes, l.Totes, l.Bags, l.MoneyBox,
    l.FoodDriveEndDate, l.DonationAmount,
    l.FAReceiptImport AS "FA MC"
FROM tblLog l
JOIN tblDonor d ON d.DonorID = l.DonorID
JOIN tblWarehouse w ON w.WarehouseID = l.WarehouseID
LEFT JOIN tblReceiptType rt ON rt.ReceiptTypeID = l.ReceiptTypeID
LEFT JOIN tblFoodDrive fd ON fd.FoodDriveID = l.FoodDriveID
