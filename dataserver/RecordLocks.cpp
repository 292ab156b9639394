/*
 * Takes, looks up and deletes rows of tblRecordLocks, telling by PostgreSQL advisory locks whether
 * the session behind a row still runs. recordKey() and staleCondition() build the conditions that
 * taking and looking up share; both delete stale rows on the way and name a remaining holder.
 * Taking needs several statements in one transaction, while looking up is a single statement that
 * a caller's own reads can follow. Removal goes by names and keys alone and does not ask about
 * sessions.
 */
#include "dataserver/RecordLocks.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QStringList>

namespace quiv {

QString sessionLockKeySql()
{
    // The process number alone is reused by later sessions; with the session's start it is not.
    return QStringLiteral("hashtextextended(pg_backend_pid()::text || ':' || (SELECT "
                          "backend_start::text FROM pg_stat_activity WHERE pid = "
                          "pg_backend_pid()), 20571)");
}

// The inner SELECT works the key out once, so the number locked and the number returned are the
// same.
qint64 markSessionAlive(PgConnection &c)
{
    // A session lock, released only when the session ends; taking it again only counts up.
    return c
        .queryPrepared(
            sql::compose(QStringLiteral("SELECT k, pg_advisory_lock(k) FROM (SELECT %1 AS k) s"),
                         {sessionLockKeySql()}))
        .Fields(0)
        .toLong();
}

namespace {

// The WHERE clause of one record's locks: lock name and first key, narrowed by every further key
// part given; their values are appended to `params`.
struct RecordKey
{
    // Its placeholders are numbered by position in `params`, so it fits only that list or one that
    // continues it.
    QString where;
    // In the order the values were appended, which lets takeRecordLock() reuse the list for its
    // INSERT.
    QString columns;
};

// With key2 empty and key3 given, on an empty `params`, the clause tests TableName, KeyField1 and
// KeyField3 against placeholders 1, 2 and 3; KeyField2 appears in neither string.
RecordKey recordKey(QList<Variant> &params, const QString &table, const QString &key1,
                    const QString &key2, const QString &key3)
{
    params << table << key1;
    RecordKey k{QStringLiteral("TableName = ") + sql::placeholder(params.size() - 1)
                    + QStringLiteral(" AND KeyField1 = ") + sql::placeholder(params.size()),
                QStringLiteral("TableName, KeyField1")};
    const QList<QPair<QString, QString>> more = {{QStringLiteral("KeyField2"), key2},
                                                 {QStringLiteral("KeyField3"), key3}};
    for (const auto &[column, key] : more) {
        if (key.isEmpty())
            continue;
        params.append(key);
        k.where += QStringLiteral(" AND ") + column + QStringLiteral(" = ")
                   + sql::placeholder(params.size());
        k.columns += QStringLiteral(", ") + column;
    }
    return k;
}

// True for a lock row whose holder's session is gone: its session lock can be taken (and is
// given back at once). A lock of this very session (`me`, SQL) or one without a session is
// never stale.
QString staleCondition(const QString &me)
{
    // The order of the branches matters: a session can take its own advisory lock again, so
    // without the first test its own rows would pass as stale. The unlock returns true when it
    // releases the lock, and that is the answer for a stale row.
    return sql::compose(QStringLiteral("CASE WHEN SessionKey IS NULL OR SessionKey = %1 THEN "
                                       "false WHEN pg_try_advisory_lock(SessionKey) "
                                       "THEN pg_advisory_unlock(SessionKey) ELSE false END"),
                        {me});
}

} // namespace

bool takeRecordLock(PgConnection &c, const QString &table, QString &userName, const QString &key1,
                    const QString &key2, const QString &key3, QString *cleared)
{
    Transaction tx(c);
    // The advisory lock is held until the transaction ends.
    c.execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended("
                             "lower($1) || chr(1) || lower($2), 20570))"),
              {table, key1});
    // Must come before the INSERT: a row visible to others while its session lock is not yet held
    // would look stale to them.
    const qint64 me = markSessionAlive(c);
    QList<Variant> params;
    const RecordKey k = recordKey(params, table, key1, key2, key3);
    // A separate list, because only the DELETE has the extra placeholder; the SELECT and the
    // INSERT go on from the bare key.
    QList<Variant> withMe = params;
    withMe.append(me);
    const Recordset gone =
        c.query(QStringLiteral("DELETE FROM tblRecordLocks WHERE ") + k.where
                    + QStringLiteral(" AND ") + staleCondition(sql::placeholder(withMe.size()))
                    + QStringLiteral(" RETURNING UserName"),
                withMe);
    if (cleared && !gone.eof())
        *cleared = gone.Fields(0).toString();
    // Whatever is left counts as held, including a row of this same session or user: asking twice
    // for one record gives false the second time.
    const Recordset held = c.query(QStringLiteral("SELECT UserName FROM tblRecordLocks WHERE ")
                                       + k.where + QStringLiteral(" LIMIT 1"),
                                   params);
    if (!held.eof()) {
        userName = held.Fields(0).toString();
        // Committed on refusal too, so that the removal of stale rows lasts.
        tx.commit();
        return false;
    }
    QStringList places;
    // Counted before the three further values are appended: a lock with key1 alone has 2
    // parameters and gets placeholders 1 to 5.
    for (int i = 1; i <= params.size() + 3; ++i)
        places.append(sql::placeholder(i));
    params << userName << nowLocal() << me;
    c.execute(sql::compose(QStringLiteral("INSERT INTO tblRecordLocks (%1, UserName, DateLocked, "
                                          "SessionKey) VALUES (%2)"),
                           {k.columns, places.join(QStringLiteral(", "))}),
              params);
    tx.commit();
    return true;
}

