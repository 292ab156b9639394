#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

CreatorResult CreateInventoryViews(PgConnection &conn, const RoutineContext &ctx)
{
    const QString folder = QStringLiteral("inventory");
    const TemplateValues v = runValues(ctx);
    // The pick and bulk stock per warehouse and over all warehouses: one text.
    auto pickAndBulk = [&](const char *name, bool warehouse) {
        return routineFrom(Routine::Kind::View, QLatin1String(name), folder,
                           QStringLiteral("pickAndBulk"),
                           TemplateValues(v)
                               .set(QStringLiteral("VIEW"), QLatin1String(name))
                               .flag(QStringLiteral("warehouse"), warehouse));
    };
    QList<Routine> routines = viewsFrom(
        folder, {"qryGet_WeightProduct", "qryGet_WeightProductWHSE", "qryOrdQty_vs_LDDQty"}, v);
    routines << pickAndBulk("qryInvByWHSE2", true) << pickAndBulk("qryInvByProduct2", false);
    routines << viewsFrom(folder,
                          {"qryOnOrderNCbyProduct", "qryOnOrderNCbyWHSEorder", "qryOnOrderNCbyWHSE",
                           "qryOnAllocbyWHSE", "qryOnAllocbyProduct", "qryInvByWHSE"},
                          v);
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
