#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

CreatorResult CreateReceiptViews(PgConnection &conn, const RoutineContext &ctx)
{
    const QString folder = QStringLiteral("receipt");
    const TemplateValues v = runValues(ctx);
    return replaceRoutines(conn,
                           {
                               viewFrom(folder, QStringLiteral("qryLogAdjByLogIDProductID"), v),
                               viewFrom(folder, QStringLiteral("qryLogQtyByLogIDProductID"), v),
                           });
}

} // namespace quiv::routines