namespace {

LiveLock liveLock(PgConnection &c, const QString &table, const QString &key1,
                  const QString &exceptUser, const QString &key2, const QString &key3,
                  const QList<PgConnection::Statement> &then, QList<Recordset> *thenRows)
{
    QList<Variant> params;
    const RecordKey k = recordKey(params, table, key1, key2, key3);
    QString other;
    // Narrows only the search for a holder, not the DELETE, so stale rows of `exceptUser` are
    // cleared as well. The citext cast makes the comparison ignore case.
    if (!exceptUser.isEmpty()) {
        params.append(exceptUser);
        other = QStringLiteral(" AND UserName <> ") + sql::placeholder(params.size())
                + QStringLiteral("::citext");
    }
    // One statement: the rows it deletes are still in its own snapshot, so the holder is looked
    // for among the others.
    const QList<Recordset> r = c.queryPreparedEach(
        QList<PgConnection::Statement>{
            {sql::compose(QStringLiteral("WITH gone AS (DELETE FROM tblRecordLocks WHERE %1 AND "
                                         "%2 RETURNING ctid AS rid, UserName) "
                                         "SELECT (SELECT UserName FROM tblRecordLocks WHERE "
                                         "%1%3 AND ctid NOT IN (SELECT rid FROM gone) "
                                         "ORDER BY DateLocked NULLS FIRST LIMIT 1), "
                                         "(SELECT string_agg(DISTINCT UserName, ', ') FROM "
                                         "gone)"),
                          {k.where, staleCondition(sessionLockKeySql()), other}),
             params}}
        + then);
    // Result 0 belongs to the lock statement; the rest line up with `then`.
    if (thenRows)
        *thenRows = r.mid(1);
    // The outer SELECT has no FROM and so yields exactly one row, even when no lock exists;
    // reading its fields needs no eof() test.
    return {r.at(0).Fields(0).toString(), r.at(0).Fields(1).toString()};
}

} // namespace

LiveLock liveLockHolder(PgConnection &c, const QString &table, const QString &key1,
                        const QString &exceptUser, const QString &key2, const QString &key3)
{
    return liveLock(c, table, key1, exceptUser, key2, key3, {}, nullptr);
}

// No user is excepted here, so the caller's own live lock is reported as a holder too.
LiveLock liveLockHolder(PgConnection &c, const QString &table, const QString &key1,
                        const QList<PgConnection::Statement> &then, QList<Recordset> &thenRows)
{
    return liveLock(c, table, key1, {}, {}, {}, then, &thenRows);
}

void removeRecordLocks(PgConnection &c, const QString &table, const QString &userName,
                       const QString &key1, const QString &key2, const QString &key3)
{
    QList<Variant> params;
    QStringList where;
    // The value goes in first, so the list's size is its placeholder number: a table and key1
    // without a user give TableName = 1 and KeyField1 = 2.
    auto add = [&](const char *column, const QString &value) {
        params.append(value);
        where.append(QLatin1String(column) + QStringLiteral(" = ")
                     + sql::placeholder(params.size()));
    };
    // Key parts are ignored in this branch. Either branch adds at least one condition, so the
    // DELETE never runs without a restriction.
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
