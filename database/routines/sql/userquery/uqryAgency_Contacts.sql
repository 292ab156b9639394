-- uqryAgency_Contacts: the contacts of every agency (no portal password).
CREATE OR REPLACE VIEW uqryAgency_Contacts AS
SELECT a.AgencyID, a.AgencyRef, a.AgencyName,
    c.RecordType, c.Name, c.Title, c.Phone, c.PhoneExt, c.Fax, c.FaxExt, c.EMail, c.ID1, c.ID2,
    c.Authorized, c.AllowedToPickup, c.AllowedToOrder, c.OnlineName, c.HideFinancials,
    c.FoodSafetyCert, c.FoodSafetyDate
FROM tblAgencyContact c
JOIN tblAgency a ON a.AgencyID = c.AgencyID
