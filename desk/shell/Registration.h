#pragma once

// What this folder adds to the client's registries (forms by name, menu commands, context
// hooks, batch routines). desk/main.cpp calls each once at start-up; a test that opens these
// windows by name calls the ones it needs.

#include "desk/shell/MenuLaunch.h"
#include "desk/shell/MenuTreeLogic.h"

#include <functional>

namespace quiv::desk {

class FormRegistry;
class MenuCommands;

// The menu keys that start the companion programs and web pages (MenuLaunch.cpp), with the
// services of the moment each command is run or greyed with.
void registerLaunchCommands(MenuCommands &commands,
                            std::function<MenuLaunchLogic::Services()> services);
// The menu map window "frmTree" (frmTree.cpp), made with the services of the moment it opens.
void registerMenuTree(FormRegistry &forms, std::function<MenuTreeLogic::Services()> services);

} // namespace quiv::desk
