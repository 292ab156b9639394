/*
 * Helpers that give failures the source name of the server that was called. A missing connection
 * or a Null column becomes a DataServerError under that source, and raiseAs is what underSource's
 * catch block calls, so in nested calls the outermost source is the one that is reported.
 */
#include "dataserver/ServerBasics.h"

#include "dataserver/PgConnection.h"
#include "platform/settings/Settings.h"

namespace quiv {

QString storedSystemConnect()
{
    return settings::getSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                                QStringLiteral("SYSDBPath"));
}

PgConnection &heldConnection(const std::shared_ptr<PgConnection> &conn, const QString &source,
                             const QString &what)
{
    if (!conn)
        throw DataServerError(err::ConnectionFailed, source,
                              QStringLiteral("The %1 database is not open.").arg(what),
                              QStringLiteral("08003"));
    // The reference keeps nothing alive: the caller's shared_ptr must outlast its use.
    return *conn;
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
    // An unknown column (3265) or no current row (3021) has already been raised by Fields, so only
    // Null is left to test.
    if (v.isNull())
        throw DataServerError(err::InvalidUseOfNull, source,
                              QStringLiteral("Invalid use of Null (%1)").arg(column));
    return v;
}

} // namespace quiv
