#pragma once

// What this folder adds to the client's registries (forms by name, menu commands, context
// hooks, batch routines). desk/main.cpp calls each once at start-up; a test that opens these
// windows by name calls the ones it needs.

namespace quiv::desk::receiving::placement {

// The pallet inquiry (PalletInquiry.cpp).
void registerPalletInquiry();
// The placement form "frmLogDetDet" ("frmReceiptDetDet") (frmLogDetDet.cpp).
void registerPlacementForm();
// Move Product "frmProductMove" and its menu key (frmProductMove.cpp).
void registerProductMove();

} // namespace quiv::desk::receiving::placement
