#include "dataserver/PgConnection.h"

#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"

#include <libpq-fe.h>

#include <QHash>

#include <vector>

namespace quiv {

struct PgConnection::Impl
{
    PGconn *conn = nullptr;
    QString connectionString;
    QString schema;
    int connectTimeout = 0;
    int depth = 0;
    bool rollbackOnly = false;
    qint64 statements = 0;
    QHash<unsigned int, QString> typeNames;
    QHash<unsigned int, PgConnection::TableInfo> tables;

    void finish()
    {
        if (conn)
            PQfinish(conn);
        conn = nullptr;
        depth = 0;
        rollbackOnly = false;
    }
};

namespace {

void ignoreNotice(void *, const char *) {}

QString trimmedMessage(const char *msg)
{
    return QString::fromUtf8(msg).trimmed();
}

DataServerError connectionError(const QString &description)
{
    return DataServerError(err::ConnectionFailed, kProviderSource, description,
                           QStringLiteral("08001"));
}

[[noreturn]] void raiseResultError(PGconn *conn, PGresult *res, const QString &sql)
{
    QString state;
    QString message;
    if (res) {
        state = QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE));
        message = trimmedMessage(PQresultErrorMessage(res));
        PQclear(res);
    }
    if (message.isEmpty())
        message = trimmedMessage(PQerrorMessage(conn));
    if (PQstatus(conn) == CONNECTION_BAD && (state.isEmpty() || state.startsWith(QLatin1String("08"))))
        throw DataServerError(err::ConnectionFailed, kProviderSource, message,
                              state.isEmpty() ? QStringLiteral("08006") : state, sql);
    throw DataServerError(err::StatementFailed, kProviderSource, message, state, sql);
}

PGresult *run(PgConnection::Impl &d, const QString &sql, const QList<Variant> &params)
{
    if (!d.conn || PQstatus(d.conn) != CONNECTION_OK)
        throw DataServerError(err::ConnectionFailed, kProviderSource,
                              QStringLiteral("The connection is not open."),
                              QStringLiteral("08003"), sql);
    ++d.statements;
    const QByteArray text = sql.toUtf8();
    PGresult *res = nullptr;
    if (params.isEmpty()) {
        res = PQexec(d.conn, text.constData());
    } else {
        std::vector<QByteArray> values;
        std::vector<const char *> ptrs;
        values.reserve(params.size());
        ptrs.reserve(params.size());
        for (const Variant &v : params) {
            if (v.isNull()) {
                values.emplace_back();
                ptrs.push_back(nullptr);
            } else {
                values.push_back(v.toSqlText().toUtf8());
                ptrs.push_back(values.back().constData());
            }
        }
        res = PQexecParams(d.conn, text.constData(), int(params.size()), nullptr, ptrs.data(),
                           nullptr, nullptr, 0);
    }
    const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        raiseResultError(d.conn, res, sql);
    return res;
}

} // namespace

PgConnection::PgConnection() : d(std::make_unique<Impl>()) {}

PgConnection::~PgConnection() { d->finish(); }

std::shared_ptr<PgConnection> PgConnection::connect(const QString &connectionString,
                                                    int connectTimeoutSeconds)
{
    auto c = std::make_shared<PgConnection>();
    c->open(connectionString, connectTimeoutSeconds);
    return c;
}

void PgConnection::open(const QString &connectionString, int connectTimeoutSeconds)
{
    d->finish();
    d->connectionString = connectionString;
    d->connectTimeout = connectTimeoutSeconds;
    const ConnectionString cs(connectionString);
    if (connectionString.trimmed().isEmpty() || cs.isEmpty())
        throw connectionError(QStringLiteral("The connection string is empty."));

    const auto params = cs.libpqParams(connectTimeoutSeconds);
    std::vector<const char *> keys, values;
    for (const auto &p : params) {
        keys.push_back(p.first.constData());
        values.push_back(p.second.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    d->conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!d->conn || PQstatus(d->conn) != CONNECTION_OK) {
        const QString msg = d->conn ? trimmedMessage(PQerrorMessage(d->conn))
                                    : QStringLiteral("Out of memory");
        d->finish();
        throw connectionError(msg);
    }
    PQsetNoticeProcessor(d->conn, ignoreNotice, nullptr);

    d->schema = cs.schema();
    if (!d->schema.isEmpty()) {
        Recordset r = query(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = $1), "
                           "set_config('search_path', quote_ident($1) || ', public', false)"),
            {d->schema});
        if (!r.Fields(0).toBool()) {
            const QString schema = d->schema;
            d->finish();
            throw connectionError(QStringLiteral("Cannot open database \"%1\" requested by the "
                                                 "login. The login failed.")
                                      .arg(schema));
        }
    }
}

