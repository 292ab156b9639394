#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/lists/SearchLogic.h"

class QWidget;

namespace quiv::desk::lists {
class frmSearch;
class frmSearchIrop;
} // namespace quiv::desk::lists

namespace quiv::desk::agencies::lists {

// The agency list in the interop list window kept for the program run: the active agencies
// (those without a parent; every one on a "KELM" site), the inactive ones, those with
// receivables and the active ones with all fields; "   &New Agency" opens a new agency.
desk::lists::frmSearchIrop *ShowAgencyList(const desk::lists::SearchServices &services,
                                           QWidget *parent = nullptr);

// A second kept window of the same list, opened on the user-defined group values of one agency.
desk::lists::frmSearchIrop *ShowAgencyUserGroups(const desk::lists::SearchServices &services,
                                                 long agencyID, QWidget *parent = nullptr);

// A new receivables window of one agency: its open items ("AgencyAR"), its ledger first
// ("AgencyARHistory"), or its own row with every column ("AgencyInquiry", the find command's).
desk::lists::frmSearch *ShowAgencyAR(const desk::lists::SearchServices &services,
                                     const QString &mode, long agencyID, QWidget *parent = nullptr);

// The menu command "mnuMaintAgency" and the windows "ShowAgencyList" and
// "ShowAgencyUserGroups", "ShowAgencyAR" by name.
void registerAgencyLists(common::ClientContext &context);

} // namespace quiv::desk::agencies::lists
