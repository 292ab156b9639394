/*
 * Replaces two views from the folder "receipt", each as its own unit, and returns the failures
 * collected.
 */
#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

namespace quiv::routines {

CreatorResult CreateReceiptViews(PgConnection &conn, const RoutineContext &ctx)
{
    return replaceViews(conn, ctx, QStringLiteral("receipt"),
                        {"qryLogAdjByLogIDProductID", "qryLogQtyByLogIDProductID"});
}

} // namespace quiv::routines
