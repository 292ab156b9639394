#pragma once

#include "dataserver/PgConnection.h"
#include "dataserver/Variant.h"

#include <QList>
#include <QString>

namespace quiv::desk::common {

// Whether the statement, its values given as parameters, returns at least one row.
inline bool anyRow(PgConnection &c, const QString &sql, const QList<Variant> &params = {})
{
    return !c.query(sql, params).eof();
}

} // namespace quiv::desk::common
