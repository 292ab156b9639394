#pragma once

namespace quiv::desk::finance::grants {

// The grant form's commands (cmdAction): the bar (common::RecordCommand), then the buttons of its
// tabs.
enum GrantCommand : int {
    kSaveAdjustment = 11, // the adjustments tab's "Sa&ve"
    kCopyGrant = 12,
    kSaveExclusion = 13, // the exclusions' "Save"
};

} // namespace quiv::desk::finance::grants
