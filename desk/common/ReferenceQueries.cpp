#include "desk/common/ReferenceQueries.h"

#include "dataserver/PgConnection.h"
#include "desk/common/AnyRow.h"

#include <QDebug>

// The table and column names are the program's own constants, never typed text; values go as
// parameters.
namespace quiv::desk::common {

bool referenceTaken(PgConnection &c, const ReferenceColumn &column, const QString &reference,
                    qint64 exceptID)
{
    return anyRow(c,
                  QStringLiteral("SELECT 1 FROM %1 WHERE %2 = $1 AND %3 <> $2 LIMIT 1")
                      .arg(QLatin1String(column.table), QLatin1String(column.reference),
                           QLatin1String(column.key)),
                  {reference, exceptID});
}

void lockReferences(PgConnection &c, const ReferenceColumn &column)
{
    c.execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext($1))"),
              {QStringLiteral("%1.%2").arg(QLatin1String(column.table),
                                           QLatin1String(column.reference))});
}

std::optional<QString> refAndName(PgConnection &c, const ReferenceColumn &column, qint64 id)
{
    if (!column.name) {
        qWarning("refAndName: %s has no name column", column.table);
        return std::nullopt;
    }
    const Recordset r =
        c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = $1")
                    .arg(QLatin1String(column.reference), QLatin1String(column.name),
                         QLatin1String(column.table), QLatin1String(column.key)),
                {id});
    if (r.eof())
        return std::nullopt;
    return r.Fields(0).toString() + QStringLiteral(" - ") + r.Fields(1).toString();
}

} // namespace quiv::desk::common
