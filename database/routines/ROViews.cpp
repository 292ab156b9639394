#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

CreatorResult CreateROViews(PgConnection &conn, const RoutineContext &ctx)
{
    const QString folder = QStringLiteral("ro");
    const TemplateValues v = runValues(ctx);
    return replaceRoutines(conn, {
                                     viewFrom(folder, QStringLiteral("qryROProductTotals"), v),
                                     viewFrom(folder, QStringLiteral("qryROMakeFromTotals"), v),
                                 });
}

} // namespace quiv::routines
