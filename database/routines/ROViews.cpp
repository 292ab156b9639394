#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

CreatorResult CreateROViews(PgConnection &conn, const RoutineContext &)
{
    const QString folder = QStringLiteral("ro");
    return replaceRoutines(conn, {
        viewFrom(folder, QStringLiteral("qryROProductTotals")),
        viewFrom(folder, QStringLiteral("qryROMakeFromTotals")),
    });
}

} // namespace quiv::routines
