#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

CreatorResult CreateInventoryViews(PgConnection &conn, const RoutineContext &ctx)
{
    const QString folder = QStringLiteral("inventory");
    const TemplateValues v = runValues(ctx);
    QList<Routine> routines;
    for (const char *name :
         {"qryGet_WeightProduct", "qryGet_WeightProductWHSE", "qryOrdQty_vs_LDDQty",
          "qryInvByWHSE2", "qryInvByProduct2", "qryOnOrderNCbyProduct", "qryOnOrderNCbyWHSEorder",
          "qryOnOrderNCbyWHSE", "qryOnAllocbyWHSE", "qryOnAllocbyProduct", "qryInvByWHSE",
          "qryInvByWHSEloc"})
        routines << viewFrom(folder, QString::fromLatin1(name), v);
    // The pallet stock with donor values, and per receipt: one text.
    for (const auto &[name, perReceipt] :
         {std::pair{"qryInvByWHSElocPallet", false}, std::pair{"qryInvByWHSElocPalletLog", true}})
        routines << routineFrom(Routine::Kind::View, QLatin1String(name), folder,
                                QStringLiteral("stockByPallet"),
                                TemplateValues(v)
                                    .set(QStringLiteral("VIEW"), QLatin1String(name))
                                    .flag(QStringLiteral("perReceipt"), perReceipt));
    // The report work table starts empty at every upgrade.
    const QString table = QStringLiteral("tblInventoryReports");
    routines << routineFrom(Routine::Kind::Table, table, folder, table, v);
    routines << viewFrom(folder, QStringLiteral("qryProductTotals"), v);
    return replaceRoutines(conn, routines);
}

} // namespace quiv::routines
