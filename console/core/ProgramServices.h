#pragma once

#include "console/core/ClientContext.h"

namespace quiv::console {

// The signed-in connection from the program-wide values, as they stand when asked: what the
// client context of the run (the program's, or a test program's) hands to every window. Read
// only here and by the start-up that makes the context.
ClientValues fromGlobals();

} // namespace quiv::console
