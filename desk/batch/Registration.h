#pragma once

// What this folder adds to the client's registries: the batch lists' menu commands and the runs
// their buttons start. Called once at start-up; a test that starts them by name calls it too.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::batch {

void registerBatchActions(common::ClientContext &context);

} // namespace quiv::desk::batch
