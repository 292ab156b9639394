#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

CreatorResult CreateGrantViews(PgConnection &conn, const RoutineContext &ctx)
{
    const QString folder = QStringLiteral("grant");
    const TemplateValues v = runValues(ctx);
    return replaceRoutines(conn, {
                                     viewFrom(folder, QStringLiteral("qryGrantU"), v),
                                     viewFrom(folder, QStringLiteral("qryOrderDetU"), v),
                                 });
}

} // namespace quiv::routines
