#pragma once

// What this folder adds to the client's registries: the batch lists' menu commands and the runs
// their buttons start. Called once at start-up; a test that starts them by name calls it too.

namespace quiv::desk::batch {

void registerBatchActions();

} // namespace quiv::desk::batch
