#pragma once

#include "dataserver/DataServerError.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace quiv {

// Where a result column comes from, for writes that go back to the table.
struct ColumnInfo
{
    QString name;
    unsigned int tableOid = 0; // 0 when the column is computed
    int tableColumn = 0;       // attribute number in that table
    unsigned int typeOid = 0;
    int typmod = -1;
};

// Whether an error's description is one of the connection's own plain texts for a value the
// database refused (a number too large, a missing value, a taken key...), which a user may read;
// false for a description in the server's own words.
bool hasPlainDescription(const DataServerError &error);

// One libpq connection. Errors are raised as DataServerError with the source "PostgreSQL".
//
// A connection that was lost (the server restarted, an administrator ended the session) is opened
// again by the next statement sent outside a transaction; inside a transaction the statement
// fails, since the work of the transaction is gone with the session. A text holding a NUL
// character, in the statement or a parameter, is refused before anything is sent.
class PgConnection
{
public:
    PgConnection();
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Opens with a connection string of the original's form (see ConnectionString). An empty
    // string is refused. A schema named by the string must exist; it becomes the search_path.
    // A timeout of 0 waits without limit.
    void open(const QString &connectionString, int connectTimeoutSeconds = 0);
    static std::shared_ptr<PgConnection> connect(const QString &connectionString,
                                                 int connectTimeoutSeconds = 0);
    bool isOpen() const;
    void close();
    // Re-opens a broken connection with the same settings; false when that fails.
    bool reconnect();
    // Changes each time the object opens a session, so that what is kept per session (prepared
    // statements, session settings) knows to start again.
    quint64 sessionNumber() const;

    const QString &connectionString() const;
    const QString &schema() const;

    // How the open session travels: encrypted by TLS or not, and the server as libpq reached it
    // (host: a name, an address or a socket folder; address: the numeric address of a TCP
    // session, empty for a socket). All empty when the connection is not open.
    struct Transport
    {
        bool encrypted = false;
        QString host;
        QString address;
    };
    Transport transport() const;

    // Statements. Values go as parameters $1, $2, ... ; without parameters several statements
    // may be sent at once and the last one's rows are returned.
    Recordset query(const QString &sql, const QList<Variant> &params = {});
    qint64 execute(const QString &sql, const QList<Variant> &params = {});
    // Runs each of `statements` (queries without parameters) now and keeps its rows, so that
    // the next query() of the same text outside a transaction takes them instead of asking the
    // server: for a start-up whose worker reads ahead what the start-up will read. A kept answer
    // is handed out once; all are dropped as soon as the session sends anything else (nothing
    // it did since can have changed them) and by forgetReadAhead(). A statement that fails is
    // not kept, so the caller asking for it meets the failure itself.
    void readAhead(const QStringList &statements);
    void forgetReadAhead();
    // Exactly one statement, even without parameters (several are refused): for statements
    // built around a caller's text.
    qint64 executeOne(const QString &sql, const QList<Variant> &params = {});
    // query/execute through a statement the server keeps: prepared on this connection at its
    // first use (kept by its text), planned once, then sent with the values only. For the fixed
    // statements that members run again and again; the text must not vary with the values.
    Recordset queryPrepared(const QString &sql, const QList<Variant> &params = {});
    qint64 executePrepared(const QString &sql, const QList<Variant> &params = {});
    // Several such statements of one unit of work, which need nothing back from each other, in
    // one round trip: run in order on the server, each a statement of its own (one snapshot
    // each, one lock wait each); the first failure is raised and those after it are not run.
    // Returns the rows of the last.
    struct Statement
    {
        QString sql;
        QList<Variant> params;
    };
    Recordset queryPreparedBatch(const QList<Statement> &statements);
    // The same, with the rows of each statement, in order.
    QList<Recordset> queryPreparedEach(const QList<Statement> &statements);
    // One statement whose rows nobody reads, sent with the next statement of the transaction
    // (or its COMMIT) in the same round trip instead of on its own. For work whose failure fails
    // the whole operation: the failure is raised by that next statement, and a step that rolls
    // back drops what it queued. Outside a transaction it runs at once.
    void executeWithNext(const QString &sql);
    // COPY ... FROM STDIN of rows of values (NULL for a null value), in the server's text
    // format; returns the number of rows copied. The whole copy fails on any bad row.
    qint64 copyIn(const QString &copyStatement, const QList<QList<Variant>> &rows);
    // A query whose column origins are wanted as well.
    Recordset queryDescribed(const QString &sql, const QList<Variant> &params,
                             QList<ColumnInfo> &columns);

    // Transactions (see Transaction): nesting depth of the running one, 0 when none.
    int transactionDepth() const;
    // Work for after the commit (a question about what was stored, a label printed, a notice):
    // run at once outside a transaction; inside one, queued and run in order once the outermost
    // COMMIT has succeeded, so that no one waits on this transaction's locks while it runs.
    // Dropped when the transaction rolls back, and with a nested step that rolls back, what that
    // step queued; an operation run again queues its work again. What an entry raises reaches
    // the committer after the other entries have run.
    void afterCommit(std::function<void()> work);
    // Work that undoes, should the running transaction or its running step roll back (or its
    // session be lost), what it did outside the transaction (a number taken on another
    // session): run once that rollback is done, the latest first; dropped when the outermost
    // COMMIT succeeds. Outside a transaction there is nothing to undo and it is not kept.
    void onRollback(std::function<void()> undo);

