#pragma once

#include "desk/common/ClientContext.h"

namespace quiv::test {

// The client context a test's windows are made with, as desk/main.cpp makes the program's: the
// servers, user and warehouse the test put into the program-wide values, read when asked. One
// for the whole test program, since the registrations it is handed to live as long.
desk::common::ClientContext &programContext();

} // namespace quiv::test
