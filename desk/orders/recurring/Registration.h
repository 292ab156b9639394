#pragma once

// What this folder adds to the client's registries (forms by name, menu commands). desk/main.cpp
// calls each once at start-up; a test that opens these windows by name calls the ones it needs.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::orders::recurring {

// The recurring-order batch form "frmRO" (frmRO.cpp).
void registerROForm(common::ClientContext &context);

// The menu command of the batch list (ROList.cpp).
void registerROList(common::ClientContext &context);

} // namespace quiv::desk::orders::recurring