bool PgConnection::isOpen() const { return d->conn && PQstatus(d->conn) == CONNECTION_OK; }

void PgConnection::close() { d->finish(); }

bool PgConnection::reconnect()
{
    try {
        open(d->connectionString, d->connectTimeout);
        return true;
    } catch (const DataServerError &) {
        return false;
    }
}

const QString &PgConnection::connectionString() const { return d->connectionString; }

const QString &PgConnection::schema() const { return d->schema; }

Recordset PgConnection::query(const QString &sql, const QList<Variant> &params)
{
    return detail::recordsetFromResult(run(*d, sql, params), this);
}

qint64 PgConnection::execute(const QString &sql, const QList<Variant> &params)
{
    PGresult *res = run(*d, sql, params);
    const char *n = PQcmdTuples(res);
    const qint64 count = (n && *n) ? QByteArray(n).toLongLong() : 0;
    PQclear(res);
    return count;
}

Recordset PgConnection::queryDescribed(const QString &sql, const QList<Variant> &params,
                                       QList<ColumnInfo> &columns)
{
    PGresult *res = run(*d, sql, params);
    columns.clear();
    const int n = PQnfields(res);
    for (int i = 0; i < n; ++i)
        columns.append({QString::fromUtf8(PQfname(res, i)), PQftable(res, i),
                        PQftablecol(res, i), PQftype(res, i), PQfmod(res, i)});
    return detail::recordsetFromResult(res, this);
}

int PgConnection::transactionDepth() const { return d->depth; }

qint64 PgConnection::statementCount() const { return d->statements; }

QString PgConnection::typeName(unsigned int oid)
{
    auto it = d->typeNames.constFind(oid);
    if (it != d->typeNames.constEnd())
        return *it;
    Recordset r = query(QStringLiteral("SELECT typname FROM pg_type WHERE oid = $1"),
                        {qint64(oid)});
    const QString name = r.eof() ? QString() : r.Fields(0).toString();
    d->typeNames.insert(oid, name);
    return name;
}

const PgConnection::TableInfo &PgConnection::tableInfo(unsigned int oid, int needColumn)
{
    auto it = d->tables.constFind(oid);
    if (it != d->tables.constEnd() && (needColumn == 0 || it->columns.contains(needColumn)))
        return *it;
    TableInfo info;
    Recordset r = query(QStringLiteral(
                            "SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname), "
                            "a.attnum, a.attname FROM pg_class c "
                            "JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "JOIN pg_attribute a ON a.attrelid = c.oid "
                            "WHERE c.oid = $1 AND a.attnum > 0 AND NOT a.attisdropped"),
                        {qint64(oid)});
    for (; !r.eof(); r.MoveNext()) {
        info.qualifiedName = r.Fields(0).toString();
        info.columns.insert(r.Fields(1).toInt(), r.Fields(2).toString());
    }
    return *d->tables.insert(oid, info);
}

Transaction::Transaction(PgConnection &connection) : m_conn(connection)
{
    if (m_conn.d->depth == 0) {
        m_conn.execute(QStringLiteral("BEGIN"));
        m_conn.d->rollbackOnly = false;
        m_outermost = true;
    }
    ++m_conn.d->depth;
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            rollback();
        } catch (...) {
            // A destructor raises nothing; a broken connection has rolled back by itself.
        }
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    --m_conn.d->depth;
    if (!m_outermost)
        return;
    if (m_conn.d->rollbackOnly) {
        m_conn.d->rollbackOnly = false;
        m_conn.execute(QStringLiteral("ROLLBACK"));
        throw DataServerError(err::StatementFailed, kProviderSource,
                              QStringLiteral("The transaction was rolled back because a nested "
                                             "step failed."));
    }
    m_conn.execute(QStringLiteral("COMMIT"));
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (m_conn.d->depth > 0)
        --m_conn.d->depth;
    if (!m_outermost) {
        m_conn.d->rollbackOnly = true;
        return;
    }
    m_conn.d->rollbackOnly = false;
    if (m_conn.isOpen())
        m_conn.execute(QStringLiteral("ROLLBACK"));
}

} // namespace quiv
