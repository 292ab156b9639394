/*
 * Reaches its database in two hops, then runs locks, queries and writes there. OpenCon_Data reads
 * record 1 over a short-lived system connection, builds the client string from it and keeps the
 * second connection in m_conn. The other database calls get that connection through connection(),
 * which throws while it is missing or closed. The lock, query and execute methods turn this error
 * into their return value; PutRst lets it through.
 */
#include "dataserver/clsRIVariServer.h"

#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/PutRst.h"
#include "dataserver/RecordLocks.h"
#include "dataserver/ServerBasics.h"
#include "dataserver/SqlLiteral.h"

#include <QDebug>
#include <QRegularExpression>

namespace quiv {
namespace {

constexpr int kTimeout = 5;
const QString kSource = QStringLiteral("clsRIVariServer");

bool isDateType(unsigned int oid)
{
    return oid == 1082 || oid == 1114 || oid == 1184; // date, timestamp, timestamptz
}

// A selection without a condition gets one that holds for every row, ahead of its ordering.
QString withCondition(const QString &statement)
{
    if (statement.contains(QLatin1String("where"), Qt::CaseInsensitive))
        return statement;
    static const QRegularExpression tail(QStringLiteral("\\s+(order\\s+by|limit|offset)\\s"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tail.match(statement);
    if (!m.hasMatch())
        return statement + QStringLiteral(" WHERE true");
    // The match starts at the white space before the keyword, so both halves join cleanly: "SELECT
    // * FROM t ORDER BY a" becomes "SELECT * FROM t WHERE true ORDER BY a".
    return statement.left(m.capturedStart()) + QStringLiteral(" WHERE true")
           + statement.mid(m.capturedStart());
}

} // namespace

clsRIVariServer::clsRIVariServer(QString systemConnect)
    : m_systemConnect(systemConnect.isEmpty() ? storedSystemConnect() : std::move(systemConnect))
{}

clsRIVariServer::~clsRIVariServer()
{
    // An exception that left a destructor would end the program, so a failed close is only logged.
    try {
        m_record.close();
        if (m_conn)
            m_conn->close();
    } catch (const std::exception &e) {
        qWarning().noquote() << "clsRIVariServer closing:" << QString::fromUtf8(e.what());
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
    // The three columns are joined with semicolons in the order DSN, database, provider; the
    // system connection string goes along as the second argument.
    m_clientConnect = ConnectionString::withUserOf(
        m_record.Fields(QStringLiteral("ClientFileDSNPath")).toString() + QLatin1Char(';')
            + m_record.Fields(QStringLiteral("ClientDBPath")).toString() + QLatin1Char(';')
            + m_provider,
        m_systemConnect);
    m_storedPath = m_record.Fields(QStringLiteral("EXEPath")).toString();
    m_storedRev = m_record.Fields(QStringLiteral("CurrentVersion")).toString();
    sys.close();

    auto conn = std::make_shared<PgConnection>();
    conn->open(m_clientConnect, kTimeout);
    // Stored only after open has succeeded, so a failed call leaves m_conn as it was, though the
    // strings above already come from the record just read.
    m_conn = conn;
    return true;
}

Variant clsRIVariServer::RecordLockAdd(const QString &strTable, QString &strUserName,
                                       const QString &strKeyField1, const QString &strKeyField2,
                                       const QString &strKeyField3)
{
    try {
        return Variant(takeRecordLock(connection(), strTable, strUserName, strKeyField1,
                                      strKeyField2, strKeyField3));
    } catch (const DataServerError &) {
        // A closed connection ends here too, so False alone does not prove that somebody else
        // holds the record.
        return Variant(false);
    }
}

Variant clsRIVariServer::RecordLockRemove(const QString &strTable, const QString &strUserName,
                                          const QString &strKeyField1, const QString &strKeyField2,
                                          const QString &strKeyField3)
{
    try {
        removeRecordLocks(connection(), strTable, strUserName, strKeyField1, strKeyField2,
                          strKeyField3);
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
    // The statement is placed in parentheses as a subselect below, where a closing semicolon would
    // be a syntax error.
    while (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    statement = withCondition(statement);

    // A date without a value is not written: the row keeps what it holds, a new row its default.
    QList<ColumnInfo> columns;
    // LIMIT 0 brings back no rows, only the column descriptions, which give the type of each
    // selected column.
    c.queryDescribed(
        sql::compose(QStringLiteral("SELECT * FROM (%1) AS quiv_sel LIMIT 0"), {statement}), {},
        columns);
    FieldList fields;
    // Fields count from 1, and those after intFields are ignored.
    for (int i = 1; i <= intFields; ++i) {
        const Variant v = varFields.value(i);
        // Null, empty and zero-length text count as no value; a text of blanks does not.
        const bool noValue = v.isNull() || v.isEmpty()
                             || (v.type() == Variant::Type::String && v.toString().isEmpty());
        bool date = false;
        // Names are compared without regard to case. A field that matches no selected column is
        // not taken for a date, so it is passed on even when empty.
        for (const ColumnInfo &column : std::as_const(columns))
            if (column.name.compare(varFields.name(i), Qt::CaseInsensitive) == 0)
                date = isDateType(column.typeOid);
        if (!(date && noValue))
            fields.add(varFields.name(i), v);
    }
    // The count is that of the filtered list, not intFields: four fields with one empty date go on
    // as three.
    return putRecord(c, kProviderSource, statement, fields, fields.count(), strEditMode,
                     strKeyFields, intKeyFields, varKeyFields);
}

bool clsRIVariServer::GetRst_Static(const QString &strSQL, Recordset &rstData)
{
    // Cleared first, so that a caller who reuses a recordset does not take the rows of an earlier
    // query for the result of a failed one.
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
        connection().execute(strSQL);
        return true;
    } catch (const DataServerError &) {
        return false;
    }
}

} // namespace quiv
