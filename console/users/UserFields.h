#pragma once

namespace quiv::console::user {

// The commands of the user's record bar (cmdAction).
enum UserCommand : int {
    kSaveAndClose = 0,
    kDelete = 1,
    kNewUser = 2,
    kUndo = 3,
};

} // namespace quiv::console::user
