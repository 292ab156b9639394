/*
 * Runs a statement through the data server, which fills a local recordset that is then returned by
 * value.
 */
#include "desk/common/StaticRows.h"

#include "dataserver/facade/clsDataServer.h"

namespace quiv::desk::common {

Recordset staticRows(clsDataServer &data, const QString &statement)
{
    Recordset r;
    data.GetRst_Static(statement, r);
    return r;
}

} // namespace quiv::desk::common
