#pragma once

// What this folder adds to the client's registries (forms by name, menu commands, context
// hooks, batch routines). desk/main.cpp calls each once at start-up; a test that opens these
// windows by name calls the ones it needs.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::orders::line {

// The order line form "frmOrderDet" and its context hooks (frmOrderDet.cpp).
void registerOrderLineForm(common::ClientContext &context);
// The misc charges form "frmOrderMisc" (frmOrderMisc.cpp).
void registerOrderMiscForm(common::ClientContext &context);

} // namespace quiv::desk::orders::line
