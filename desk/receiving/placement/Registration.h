#pragma once

// What this folder adds to the client's registries (forms by name, menu commands, context
// hooks, batch routines). desk/main.cpp calls each once at start-up; a test that opens these
// windows by name calls the ones it needs.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::receiving::placement {

// The pallet inquiry (PalletInquiry.cpp).
void registerPalletInquiry(common::ClientContext &context);
// The placement form "frmLogDetDet" ("frmReceiptDetDet") (frmLogDetDet.cpp).
void registerPlacementForm(common::ClientContext &context);
// Move Product "frmProductMove" and its menu key (frmProductMove.cpp).
void registerProductMove(common::ClientContext &context);

} // namespace quiv::desk::receiving::placement
