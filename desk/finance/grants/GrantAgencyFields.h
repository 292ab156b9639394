#pragma once

namespace quiv::desk::finance::grants {

// The indexes of the grant allotment window's text boxes (txtFields).
enum GrantAgencyBox : int {
    kAgencyGrantRef = 0,
    kAgencyGrantName = 1,
    kAgencyName = 2,
    kAgencyPriority = 3,
    kAgencyInitial = 4,
    kAgencyAdjs = 5,
    kAgencyUsed = 6,
    kAgencyBalance = 7,
};

} // namespace quiv::desk::finance::grants
