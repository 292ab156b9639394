#include "dataserver/PgConnection.h"

#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/SqlLiteral.h"
#include "platform/diag/Diag.h"

#include <libpq-fe.h>

#include <QDebug>
#include <QHash>
#include <QRegularExpression>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace quiv {

struct PgConnection::Impl
{
    PGconn *conn = nullptr;
    QString connectionString;
    QString schema;
    int connectTimeout = 0;
    int depth = 0;
    quint64 session = 0;
    // Opened once and not closed by the caller since: a lost session is opened again.
    bool wanted = false;
    qint64 statements = 0;
    QHash<unsigned int, QString> typeNames;
    QHash<unsigned int, PgConnection::TableInfo> tables;
    // Statements prepared in this session, by text, and the number of the last one named.
    QHash<QString, QByteArray> prepared;
    int preparedSerial = 0;
    // Commands not sent yet: they go out with the next statement, in the same round trip, in
    // order. BEGIN, savepoint commands and statements of executeWithNext.
    QList<QByteArray> pending;
    // The rows of statements read ahead (readAhead), by text, until the statement is asked for
    // or the session sends anything else.
    QHash<QString, Recordset> readAhead;
    // Work waiting for the outermost COMMIT, each with the transaction level that queued it (or
    // took it over from a released savepoint).
    struct AfterCommit
    {
        int level;
        std::function<void()> work;
    };
    std::vector<AfterCommit> afterCommit;
    // Work undoing, outside the transaction, what its levels did elsewhere: run when the level
    // that queued it (or one around it) rolls back or is lost, dropped at the outermost COMMIT.
    std::vector<AfterCommit> onRollback;

    // Whether a statement of executeWithNext waits in `pending`.
    bool workPending() const
    {
        return std::any_of(pending.begin(), pending.end(), [](const QByteArray &op) {
            return op != "BEGIN" && !op.startsWith("SAVEPOINT ") && !op.startsWith("RELEASE ");
        });
    }

    void finish()
    {
        if (conn)
            PQfinish(conn);
        conn = nullptr;
        prepared.clear();
        pending.clear();
        readAhead.clear();
        afterCommit.clear();
        depth = 0;
        // A transaction still open is gone with its session.
        undo(0);
    }

    // What a rolled-back level and those under it queued.
    void dropAfterCommit(int level)
    {
        std::erase_if(afterCommit, [level](const AfterCommit &a) { return a.level >= level; });
    }

    // The undo work of a rolled-back level and those under it, the latest first; a failure is
    // logged and passed over (what it would undo stays done).
    void undo(int level)
    {
        std::vector<AfterCommit> mine;
        for (auto it = onRollback.begin(); it != onRollback.end();) {
            if (it->level >= level) {
                mine.push_back(std::move(*it));
                it = onRollback.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = mine.rbegin(); it != mine.rend(); ++it) {
            try {
                it->work();
            } catch (const std::exception &e) {
                qWarning().noquote() << "undo after a rollback:" << QString::fromUtf8(e.what());
            }
        }
    }
};

namespace {

std::atomic<qint64> g_sessions{0};

void ignoreNotice(void *, const char *) {}

QString trimmedMessage(const char *msg) { return QString::fromUtf8(msg).trimmed(); }

DataServerError connectionError(const QString &description)
{
    return DataServerError(err::ConnectionFailed, kProviderSource, description,
                           QStringLiteral("08001"));
}

// The server's words for a value it cannot take, as a clerk would have them: which kind of value
// was wrong, never the server's text. Empty for a failure whose own text stands.
QString plainDataError(const QString &state)
{
    static const struct
    {
        const char *state;
        const char *text;
    } plain[] = {
        {"22003", "A number is too large for the database to store; nothing was saved."},
        {"22001", "A text is longer than its field takes; nothing was saved."},
        {"22007", "A date or time is not valid; nothing was saved."},
        {"22008", "A date or time is out of range; nothing was saved."},
        {"22012", "A figure was divided by zero; nothing was saved."},
        {"22P02", "A value is not of the kind its field takes; nothing was saved."},
        {"23502", "A value that must be filled in is missing; nothing was saved."},
        {"23503", "The change refers to a record that is not on file, or removes one that other "
                  "records still refer to; nothing was saved."},
        {"23514", "A value is outside what its field allows; nothing was saved."},
        {"08P01", "The database server could not read this request; nothing was saved. Please "
                  "tell your administrator."},
    };
    for (const auto &p : plain)
        if (state == QLatin1String(p.state))
            return QString::fromLatin1(p.text);
    return {};
}

QString takenKeyText(const QString &value)
{
    return QStringLiteral("The same entry (%1) is already on file; it must be unique, and nothing "
                          "was saved.")
        .arg(value);
}

[[noreturn]] void raiseResultError(PGconn *conn, PGresult *res, const QString &sql)
{
    QString state;
    QString message;
    QString dataType;
    if (res) {
        state = QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE));
        // The message itself, without the "ERROR:" in front and the detail lines after it.
        message = trimmedMessage(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
        if (message.isEmpty())
            message = trimmedMessage(PQresultErrorMessage(res));
        dataType = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_DATATYPE_NAME));
        // A key that is taken: name the key and its value rather than the index.
        static const QRegularExpression taken(QStringLiteral("^Key \\((.*)\\)=\\((.*)\\) "
                                                             "already exists"));
        const QRegularExpressionMatch m =
            taken.match(QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL)));
        if (classifySqlState(state) == ErrorKind::UniqueViolation && m.hasMatch())
            message = takenKeyText(m.captured(2));
        PQclear(res);
    }
    if (message.isEmpty())
        message = trimmedMessage(PQerrorMessage(conn));
    if (PQstatus(conn) == CONNECTION_BAD && state.isEmpty())
        state = QStringLiteral("08006");
    if (PQstatus(conn) == CONNECTION_BAD || classifySqlState(state) == ErrorKind::ConnectionLost)
        throw DataServerError(err::ConnectionFailed, kProviderSource,
                              QStringLiteral("The connection to the database server was lost; "
                                             "this change was not saved. Please try again."),
                              state, sql);
    const bool flagRefused =
        classifySqlState(state) == ErrorKind::CheckViolation && dataType == sql::kFlagDomain;
    if (const QString plain = plainDataError(state); !plain.isEmpty() && !flagRefused)
        message = plain;
    // Only the last of the operation's tries reaches a clerk: say it plainly.
    if (classifySqlState(state) == ErrorKind::Retryable)
        message = QStringLiteral("Another workstation was changing the same records at the same "
                                 "time, and every try of this change met it. Nothing was saved; "
                                 "please try again.");
    if (flagRefused)
        message = QStringLiteral("A flag column holds only 0 or 1; the statement gave it another "
                                 "value (%1).")
                      .arg(message);
    throw DataServerError(err::StatementFailed, kProviderSource, message, state, sql);
}

