#pragma once

// What this folder adds to the client's registries. desk/main.cpp calls it once at start-up; a
// test that opens the window by name calls it too.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::products::invsetup {

// The window "frmInventorySetup" and its menu key "mnuActionsInvSetup" (frmInventorySetup.cpp).
void registerInventorySetup(common::ClientContext &context);

} // namespace quiv::desk::products::invsetup
