#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

CreatorResult CreateInventoryViews(PgConnection &conn, const RoutineContext &)
{
    const QString folder = QStringLiteral("inventory");
    QList<Routine> routines;
    for (const char *name : {"qryGet_WeightProduct", "qryGet_WeightProductWHSE",
                             "qryOrdQty_vs_LDDQty", "qryInvByWHSE2", "qryInvByProduct2",
                             "qryOnOrderNCbyProduct", "qryOnOrderNCbyWHSEorder",
                             "qryOnOrderNCbyWHSE", "qryOnAllocbyWHSE", "qryOnAllocbyProduct",
                             "qryInvByWHSE", "qryInvByWHSEloc", "qryInvByWHSElocPallet",
                             "qryInvByWHSElocPalletLog"})
        routines << viewFrom(folder, QString::fromLatin1(name));
    // The report work table starts empty at every upgrade.
    const QString table = QStringLiteral("tblInventoryReports");
    routines << routineFrom(Routine::Kind::Table, table, folder, table);
    routines << viewFrom(folder, QStringLiteral("qryProductTotals"));
    return replaceRoutines(conn, routines);
}

} // namespace quiv::routines
