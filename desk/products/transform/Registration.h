#pragma once

// What this folder adds to the client's registries. desk/main.cpp calls it once at start-up; a
// test that opens the window by name calls it itself.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::products::transform {

// "Transform / Move  Product": the menu key "mnuActionsInvTransform" and the form
// "frmProductTransform" that the replenishment list opens for a row (frmProductTransform.cpp).
void registerTransformForm(common::ClientContext &context);

} // namespace quiv::desk::products::transform
