-- The adjustment reasons that the stock operations write themselves are codes of the list on
-- every site, so that every journal row names a defined reason (inquiries, postings and user
-- queries join the list for its name). Each is added only when missing, so a site's own name of
-- a code stands; codes compare without letter case, so "**Move**" and "**MOVE**" are one code.
INSERT INTO tblCode (CodeTypeID, CodeID, CodeName)
SELECT 'AdjReason', v.id::citext, v.name
FROM (VALUES
    ('99', 'Changed Qty Recvd'),
    ('**96**', 'Added by Pallet Assignment'),
    ('00', 'Physical Inventory Adjustment'),
    ('07', 'Receipt Line Reconciliation'),
    ('**MOVE**', 'Warehouse Move'),
    ('**CP**', 'Combine Pallets'),
    ('**Out**', 'Transfer Out'),
    ('**In**', 'Transfer In'),
    ('**DebitMemo**', 'Debit Memo'),
    ('**CreditMemo**', 'Credit Memo'),
    ('**94**', 'Removed from Confirmed Order')
) AS v(id, name)
WHERE NOT EXISTS (
    SELECT 1 FROM tblCode c WHERE c.CodeTypeID = 'AdjReason'::citext AND c.CodeID = v.id::citext);