    // Statements sent since the object was created (each query or execute call counts once,
    // whatever its text holds; a batch counts each of its statements); benchmarks and tests read
    // it to prove work is set-based.
    qint64 statementCount() const;
    // Sessions the program has opened (successful opens of any connection), for the same kind
    // of proof about connections.
    static qint64 sessionsOpened();

    // Asks the server to stop the statement this connection is running; safe to call from
    // another thread while it runs (the statement then fails with SQLSTATE 57014). It keeps
    // pointing at the session that was open when it was made.
    std::function<void()> canceller() const;
    // For the one who cancelled, once the work it stopped has ended: a cancel lands whenever
    // the server gets to it, so it may have failed the clean-up's ROLLBACK (leaving the
    // transaction aborted) or still be on its way to the next statement. This ends such a
    // transaction and takes up a late cancel, so the connection serves the next caller.
    void settleAfterCancel();

    // Name of a type by its OID, cached.
    QString typeName(unsigned int oid);

    // A table's quoted, schema-qualified name, its columns by attribute number and its primary
    // key, cached; refreshed when a column is not (yet) known.
    struct TableColumn
    {
        QString name;
        bool isFlag = false; // of the flag domain (libpq reports only its base type)
    };
    struct TableInfo
    {
        QString qualifiedName;
        QString name;   // as the catalog keeps it
        QString schema; // as the catalog keeps it
        QHash<int, TableColumn> columns;
        QList<int> primaryKey; // attribute numbers; empty when the table has none
    };
    const TableInfo &tableInfo(unsigned int oid, int needColumn = 0);

    // The form in which the server keeps a role's password (SCRAM-SHA-256, made by libpq), so
    // that a password reaches no statement text or server log in the clear.
    QString encryptRolePassword(const QString &role, const QString &password);

    struct Impl; // opaque: libpq stays inside the data server's sources

private:
    friend class Transaction;
    // How a statement goes out: as text (several may be sent at once), as exactly one
    // statement, or through the statement the session keeps for its text.
    enum class Send { Text, Single, Prepared };
    pg_result *run(const QString &sql, const QList<Variant> &params, Send send = Send::Text);
    // Outside a transaction a lost session is opened again; raises when none is open after.
    void ensureSession(const QString &sql);
    // Opens a lost session again; a failure is told plainly, without the server's own text.
    void reopen();
    std::unique_ptr<Impl> d;
};

// A unit of work: begins in the constructor, commits on commit(), rolls back when it goes out of
// scope uncommitted (an exception unwinding it, an early return).
//
// A Transaction begun while another runs on the same connection is a savepoint: rolling it back
// undoes only its own work and leaves the outer transaction usable, so the caller decides whether
// the whole unit goes on or gives up. A transaction in which a statement failed cannot commit:
// commit() rolls it back (to its savepoint when nested) and raises.
class Transaction
{
public:
    explicit Transaction(PgConnection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isOutermost() const { return m_outermost; }
    // The outermost COMMIT succeeded (even when work queued for after it then failed).
    bool committed() const { return m_committed; }

private:
    PgConnection &m_conn;
    QString m_savepoint; // empty for the outermost
    quint64 m_session = 0;
    int m_level = 0; // 1 for the outermost
    bool m_outermost = false;
    bool m_done = false;
    bool m_committed = false;
};

// Runs `work` as one business operation on `connection` and returns what it returns.
//
// Outside a transaction it is the outermost unit: `work` runs in a Transaction that commits when
// it returns; when the database gives the unit up for a serialization failure or a deadlock
// (ErrorKind::Retryable) it is rolled back and run again, whole, up to `attempts` runs in all.
// Inside a running transaction it is one nested step under a savepoint and is never retried (the
// work before it would be gone): a failure rolls back to the savepoint and reaches the caller,
// whose transaction stays usable. Since `work` may run more than once, it leaves nothing outside
// the database from a failed run, and asks the user nothing: what it has to say or ask about
// the stored result goes to PgConnection::afterCommit. A failure of that work after the COMMIT
// is raised, never retried.
template<typename Work>
std::invoke_result_t<Work &> perform(PgConnection &connection, Work &&work, int attempts = 3)
{
    for (int attempt = 1;; ++attempt) {
        const bool outermost = connection.transactionDepth() == 0;
        std::optional<Transaction> tx;
        try {
            tx.emplace(connection);
            if constexpr (std::is_void_v<std::invoke_result_t<Work &>>) {
                work();
                tx->commit();
                return;
            } else {
                auto result = work();
                tx->commit();
                return result;
            }
        } catch (const DataServerError &e) {
            if (!outermost || attempt >= attempts || e.kind() != ErrorKind::Retryable
                || (tx && tx->committed()))
                throw;
        }
    }
}

} // namespace quiv
