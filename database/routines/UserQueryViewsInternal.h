#pragma once

// Shared by the files of the user-query creator; not part of the library's interface.

#include "database/routines/Creators.h"

namespace quiv::routines::uq {

// What the query templates of one run depend on: the customer type.
struct ViewContext
{
    bool kelm = false; // customer type "KELM" (exact)
    bool wlb = false;  // customer type "WLB" (exact)

    bool standard() const { return !kelm && !wlb; }
};

// Replaces query template `id`, its pick-list rows and its standard query.
void writeTemplate(PgConnection &conn, int id, const ViewContext &vc, CreatorResult &result);

} // namespace quiv::routines::uq
