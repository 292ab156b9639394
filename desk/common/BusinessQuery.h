#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QList>
#include <QString>

namespace quiv::desk::common {

struct Services;

// A statement on the client's business database, its values as parameters. A failure is raised
// as the data server's own, as the look-ups and choices here have always reported theirs.
Recordset businessQuery(const Services &s, const QString &sql, const QList<Variant> &params = {});

} // namespace quiv::desk::common
