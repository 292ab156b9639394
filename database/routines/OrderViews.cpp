#include "database/routines/OrderViews.h"

#include "database/routines/CreatorSteps.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

CreatorResult CreateOrderViews(PgConnection &conn, const RoutineContext &)
{
    const QString folder = QStringLiteral("orderviews");
    QList<Routine> routines;
    for (const char *name : {"qryOrderCaseCount", "qryOrderDetULog", "qryOrderSchedLocat",
                             "qryPickLocations", "qryPickLocationsByProductWHSE",
                             "qryPickLocationsByProductWHSEFB", "qrySchedule"})
        routines << viewFrom(folder, QString::fromLatin1(name));
    return replaceRoutines(conn, routines);
}

} // namespace quiv::routines