// libpq takes texts as C strings: a NUL character would end them there, and the server would
// get a shorter statement or value than the caller gave. Such a text is refused whole.
[[noreturn]] void refuseNul(const QString &what, const QString &sql)
{
    QString shown = sql;
    shown.replace(QChar(0), QLatin1String("\\0"));
    throw DataServerError(err::InvalidProcedureCall, kProviderSource,
                          QStringLiteral("%1 holds a NUL character, which the database cannot "
                                         "store; nothing was sent.")
                              .arg(what),
                          kInvalidTextState, shown);
}

// A value as it goes to the server: a NUL character or a figure that is no number (NaN, an
// infinity, which the database would store as it stands) is refused before anything is sent.
QByteArray sentText(const Variant &value, const QString &what, const QString &sql)
{
    if (value.type() == Variant::Type::Double && !std::isfinite(value.toDouble()))
        throw DataServerError(err::InvalidProcedureCall, kProviderSource,
                              QStringLiteral("%1 is %2, not a number; nothing was sent.")
                                  .arg(what, notANumber(value.toDouble())),
                              QStringLiteral("22P02"), sql);
    QByteArray text = value.toSqlText().toUtf8();
    if (text.contains('\0'))
        refuseNul(what, sql);
    return text;
}

// A session that the server ended while it sat idle (a restart, an administrator's termination)
// leaves input on its socket: the server's last message and the end of the stream. Reading it
// lets libpq notice that the session is gone, before a statement is sent into it.
bool sessionEnded(PGconn *conn)
{
    for (int i = 0; i < 4 && PQstatus(conn) == CONNECTION_OK; ++i) {
        pollfd p{PQsocket(conn), POLLIN, 0};
        if (p.fd < 0 || ::poll(&p, 1, 0) <= 0)
            break;
        if (!PQconsumeInput(conn))
            break;
        PQisBusy(conn); // takes in what was read, so that the next poll sees only new input
    }
    return PQstatus(conn) != CONNECTION_OK;
}

// The rows a command touched, as its result tells them (0 for a command that tells none); the
// result is given back.
qint64 commandCount(PGresult *res)
{
    const char *n = PQcmdTuples(res);
    const qint64 count = (n && *n) ? QByteArray(n).toLongLong() : 0;
    PQclear(res);
    return count;
}

} // namespace

