#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

CreatorResult CreateGrantViews(PgConnection &conn, const RoutineContext &)
{
    const QString folder = QStringLiteral("grant");
    return replaceRoutines(conn, {
        viewFrom(folder, QStringLiteral("qryGrantU")),
        viewFrom(folder, QStringLiteral("qryOrderDetU")),
    });
}

} // namespace quiv::routines
