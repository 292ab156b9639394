#include "database/routines/Creators.h"
#include "database/routines/RoutineScripts.h"

namespace quiv::routines {

// Stock sums, availability, prices, fees, agency limits and the calendar. Callees come before
// their callers; QtyAvailToOrder and GetReCheckAvaliableQty also call Get_Alloc_Limit, which
// the order creator makes later in the run (PL/pgSQL looks names up when a routine runs).
CreatorResult CreateUpdateSumProcs(PgConnection &conn, const RoutineContext &ctx)
{
    static const QList<RoutineSource> routines = {
        {"procUpdateAvailable", "summary/procUpdateAvailable.sql"},
        {"Get_Weight", "summary/Get_Weight.sql"},
        {"Get_AvailableQty", "summary/Get_AvailableQty.sql"},
        {"procUpdateSumLogDet", "summary/procUpdateSumLogDet.sql"},
        {"Get_OrderServiceFee", "summary/Get_OrderServiceFee.sql"},
        {"Get_OrderPurchCost", "summary/Get_OrderPurchCost.sql"},
        {"procUpdateSumOrderDet", "summary/procUpdateSumOrderDet.sql"},
        {"Get_AgencyProductPeriodUsage", "summary/Get_AgencyProductPeriodUsage.sql"},
        {"Get_AgencyLimitPeriodType", "summary/Get_AgencyLimitPeriodType.sql"},
        {"Get_AgencyLimitOrderType", "summary/Get_AgencyLimitOrderType.sql"},
        {"Get_AgencyLogDetLimit", "summary/Get_AgencyLogDetLimit.sql"},
        {"Get_AgencyLimitSystemType", "summary/Get_AgencyLimitSystemType.sql"},
        {"QtyAvailToOrder", "summary/QtyAvailToOrder.sql"},
        {"GetReCheckAvaliableQty", "summary/GetReCheckAvaliableQty.sql"},
        {"Get_AgencyProductCatPeriodUsage", "summary/Get_AgencyProductCatPeriodUsage.sql"},
        {"Get_AgencyCatLimitPeriodType", "summary/Get_AgencyCatLimitPeriodType.sql"},
        {"Get_AgencyCatLimitOrderType", "summary/Get_AgencyCatLimitOrderType.sql"},
        {"QtyCatAvailToOrder", "summary/QtyCatAvailToOrder.sql"},
        {"IncrementDate", "summary/IncrementDate.sql"},
        {"IsOpen", "summary/IsOpen.sql"},
        {"Get_VAP", "summary/Get_VAP.sql"},
        {"Get_NutritionDescription", "summary/Get_NutritionDescription.sql"},
        {"Get_NutritionIDS", "summary/Get_NutritionIDS.sql"},
        {"Get_GrantIsAvail", "summary/Get_GrantIsAvail.sql"},
    };
    CreatorResult result;
    createRoutines(conn, routines, ctx, result);
    runSiteScript(conn, ctx, result);
    return result;
}

} // namespace quiv::routines
