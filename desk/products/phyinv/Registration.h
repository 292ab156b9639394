#pragma once

// What this folder adds to the client's registries. desk/main.cpp calls it once at start-up; a
// test that opens the window by name calls it too.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::products::phyinv {

// The count window "frmPhyInv" and its menu key "mnuActionsInvPhyInv" (frmPhyInv.cpp).
void registerPhyInv(common::ClientContext &context);

} // namespace quiv::desk::products::phyinv
