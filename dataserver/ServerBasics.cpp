#include "dataserver/ServerBasics.h"

#include "platform/settings/Settings.h"

namespace quiv {

QString storedSystemConnect()
{
    return settings::getSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                                QStringLiteral("SYSDBPath"));
}

void raiseAs(const DataServerError &e, const QString &source)
{
    if (e.source() == source)
        throw e;
    throw e.withSource(source);
}

Variant requiredField(const Recordset &rows, const QString &column, const QString &source)
{
    Variant v = rows.Fields(column);
    if (v.isNull())
        throw DataServerError(err::InvalidUseOfNull, source,
                              QStringLiteral("Invalid use of Null (%1)").arg(column));
    return v;
}

} // namespace quiv
