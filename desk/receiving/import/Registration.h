#pragma once

// What this folder adds to the client's registries (forms by name, menu commands, context
// hooks, batch routines). desk/main.cpp calls each once at start-up; a test that opens these
// windows by name calls the ones it needs.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::receiving {

// The MealConnect import menu key (MealConnectMenu.cpp).
void registerMealConnectMenu(common::ClientContext &context);

} // namespace quiv::desk::receiving
