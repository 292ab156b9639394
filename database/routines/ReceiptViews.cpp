#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

CreatorResult CreateReceiptViews(PgConnection &conn, const RoutineContext &)
{
    const QString folder = QStringLiteral("receipt");
    return replaceRoutines(conn, {
        viewFrom(folder, QStringLiteral("qryLogAdjByLogIDProductID")),
        viewFrom(folder, QStringLiteral("qryLogQtyByLogIDProductID")),
    });
}

} // namespace quiv::routines
