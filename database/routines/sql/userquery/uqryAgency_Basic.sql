-- uqryAgency_Basic: agencies with their codes by name. PickupTime as " 2:05 PM"; PickUpDay
-- 1 to 7 as the weekday's name (1 January 2017 was a Sunday), in the server's language for
-- dates; "Assigned To" is the full name of the connection's user.
CREATE OR REPLACE VIEW uqryAgency_Basic AS
SELECT a.AgencyID, a.AgencyRef, a.AgencyName, a.Addr1, a.Addr2, a.City, a.State, a.Zip,
    a.Phone, a.FaxNumber, a.Contact, a.EMail, a.Suspended, a.LocaleServiced, a.Inactive,
    a.Balance, a.FreeFoodOnly,
    a.LastPickup AS "Last PU/Delivery",
    a.NextMonitored AS "Next Monitored",
    a.LastMonitored AS "Last Monitored",
    a.LastSiteVisit AS "Last Site Visit",
    a.LastPaid, a.GetStatements, a.CreditLimit, a.CashAndCarry,
    sen.CodeName AS "State Senator",
    act.CodeName AS "Activity Code",
    sd.CodeName AS "State District",
    fd.CodeName AS "Federal District",
    cty.CodeName AS "County Code",
    cit.CodeName AS "City Code",
    typ.CodeName AS "Agency Type",
    grp.CodeName AS "Group",
    sf.ServiceFeeName AS "Service Fee",
    mk.MarkupName AS "Markup",
    asz.CodeName AS "Agency Size",
    psz.CodeName AS "Pantry Size",
    ssz.CodeName AS "On Site Size",
    br.BranchName,
    par.AgencyName AS "Parent Agency",
    dw.WarehouseName AS "Default Warehouse",
    pw.WarehouseName AS "Default Pickup Warehouse",
    a.CarrierRoute, a.OnSite, a.OffSite,
    a.SchedPickup AS "Scheduled Pickup",
    a.OrderComments, a.OpenSunAM, a.OpenSunPM, a.SunFrom, a.SunTo, a.OpenMonAM, a.OpenMonPM,
    a.MonFrom, a.MonTo, a.OpenTueAM, a.OpenTuePM, a.TueFrom, a.TueTo, a.OpenWedAM, a.OpenWedPM,
    a.WedFrom, a.WedTo, a.OpenThrAM, a.OpenThrPM, a.ThrFrom, a.ThrTo, a.OpenFriAM, a.OpenFriPM,
    a.FriFrom, a.FriTo, a.OpenSatAM, a.OpenSatPM, a.SatFrom, a.SatTo, a.Opened, a.LastSold,
    a.Open24, a.LateCharge, a.HoursComments,
    a.AltState AS "Alternate State",
    a.OFR AS "Food Rescue",
    a.RP AS "Retail Pickup",
    a.RPAGENCY AS "Agency Retail Pickup",
    a.DateSuspended, a.SuspendedReason, a.MonthlyWeightLimit, a.MonthlyCreditLimit,
    a.MaxWt AS "Max Weight",
    a.MinWt AS "Min Weight",
    a.MaxQty AS "Max Quantity",
    a.MinQty AS "Min Quantity",
    a.ExpireDaysCalcMethod, a.DaysPastExpire, a.OOLViewOnly,
    sl.SchedLocatName AS "Scheduled Location",
    a.ROOffsetDays, a.RecurringOrders,
    lpad(to_char(a.PickupTime, 'FMHH12'), 2, ' ') || to_char(a.PickupTime, ':MI AM')
        AS PickupTime,
    CASE WHEN a.PickUpDay = 0 THEN 'NONE'
         ELSE to_char(DATE '2017-01-01' + (a.PickUpDay - 1), 'TMDay') END AS PickUpDay,
    a.StatisticsRequired,
    sv.CodeName AS "Default Ship Via",
    u.FullName AS "Assigned To",
    a.GetFood, a.GiveFood, a.DonationHours, a.HomeDelivery, a.EIN,
    a.DateMonitoredSent AS "Date Monitored Sent",
    a.IsWarehouse AS "Is Warehouse",
    a.DefaultRetailPUD AS "Default Retail PU/Del",
    a.Latitude, a.Longitude, a.DeliveriesPerPeriod, a.DefaultMobilePantryDrop,
    crp.CodeName AS "City Rep",
    corp.CodeName AS "County Rep",
    sg.CodeName AS "Stat Group"
FROM tblAgency a
LEFT JOIN tblCode sen ON sen.CodeID = a.StateSenator AND sen.CodeTypeID = 'AgStateSenator'
LEFT JOIN tblCode act ON act.CodeID = a.Activity_Code AND act.CodeTypeID = 'AgActivity'
LEFT JOIN tblCode sd ON sd.CodeID = a.StateDistrict_Code AND sd.CodeTypeID = 'AgState'
LEFT JOIN tblCode fd ON fd.CodeID = a.FedDistrict_Code AND fd.CodeTypeID = 'AgFed'
LEFT JOIN tblCode cty ON cty.CodeID = a.CountyID AND cty.CodeTypeID = 'AgCounty'
LEFT JOIN tblCode cit ON cit.CodeID = a.CityID AND cit.CodeTypeID = 'AgCity'
LEFT JOIN tblCode typ ON typ.CodeID = a.AgencyTypeID AND typ.CodeTypeID = 'AgTyp'
LEFT JOIN tblCode grp ON grp.CodeID = a.AgencyGroupID AND grp.CodeTypeID = 'AgGrp'
LEFT JOIN tblServiceFee sf ON sf.ServiceFeeID = a.ServiceFeeID
LEFT JOIN tblMarkup mk ON mk.MarkupID = a.MarkupID
LEFT JOIN tblCode asz ON asz.CodeID = a.AgencySizeID AND asz.CodeTypeID = 'AGSiz'
LEFT JOIN tblCode psz ON psz.CodeID = a.PantrySizeID AND psz.CodeTypeID = 'AgPsz'
LEFT JOIN tblCode ssz ON ssz.CodeID = a.OnSiteSizeID AND ssz.CodeTypeID = 'AgSsz'
LEFT JOIN tblBranch br ON br.BranchID = a.BranchID
LEFT JOIN tblAgency par ON par.AgencyID = a.ParentAgencyID
LEFT JOIN tblWarehouse dw ON dw.WarehouseID = a.DefaultWarehouseID
LEFT JOIN tblWarehouse pw ON pw.WarehouseID = a.DefPUWarehouseID
LEFT JOIN tblSchedLocat sl ON sl.SchedLocatID = a.SchedLocatID
LEFT JOIN tblCode sv ON sv.CodeID = a.DefShipViaID AND sv.CodeTypeID = 'OrdShipVia'
LEFT JOIN {{userTable}} u ON u.UserName = a.AssignedTo AND u.SysID = {{sysID}}
LEFT JOIN tblCode crp ON crp.CodeID = a.CityRep AND crp.CodeTypeID = 'AgCityRep'
LEFT JOIN tblCode corp ON corp.CodeID = a.CountyRep AND corp.CodeTypeID = 'AgCountyRep'
LEFT JOIN tblCode sg ON sg.CodeID = a.StatGroup AND sg.CodeTypeID = 'AgStatGroup'