namespace {

// The sync's own result ends a pipeline whose results have been read; then one statement at a
// time again.
void endPipeline(PGconn *conn, bool synced)
{
    if (synced) {
        while (PGresult *r = PQgetResult(conn)) {
            const bool end = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (end)
                break;
        }
    }
    PQexitPipelineMode(conn);
}

// The savepoint commands waiting and then one statement, sent together in a pipeline and read
// back in order: one round trip. The first failure is the result (a failed savepoint command
// leaves the statement unrun).
PGresult *sendAfterPending(PGconn *conn, const QList<QByteArray> &ops, bool prepared,
                           const QByteArray &name, const QByteArray &text,
                           const std::vector<const char *> &ptrs)
{
    const auto sendStatement = [&] {
        return prepared ? PQsendQueryPrepared(conn, name.constData(), int(ptrs.size()), ptrs.data(),
                                              nullptr, nullptr, 0)
                        : PQsendQueryParams(conn, text.constData(), int(ptrs.size()), nullptr,
                                            ptrs.data(), nullptr, nullptr, 0);
    };
    if (PQenterPipelineMode(conn) != 1) {
        // Not possible now: the commands go first, on their own.
        PGresult *r = PQexec(conn, ops.join("; ").constData());
        if (!r || PQresultStatus(r) != PGRES_COMMAND_OK)
            return r;
        PQclear(r);
        return prepared ? PQexecPrepared(conn, name.constData(), int(ptrs.size()), ptrs.data(),
                                         nullptr, nullptr, 0)
                        : PQexecParams(conn, text.constData(), int(ptrs.size()), nullptr,
                                       ptrs.data(), nullptr, nullptr, 0);
    }
    int sent = 0;
    for (const QByteArray &op : ops) {
        if (PQsendQueryParams(conn, op.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
            break;
        ++sent;
    }
    const bool all = sent == ops.size() && sendStatement() == 1;
    if (all)
        ++sent;
    const bool synced = PQpipelineSync(conn) == 1;
    PGresult *first = nullptr; // the first failure
    PGresult *statement = nullptr;
    // Each command gives its results, then a null; the sync's own result ends the pipeline.
    for (int i = 0; i < sent; ++i) {
        while (PGresult *r = PQgetResult(conn)) {
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_PIPELINE_ABORTED
                && !first)
                first = r;
            else if (all && i == sent - 1 && !statement)
                statement = r;
            else
                PQclear(r);
        }
    }
    endPipeline(conn, synced);
    if (first || !statement) {
        if (statement)
            PQclear(statement);
        return first; // null when nothing could be sent: the connection's own error is raised
    }
    return statement;
}

} // namespace

void PgConnection::reopen()
{
    try {
        open(d->connectionString, d->connectTimeout);
    } catch (const DataServerError &e) {
        throw DataServerError(err::ConnectionFailed, kProviderSource,
                              QStringLiteral("The connection to the database server was lost and "
                                             "could not be opened again; nothing was saved. "
                                             "Please try again in a moment."),
                              e.sqlState().isEmpty() ? QStringLiteral("08006") : e.sqlState());
    }
}

// Outside a transaction a lost session is opened again before the statement goes out; inside one
// the statement fails, since the transaction's work went with the session. A `Prepared` statement
// is prepared in the session at its first use and then sent with its values only.
void PgConnection::ensureSession(const QString &sql)
{
    Impl &impl = *this->d;
    // Whatever goes out may change what was read ahead.
    impl.readAhead.clear();
    if (impl.wanted && impl.depth == 0 && (!impl.conn || sessionEnded(impl.conn)))
        reopen();
    if (!impl.conn || PQstatus(impl.conn) != CONNECTION_OK)
        throw DataServerError(err::ConnectionFailed, kProviderSource,
                              impl.depth > 0
                                  ? QStringLiteral("The connection to the database was "
                                                   "lost; the transaction was rolled back.")
                                  : QStringLiteral("The connection is not open."),
                              QStringLiteral("08003"), sql);
}

PGresult *PgConnection::run(const QString &sql, const QList<Variant> &params, Send send)
{
    Impl &impl = *this->d;
    ensureSession(sql);
    const QByteArray text = sql.toUtf8();
    if (text.contains('\0'))
        refuseNul(QStringLiteral("The statement"), sql);
    std::vector<QByteArray> values;
    std::vector<const char *> ptrs;
    if (!params.isEmpty()) {
        values.reserve(params.size());
        ptrs.reserve(params.size());
        for (const Variant &v : params) {
            if (v.isNull()) {
                values.emplace_back();
                ptrs.push_back(nullptr);
            } else {
                values.push_back(sentText(
                    v, QStringLiteral("The value of parameter $%1").arg(values.size() + 1), sql));
                ptrs.push_back(values.back().constData());
            }
        }
    }
    ++impl.statements;
    PGresult *res = nullptr;
    QByteArray name;
    if (send == Send::Prepared) {
        auto it = impl.prepared.constFind(sql);
        if (it == impl.prepared.constEnd()) {
            name = "quiv_" + QByteArray::number(++impl.preparedSerial);
            if (!impl.pending.isEmpty()) {
                // A failed prepare must find its step's savepoint there to roll back to.
                res = PQexec(impl.conn, std::exchange(impl.pending, {}).join("; ").constData());
                if (!res
                    || (PQresultStatus(res) != PGRES_COMMAND_OK
                        && PQresultStatus(res) != PGRES_TUPLES_OK))
                    raiseResultError(impl.conn, res, sql);
                PQclear(res);
            }
            res = PQprepare(impl.conn, name.constData(), text.constData(), 0, nullptr);
            if (!res || PQresultStatus(res) != PGRES_COMMAND_OK)
                raiseResultError(impl.conn, res, sql);
            PQclear(res);
            impl.prepared.insert(sql, name);
        } else {
            name = *it;
        }
    }
    if (!impl.pending.isEmpty() && send == Send::Text && params.isEmpty()) {
        // Text may hold several statements: the savepoint commands simply go in front.
        const QByteArray all = impl.pending.join("; ") + "; " + text;
        impl.pending.clear();
        res = PQexec(impl.conn, all.constData());
    } else if (!impl.pending.isEmpty()) {
        res = sendAfterPending(impl.conn, std::exchange(impl.pending, {}), send == Send::Prepared,
                               name, text, ptrs);
    } else if (send == Send::Prepared) {
        res = PQexecPrepared(impl.conn, name.constData(), int(params.size()), ptrs.data(), nullptr,
                             nullptr, 0);
    } else if (params.isEmpty() && send == Send::Text) {
        res = PQexec(impl.conn, text.constData());
    } else {
        res = PQexecParams(impl.conn, text.constData(), int(params.size()), nullptr, ptrs.data(),
                           nullptr, nullptr, 0);
    }
    const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        // A statement whose tables changed shape under it ("cached plan must not change result
        // type"), or that the session lost, is prepared afresh at its next use.
        const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
        if (send == Send::Prepared && state
            && (qstrcmp(state, "0A000") == 0 || qstrcmp(state, "26000") == 0))
            impl.prepared.remove(sql);
        raiseResultError(impl.conn, res, sql);
    }
    return res;
}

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
    // What was learnt of the last session's database may not hold for this one.
    d->typeNames.clear();
    d->tables.clear();
    const ConnectionString cs(connectionString);
    if (connectionString.trimmed().isEmpty() || cs.isEmpty())
        throw connectionError(QStringLiteral("The connection string is empty."));
    if (connectionString.contains(QChar(0)))
        throw connectionError(QStringLiteral("The connection string holds a NUL character."));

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
        const QString msg =
            d->conn ? trimmedMessage(PQerrorMessage(d->conn)) : QStringLiteral("Out of memory");
        d->finish();
        throw connectionError(msg);
    }
    PQsetNoticeProcessor(d->conn, ignoreNotice, nullptr);
    ++d->session;
    ++g_sessions;

    d->schema = cs.schema();
    if (!d->schema.isEmpty()) {
        Recordset r =
            query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = $1), "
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
    d->wanted = true;
}

