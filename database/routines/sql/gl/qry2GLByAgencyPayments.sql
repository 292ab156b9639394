-- Payment rows of qry2GLByAgency, then the same rows with their discounts: every payment of
-- every order, posted or not.
SELECT o.OrderID AS MainID, o.OrderRef AS MainRef,
       (CASE WHEN pay.CreditRecord = 0 THEN 'Payment' ELSE 'Credit' END)::citext AS MainType,
       (CASE WHEN pay.OrderID = 0 THEN 'Misc Cash' ELSE 'AR' END)::citext AS BalType,
       pay.PayDate AS GLDate, 'Payment'::citext AS RecType,
       COALESCE(pay.{{AMOUNT}}, 0) * -1 AS Original,
       COALESCE(pay.{{POSTED}}, 0) * -1 AS Posted,
       pay.GLAcctID AS GLAcct, pay.GLARAcct AS ARInvAcct, pay.DepositRef AS DetailItem,
       6 AS PrintOrder,
       CASE WHEN COALESCE(o.PUWarehouseID, 0) <> 0 THEN o.PUWarehouseID ELSE o.WarehouseID END
           AS WarehouseID,
       3::smallint AS Purchased, a.AgencyRef AS Ref, a.AgencyName AS Name,
       (CASE WHEN o.ConfirmedDate IS NOT NULL THEN 1 ELSE 0 END)::smallint AS OkPost
  FROM tblOrderPayments pay
  JOIN tblOrder o ON o.OrderID = pay.OrderID
  JOIN tblAgency a ON a.AgencyID = o.AgencyID
