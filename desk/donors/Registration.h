#pragma once

// What this folder adds to the client's registries (forms by name, menu commands). desk/main.cpp
// calls each once at start-up; a test that opens these windows by name calls the ones it needs.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::donors {

// The donor form "frmDonor" (frmDonor.cpp).
void registerDonorForm(common::ClientContext &context);

// The active donors list by name and its menu commands "mnuMaintDonor" and "mnuActionsDonation"
// (DonorList.cpp).
void registerDonorList(common::ClientContext &context);

} // namespace quiv::desk::donors