bool PgConnection::isOpen() const { return d->conn && PQstatus(d->conn) == CONNECTION_OK; }

PgConnection::Transport PgConnection::transport() const
{
    Transport t;
    if (!isOpen())
        return t;
    t.encrypted = PQsslInUse(d->conn) == 1;
    t.host = QString::fromUtf8(PQhost(d->conn));
    t.address = QString::fromUtf8(PQhostaddr(d->conn));
    return t;
}

void PgConnection::close()
{
    d->wanted = false;
    d->finish();
    ++d->session; // a transaction still open on the object is over
}

bool PgConnection::reconnect()
{
    try {
        open(d->connectionString, d->connectTimeout);
        return true;
    } catch (const DataServerError &) {
        return false;
    }
}

quint64 PgConnection::sessionNumber() const { return d->session; }

const QString &PgConnection::connectionString() const { return d->connectionString; }

const QString &PgConnection::schema() const { return d->schema; }

Recordset PgConnection::query(const QString &sql, const QList<Variant> &params)
{
    if (params.isEmpty() && d->depth == 0) {
        const auto kept = d->readAhead.find(sql);
        if (kept != d->readAhead.end()) {
            Recordset rows = std::move(kept.value());
            d->readAhead.erase(kept);
            return rows;
        }
    }
    return detail::recordsetFromResult(run(sql, params), this);
}

