#pragma once

// What this folder adds to the client's registries (forms by name, menu commands, context
// hooks, batch routines). desk/main.cpp calls each once at start-up; a test that opens these
// windows by name calls the ones it needs.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::products::recall {

// The recall list and its menu key "mnuMaintRecall" (RecallList.cpp).
void registerRecallList(common::ClientContext &context);
// The recall form "frmRecallList" (frmRecallList.cpp).
void registerRecallForm(common::ClientContext &context);

} // namespace quiv::desk::products::recall
