#include "database/routines/OrderViews.h"

#include "database/routines/CreatorSteps.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

CreatorResult CreateOrderViews(PgConnection &conn, const RoutineContext &ctx)
{
    const QString folder = QStringLiteral("orderviews");
    const TemplateValues v = runValues(ctx);
    QList<Routine> routines;
    for (const char *name :
         {"qryOrderCaseCount", "qryOrderDetULog", "qryOrderSchedLocat", "qryPickLocations",
          "qryPickLocationsByProductWHSE", "qryPickLocationsByProductWHSEFB", "qrySchedule"})
        routines << viewFrom(folder, QString::fromLatin1(name), v);
    return replaceRoutines(conn, routines);
}

} // namespace quiv::routines