void PgConnection::readAhead(const QStringList &statements)
{
    QHash<QString, Recordset> kept;
    for (const QString &sql : statements) {
        try {
            kept.insert(sql, query(sql));
        } catch (const DataServerError &) {
            // Not kept: the statement asked for later meets the failure itself.
        }
    }
    d->readAhead = std::move(kept);
}

void PgConnection::forgetReadAhead() { d->readAhead.clear(); }

qint64 PgConnection::execute(const QString &sql, const QList<Variant> &params)
{
    return commandCount(run(sql, params));
}

namespace {

// One value in COPY's text format: backslash, TAB and line ends escaped, NULL as \N.
void appendCopyValue(QByteArray &out, const Variant &value, const QString &sql)
{
    if (value.isNull()) {
        out += "\\N";
        return;
    }
    const QByteArray text = sentText(value, QStringLiteral("A copied value"), sql);
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

qint64 PgConnection::copyIn(const QString &copyStatement, const QList<QList<Variant>> &rows)
{
    QByteArray data;
    for (const QList<Variant> &row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0)
                data += '\t';
            appendCopyValue(data, row[i], copyStatement);
        }
        data += '\n';
    }
    Impl &impl = *this->d;
    ensureSession(copyStatement);
    ++impl.statements;
    if (!impl.pending.isEmpty()) {
        PGresult *r = PQexec(impl.conn, std::exchange(impl.pending, {}).join("; ").constData());
        if (!r || (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK))
            raiseResultError(impl.conn, r, copyStatement);
        PQclear(r);
    }
    PGresult *res = PQexec(impl.conn, copyStatement.toUtf8().constData());
    if (!res || PQresultStatus(res) != PGRES_COPY_IN)
        raiseResultError(impl.conn, res, copyStatement);
    PQclear(res);
    const bool sent = PQputCopyData(impl.conn, data.constData(), int(data.size())) == 1;
    PQputCopyEnd(impl.conn, sent ? nullptr : "the rows could not be sent");
    // The copy's own result, then the end of the command.
    PGresult *last = nullptr;
    while (PGresult *r = PQgetResult(impl.conn)) {
        if (last)
            PQclear(last);
        last = r;
    }
    if (!last || PQresultStatus(last) != PGRES_COMMAND_OK)
        raiseResultError(impl.conn, last, copyStatement);
    return commandCount(last);
}

void PgConnection::executeWithNext(const QString &sql)
{
    Impl &impl = *d;
    if (impl.depth == 0) {
        executeOne(sql);
        return;
    }
    ensureSession(sql);
    const QByteArray text = sql.toUtf8();
    if (text.contains('\0'))
        refuseNul(QStringLiteral("The statement"), sql);
    ++impl.statements;
    impl.pending << text;
}

qint64 PgConnection::executeOne(const QString &sql, const QList<Variant> &params)
{
    return commandCount(run(sql, params, Send::Single));
}

Recordset PgConnection::queryPrepared(const QString &sql, const QList<Variant> &params)
{
    return detail::recordsetFromResult(run(sql, params, Send::Prepared), this);
}

qint64 PgConnection::executePrepared(const QString &sql, const QList<Variant> &params)
{
    return commandCount(run(sql, params, Send::Prepared));
}

Recordset PgConnection::queryPreparedBatch(const QList<Statement> &statements)
{
    if (statements.isEmpty())
        return {};
    return queryPreparedEach(statements).last();
}

