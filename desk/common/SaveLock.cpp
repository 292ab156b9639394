/*
 * Checks that a record's edit lock is still the user's before a save writes, and takes the lock
 * again when nobody holds it.
 */
#include "desk/common/SaveLock.h"

#include "dataserver/facade/clsDataServer.h"

namespace quiv::desk::common {

QString keepEditLock(clsDataServer &data, const QString &table, qint64 key, const QString &user)
{
    const QString holder = data.liveLockHolder(table, QString::number(key));
    // Names compare without case: a lock held by "ANNA" does not stop "anna".
    if (!holder.isEmpty() && holder.compare(user, Qt::CaseInsensitive) != 0)
        return QStringLiteral("Record locked by ") + holder + QLatin1Char('.');
    if (holder.isEmpty()) {
        QString me = user;
        data.RecordLockAdd(table, me, QString::number(key));
    }
    return QString();
}

} // namespace quiv::desk::common
