-- qryTruckLoad: outbound pallets of products (P), warehouse transfers (T) and orders (O) with
-- their place on a truck, reference, delivery date and destination.
CREATE OR REPLACE VIEW qryTruckLoad AS
SELECT pal.OBPalletID, pal.EntityType, pal.EntityID, pal.SchedLocatID, pal.Printed,
       pal.TareWeight, pal.PalletHeight, pal.LoadID, pal.ColumnNo, pal.RowNo, pal.TierNo,
       p.ProductRef AS EntityRef,
       COALESCE(ld.StartTravelDate::timestamp(3), LOCALTIMESTAMP(3)) AS DeliveryDate,
       p.ProductRef AS DestinationRef, p.ProductName AS DestinationName
  FROM tblOBPallet pal
  JOIN tblProduct p ON p.ProductID = pal.EntityID
  LEFT JOIN tblLoad ld ON ld.LoadID = pal.LoadID
 WHERE pal.EntityType = 'P'
UNION
SELECT pal.OBPalletID, pal.EntityType, pal.EntityID, pal.SchedLocatID, pal.Printed,
       pal.TareWeight, pal.PalletHeight, pal.LoadID, pal.ColumnNo, pal.RowNo, pal.TierNo,
       t.TransferRef, t.TransferDate, w.WarehouseRef, w.WarehouseName
  FROM tblOBPallet pal
  JOIN tblLogTransfer t ON t.TransferID = pal.EntityID
  LEFT JOIN tblWarehouse w ON w.WarehouseID = t.ToWarehouseID
 WHERE pal.EntityType = 'T'
UNION
SELECT pal.OBPalletID, pal.EntityType, pal.EntityID, pal.SchedLocatID, pal.Printed,
       pal.TareWeight, pal.PalletHeight, pal.LoadID, pal.ColumnNo, pal.RowNo, pal.TierNo,
       o.OrderRef, o.PickUpDate, a.AgencyRef, a.AgencyName
  FROM tblOBPallet pal
  JOIN tblOrder o ON o.OrderID = pal.EntityID
  LEFT JOIN tblAgency a ON a.AgencyID = o.AgencyID
 WHERE pal.EntityType = 'O';