QList<Recordset> PgConnection::queryPreparedEach(const QList<Statement> &statements)
{
    if (statements.isEmpty())
        return {};
    if (statements.size() == 1)
        return {queryPrepared(statements.first().sql, statements.first().params)};
    Impl &impl = *d;
    ensureSession(statements.first().sql);
    struct Out
    {
        QByteArray name;
        QByteArray text;
        bool prepare = false;
        std::vector<QByteArray> values;
        std::vector<const char *> ptrs;
    };
    std::vector<Out> outs(size_t(statements.size()));
    QHash<QString, QByteArray> named; // prepared by this batch
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const Statement &st = statements.at(i);
        Out &o = outs[size_t(i)];
        o.text = st.sql.toUtf8();
        if (o.text.contains('\0'))
            refuseNul(QStringLiteral("The statement"), st.sql);
        o.values.reserve(size_t(st.params.size()));
        for (const Variant &v : st.params) {
            o.values.push_back(
                v.isNull() ? QByteArray()
                           : sentText(v,
                                      QStringLiteral("The value of parameter $%1")
                                          .arg(o.values.size() + 1),
                                      st.sql));
        }
        for (qsizetype k = 0; k < st.params.size(); ++k)
            o.ptrs.push_back(st.params.at(k).isNull() ? nullptr : o.values[size_t(k)].constData());
        if (auto it = impl.prepared.constFind(st.sql); it != impl.prepared.constEnd()) {
            o.name = *it;
        } else if (auto own = named.constFind(st.sql); own != named.constEnd()) {
            o.name = *own;
        } else {
            o.name = "quiv_" + QByteArray::number(++impl.preparedSerial);
            o.prepare = true;
            named.insert(st.sql, o.name);
        }
    }
    impl.statements += statements.size();
    PGconn *conn = impl.conn;
    if (PQenterPipelineMode(conn) != 1) {
        // Not possible now: one after the other.
        QList<Recordset> each;
        for (const Statement &st : statements)
            each << queryPrepared(st.sql, st.params);
        return each;
    }
    // What was sent, in order: the savepoint commands, then each statement's prepare (the first
    // time) and its run; -1 marks a savepoint command.
    struct Sent
    {
        qsizetype statement;
        bool prepare;
    };
    std::vector<Sent> sent;
    bool all = true;
    for (const QByteArray &op : std::exchange(impl.pending, {})) {
        if (PQsendQueryParams(conn, op.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)
            != 1) {
            all = false;
            break;
        }
        sent.push_back({-1, false});
    }
    for (size_t i = 0; all && i < outs.size(); ++i) {
        const Out &o = outs[i];
        if (o.prepare) {
            if (PQsendPrepare(conn, o.name.constData(), o.text.constData(), 0, nullptr) != 1) {
                all = false;
                break;
            }
            sent.push_back({qsizetype(i), true});
        }
        if (PQsendQueryPrepared(conn, o.name.constData(), int(o.ptrs.size()), o.ptrs.data(),
                                nullptr, nullptr, 0)
            != 1) {
            all = false;
            break;
        }
        sent.push_back({qsizetype(i), false});
    }
    const bool synced = PQpipelineSync(conn) == 1;
    PGresult *failed = nullptr;
    qsizetype failedAt = -1;
    std::vector<PGresult *> results(outs.size(), nullptr);
    QList<QString> preparedNow;
    for (const Sent &x : sent) {
        while (PGresult *r = PQgetResult(conn)) {
            const ExecStatusType st = PQresultStatus(r);
            const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
            if (!ok && st != PGRES_PIPELINE_ABORTED && !failed) {
                failed = r;
                failedAt = x.statement;
            } else if (ok && x.prepare) {
                preparedNow << statements.at(x.statement).sql;
                PQclear(r);
            } else if (ok && !x.prepare && x.statement >= 0 && !results[size_t(x.statement)]) {
                results[size_t(x.statement)] = r;
            } else {
                PQclear(r);
            }
        }
    }
    endPipeline(conn, synced);
    for (const QString &sql : preparedNow)
        impl.prepared.insert(sql, named.value(sql));
    const bool whole = std::all_of(results.begin(), results.end(), [](PGresult *r) { return r; });
    if (failed || !whole || !all) {
        for (PGresult *r : results)
            if (r)
                PQclear(r);
        const QString &sql = failedAt >= 0 ? statements.at(failedAt).sql : statements.first().sql;
        if (failed && failedAt >= 0) {
            // As a single statement: one whose tables changed shape is prepared afresh.
            const char *state = PQresultErrorField(failed, PG_DIAG_SQLSTATE);
            if (state && (qstrcmp(state, "0A000") == 0 || qstrcmp(state, "26000") == 0))
                impl.prepared.remove(sql);
        }
        raiseResultError(conn, failed, sql);
    }
    QList<Recordset> each;
    each.reserve(statements.size());
    for (PGresult *r : results)
        each << detail::recordsetFromResult(r, this);
    return each;
}

Recordset PgConnection::queryDescribed(const QString &sql, const QList<Variant> &params,
                                       QList<ColumnInfo> &columns)
{
    PGresult *res = run(sql, params);
    columns.clear();
    const int n = PQnfields(res);
    for (int i = 0; i < n; ++i)
        columns.append({QString::fromUtf8(PQfname(res, i)), PQftable(res, i), PQftablecol(res, i),
                        PQftype(res, i), PQfmod(res, i)});
    return detail::recordsetFromResult(res, this);
}

std::function<void()> PgConnection::canceller() const
{
    if (!d->conn)
        return [] {};
    std::shared_ptr<PGcancel> handle(PQgetCancel(d->conn), [](PGcancel *c) {
        if (c)
            PQfreeCancel(c);
    });
    return [handle] {
        char message[256];
        if (handle)
            PQcancel(handle.get(), message, int(sizeof message));
    };
}

