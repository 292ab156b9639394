#pragma once

// What this folder adds to the client's registries. desk/main.cpp calls it once at start-up; a
// test that opens these windows by name calls it too.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::agencies::inventory {

// The agency inventory report window "frmAgencyInventory" (frmAgencyInventory.cpp), which the
// agency form's inventory tab shows modally.
void registerAgencyInventory(common::ClientContext &context);

} // namespace quiv::desk::agencies::inventory
