-- qryGLOrderDetGrant and qryGLOrderMiscGrant: grant money applied to order lines or to order
-- misc charges ({{APPLIED_TABLE}}), negated, dated by the application.
-- Row layout of every general-ledger line view: a row's amount still to post is Original
-- less Posted; it is credited to GLAcct and debited to ARInvAcct (a negative amount the other
-- way round). {{VIEW}} is the to-post view or its posted twin, {{ROW_CONDITION}} the row test.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT o.OrderID AS MainID, o.OrderRef AS MainRef, o.OrderType AS MainType,
       'AR'::citext AS BalType, og.GLDate AS GLDate, {{REC_TYPE}}::citext AS RecType,
       SUM(COALESCE(og.Applied, 0)) * -1 AS Original,
       SUM(COALESCE(og.PostedApplied, 0)) * -1 AS Posted,
       gr.GLAcctID AS GLAcct, w.GLARAcct AS ARInvAcct,
       gr.GrantRef || ' : ' || gr.GrantName AS DetailItem,
       {{PRINT_ORDER}} AS PrintOrder, COALESCE(pw.WarehouseID, w.WarehouseID) AS WarehouseID,
       3::smallint AS Purchased, a.AgencyRef AS Ref, a.AgencyName AS Name,
       (CASE WHEN o.ConfirmedDate IS NOT NULL THEN 1 ELSE 0 END)::smallint AS OkPost
  FROM tblOrder o
  JOIN {{APPLIED_TABLE}} og ON og.OrderID = o.OrderID
  JOIN tblGrant gr ON gr.GrantID = og.GrantID
  JOIN tblAgency a ON a.AgencyID = o.AgencyID
  JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID
  LEFT JOIN tblWarehouse pw ON pw.WarehouseID = o.PUWarehouseID
 WHERE {{ROW_CONDITION}}
 GROUP BY o.OrderID, o.OrderRef, o.OrderType, og.GLDate, gr.GLAcctID, w.GLARAcct,
          gr.GrantRef || ' : ' || gr.GrantName, COALESCE(pw.WarehouseID, w.WarehouseID),
          a.AgencyRef, a.AgencyName,
          o.ConfirmedDate IS NOT NULL;
