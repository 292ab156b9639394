-- qryTruckLoad: outbound pallets of products (P), warehouse transfers (T) and orders (O) with
-- their place on a truck, reference, delivery date and destination.
CREATE OR REPLACE VIEW qryTruckLoad AS
SELECT pal.OBPalletID, pal.EntityType, pal.EntityID, pal.SchedLocatID, pal.Printed,
       pal.TareWeight, pal.PalletHeight, pal.LoadID, pal.ColumnNo, pal.RowNo, pal.TierNo,
       e.EntityRef, e.DeliveryDate, e.DestinationRef, e.DestinationName
  FROM tblOBPallet pal
  JOIN LATERAL (
        SELECT p.ProductRef, COALESCE(ld.StartTravelDate::timestamp(3), LOCALTIMESTAMP(3)),
               p.ProductRef, p.ProductName
          FROM tblProduct p
          LEFT JOIN tblLoad ld ON ld.LoadID = pal.LoadID
         WHERE pal.EntityType = 'P' AND p.ProductID = pal.EntityID
        UNION ALL
        SELECT t.TransferRef, t.TransferDate, w.WarehouseRef, w.WarehouseName
          FROM tblLogTransfer t
          LEFT JOIN tblWarehouse w ON w.WarehouseID = t.ToWarehouseID
         WHERE pal.EntityType = 'T' AND t.TransferID = pal.EntityID
        UNION ALL
        SELECT o.OrderRef, o.PickUpDate, a.AgencyRef, a.AgencyName
          FROM tblOrder o
          LEFT JOIN tblAgency a ON a.AgencyID = o.AgencyID
         WHERE pal.EntityType = 'O' AND o.OrderID = pal.EntityID)
       e (EntityRef, DeliveryDate, DestinationRef, DestinationName) ON true;
