-- {{VIEW}}: every general-ledger line {{WHAT}}, stacked, with Acct: the ledger's
-- cross-reference text of the balancing account when the general-ledger package is in use,
-- else a copy of GLAcct.
CREATE OR REPLACE VIEW {{VIEW}} AS
SELECT A.MainID, A.MainRef, A.MainType, A.BalType, A.GLDate, A.RecType, A.Original, A.Posted,
       A.GLAcct, A.ARInvAcct, A.DetailItem, {{ACCT}} AS Acct, A.PrintOrder, A.WarehouseID,
       A.Purchased, A.Ref, A.Name, A.OkPost
  FROM ({{PARTS}}) A;
