-- qryROProductTotals: ordered quantity of a recurring-order batch per product, warehouse and
-- schedule location of the ordering agencies.
CREATE OR REPLACE VIEW qryROProductTotals AS
SELECT rd.ProductID, SUM(rd.OrderQuantity) AS OrderQuantity, r.WarehouseID, rd.ROID,
       a.SchedLocatID
  FROM tblRODet rd
  JOIN tblRO r ON r.ROID = rd.ROID
  JOIN tblAgency a ON a.AgencyID = rd.AgencyID
 GROUP BY a.SchedLocatID, rd.ProductID, r.WarehouseID, rd.ROID;
