#pragma once

namespace quiv::desk::agencies {

// The indexes of the agency form's control arrays (txtFields, chkFields, cmbFields, mskFields,
// dtpFields). The hours run from Sunday: the day's box is the Sunday one + 0..6.
enum AgencyText : int {
    kAgencyRef = 0,
    kAgencyName = 1,
    kAddress1 = 2,
    kAddress2 = 3,
    kCity = 4,
    kZip = 5,
    kEmail = 6,
    kContact = 7,
    kHoursFromSunday = 8, // to 14
    kCarrierRoute = 15,
    kLocalesServed = 16,
    kSchedPickup = 17,
    kCreditLimit = 18,
    kArBalance = 19,
    kOrderComments = 20,
    kHoursToSunday = 21, // to 27
    kPortalPassword = 28,
    kStateAsTyped = 29, // the state as older rows hold it
    kHoursComments = 30,
    kMonthlyCreditLimit = 31,
    kMonthlyWeightLimit = 32,
    kSuspendReason = 33,
    kLongitude = 34,
    kLatitude = 35,
    kDonationHours = 36,
    kMaxDeliveries = 37,
};

enum AgencyCheck : int {
    kSuspended = 0,
    kInactive = 1,
    kOnSite = 2,
    kOffSite = 3,
    kAmSunday = 4, // to 10
    kGetStatements = 11,
    kPmSunday = 12, // to 18
    kOpen24Hours = 19,
    kLateCharges = 20,
    kFreeFoodOnly = 21,
    kFoodRescue = 22,
    kCashAndCarryOnly = 23,
    kStatisticsRequired = 24,
    kRecurringOrder = 25,
    kIsWarehouse = 26,
    kDefaultRetailPickup = 27,
    kGiveFood = 28,
    kGetFood = 29,
    kHomeDelivery = 30,
    kDefaultMobilePantryDrop = 31,
    kRetailPickup = 32,
    kAgencyPickup = 33,
};

enum AgencyCombo : int {
    kActivity = 0,
    kBranch = 1,
    kGroup = 2,
    kType = 3,
    kAgencySize = 4,
    kPantrySize = 5,
    kOnSiteSize = 6,
    kServiceFee = 7,
    kMarkup = 8,
    kCityCode = 9,
    kCountyCode = 10,
    kStateDistrict = 11,
    kFedDistrict = 12,
    kParent = 13,
    kDefaultWarehouse = 14,
    kDefaultPickup = 15,
    kDefaultProject = 16,
    kDefaultShipVia = 17,
    kScheduleLocation = 18,
    kStateSenator = 19,
    kAssignedTo = 20,
    kStatGroup = 21,
    kCityRep = 22,
    kCountyRep = 23,
};

enum AgencyMasked : int {
    kPhone = 0,
    kFax = 1,
    kEin = 2,
};

enum AgencyDate : int {
    kLastPickup = 0,
    kNextMonitored = 1,
    kLastMonitored = 2,
    kLastSiteVisit = 3,
    kAcctOpened = 4,
    kLastOrder = 5,
    kLastPayment = 6,
    kPickupTime = 7,
    kSuspendedOn = 8,
};

// The tabs that hold fields of the agency row (SSTab1's pages), by their place on the strip.
enum AgencyFieldTab : int {
    kGeneral1Tab = 0,
    kGeneral2Tab = 1,
    kStatus3Tab = 2,
    kHoursTab = 3,
    kAccountingTab = 13,
};

// The recurring order's two drop-downs (cmbFields2): its pickup day and its offset in days.
enum AgencyRecurring : int { kRecurringPickupDay = 0, kRecurringOffsetDays = 1 };

// The form's own commands (cmdAction), beside the ones every record form runs alike
// (common::RecordCommand).
enum AgencyCommand : int { kSchedule = 11 };

} // namespace quiv::desk::agencies
