/*
 * Gives access to the business database of connection record 1: record locks, record writes and
 * plain statements. OpenCon_Data comes first: it reads the record over a short-lived system
 * connection, builds the client connection string from it and keeps the opened connection in
 * m_conn. The other database methods reach it through connection(), which throws when it is not
 * open. PutRst lets errors through to its caller, while the lock methods, GetRst_Static and
 * Execute_SQL turn database errors into their return values.
 */
#include "console/clsRIVariServer.h"

#include "console/Globals.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/PutRst.h"

#include <QRegularExpression>

namespace quiv::console {
namespace {

constexpr int kTimeout = 5;
const QString kSource = QStringLiteral("clsRIVariServer");

// These are PostgreSQL's fixed numbers for its built-in types. A time-only column is not among
// them, so PutRst passes its empty values on.
bool isDateType(unsigned int oid)
{
    return oid == 1082 || oid == 1114 || oid == 1184; // date, timestamp, timestamptz
}

// A selection without a condition gets one that holds for every row, ahead of its ordering.
QString withCondition(const QString &statement)
{
    if (statement.contains(QLatin1String("where"), Qt::CaseInsensitive))
        return statement;
    // The match starts at the blank before the ordering, so the condition slips in ahead of it:
    // "SELECT * FROM t ORDER BY id" becomes "SELECT * FROM t WHERE true ORDER BY id".
    static const QRegularExpression tail(QStringLiteral("\\s+(order\\s+by|limit|offset)\\s"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tail.match(statement);
    if (!m.hasMatch())
        return statement + QStringLiteral(" WHERE true");
    return statement.left(m.capturedStart()) + QStringLiteral(" WHERE true")
           + statement.mid(m.capturedStart());
}

} // namespace

// The fallback is read once, at construction; a later change of gConnectSys does not reach this
// object.
clsRIVariServer::clsRIVariServer(QString systemConnect)
    : m_systemConnect(systemConnect.isEmpty() ? g().gConnectSys : std::move(systemConnect))
{}

clsRIVariServer::~clsRIVariServer()
{
    // An exception leaving a destructor would end the program, so errors while closing are
    // dropped. m_conn is null when OpenCon_Data never succeeded.
    try {
        m_record.close();
        if (m_conn)
            m_conn->close();
    } catch (...) {
    }
}

PgConnection &clsRIVariServer::connection()
{
    if (!m_conn || !m_conn->isOpen())
        throw DataServerError(err::ConnectionFailed, kSource,
                              QStringLiteral("The connection is not open."),
                              QStringLiteral("08003"));
    return *m_conn;
}

bool clsRIVariServer::OpenCon_Data()
{
    PgConnection sys;
    sys.open(m_systemConnect, kTimeout);
    // Record 1, whatever connection the administrator signed in to.
    m_record = sys.query(QStringLiteral("Select * From tblSystem1 Where SYSID = 1"));
    if (m_record.eof())
        throw DataServerError(err::NoCurrentRecord, kSource,
                              QStringLiteral("There is no connection record 1 in tblSystem1."));
    m_provider = m_record.Fields(QStringLiteral("Provider")).toString();
    // With "Host=db", "Initial Catalog=quivdata" and an empty provider this gives "Host=db;Initial
    // Catalog=quivdata;".
    m_clientConnect = m_record.Fields(QStringLiteral("ClientFileDSNPath")).toString()
                      + QLatin1Char(';')
                      + m_record.Fields(QStringLiteral("ClientDBPath")).toString()
                      + QLatin1Char(';') + m_provider;
    m_storedPath = m_record.Fields(QStringLiteral("EXEPath")).toString();
    m_storedRev = m_record.Fields(QStringLiteral("CurrentVersion")).toString();
    sys.close();

    // m_conn is replaced only after the new connection has opened; if open throws, the earlier
    // one, or null, stays in place.
    auto conn = std::make_shared<PgConnection>();
    conn->open(m_clientConnect, kTimeout);
    m_conn = conn;
    return true;
}

// True means the lock row was added. False means that a matching row exists, and strUserName then
// receives its holder, or that a database error occurred. The holder is not compared with the
// asking user, so a second request by the same user is refused too.
Variant clsRIVariServer::RecordLockAdd(const QString &strTable, QString &strUserName,
                                       const QString &strKeyField1, const QString &strKeyField2,
                                       const QString &strKeyField3)
{
    try {
        PgConnection &c = connection();
        // The advisory lock lasts until the transaction ends, so of two simultaneous requests the
        // second sees the first one's row. Its key covers the table and first key field only;
        // requests differing in the other keys also wait for each other. chr(1) keeps the parts
        // apart: "ab" with "c" and "a" with "bc" give different texts.
        Transaction tx(c);
        // Check and insert are one step for everyone asking for this record.
        c.execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended("
                                 "lower($1) || chr(1) || lower($2), 20570))"),
                  {strTable, strKeyField1});
        QList<Variant> params{strTable, strKeyField1};
        QString where = QStringLiteral("TableName = $1 AND KeyField1 = $2");
        QString columns = QStringLiteral("TableName, KeyField1");
        const QList<QPair<QString, QString>> more = {{QStringLiteral("KeyField2"), strKeyField2},
                                                     {QStringLiteral("KeyField3"), strKeyField3}};
        // The placeholder number is the list's size after appending, so skipped keys leave no gap:
        // with only strKeyField3 given, the condition gains "KeyField3 = $3". An empty key is not
        // compared at all, so a request without it also meets locks that have one.
        for (const auto &[column, key] : more) {
            if (key.isEmpty())
                continue;
            params.append(key);
            where += QStringLiteral(" AND %1 = $%2").arg(column).arg(params.size());
            columns += QStringLiteral(", ") + column;
        }
        const Recordset held = c.query(QStringLiteral("SELECT UserName FROM tblRecordLocks "
                                                      "WHERE ")
                                           + where + QStringLiteral(" LIMIT 1"),
                                       params);
        if (!held.eof()) {
            strUserName = held.Fields(0).toString();
            // Nothing was changed, but ending the transaction releases the advisory lock for those
            // waiting.
            tx.commit();
            return Variant(false);
        }
        QStringList places;
        // Two more places for the user and the time, counted before those are appended: with two
        // keys the list runs from $1 to $4, matching the four columns.
        for (int i = 1; i <= params.size() + 2; ++i)
            places.append(QStringLiteral("$%1").arg(i));
        params << strUserName << nowLocal();
        c.execute(QStringLiteral("INSERT INTO tblRecordLocks (%1, UserName, DateLocked) "
                                 "VALUES (%2)")
                      .arg(columns, places.join(QStringLiteral(", "))),
                  params);
        tx.commit();
        return Variant(true);
    } catch (const DataServerError &) {
        return Variant(false);
    }
}

// Without a table, every lock of the user goes and the key arguments are ignored. With one, each
// argument that is not empty narrows the deletion, so a table alone clears all its locks. The
// result is true in either case and does not tell whether a row was deleted.
Variant clsRIVariServer::RecordLockRemove(const QString &strTable, const QString &strUserName,
                                          const QString &strKeyField1,
                                          const QString &strKeyField2,
                                          const QString &strKeyField3)
{
    try {
        QList<Variant> params;
        QStringList where;
        // Appends a value and its condition together, so the placeholder number always fits the
        // value's position.
        auto add = [&](const char *column, const QString &value) {
            params.append(value);
            where.append(QStringLiteral("%1 = $%2").arg(QLatin1String(column)).arg(params.size()));
        };
        if (strTable.isEmpty()) {
            add("UserName", strUserName);
        } else {
            add("TableName", strTable);
            if (!strUserName.isEmpty())
                add("UserName", strUserName);
            if (!strKeyField1.isEmpty())
                add("KeyField1", strKeyField1);
            if (!strKeyField2.isEmpty())
                add("KeyField2", strKeyField2);
            if (!strKeyField3.isEmpty())
                add("KeyField3", strKeyField3);
        }
        connection().execute(QStringLiteral("DELETE FROM tblRecordLocks WHERE ")
                                 + where.join(QStringLiteral(" AND ")),
                             params);
    } catch (...) {
        // A lock that could not be removed stays until a later removal.
    }
    return Variant(true);
}

Variant clsRIVariServer::PutRst(const QString &strSQL, const FieldList &varFields, int intFields,
                                const QString &strEditMode, const QStringList &strKeyFields,
                                int intKeyFields, QList<Variant> *varKeyFields)
{
    PgConnection &c = connection();
    QString statement = strSQL.trimmed();
    // A closing semicolon would break the statement once it is wrapped as a subquery or has a
    // condition appended.
    while (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    statement = withCondition(statement);

    // A date without a value is not written: the row keeps what it holds, a new row its default.
    QList<ColumnInfo> columns;
    // LIMIT 0 fetches no rows; the query is run only for the names and types of the selected
    // columns.
    c.queryDescribed(QStringLiteral("SELECT * FROM (%1) AS quiv_sel LIMIT 0").arg(statement), {},
                     columns);
    FieldList fields;
    // Fields are counted from 1, up to and including intFields.
    for (int i = 1; i <= intFields; ++i) {
        const Variant v = varFields.value(i);
        const bool noValue = v.isNull() || v.isEmpty()
                             || (v.type() == Variant::Type::String && v.toString().isEmpty());
        bool date = false;
        // Case is ignored because PostgreSQL folds unquoted names: DateLocked comes back as
        // datelocked. A field missing from the selection is not taken for a date and is passed on.
        for (const ColumnInfo &column : std::as_const(columns))
            if (column.name.compare(varFields.name(i), Qt::CaseInsensitive) == 0)
                date = isDateType(column.typeOid);
        if (!(date && noValue))
            fields.add(varFields.name(i), v);
    }
    // The count is that of the fields kept, not intFields: three fields with one empty date are
    // passed as two.
    return putRecord(c, kProviderSource, statement, fields, fields.count(), strEditMode,
                     strKeyFields, intKeyFields, varKeyFields);
}

bool clsRIVariServer::GetRst_Static(const QString &strSQL, Recordset &rstData)
{
    // Cleared first, so that after a failure the caller does not go on with rows from an earlier
    // query.
    rstData = Recordset();
    try {
        rstData = connection().query(strSQL);
        return true;
    } catch (const DataServerError &) {
        return false;
    }
}

bool clsRIVariServer::Execute_SQL(const QString &strSQL)
{
    try {
        // connection() is called inside the try, so a connection that is not open gives false as
        // well.
        connection().execute(strSQL);
        return true;
    } catch (const DataServerError &) {
        return false;
    }
}

} // namespace quiv::console
