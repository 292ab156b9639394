-- uqryDonors_Basic: donors with their codes by name; sites of the standard customer type see
-- the national network's donor number and name. The network's list may repeat a number; one
-- donor is still one row.
CREATE OR REPLACE VIEW uqryDonors_Basic AS
SELECT d.DonorID, d.DonorRef,
{{#standard}}
    CASE WHEN fa.FADonorID IS NULL THEN '' ELSE d.ASHDonorID END AS "FA Donor",
    CASE WHEN fa.FADonorID IS NULL THEN '' ELSE fa.FADonorName END AS "FA Donor Name",
    d.SendtoSecHarv,
{{/standard}}
    d.LastDonation, d.NextDonation, d.DonorName, d.Addr1, d.Addr2, d.City, d.State, d.Zip,
    d.Phone, d.FaxNumber, d.CarrierRoute, d.Contact, d.EMail, d.Suspended,
    d.AnonymousDonations, d.Comments, d.SolicitorsNote, d.SendThankYous,
    d.SendParentThankYous,
    d.OFR AS "Food Rescue",
    d.RP AS "Retail Pickup",
    d.RPAGENCY AS "Agency Retail Pickup",
    d.LastVisit,
    d.CountyID AS "County Code",
    d.DefaultRetailPUD, d.DefaultFoodDrive,
    cot.CodeName AS "Donor Class of Trade",
    rt.ReceiptTypeName AS "Default Originated",
    d.CreatedDate, d.OFRRoute, d.StopNumber
FROM tblDonor d
LEFT JOIN tblReceiptType rt ON rt.ReceiptTypeID = d.ReceiptTypeID
LEFT JOIN tblCode cot ON cot.CodeID = d.DonorCOT_Code AND cot.CodeTypeID = 'DonorCOT_Code'
{{#standard}}
LEFT JOIN LATERAL (SELECT f.FADonorID, f.FADonorName FROM tblFADonor f
                   WHERE f.FADonorRef = d.ASHDonorID
                   ORDER BY f.FADonorID LIMIT 1) fa ON true
{{/standard}}
