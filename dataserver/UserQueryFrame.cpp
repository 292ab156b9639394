/*
 * Asks the server at once whether the connection may take on the query role, but only returns the
 * SET statements; the caller must run them inside the transaction, where their effect ends with
 * it.
 */
#include "dataserver/UserQueryFrame.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

namespace quiv {

QStringList userQueryFrame(PgConnection &conn, int timeoutSeconds)
{
    // The timeout is in milliseconds, so 30 gives 30000. At least one second is set because 0
    // would switch PostgreSQL's limit off, and the product is taken in 64 bits.
    QStringList frame{QStringLiteral("SET TRANSACTION READ ONLY"),
                      sql::compose(QStringLiteral("SET LOCAL statement_timeout = %1"),
                                   {QString::number(qint64(qMax(timeoutSeconds, 1)) * 1000)})};
    const Recordset role = conn.query(QStringLiteral("SELECT pg_has_role(oid, 'MEMBER') "
                                                     "FROM pg_roles WHERE rolname = $1"),
                                      {kUserQueryRole});
    // No row comes back where the role does not exist.
    if (!role.eof() && role.Fields(0).toBool())
        frame.append(QStringLiteral("SET LOCAL ROLE ") + sql::identifier(kUserQueryRole));
    return frame;
}

} // namespace quiv
