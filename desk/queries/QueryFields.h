#pragma once

namespace quiv::desk::queries {

// The commands of "Query Setup" (cmdAction).
enum QueryCommand : int {
    kNewQuery = 0,
    kChangeCondition = 1, // the active condition, edited
    kDeleteQuery = 2,
    kNewCondition = 3,
    kClose = 4,
    kDeleteCondition = 5,
};

} // namespace quiv::desk::queries
