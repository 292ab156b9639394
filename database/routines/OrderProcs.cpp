#include "database/routines/Creators.h"
#include "database/routines/OrderViews.h"
#include "database/routines/RoutineScripts.h"

namespace quiv::routines {

CreatorResult CreateOrderProcs(PgConnection &conn, const RoutineContext &ctx)
{
    // The order views first, then the allocation quantity limits (Alloc_Limit_Remove before
    // procUpdateAllocLimit, which calls it).
    CreatorResult result = CreateOrderViews(conn, ctx);
    QList<Routine> limits;
    for (const char *name :
         {"Alloc_Limit_Remove", "Get_Alloc_Limit", "procUpdateAllocLimit", "procAllocLimitCombine"})
        limits << procedureFrom(QStringLiteral("allocation"), QString::fromLatin1(name),
                                runValues(ctx));
    result.merge(replaceRoutines(conn, limits));
    return result;
}

} // namespace quiv::routines
