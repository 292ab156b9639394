#pragma once

#include "desk/common/Services.h"

namespace quiv::desk {

// The running client's services from its program-wide values, as they stand when asked: what
// the client context of the run (the program's, or a test program's) hands to every window.
// Read only here and by the start-up that makes the context.
common::Services fromGlobals();

} // namespace quiv::desk
