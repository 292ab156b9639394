/*
 * Builds the shared and the exclusive advisory lock over one key expression, so that both kinds of
 * holder meet on the same lock, which PostgreSQL releases when the transaction ends.
 */
#include "dataserver/SettingsLock.h"

#include "dataserver/SqlLiteral.h"

namespace quiv {

QString settingsLockKeySql()
{
    // Advisory locks span the whole database, so the schema name goes into the key to keep schemas
    // apart.
    return QStringLiteral("hashtextextended('quiv settings row ' || current_schema(), 0)");
}

PgConnection::Statement settingsSharedLock()
{
    static const QString text = sql::compose(
        QStringLiteral("SELECT pg_advisory_xact_lock_shared(%1)"), {settingsLockKeySql()});
    return {text, {}};
}

void lockSettingsAlone(PgConnection &business)
{
    static const QString text =
        sql::compose(QStringLiteral("SELECT pg_advisory_xact_lock(%1)"), {settingsLockKeySql()});
    business.queryPrepared(text);
}

} // namespace quiv
