#pragma once

// What this folder adds to the client's registries. desk/main.cpp calls it once at start-up; a
// test that opens these windows by name calls it too.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::donors::relations {

// The reminder and correspondence entry forms by name, the reminder and e-mail context
// commands and the pick list's group e-mail (Registration.cpp).
void registerRelations(common::ClientContext &context);

} // namespace quiv::desk::donors::relations
