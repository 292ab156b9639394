#pragma once

namespace quiv::console::setup::statgroup {

// The commands of "Agency Stat Groups"' bar (cmdAction).
enum StatGroupCommand : int {
    kNewGroup = 0,
    kAddStat = 1,
    kSaveAndClose = 2,
    kDelete = 3,
    kHideInactive = 4, // "Show Inactive" while the inactive lines are hidden
    kExpand = 5,
    kCollapse = 6,
};

} // namespace quiv::console::setup::statgroup
