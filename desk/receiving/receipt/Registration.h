#pragma once

// What this folder adds to the client's registries (forms by name, menu commands, context
// hooks, batch routines). desk/main.cpp calls each once at start-up; a test that opens these
// windows by name calls the ones it needs.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::receiving {

struct ReceiptHooks;

// The receipt form "frmReceipt" ("frmLog") and its new receipt menu keys (frmReceipt.cpp); its
// workflow buttons run `hooks`.
void registerReceiptForm(common::ClientContext &context, const ReceiptHooks &hooks);

} // namespace quiv::desk::receiving
