#include "dataserver/PostingLock.h"

#include "dataserver/PgConnection.h"

namespace quiv {

QString postingLockKeySql()
{
    return QStringLiteral("hashtextextended('quiv AR to GL posting ' || current_schema(), 0)");
}

bool tryPostingLockForTransaction(PgConnection &business)
{
    return business
        .query(QStringLiteral("SELECT pg_try_advisory_xact_lock(%1)").arg(postingLockKeySql()))
        .Fields(0)
        .toBool();
}

} // namespace quiv
