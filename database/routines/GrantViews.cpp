/*
 * Replaces two views from the texts of the folder "grant", in the order listed.
 */
#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

namespace quiv::routines {

CreatorResult CreateGrantViews(PgConnection &conn, const RoutineContext &ctx)
{
    return replaceViews(conn, ctx, QStringLiteral("grant"), {"qryGrantU", "qryOrderDetU"});
}

} // namespace quiv::routines
