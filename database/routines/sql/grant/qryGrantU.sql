-- qryGrantU: every grant application to an order, to its lines and to its misc charges.
CREATE OR REPLACE VIEW qryGrantU AS
SELECT g.OrderID, g.OrderDetID AS DetID, g.OrderDetGrantID AS GrantDetID, g.GrantID,
       g.CostType AS RecType, g.Applied, g.PostedApplied, g.GLDate, g.GrantAppliedDate
  FROM tblOrderDetGrant g
UNION
SELECT m.OrderID, m.OrderMiscID, m.OrderMiscGrantID, m.GrantID, 'Miscellaneous'::citext,
       m.Applied, m.PostedApplied, m.GLDate, m.GrantAppliedDate
  FROM tblOrderMiscGrant m;
