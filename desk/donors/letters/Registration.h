#pragma once

#include "desk/donors/letters/LetterRun.h"

// What this folder adds to the client's registries. desk/main.cpp calls it once at start-up.

#include "desk/common/ClientContextFwd.h"

namespace quiv::desk::donors::letters {

// The letter run of the program: its windows shown modally over the main window.
LetterRun::Services letterServices(common::ClientContext &context);

// The letter commands of the donor and agency lists and of the reminder window.
void registerLetters(common::ClientContext &context);

} // namespace quiv::desk::donors::letters
