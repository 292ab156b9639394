-- qryGLOrderPayment and qryGLOrderPayDiscount: payments and credits on orders, or the
-- discounts taken on them ({{AMOUNT}} and {{POSTED}} of the payment), one row per payment.
-- Row layout of every general-ledger line view: a row's amount still to post is Original
-- less Posted; it is credited to GLAcct and debited to ARInvAcct (a negative amount the other
-- way round). The view is the to-post one or its posted twin, told its row test.
-- The payment rows of qry2GLByAgency, then the same rows with their discounts, are this text
-- for every payment of every order, posted or not, keyed by the order and not summed.
{{^byAgency}}CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT 0 AS MainID, pay.DepositRef AS MainRef,
{{/byAgency}}{{#byAgency}}SELECT o.OrderID AS MainID, o.OrderRef AS MainRef,
{{/byAgency}}       (CASE WHEN pay.CreditRecord = 0 THEN 'Payment' ELSE 'Credit' END)::citext AS MainType,
       (CASE WHEN pay.OrderID = 0 THEN 'Misc Cash' ELSE 'AR' END)::citext AS BalType,
       pay.PayDate AS GLDate, {{REC_TYPE}}::citext AS RecType,
{{^byAgency}}       SUM(COALESCE(pay.{{AMOUNT}}, 0)) * -1 AS Original,
       SUM(COALESCE(pay.{{POSTED}}, 0)) * -1 AS Posted,
{{/byAgency}}{{#byAgency}}       COALESCE(pay.{{AMOUNT}}, 0) * -1 AS Original,
       COALESCE(pay.{{POSTED}}, 0) * -1 AS Posted,
{{/byAgency}}       pay.GLAcctID AS GLAcct, pay.GLARAcct AS ARInvAcct, pay.DepositRef AS DetailItem,
       {{PRINT_ORDER}} AS PrintOrder,
       CASE WHEN COALESCE(o.PUWarehouseID, 0) <> 0 THEN o.PUWarehouseID ELSE o.WarehouseID END
           AS WarehouseID,
       3::smallint AS Purchased, a.AgencyRef AS Ref, a.AgencyName AS Name,
       (CASE WHEN o.ConfirmedDate IS NOT NULL THEN 1 ELSE 0 END)::smallint AS OkPost
{{^byAgency}}  FROM tblOrder o
  JOIN tblOrderPayments pay ON pay.OrderID = o.OrderID
{{/byAgency}}{{#byAgency}}  FROM tblOrderPayments pay
  JOIN tblOrder o ON o.OrderID = pay.OrderID
{{/byAgency}}  JOIN tblAgency a ON a.AgencyID = o.AgencyID
{{^byAgency}} WHERE {{ROW_CONDITION}}
 GROUP BY pay.PaymentID, pay.CheckNo, pay.DepositRef, pay.CreditRecord, pay.OrderID,
          pay.PayDate, pay.GLAcctID, pay.GLARAcct, o.PUWarehouseID, o.WarehouseID,
          a.AgencyRef, a.AgencyName, o.ConfirmedDate IS NOT NULL;{{/byAgency}}
