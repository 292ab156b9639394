#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"
#include "database/routines/RoutineScripts.h"

namespace quiv::routines {

namespace {

// The agency limits and usage of a product and of a product category: one text each, told
// which of the two it makes. The agency's limit per order of every kind is the order limit's
// sum over limits of its own kind.
struct ProductOrCategory
{
    const char *name;
    const char *text;
    bool category;
    bool system = false;
};

const ProductOrCategory kProductOrCategory[] = {
    {"Get_AgencyProductPeriodUsage", "agencyPeriodUsage", false},
    {"Get_AgencyLimitPeriodType", "agencyLimitPeriodType", false},
    {"Get_AgencyLimitOrderType", "agencyLimitOrderType", false},
    {"Get_AgencyProductCatPeriodUsage", "agencyPeriodUsage", true},
    {"Get_AgencyCatLimitPeriodType", "agencyLimitPeriodType", true},
    {"Get_AgencyCatLimitOrderType", "agencyLimitOrderType", true},
    {"Get_AgencyLimitSystemType", "agencyLimitOrderType", false, true},
};

// The routine of that name from its own text, or from the text it shares with its product or
// category twin.
Routine summaryRoutine(const QString &name, const TemplateValues &run)
{
    const QString folder = QStringLiteral("summary");
    for (const ProductOrCategory &r : kProductOrCategory) {
        if (name != QLatin1String(r.name))
            continue;
        const bool cat = r.category;
        TemplateValues v = run;
        v.set(QStringLiteral("FUNCTION"), name)
            .set(QStringLiteral("KEY"),
                 cat ? QStringLiteral("ProductCatID") : QStringLiteral("ProductID"))
            .set(QStringLiteral("LIMIT_KIND"),
                 cat ? QStringLiteral("'Category'") : QStringLiteral("'Item'"))
            .set(QStringLiteral("NO_LIMIT"), r.system ? QStringLiteral("NULL")
                                             : cat    ? QStringLiteral("p_MaxQty")
                                                      : QStringLiteral("-1"))
            .set(QStringLiteral("USAGE"), cat ? QStringLiteral("Get_AgencyProductCatPeriodUsage")
                                              : QStringLiteral("Get_AgencyProductPeriodUsage"))
            .flag(QStringLiteral("category"), cat)
            .flag(QStringLiteral("system"), r.system);
        return routineFrom(Routine::Kind::Function, name, folder, QLatin1String(r.text), v);
    }
    return procedureFrom(folder, name, run);
}

} // namespace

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
        routines << summaryRoutine(QString::fromLatin1(name), v);
    CreatorResult result = replaceRoutines(conn, routines);
    runSiteScript(conn, ctx, result);
    return result;
}

} // namespace quiv::routines
