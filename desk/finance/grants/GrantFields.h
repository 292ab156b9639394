#pragma once

namespace quiv::desk::finance::grants {

// The grant form's commands (cmdAction): the bar, then the buttons of its tabs.
enum GrantCommand : int {
    kSaveAndClose = 0,
    kDelete = 1,
    kNewGrant = 2,
    kUnDo = 3,
    kSearchGrid = 4,
    kHardCopy = 5,
    kSaveAdjustment = 11, // the adjustments tab's "Sa&ve"
    kCopyGrant = 12,
    kSaveExclusion = 13, // the exclusions' "Save"
};

} // namespace quiv::desk::finance::grants
