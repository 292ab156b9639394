-- Code types and codes the system relies on. Each row is added only when missing, so a rerun
-- adds nothing and keeps the names users gave. Where two sources named a type differently the
-- name a new database was first given stands.
INSERT INTO tblCodeType (CodeTypeID, CodeTypeName)
SELECT v.id::citext, v.name
FROM (VALUES
    ('AdjReason', 'Inventory Adjustment Reason'),
    ('AgActivity', 'Agency Activity'),
    ('AgAlt', 'Agency Alternate Type'),
    ('AgAltAgency', 'Alternate Type'),
    ('AgCity', 'City'),
    ('AgCityRep', 'Agency City Representative'),
    ('AgCounty', 'County'),
    ('AgCountyRep', 'Agency County Representative'),
    ('AgencyAddrType', 'Agency Address/Contact Record Types'),
    ('AgencyPickupFailureReason', 'Agency Pickup Failure Reason'),
    ('AgFed', 'Federal District for Agency'),
    ('AgGrp', 'Agency Group'),
    ('AgPsz', 'Pantry Size'),
    ('AGSiz', 'Agency Size'),
    ('AgSsz', 'On Site Size'),
    ('AgStatCat', 'Agency Statistics Categories'),
    ('AgStatGroup', 'AgStatGroup'),
    ('AgState', 'State District for Agency'),
    ('AgStateSenator', 'Agency State Senator'),
    ('AgTyp', 'Agency Type'),
    ('DCat', 'Donor Category'),
    ('DonorAddrType', 'Donor Address/Contact Record Types'),
    ('DonorCOT_Code', 'Donor Class of Trade Code'),
    ('DType', 'Donor Type'),
    ('GrantAdjReason', 'Grant Adjustment Reason'),
    ('OrdShipVia', 'Order Ship Via'),
    ('PrAlt', 'Product Alternate Type'),
    ('PrCls', 'Product Class'),
    ('PrCyc', 'Product Cycle Count'),
    ('PrSecHar', 'Product 2nd Harvest Type'),
    ('PrStr', 'Product Storage'),
    ('RecDel', 'Receipt Delivery Method'),
    ('RecDonationType', 'Receipt Donation Type'),
    ('ScaleType', 'Scale Manufacturer and Model'),
    ('UserDef', 'User Defined Fields (Generic)'),
    ('UserDefAgency', 'Agency User Defined Fields'),
    ('UserDefDonor', 'Donor User Defined Fields'),
    ('UserDefGrant', 'Grant User Defined Fields'),
    ('UserDefProduct', 'Product User Defined Fields')
) AS v(id, name)
WHERE NOT EXISTS (SELECT 1 FROM tblCodeType t WHERE t.CodeTypeID = v.id::citext);

-- The system's own codes (ids beginning with "**" stay out of the pick lists) and the fixed
-- scale models and statistics group.
INSERT INTO tblCode (CodeTypeID, CodeID, CodeName)
SELECT v.typ::citext, v.id::citext, v.name
FROM (VALUES
    ('AdjReason', '**AOC**', 'Adjust on Commit Mixed Product'),
    ('AdjReason', '**ABP**', 'Adjust Before Print'),
    ('AdjReason', '**TIn**', 'Transform In'),
    ('AdjReason', '**TOut**', 'Transform Out'),
    ('AdjReason', '**FBO**', 'Food Box Complete Adjustments'),
    ('AdjReason', '**MOVER**', 'Replenishment Move'),
    ('ScaleType', '**NONE**', 'No Scale'),
    ('ScaleType', 'SPM110', 'Scale People Model 110'),
    ('ScaleType', 'AveryNCI', 'Avery Weightronix NCI'),
    ('AgStatGroup', 'Original', 'Original')
) AS v(typ, id, name)
WHERE NOT EXISTS (
    SELECT 1 FROM tblCode c WHERE c.CodeTypeID = v.typ::citext AND c.CodeID = v.id::citext);

-- Starter codes of lists that must not be empty: added only while the list has no code at all,
-- so a site that replaced them with its own codes does not get them back.
INSERT INTO tblCode (CodeTypeID, CodeID, CodeName)
SELECT 'RecDel', 'FoodbankTruck', 'Food Bank Truck'
WHERE NOT EXISTS (SELECT 1 FROM tblCode c WHERE c.CodeTypeID = 'RecDel'::citext);

INSERT INTO tblCode (CodeTypeID, CodeID, CodeName)
SELECT 'FollowUpAction', v.id, v.name
FROM (VALUES ('Call', 'Call'), ('EMail', 'Email'), ('Visit', 'Visit')) AS v(id, name)
WHERE NOT EXISTS (SELECT 1 FROM tblCode c WHERE c.CodeTypeID = 'FollowUpAction'::citext);

INSERT INTO tblCode (CodeTypeID, CodeID, CodeName)
SELECT 'AgencyPickupFailureReason', 'APFR1', 'No Product Available'
WHERE NOT EXISTS (
    SELECT 1 FROM tblCode c WHERE c.CodeTypeID = 'AgencyPickupFailureReason'::citext);
