-- procAgencyContact: the contacts of an agency, the row source of the agency form's contact
-- grid. A portal password never leaves the table: OnlinePassword says only whether one is set.
-- Call: SELECT * FROM procAgencyContact(agency)
CREATE OR REPLACE FUNCTION procAgencyContact(p_AgencyID integer)
RETURNS TABLE (
    AgencyID integer, ContactID integer, RecordType citext, Name citext, Title citext,
    Phone citext, PhoneExt citext, Fax citext, FaxExt citext, EMail citext, ID1 citext,
    ID2 citext, Authorized smallint, AllowedToPickup smallint, AllowedToOrder smallint,
    OnlineName citext, OnlinePassword citext, HideFinancials smallint, FoodSafetyCert smallint,
    FoodSafetyDate timestamp(0), "Show Allocations" smallint, "Show Orders Tab" smallint,
    "Show Agency Pickup Tab" smallint, "Show Grants Tab" smallint,
    "Show Statistics Tab" smallint, "Show Inventory Tab" smallint,
    "Show OtherAgencyInfo Tab" smallint)
LANGUAGE sql
STABLE
SET search_path FROM CURRENT
AS $$
SELECT c.AgencyID, c.ContactID, c.RecordType, c.Name, c.Title, c.Phone, c.PhoneExt, c.Fax,
       c.FaxExt, c.EMail, c.ID1, c.ID2, c.Authorized, c.AllowedToPickup, c.AllowedToOrder,
       c.OnlineName,
       CASE WHEN COALESCE(c.OnlinePassword, '') = '' THEN c.OnlinePassword
            ELSE '********'::citext END,
       c.HideFinancials, c.FoodSafetyCert, c.FoodSafetyDate,
       c.ShowAllocationsTab, c.ShowOrdersTab, c.ShowAgencyPickupTab, c.ShowGrantsTab,
       c.ShowStatisticsTab, c.ShowInventoryTab, c.ShowOtherAgencyInfoTab
  FROM tblAgencyContact c
 WHERE c.AgencyID = $1
$$;
