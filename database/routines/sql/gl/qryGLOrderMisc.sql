-- qryGLOrderMisc: misc charges of orders, on the receivables account of the order
-- warehouse.
-- Row layout of every general-ledger line view: a row's amount still to post is Original
-- less Posted; it is credited to GLAcct and debited to ARInvAcct (a negative amount the other
-- way round). {{VIEW}} is the to-post view or its posted twin, {{ROW_CONDITION}} the row test.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT o.OrderID AS MainID, o.OrderRef AS MainRef, o.OrderType AS MainType,
       'AR'::citext AS BalType, o.PostToGLDate AS GLDate, 'MiscCharge'::citext AS RecType,
       SUM(COALESCE(m.MiscCost, 0)) AS Original, SUM(COALESCE(m.PostedMiscCost, 0)) AS Posted,
       mc.GLAcctID AS GLAcct, w.GLARAcct AS ARInvAcct,
       mc.MiscChargeRef || ' : ' || mc.MiscChargeName AS DetailItem,
       3 AS PrintOrder, COALESCE(pw.WarehouseID, w.WarehouseID) AS WarehouseID,
       3::smallint AS Purchased, a.AgencyRef AS Ref, a.AgencyName AS Name,
       (CASE WHEN o.ConfirmedDate IS NOT NULL THEN 1 ELSE 0 END)::smallint AS OkPost
  FROM tblOrder o
  JOIN tblOrderMisc m ON m.OrderID = o.OrderID
  JOIN tblMiscCharge mc ON mc.MiscChargeID = m.MiscChargeID
  JOIN tblAgency a ON a.AgencyID = o.AgencyID
  JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
  LEFT JOIN tblWarehouse pw ON pw.WarehouseID = o.PUWarehouseID
 WHERE {{ROW_CONDITION}}
 GROUP BY o.OrderID, o.OrderRef, o.OrderType, o.PostToGLDate, mc.GLAcctID, w.GLARAcct,
          mc.MiscChargeRef || ' : ' || mc.MiscChargeName, COALESCE(pw.WarehouseID, w.WarehouseID),
          a.AgencyRef, a.AgencyName,
          o.ConfirmedDate IS NOT NULL;
