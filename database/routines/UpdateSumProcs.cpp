#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"
#include "database/routines/RoutineScripts.h"

namespace quiv::routines {

namespace {

// The agency limits and usage of a product and of a product category: the usage one text, the
// limits another, each told which of the two it makes and the limits which limit; the agency's
// limit per order of every kind is made from the limits' text too.
enum class Limit { None, Order, Period, System };

struct ProductOrCategory
{
    const char *name;
    bool category;
    Limit limit;
};

const ProductOrCategory kProductOrCategory[] = {
    {"Get_AgencyProductPeriodUsage", false, Limit::None},
    {"Get_AgencyLimitPeriodType", false, Limit::Period},
    {"Get_AgencyLimitOrderType", false, Limit::Order},
    {"Get_AgencyProductCatPeriodUsage", true, Limit::None},
    {"Get_AgencyCatLimitPeriodType", true, Limit::Period},
    {"Get_AgencyCatLimitOrderType", true, Limit::Order},
    {"Get_AgencyLimitSystemType", false, Limit::System},
};

// The routine of that name from its own text, or from the text it shares with its product or
// category twin and the other limits.
Routine summaryRoutine(const QString &name, const TemplateValues &run)
{
    const QString folder = QStringLiteral("summary");
    for (const ProductOrCategory &r : kProductOrCategory) {
        if (name != QLatin1String(r.name))
            continue;
        const bool cat = r.category;
        const bool system = r.limit == Limit::System;
        TemplateValues v = run;
        v.set(QStringLiteral("FUNCTION"), name)
            .set(QStringLiteral("KEY"),
                 cat ? QStringLiteral("ProductCatID") : QStringLiteral("ProductID"))
            .set(QStringLiteral("LIMIT_KIND"),
                 cat ? QStringLiteral("'Category'") : QStringLiteral("'Item'"))
            .set(QStringLiteral("LIMIT_TYPE"),
                 r.limit == Limit::Period ? QStringLiteral("'Period'") : QStringLiteral("'Order'"))
            .set(QStringLiteral("NO_LIMIT"), system ? QStringLiteral("NULL")
                                             : cat  ? QStringLiteral("p_MaxQty")
                                                    : QStringLiteral("-1"))
            .set(QStringLiteral("USAGE"), cat ? QStringLiteral("Get_AgencyProductCatPeriodUsage")
                                              : QStringLiteral("Get_AgencyProductPeriodUsage"))
            .flag(QStringLiteral("category"), cat)
            .flag(QStringLiteral("system"), system)
            .flag(QStringLiteral("period"), r.limit == Limit::Period);
        const QString text = r.limit == Limit::None ? QStringLiteral("agencyPeriodUsage")
                                                    : QStringLiteral("agencyLimit");
        return routineFrom(Routine::Kind::Function, name, folder, text, v);
    }
    // What an agency may still order of a product, and the same seen again from an order that
    // already holds the product: one text, told which of the two it makes.
    const bool recheck = name == QLatin1String("GetReCheckAvaliableQty");
    if (recheck || name == QLatin1String("QtyAvailToOrder")) {
        TemplateValues v = run;
        v.set(QStringLiteral("FUNCTION"), name).flag(QStringLiteral("recheck"), recheck);
        return routineFrom(Routine::Kind::Function, name, folder,
                           QStringLiteral("agencyAvailToOrder"), v);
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
