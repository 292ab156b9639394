-- qrySDonor: the donors for merge files.
CREATE OR REPLACE VIEW qrySDonor AS
SELECT DonorID, DonorRef, ParentDonorRef, ASHDonorID, LastDonation, NextDonation, Addr1,
    DonorName, CountyID, LastVisit, OFR, ReceiptTypeID, DonorCOT_Code, SendtoSecHarv,
    SendParentThankYous, SendThankYous, SolicitorsNote, Comments, AnonymousDonations, Suspended,
    EMail, Contact, CarrierRoute, FaxNumber, Phone, Zip, State, City, Addr2, OFRRoute, StopNumber
FROM tblDonor
