// Search views and the user-query views over agencies, donors and grants.
//
// Portal passwords (tblAgency.WEBPassword, tblAgencyContact.OnlinePassword) stay out of every
// view: these views feed merge files and a query tool open to every user.
//
// Code names are looked up with an outer join on the code and its type, so an agency with an
// unset or unknown code is still listed, with a null name.

#include "database/routines/UserQueryViewsInternal.h"

namespace quiv::routines::uq {

// Search view over agencies. It reads tblAgency alone, so each agency gives exactly one row, and
// codes such as CountyID or AgencyTypeID remain ids; the names are looked up in uqryAgencyBasic.
QString qrySAgency()
{
    // The columns are written out instead of using *, which is what keeps the portal password out.
    // A column added to tblAgency therefore doesn't appear until it is named here.
    return QStringLiteral(R"sql(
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
)sql");
}

// Search view over donors, built like the one over agencies: one table, one row for each donor,
// and ids such as ReceiptTypeID, CountyID and DonorCOT_Code left without their names.
QString qrySDonor()
{
    return QStringLiteral(R"sql(
SELECT DonorID, DonorRef, ParentDonorRef, ASHDonorID, LastDonation, NextDonation, Addr1,
    DonorName, CountyID, LastVisit, OFR, ReceiptTypeID, DonorCOT_Code, SendtoSecHarv,
    SendParentThankYous, SendThankYous, SolicitorsNote, Comments, AnonymousDonations, Suspended,
    EMail, Contact, CarrierRoute, FaxNumber, Phone, Zip, State, City, Addr2, OFRRoute, StopNumber
FROM tblDonor
)sql");
}

// The agency with its codes, fee, markup, branch, parent, warehouses and assigned user given by
// name. Each tblCode join tests the type as well as the id, so an id also used under another type
// can't bring in a wrong name or a second row. A PickUpDay of 1 adds 0 days to 1 January 2017 and
// gives Sunday, 4 adds 3 and gives Wednesday; 0 gives NONE and null stays null. For 14:05 the hour
// comes out as "2", is padded to " 2" and is followed by ":05 PM".
QString uqryAgencyBasic(const ViewContext &vc)
{
    // PickupTime as " 2:05 PM"; PickUpDay 1 to 7 as the weekday's name (1 January 2017 was a
    // Sunday), in the server's language for dates.
    QString s = QStringLiteral(R"sql(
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
LEFT JOIN {USERS} u ON u.UserName = a.AssignedTo AND u.SysID = {SYSID}
LEFT JOIN tblCode crp ON crp.CodeID = a.CityRep AND crp.CodeTypeID = 'AgCityRep'
LEFT JOIN tblCode corp ON corp.CodeID = a.CountyRep AND corp.CodeTypeID = 'AgCountyRep'
LEFT JOIN tblCode sg ON sg.CodeID = a.StatGroup AND sg.CodeTypeID = 'AgStatGroup'
)sql");
    // The user table's name goes in as SQL, unquoted, so it must already be a valid table
    // reference. Both markers have to be replaced, or the braces would reach the server and the
    // view would fail to parse.
    s.replace(QLatin1String("{USERS}"), vc.userTable);
    // The system id is set in as it stands, so it must be a complete SQL value. It is tested in
    // the join, not in a WHERE clause, so an agency with no assigned user is still listed.
    s.replace(QLatin1String("{SYSID}"), vc.sysID);
    return s;
}

// The agency data for the membership fee query, one agency to a row. No fee is worked out here:
// the view supplies the balance, last payment, credit limit and late charge, with eight codes by
// name.
QString uqryAgencyMembershipFee()
{
    // The agency type is called Type here and "Agency Type" in uqryAgencyBasic, and the pick lists
    // of templates 7 and 2 follow that difference. "Group" needs its quotes because GROUP is a
    // reserved word.
    return QStringLiteral(R"sql(
SELECT a.AgencyID, a.AgencyRef, a.AgencyName, a.Addr1, a.Addr2, a.City, a.State, a.Zip,
    a.Phone, a.FaxNumber, a.Contact, a.EMail, a.Suspended, a.DateSuspended, a.LocaleServiced,
    a.Inactive, a.Balance, a.FreeFoodOnly,
    sen.CodeName AS "State Senator",
    act.CodeName AS "Activity Code",
    sd.CodeName AS "State District",
    fd.CodeName AS "Federal District",
    cty.CodeName AS "County Code",
    cit.CodeName AS "City Code",
    typ.CodeName AS Type,
    grp.CodeName AS "Group",
    a.LastSold, a.LastPaid, a.CreditLimit, a.LateCharge
FROM tblAgency a
LEFT JOIN tblCode sen ON sen.CodeID = a.StateSenator AND sen.CodeTypeID = 'AgStateSenator'
LEFT JOIN tblCode act ON act.CodeID = a.Activity_Code AND act.CodeTypeID = 'AgActivity'
LEFT JOIN tblCode sd ON sd.CodeID = a.StateDistrict_Code AND sd.CodeTypeID = 'AgState'
LEFT JOIN tblCode fd ON fd.CodeID = a.FedDistrict_Code AND fd.CodeTypeID = 'AgFed'
LEFT JOIN tblCode cty ON cty.CodeID = a.CountyID AND cty.CodeTypeID = 'AgCounty'
LEFT JOIN tblCode cit ON cit.CodeID = a.CityID AND cit.CodeTypeID = 'AgCity'
LEFT JOIN tblCode typ ON typ.CodeID = a.AgencyTypeID AND typ.CodeTypeID = 'AgTyp'
LEFT JOIN tblCode grp ON grp.CodeID = a.AgencyGroupID AND grp.CodeTypeID = 'AgGrp'
)sql");
}

// One row for each contact, with the agency's id, reference and name repeated beside it. An agency
// with three contacts has three rows, and one with none doesn't appear.
QString uqryAgencyContacts()
{
    // Phone, Fax and EMail are the contact's own, not those of tblAgency. The inner join also
    // leaves out a contact whose AgencyID matches no agency.
    return QStringLiteral(R"sql(
SELECT a.AgencyID, a.AgencyRef, a.AgencyName,
    c.RecordType, c.Name, c.Title, c.Phone, c.PhoneExt, c.Fax, c.FaxExt, c.EMail, c.ID1, c.ID2,
    c.Authorized, c.AllowedToPickup, c.AllowedToOrder, c.OnlineName, c.HideFinancials,
    c.FoodSafetyCert, c.FoodSafetyDate
FROM tblAgencyContact c
JOIN tblAgency a ON a.AgencyID = c.AgencyID
)sql");
}

// One row for each link between an agency and a product category: an agency linked to four
// categories is listed four times, and one without links not at all.
QString uqryAgencyProdCats()
{
    // The link's two ends are inner joins, so a link to a missing agency or category drops out.
    // The four codes are outer joins, so an unset code costs only its name and not the row.
    return QStringLiteral(R"sql(
SELECT a.AgencyID, a.AgencyRef, a.AgencyName, a.State, a.Zip,
    pc.ProductCatID, pc.ProductCatName,
    cty.CodeName AS "County Code",
    typ.CodeName AS Type,
    grp.CodeName AS "Group",
    act.CodeName AS "Activity Code"
FROM tblAgencyXProdCat x
JOIN tblAgency a ON a.AgencyID = x.AgencyID
JOIN tblProductCat pc ON pc.ProductCatID = x.ProductCatID
LEFT JOIN tblCode cty ON cty.CodeID = a.CountyID AND cty.CodeTypeID = 'AgCounty'
LEFT JOIN tblCode typ ON typ.CodeID = a.AgencyTypeID AND typ.CodeTypeID = 'AgTyp'
LEFT JOIN tblCode grp ON grp.CodeID = a.AgencyGroupID AND grp.CodeTypeID = 'AgGrp'
LEFT JOIN tblCode act ON act.CodeID = a.Activity_Code AND act.CodeTypeID = 'AgActivity'
)sql");
}

// Agency statistics, one row for each detail line of a report; agency and date together tie the
// lines to their report. Meals, People, Males and Females belong to the report and repeat on every
// line, so adding them up over the rows counts them too often: 100 meals with three lines would
// come to 300. A report without detail lines is not listed.
QString uqryAgencyStats(const ViewContext &vc)
{
    // Two groups are given: StatGroup is the value stored on the detail line, "Stat Group" the
    // name of the agency's own group. Both comments have aliases, since report and line each have
    // a column named Comment.
    QString s = QStringLiteral(R"sql(
SELECT a.AgencyID, a.AgencyRef, s.StatDate, s.Meals, d.StatCatID, d.Quantity,
    d.Comment AS Detail_Comments,
    d.StatGroup,
    cat.CodeName,
    s.People, s.Males, s.Females,
    s.Comment AS Stat_Comments,
    a.AgencyName,
    sg.CodeName AS "Stat Group",
    s.EffectiveDate
FROM tblAgencyStats s
JOIN tblAgency a ON a.AgencyID = s.AgencyID
JOIN tblAgencyStatsDetl d ON d.AgencyID = s.AgencyID AND d.StatDate = s.StatDate
LEFT JOIN tblCode cat ON cat.CodeID = d.StatCatID AND cat.CodeTypeID = 'AgStatCat'
LEFT JOIN tblCode sg ON sg.CodeID = a.StatGroup AND sg.CodeTypeID = 'AgStatGroup'
WHERE s.StatDate >= {CUTOFF}
)sql");
    // The cutoff goes in as SQL and must be a complete date expression, quotes included if it is a
    // literal. A report dated exactly on the cutoff is kept; one without a date is not.
    s.replace(QLatin1String("{CUTOFF}"), vc.cutoff);
    return s;
}

// Donors with class of trade and receipt type by name; the county stays the stored CountyID. For
// the standard customer type three network columns and the join behind them are added. Columns and
// join must be switched together, because the columns use the alias fa that only the join defines.
QString uqryDonorsBasic(const ViewContext &vc)
{
    // The national network's donor list may repeat a number; one donor is still one row.
    const QString network = vc.standard() ? QStringLiteral(R"sql(
    CASE WHEN fa.FADonorID IS NULL THEN '' ELSE d.ASHDonorID END AS "FA Donor",
    CASE WHEN fa.FADonorID IS NULL THEN '' ELSE fa.FADonorName END AS "FA Donor Name",
    d.SendtoSecHarv,)sql")
                                          : QString();
    // Takes at most one network donor, the one with the lowest FADonorID: if ids 7 and 12 share a
    // number, 7 is used. LEFT JOIN with ON true keeps donors that have no match; their two network
    // columns then show an empty text, even where ASHDonorID holds a number.
    const QString networkJoin = vc.standard() ? QStringLiteral(R"sql(
LEFT JOIN LATERAL (SELECT f.FADonorID, f.FADonorName FROM tblFADonor f
                   WHERE f.FADonorRef = d.ASHDonorID
                   ORDER BY f.FADonorID LIMIT 1) fa ON true)sql")
                                              : QString();
    // The pieces fit with or without the network part: the first ends in a comma and so does the
    // network's column list, so the remaining columns can follow either. The join text begins with
    // its own line break, and the last one is added at the end.
    return QStringLiteral(R"sql(
SELECT d.DonorID, d.DonorRef,)sql")
           + network + QStringLiteral(R"sql(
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
LEFT JOIN tblCode cot ON cot.CodeID = d.DonorCOT_Code AND cot.CodeTypeID = 'DonorCOT_Code')sql")
           + networkJoin + QLatin1Char('\n');
}

// One row for each grant, straight from tblGrant. The figures are the grant's own; what each
// agency holds of it is in uqryGrantsAgencies.
QString uqryGrantsBasic()
{
    // Labels with a space have to be quoted. Name and Adjustments are not, so PostgreSQL folds
    // them to lower case.
    return QStringLiteral(R"sql(
SELECT GrantID, GrantRef,
    GrantName AS Name,
    AgencyPooled AS "Agency Pooled",
    Active, Effective, Expires, Priority,
    InitialGrant AS "Initial Grant",
    AccumInterest AS Adjustments,
    Balance,
    CoversServiceFees AS "Covers Fees",
    CoversCosts AS "Covers Costs",
    CoversMiscCharges AS "Covers Misc Charges"
FROM tblGrant
)sql");
}

// One row for each agency linked to a grant. A pooled grant takes its amounts from the grant
// itself, any other from the agency's link; a null AgencyPooled counts as not pooled. The dates
// and eligibility come from the link in both cases.
QString uqryGrantsAgencies()
{
    // With an initial 1000, interest of 50 and a balance of 300, TotalGrant is 1050 and Used is
    // 1050 - 300 = 750. In a pooled grant these same figures repeat for every agency, so they must
    // not be added up over the rows. A null in any of the amounts makes the results that use it
    // null.
    return QStringLiteral(R"sql(
SELECT g.GrantID, g.GrantRef, g.GrantName, x.AgencyID,
    g.AgencyPooled AS Pooled,
    g.Active, x.Effective, x.Expires, x.Eligible,
    CASE WHEN g.AgencyPooled <> 0 THEN g.InitialGrant + g.AccumInterest
         ELSE x.InitialGrant + x.AccumInterest END AS TotalGrant,
    CASE WHEN g.AgencyPooled <> 0 THEN g.InitialGrant + g.AccumInterest - g.Balance
         ELSE x.InitialGrant + x.AccumInterest - x.Balance END AS Used,
    CASE WHEN g.AgencyPooled <> 0 THEN g.Balance ELSE x.Balance END AS Balance,
    a.AgencyRef, a.AgencyName
FROM tblGrantXAgency x
JOIN tblGrant g ON g.GrantID = x.GrantID
JOIN tblAgency a ON a.AgencyID = x.AgencyID
)sql");
}

} // namespace quiv::routines::uq
