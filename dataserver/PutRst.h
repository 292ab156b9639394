#pragma once

#include "dataserver/FieldList.h"

#include <QStringList>

namespace quiv {

class PgConnection;

// The single-record write that both servers share: insert a row, or change the first row the
// selection returns, and hand back the named key columns as the database left them. Errors carry
// `source`.
Variant putRecord(PgConnection &conn, const QString &source, const QString &strSQL,
                  const FieldList &varFields, int intFields, const QString &strEditMode,
                  const QStringList &strKeyFields, int intKeyFields, QList<Variant> *varKeyFields);

} // namespace quiv
