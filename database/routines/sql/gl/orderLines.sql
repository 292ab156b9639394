-- The order lines that the ledger's order views read, each with its order and agency: the
-- line's {{AMOUNT}} and {{POSTED}}, the order's own warehouse, the warehouse it is booked on
-- (the pick-up warehouse when the order has one) with that warehouse's receivables account, and
-- OKPost, 1 once the order is confirmed. {{ROW_CONDITION}} is the row test.
SELECT od.OrderID, od.ProductID, od.ProductCatID, od.{{AMOUNT}}, od.{{POSTED}},
       o.OrderRef, o.OrderType, o.PostToGLDate, o.WarehouseID,
       COALESCE(pw.WarehouseID, w.WarehouseID) AS EffWarehouseID,
       CASE WHEN pw.WarehouseID IS NOT NULL THEN pw.GLARAcct ELSE w.GLARAcct END AS ARAcct,
       a.AgencyRef, a.AgencyName,
       (CASE WHEN o.ConfirmedDate IS NOT NULL THEN 1 ELSE 0 END)::smallint AS OKPost
  FROM tblOrderDet od
  JOIN tblOrder o ON o.OrderID = od.OrderID
  JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
  JOIN tblAgency a ON a.AgencyID = o.AgencyID
  LEFT JOIN tblWarehouse pw ON pw.WarehouseID = o.PUWarehouseID
 WHERE {{ROW_CONDITION}}
