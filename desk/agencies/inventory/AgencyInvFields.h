#pragma once

namespace quiv::desk::agencies::inventory {

// The indexes of the agency inventory form's control arrays: its agency box (txtFields), its
// report, submitted, begin and end dates (dtpFields) and their labels (dtpLabels), and its own
// commands (cmdAction) beside its bar's (common::RecordCommand; UnDo and Search Grid hidden).
enum AgencyInvText : int { kInvAgency = 0 };
enum AgencyInvDate : int { kReportDate = 0, kSubmittedOn = 1, kBeginDate = 2, kEndDate = 3 };
enum AgencyInvCommand : int { kInvAddProduct = 2, kInvSubmit = 5 };

// The inventory line form's product labels (LabelDetail) and its commands (cmdButton).
enum InvLineLabel : int { kLineProductRef = 0, kLineProductName = 1, kLinePacking = 2 };
enum InvLineCommand : int { kLineSave = 0, kLineCancel = 1, kLineDelete = 2 };

} // namespace quiv::desk::agencies::inventory
