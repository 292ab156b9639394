-- qryOrderDetU: every amount billed or credited on an order: misc charges, each line's purchase
-- cost and service fee (charges positive), and payments (negative).
CREATE OR REPLACE VIEW qryOrderDetU AS
SELECT m.OrderID, m.OrderMiscID AS DetID, m.LineID, 0 AS ProductID, 0 AS ProductCatID,
       m.MiscChargeID, m.Quantity, 0::double precision AS SumWeight, m.OrderMiscRef AS DetRef,
       'Miscellaneous'::citext AS RecType, m.MiscCost AS Amount, m.PostedMiscCost AS Posted
  FROM tblOrderMisc m
UNION
SELECT od.OrderID, od.OrderDetID, od.LineID, od.ProductID, od.ProductCatID, 0, od.Quantity,
       od.SumWeight, od.OrderDetRef, 'Purchase Cost', od.SumPCost, od.PostedCost
  FROM tblOrderDet od
UNION
SELECT od.OrderID, od.OrderDetID, od.LineID, od.ProductID, od.ProductCatID, 0, 0, 0,
       od.OrderDetRef, 'Service Fee', od.SumSFee, od.PostedServiceFee
  FROM tblOrderDet od
UNION
SELECT pay.OrderID, pay.PaymentID, 0, 0, 0, 0, 0, 0, pay.CheckNo, 'Payment',
       pay.Amount * -1, pay.PostedAmount * -1
  FROM tblOrderPayments pay;
