/*
 * Runs the statement on the data server's connection and rethrows a DataServerError under
 * clsDataServer::kSource, so callers see one source whichever look-up failed.
 */
#include "desk/common/BusinessQuery.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Services.h"

namespace quiv::desk::common {

Recordset businessQuery(const Services &s, const QString &sql, const QList<Variant> &params)
{
    try {
        return s.dataServer().connection().query(sql, params);
    } catch (const DataServerError &e) {
        throw e.withSource(clsDataServer::kSource);
    }
}

} // namespace quiv::desk::common
