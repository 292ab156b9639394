#pragma once

// What this folder adds to the client's registries (forms by name, menu commands, context
// hooks, batch routines). desk/main.cpp calls each once at start-up; a test that opens these
// windows by name calls the ones it needs.

namespace quiv::desk {

// The menu keys that start the companion programs and web pages (MenuLaunch.cpp).
void registerLaunchCommands();
// The menu map window "frmTree" (frmTree.cpp).
void registerMenuTree();

} // namespace quiv::desk