void PgConnection::settleAfterCancel()
{
    if (!d->conn || d->depth != 0)
        return;
    // One cancel fails at most one statement: a few rounds always end on a statement that ran.
    for (int round = 0; round < 4 && isOpen(); ++round) {
        const bool idle = PQtransactionStatus(d->conn) == PQTRANS_IDLE;
        try {
            execute(idle ? QStringLiteral("SELECT 1") : QStringLiteral("ROLLBACK"));
            if (idle)
                return;
        } catch (const DataServerError &) {
            // The late cancel, taken up; go round again.
        }
    }
}

int PgConnection::transactionDepth() const { return d->depth; }

void PgConnection::afterCommit(std::function<void()> work)
{
    if (!work)
        return;
    if (d->depth == 0)
        work();
    else
        d->afterCommit.push_back({d->depth, std::move(work)});
}

void PgConnection::onRollback(std::function<void()> undo)
{
    if (undo && d->depth > 0)
        d->onRollback.push_back({d->depth, std::move(undo)});
}

qint64 PgConnection::statementCount() const { return d->statements; }

qint64 PgConnection::sessionsOpened() { return g_sessions; }

QString PgConnection::typeName(unsigned int oid)
{
    auto it = d->typeNames.constFind(oid);
    if (it != d->typeNames.constEnd())
        return *it;
    Recordset r =
        query(QStringLiteral("SELECT typname FROM pg_type WHERE oid = $1"), {qint64(oid)});
    const QString name = r.eof() ? QString() : r.Fields(0).toString();
    d->typeNames.insert(oid, name);
    return name;
}

QString PgConnection::encryptRolePassword(const QString &role, const QString &password)
{
    if (!d->conn || PQstatus(d->conn) != CONNECTION_OK)
        throw DataServerError(err::ConnectionFailed, kProviderSource,
                              QStringLiteral("The connection is not open."),
                              QStringLiteral("08003"));
    char *encrypted = PQencryptPasswordConn(d->conn, password.toUtf8().constData(),
                                            role.toUtf8().constData(), "scram-sha-256");
    if (!encrypted)
        throw DataServerError(err::StatementFailed, kProviderSource,
                              trimmedMessage(PQerrorMessage(d->conn)));
    const QString result = QString::fromUtf8(encrypted);
    PQfreemem(encrypted);
    return result;
}

const PgConnection::TableInfo &PgConnection::tableInfo(unsigned int oid, int needColumn)
{
    auto it = d->tables.constFind(oid);
    if (it != d->tables.constEnd() && (needColumn == 0 || it->columns.contains(needColumn)))
        return *it;
    TableInfo info;
    // A column's declared type: libpq names only the base type of a domain.
    Recordset r =
        query(QStringLiteral("SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname), "
                             "c.relname::text, n.nspname::text, a.attnum, a.attname::text, "
                             "t.typtype = 'd' AND t.typname = $2, "
                             "COALESCE(a.attnum = ANY (k.indkey::int2[]), false) "
                             "FROM pg_class c "
                             "JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "JOIN pg_attribute a ON a.attrelid = c.oid "
                             "JOIN pg_type t ON t.oid = a.atttypid "
                             "LEFT JOIN pg_index k ON k.indrelid = c.oid AND k.indisprimary "
                             "WHERE c.oid = $1 AND a.attnum > 0 AND NOT a.attisdropped "
                             "ORDER BY a.attnum"),
              {qint64(oid), sql::kFlagDomain});
    for (; !r.eof(); r.MoveNext()) {
        info.qualifiedName = r.Fields(0).toString();
        info.name = r.Fields(1).toString();
        info.schema = r.Fields(2).toString();
        const int attnum = r.Fields(3).toInt();
        info.columns.insert(attnum, {r.Fields(4).toString(), r.Fields(5).toBool()});
        if (r.Fields(6).toBool())
            info.primaryKey.append(attnum);
    }
    return *d->tables.insert(oid, info);
}

namespace {

// Leaves one level of transaction depth however the scope ends.
struct LeaveLevel
{
    int &depth;
    ~LeaveLevel()
    {
        QUIV_ASSERT(depth > 0, return );
        --depth;
    }
};

DataServerError sessionLost()
{
    return DataServerError(err::ConnectionFailed, kProviderSource,
                           QStringLiteral("The connection to the database was lost; the "
                                          "transaction was rolled back."),
                           QStringLiteral("08003"));
}

} // namespace

