#include "database/routines/Creators.h"
#include "database/routines/RoutineScripts.h"

namespace quiv::routines {

// Stock sums, availability, prices, fees, agency limits and the calendar. Callees come before
// their callers; QtyAvailToOrder and GetReCheckAvaliableQty also call Get_Alloc_Limit, which
// the order creator makes later in the run (PL/pgSQL looks names up when a routine runs).
CreatorResult CreateUpdateSumProcs(PgConnection &conn, const RoutineContext &ctx)
{
    const TemplateValues v = runValues(ctx);
    QList<Routine> routines;
    for (const char *name : {"Get_StockLockKey",
                             "procUpdateAvailableSet",
                             "procUpdateAvailable",
                             "Get_Weight",
                             "Get_AvailableQty",
                             "procUpdateSumLogDetLines",
                             "procUpdateSumLogDetSet",
                             "procLockOrderStock",
                             "procConfirmOrderLogDets",
                             "procUpdateSumLogDet",
                             "Get_OrderServiceFee",
                             "Get_OrderPurchCost",
                             "procUpdateSumOrderDet",
                             "Get_AgencyProductPeriodUsage",
                             "Get_AgencyLimitPeriodType",
                             "Get_AgencyLimitOrderType",
                             "Get_AgencyLogDetLimit",
                             "Get_AgencyLimitSystemType",
                             "QtyAvailToOrder",
                             "GetReCheckAvaliableQty",
                             "Get_AgencyProductCatPeriodUsage",
                             "Get_AgencyCatLimitPeriodType",
                             "Get_AgencyCatLimitOrderType",
                             "QtyCatAvailToOrder",
                             "IncrementDate",
                             "IsOpen",
                             "Get_VAP",
                             "Get_NutritionDescription",
                             "Get_NutritionIDS",
                             "Get_GrantIsAvail"})
        routines << procedureFrom(QStringLiteral("summary"), QString::fromLatin1(name), v);
    CreatorResult result = replaceRoutines(conn, routines);
    runSiteScript(conn, ctx, result);
    return result;
}

} // namespace quiv::routines
