-- uqryOrders_Basic: order headers with their state as Y/N columns.
CREATE OR REPLACE VIEW uqryOrders_Basic AS
SELECT o.OrderID, o.AgencyID, a.AgencyRef, a.AgencyName, w.WarehouseName,
    o.OrderRef, o.EnteredBy, o.OrderType,
    date_trunc('day', o.EnteredDate) AS EnteredDate,
    o.ContactName, o.PickedUp, o.PickUpDate,
    o.PickedUpBy AS "Picked Up By",
    o.Void, o.Balance,
    CASE WHEN o.ReviewedDate IS NULL THEN 'N' ELSE 'Y' END AS Reviewed,
    CASE WHEN o.EntryComplete <> 0 THEN 'Y' ELSE 'N' END AS "Entry Complete",
    CASE WHEN o.SelectedDate IS NULL THEN 'N' ELSE 'Y' END AS Selected,
    CASE WHEN o.ReleasedDate IS NULL THEN 'N' ELSE 'Y' END AS Released,
    CASE WHEN o.PickedCompleteDate IS NULL THEN 'N' ELSE 'Y' END AS Picked,
    CASE WHEN o.PickedUp = 0 THEN 'N' ELSE 'Y' END AS Confirmed,
    CASE WHEN o.Void <> 0 THEN 'Y' ELSE 'N' END AS DELETED,
    o.SumWeight AS "Total Weight",
    o.SumPCost AS "Total Cost",
    o.SumSFee AS "Total Service Fee",
    o.SumMiscCost AS "Total Misc Cost",
    o.SumPCostGrant + o.SumSFeeGrant + o.SumMiscCostGrant AS "Total Grants",
    o.SumPayments AS "Total Payments",
    o.ReviewedDate, o.ReleasedDate, o.PickedCompleteDate, o.ConfirmedDate, o.ReviewedBy,
    o.ReleasedBy, o.PickedCompleteBy, o.ConfirmedBy, o.SelectedDate, o.SelectedBy, o.HandBill,
    o.EntryComplete, o.MobilePantryDrop,
    sv.CodeName AS "Ship Via",
    o.FAOrderImport AS "FA MC",
    o.EntryOrigin
FROM tblOrder o
JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
JOIN tblAgency a ON a.AgencyID = o.AgencyID
LEFT JOIN tblCode sv ON sv.CodeID = o.ShipViaID AND sv.CodeTypeID = 'OrdShipVia'