Transaction::Transaction(PgConnection &connection) : m_conn(connection)
{
    PgConnection::Impl &d = *m_conn.d;
    if (d.depth == 0) {
        // BEGIN goes out with the first statement, like a savepoint; a transaction that sends
        // nothing costs nothing. A lost session is opened again now, as BEGIN itself would.
        m_conn.ensureSession(QStringLiteral("BEGIN"));
        d.pending = {"BEGIN"};
        m_outermost = true;
    } else {
        // Sent with the next statement: a savepoint costs no round trip of its own, and none at
        // all when nothing is sent under it.
        m_savepoint = QStringLiteral("quiv_sp_%1").arg(d.depth);
        d.pending << "SAVEPOINT " + m_savepoint.toUtf8();
    }
    // After BEGIN, which may have opened a lost session again.
    m_session = d.session;
    m_level = ++d.depth;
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
    PgConnection::Impl &d = *m_conn.d;
    if (d.session != m_session || !m_conn.isOpen()) {
        rollback();
        throw sessionLost();
    }
    if (PQtransactionStatus(d.conn) == PQTRANS_INERROR) {
        // A statement failed and its failure was caught and passed over: the work is not whole.
        rollback();
        throw DataServerError(err::StatementFailed, kProviderSource,
                              QStringLiteral("The work was rolled back because one of its "
                                             "statements failed."),
                              QStringLiteral("25P02"));
    }
    if (!m_outermost) {
        // The release goes with the next statement; a savepoint never sent needs none.
        const QByteArray own = "SAVEPOINT " + m_savepoint.toUtf8();
        if (!d.pending.isEmpty() && d.pending.last() == own)
            d.pending.removeLast();
        else
            d.pending << "RELEASE " + own;
        // What this step queued now stands or falls with the level around it.
        for (PgConnection::Impl::AfterCommit &a : d.afterCommit)
            if (a.level >= m_level)
                a.level = m_level - 1;
        for (PgConnection::Impl::AfterCommit &a : d.onRollback)
            if (a.level >= m_level)
                a.level = m_level - 1;
        m_done = true;
        --d.depth;
        return;
    }
    // Sent while the depth still counts it, so that a lost session is not opened again under
    // it; a failed COMMIT has ended the transaction as well. COMMIT releases every savepoint.
    m_done = true;
    {
        LeaveLevel leave{d.depth};
        const bool begun = d.pending.isEmpty() || d.pending.first() != "BEGIN";
        // Statements waiting to go with the next one go with the COMMIT; savepoint commands
        // alone are not needed.
        const bool work = d.workPending();
        if (!work)
            d.pending.clear();
        try {
            if (begun || work)
                m_conn.execute(QStringLiteral("COMMIT"));
        } catch (...) {
            d.pending.clear();
            // A statement sent before the COMMIT failed: the transaction is still open.
            if (d.conn && PQtransactionStatus(d.conn) != PQTRANS_IDLE)
                PQclear(PQexec(d.conn, "ROLLBACK"));
            d.afterCommit.clear();
            d.undo(0);
            throw;
        }
    }
    m_committed = true;
    d.onRollback.clear();
    // Outside the transaction now: work queued for this moment may ask, print or begin another
    // transaction (whose own queue is its own). Every entry runs; the first failure is raised
    // after the others.
    std::vector<PgConnection::Impl::AfterCommit> queued = std::exchange(d.afterCommit, {});
    std::exception_ptr failed;
    for (PgConnection::Impl::AfterCommit &a : queued) {
        try {
            a.work();
        } catch (...) {
            if (!failed)
                failed = std::current_exception();
        }
    }
    if (failed)
        std::rethrow_exception(failed);
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    PgConnection::Impl &d = *m_conn.d;
    // A session opened since is not this transaction's: its work went with the old one.
    if (d.session != m_session)
        return;
    // The undo work runs once the rollback is done (or has failed, the session with it).
    struct Undo
    {
        PgConnection::Impl &d;
        int level;
        ~Undo() { d.undo(level); }
    } undo{d, m_level};
    LeaveLevel leave{d.depth};
    d.dropAfterCommit(m_level);
    if (!m_conn.isOpen())
        return;
    if (m_outermost) {
        const bool begun = d.pending.isEmpty() || d.pending.first() != "BEGIN";
        d.pending.clear();
        if (begun)
            m_conn.execute(QStringLiteral("ROLLBACK"));
        return;
    }
    // Everything waiting belongs to work under this savepoint. Not sent yet, the savepoint has
    // nothing under it to undo.
    const qsizetype own = d.pending.indexOf("SAVEPOINT " + m_savepoint.toUtf8());
    if (own >= 0) {
        d.pending.resize(own);
        return;
    }
    d.pending.clear();
    m_conn.execute(
        QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1").arg(m_savepoint));
}

bool hasPlainDescription(const DataServerError &error)
{
    const QString &text = error.description();
    const QString plain = plainDataError(error.sqlState());
    if (!plain.isEmpty() && text == plain)
        return true;
    static const QString takenStart = takenKeyText(QStringLiteral("%1")).section(QLatin1Char('('), 0, 0);
    return error.kind() == ErrorKind::UniqueViolation && text.startsWith(takenStart);
}

} // namespace quiv
