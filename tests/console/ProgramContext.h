#pragma once

#include "console/core/ClientContext.h"

namespace quiv::test {

// The client context a test's windows are made with, as console/main.cpp makes the program's:
// the servers and user the test put into the program-wide values, read when asked. One for the
// whole test program, since the registrations it is handed to live as long.
console::ClientContext &consoleContext();

} // namespace quiv::test
