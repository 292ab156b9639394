#include "database/routines/OrderViews.h"

#include "database/routines/CreatorSteps.h"

namespace quiv::routines {

CreatorResult CreateOrderViews(PgConnection &conn, const RoutineContext &ctx)
{
    return replaceViews(conn, ctx, QStringLiteral("orderviews"),
                        {"qryOrderCaseCount", "qryOrderDetULog", "qryOrderSchedLocat",
                         "qryPickLocations", "qryPickLocationsByProductWHSE",
                         "qryPickLocationsByProductWHSEFB", "qrySchedule"});
}

} // namespace quiv::routines
