#include "database/routines/Creators.h"
#include "database/routines/OrderViews.h"
#include "database/routines/RoutineScripts.h"

namespace quiv::routines {

CreatorResult CreateOrderProcs(PgConnection &conn, const RoutineContext &ctx)
{
    // The order views first, then the allocation quantity limits (Alloc_Limit_Remove before
    // procUpdateAllocLimit, which calls it).
    CreatorResult result = CreateOrderViews(conn, ctx);
    static const QList<RoutineSource> limits = {
        {"Alloc_Limit_Remove", "allocation/Alloc_Limit_Remove.sql"},
        {"Get_Alloc_Limit", "allocation/Get_Alloc_Limit.sql"},
        {"procUpdateAllocLimit", "allocation/procUpdateAllocLimit.sql"},
        {"procAllocLimitCombine", "allocation/procAllocLimitCombine.sql"},
    };
    createRoutines(conn, limits, ctx, result);
    return result;
}

} // namespace quiv::routines
