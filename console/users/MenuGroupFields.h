#pragma once

namespace quiv::console::menugroup {

// The commands of "Menu Group Maintenance"'s bar (cmdAction).
enum MenuGroupCommand : int {
    kDeleteGroup = 1,
    kNewGroup = 2,
};

} // namespace quiv::console::menugroup
