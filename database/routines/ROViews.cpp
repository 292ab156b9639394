/*
 * Replaces two views from the folder "ro"; each name serves as view name and file name.
 */
#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

namespace quiv::routines {

CreatorResult CreateROViews(PgConnection &conn, const RoutineContext &ctx)
{
    return replaceViews(conn, ctx, QStringLiteral("ro"),
                        {"qryROProductTotals", "qryROMakeFromTotals"});
}

} // namespace quiv::routines
