#pragma once

namespace quiv::console::menu {

// The commands of the menus' record bar (cmdAction).
enum MenuCommand : int {
    kSaveAndClose = 0,
    kDelete = 1,
    kNewMenu = 2,
    kUndo = 3,
};

} // namespace quiv::console::menu
