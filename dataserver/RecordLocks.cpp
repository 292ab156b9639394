#include "dataserver/RecordLocks.h"

#include "dataserver/PgConnection.h"

#include <QStringList>

namespace quiv {

bool takeRecordLock(PgConnection &c, const QString &table, QString &userName, const QString &key1,
                    const QString &key2, const QString &key3)
{
    Transaction tx(c);
    // The advisory lock is held until the transaction ends.
    c.execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended("
                             "lower($1) || chr(1) || lower($2), 20570))"),
              {table, key1});
    QList<Variant> params{table, key1};
    QString where = QStringLiteral("TableName = $1 AND KeyField1 = $2");
    QString columns = QStringLiteral("TableName, KeyField1");
    const QList<QPair<QString, QString>> more = {{QStringLiteral("KeyField2"), key2},
                                                 {QStringLiteral("KeyField3"), key3}};
    for (const auto &[column, key] : more) {
        if (key.isEmpty())
            continue;
        params.append(key);
        where += QStringLiteral(" AND %1 = $%2").arg(column).arg(params.size());
        columns += QStringLiteral(", ") + column;
    }
    const Recordset held = c.query(QStringLiteral("SELECT UserName FROM tblRecordLocks WHERE ")
                                       + where + QStringLiteral(" LIMIT 1"),
                                   params);
    if (!held.eof()) {
        userName = held.Fields(0).toString();
        tx.commit();
        return false;
    }
    QStringList places;
    for (int i = 1; i <= params.size() + 2; ++i)
        places.append(QStringLiteral("$%1").arg(i));
    params << userName << nowLocal();
    c.execute(QStringLiteral("INSERT INTO tblRecordLocks (%1, UserName, DateLocked) VALUES (%2)")
                  .arg(columns, places.join(QStringLiteral(", "))),
              params);
    tx.commit();
    return true;
}

void removeRecordLocks(PgConnection &c, const QString &table, const QString &userName,
                       const QString &key1, const QString &key2, const QString &key3)
{
    QList<Variant> params;
    QStringList where;
    auto add = [&](const char *column, const QString &value) {
        params.append(value);
        where.append(QStringLiteral("%1 = $%2").arg(QLatin1String(column)).arg(params.size()));
    };
    if (table.isEmpty()) {
        add("UserName", userName);
    } else {
        add("TableName", table);
        if (!userName.isEmpty())
            add("UserName", userName);
        if (!key1.isEmpty())
            add("KeyField1", key1);
        if (!key2.isEmpty())
            add("KeyField2", key2);
        if (!key3.isEmpty())
            add("KeyField3", key3);
    }
    c.execute(QStringLiteral("DELETE FROM tblRecordLocks WHERE ")
                  + where.join(QStringLiteral(" AND ")),
              params);
}

} // namespace quiv
