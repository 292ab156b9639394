#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/common/Services.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/MenuLaunch.h"
#include "desk/shell/MenuTreeLogic.h"

namespace quiv::desk {

// The running client's services from its program-wide values, as they stand when asked: what
// the client context of the run (the program's, or a test program's) hands to every window.
// Read only here and by the start-up that makes the context; the warehouse hook puts the new
// warehouse into the caption of the context's main window.
common::Services fromGlobals(const common::ClientContext &context);

// The shell's commands as the running client's values stand when asked: the menu keys that start
// the companion programs, the menu map, and the shared context menu with every hook the folders
// registered.
MenuLaunchLogic::Services menuLaunchServicesFromGlobals();
MenuTreeLogic::Services menuTreeServicesFromGlobals(common::ClientContext &context);
ContextServices contextServicesFromGlobals(common::ClientContext &context);

// The shell's launch commands and menu map, made with the values above as they stand when run.
void registerShellCommands(common::ClientContext &context);

} // namespace quiv::desk
