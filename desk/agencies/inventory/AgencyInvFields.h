#pragma once

namespace quiv::desk::agencies::inventory {

// The indexes of the agency inventory form's control arrays: its agency box (txtFields) and its
// report, submitted, begin and end dates (dtpFields).
enum AgencyInvText : int { kInvAgency = 0 };
enum AgencyInvDate : int { kReportDate = 0, kSubmittedOn = 1, kBeginDate = 2, kEndDate = 3 };

} // namespace quiv::desk::agencies::inventory
