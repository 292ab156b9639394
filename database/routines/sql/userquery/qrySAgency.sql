-- qrySAgency: the agencies for merge files, every column but the portal password.
CREATE OR REPLACE VIEW qrySAgency AS
SELECT AgencyID, AgencyRef, AgencyName, Addr1, Addr2, City, State, Zip, Phone, FaxNumber,
    CarrierRoute, Contact, EMail, Suspended, AgencyGroupID, AgencyTypeID, LocaleServiced,
    Inactive, OnSite, OffSite, PantrySizeID, AgencySizeID, OnSiteSizeID, ServiceFeeID, MarkupID,
    MonthlyWeightLimit, MonthlyCreditLimit, StateSenator, MaxWt, MinWt, MaxQty, MinQty,
    ExpireDaysCalcMethod, DaysPastExpire, OOLViewOnly, SchedLocatID, ROOffsetDays,
    RecurringOrders, PickupTime, PickUpDay, StatisticsRequired, DefShipViaID, DefProjectID,
    DefPUWarehouseID, DefaultWarehouseID, CashAndCarry, ParentAgencyID, OFR, AltState,
    HoursComments, FreeFoodOnly, LateCharge, Open24, Balance, Activity_Code,
    StateDistrict_Code, FedDistrict_Code, BillToRef, CreditLimit, GetStatements, LastPaid,
    LastSold, BranchID, Opened, SatTo, SatFrom, OpenSatPM, OpenSatAM, FriTo, FriFrom, OpenFriPM,
    OpenFriAM, ThrTo, ThrFrom, OpenThrPM, OpenThrAM, WedTo, WedFrom, OpenWedPM, OpenWedAM, TueTo,
    TueFrom, OpenTuePM, OpenTueAM, MonTo, MonFrom, CountyID, CityID, SchedPickup, LastPickup,
    NextMonitored, LastMonitored, LastSiteVisit, OrderComments, OpenSunAM, OpenSunPM, SunFrom,
    SunTo, OpenMonAM, OpenMonPM
FROM tblAgency
