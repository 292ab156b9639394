#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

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

// One libpq connection. Errors are raised as DataServerError with the source "PostgreSQL".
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

    const QString &connectionString() const;
    const QString &schema() const;

    // Statements. Values go as parameters $1, $2, ... ; without parameters several statements
    // may be sent at once and the last one's rows are returned.
    Recordset query(const QString &sql, const QList<Variant> &params = {});
    qint64 execute(const QString &sql, const QList<Variant> &params = {});
    // A query whose column origins are wanted as well.
    Recordset queryDescribed(const QString &sql, const QList<Variant> &params,
                             QList<ColumnInfo> &columns);

    // Transactions (see Transaction): depth of the running one, 0 when none.
    int transactionDepth() const;

    // Statements sent since the object was created (each query or execute call counts once,
    // whatever its text holds); benchmarks and tests read it to prove work is set-based.
    qint64 statementCount() const;

    // Name of a type by its OID, cached.
    QString typeName(unsigned int oid);

    // A table's quoted, schema-qualified name and its column names by attribute number, cached;
    // refreshed when a column is not (yet) known.
    struct TableInfo
    {
        QString qualifiedName;
        QHash<int, QString> columns;
    };
    const TableInfo &tableInfo(unsigned int oid, int needColumn = 0);

    struct Impl; // opaque: libpq stays inside the data server's sources

private:
    friend class Transaction;
    std::unique_ptr<Impl> d;
};

// A unit of work: begins in the constructor, commits on commit(), rolls back when it goes out of
// scope uncommitted. A nested Transaction on the same connection joins the outer one; when it is
// left uncommitted the outer one can only roll back.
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

private:
    PgConnection &m_conn;
    bool m_outermost = false;
    bool m_done = false;
};

} // namespace quiv
