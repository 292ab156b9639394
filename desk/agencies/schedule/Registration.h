#pragma once

// What this folder adds to the client's registries (forms by name, menu commands, context
// hooks, batch routines). desk/main.cpp calls each once at start-up; a test that opens these
// windows by name calls the ones it needs.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::agencies::schedule {

// The schedule window "frmOrderSchedNew" and "ShowAgencySchedule", the schedule of the agency
// under the pointer (frmOrderSchedNew.cpp).
void registerScheduleWindow(common::ClientContext &context);

} // namespace quiv::desk::agencies::schedule
