#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

CreatorResult CreateInventoryViews(PgConnection &conn, const RoutineContext &ctx)
{
    const QString folder = QStringLiteral("inventory");
    const TemplateValues v = runValues(ctx);
    // A view made by a text it shares with a twin, told by one flag which of the two it is.
    auto twin = [&](const char *name, const char *text, const char *flag, bool on) {
        return routineFrom(Routine::Kind::View, QLatin1String(name), folder, QLatin1String(text),
                           TemplateValues(v)
                               .set(QStringLiteral("VIEW"), QLatin1String(name))
                               .flag(QLatin1String(flag), on));
    };
    QList<Routine> routines = viewsFrom(
        folder, {"qryGet_WeightProduct", "qryGet_WeightProductWHSE", "qryOrdQty_vs_LDDQty"}, v);
    // The pick and bulk stock per warehouse and over all warehouses: one text.
    routines << twin("qryInvByWHSE2", "pickAndBulk", "warehouse", true)
             << twin("qryInvByProduct2", "pickAndBulk", "warehouse", false);
    // The open order quantity per order and product, and per warehouse and product: one text.
    routines << viewFrom(folder, QStringLiteral("qryOnOrderNCbyProduct"), v)
             << twin("qryOnOrderNCbyWHSEorder", "openOrderLines", "perOrder", true)
             << twin("qryOnOrderNCbyWHSE", "openOrderLines", "perOrder", false);
    routines << viewsFrom(folder, {"qryOnAllocbyWHSE", "qryOnAllocbyProduct", "qryInvByWHSE"}, v);
    // The stock per location, per pallet with donor values, and per pallet and receipt: one
    // text, the location view's weights named ...WT.
    const struct
    {
        const char *name;
        bool pallet, perReceipt;
    } byLocation[] = {{"qryInvByWHSEloc", false, false},
                      {"qryInvByWHSElocPallet", true, false},
                      {"qryInvByWHSElocPalletLog", true, true}};
    for (const auto &[name, pallet, perReceipt] : byLocation)
        routines << routineFrom(Routine::Kind::View, QLatin1String(name), folder,
                                QStringLiteral("stockByLocation"),
                                TemplateValues(v)
                                    .set(QStringLiteral("VIEW"), QLatin1String(name))
                                    .set(QStringLiteral("WEIGHT"),
                                         pallet ? QStringLiteral("Weight") : QStringLiteral("WT"))
                                    .flag(QStringLiteral("pallet"), pallet)
                                    .flag(QStringLiteral("perReceipt"), perReceipt)
                                    .flag(QStringLiteral("donorValues"), pallet && !perReceipt));
    // The report work table starts empty at every upgrade.
    const QString table = QStringLiteral("tblInventoryReports");
    routines << routineFrom(Routine::Kind::Table, table, folder, table, v);
    routines << viewFrom(folder, QStringLiteral("qryProductTotals"), v);
    return replaceRoutines(conn, routines);
}

} // namespace quiv::routines
