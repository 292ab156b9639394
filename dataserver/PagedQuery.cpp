#include "dataserver/PagedQuery.h"

#include "dataserver/DataServerError.h"
#include "dataserver/SqlLiteral.h"

namespace quiv {
namespace {

const QString kCursor = QStringLiteral("quiv_paged");

} // namespace

PagedQuery::PagedQuery(PgConnection &connection, const QString &sql, const QList<Variant> &params,
                       const QStringList &frame)
    : m_conn(connection)
{
    m_tx = std::make_unique<Transaction>(m_conn);
    if (!frame.isEmpty()) {
        for (const QString &statement : frame)
            m_conn.executeOne(statement);
        m_conn.executeOne(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(kCursor) + sql,
                          params);
        m_cursor = true;
        return;
    }
    try {
        m_conn.executeOne(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(kCursor) + sql,
                          params);
        m_cursor = true;
        return;
    } catch (const DataServerError &) {
        // Not a query a cursor can hold, or a faulty one: the plain run below tells which.
        m_tx.reset();
    }
    m_whole = m_conn.query(sql, params);
}

PagedQuery::~PagedQuery()
{
    try {
        close();
    } catch (...) {
        // A broken connection has ended the transaction by itself.
    }
}

Recordset PagedQuery::fetch(int rows)
{
    if (m_atEnd)
        return Recordset();
    if (!m_cursor) {
        m_atEnd = true;
        Recordset whole = m_whole;
        m_whole = Recordset();
        return whole;
    }
    const Recordset page = m_conn.query(sql::compose(QStringLiteral("FETCH FORWARD %1 FROM %2"),
                                                     {QString::number(qMax(rows, 1)), kCursor}));
    if (page.RecordCount() < rows)
        close();
    return page;
}

void PagedQuery::close()
{
    m_atEnd = true;
    m_whole = Recordset();
    if (!m_tx)
        return;
    std::unique_ptr<Transaction> tx = std::move(m_tx);
    const bool cursor = m_cursor;
    m_cursor = false;
    if (!cursor || !m_conn.isOpen())
        return; // the transaction rolls back as it goes
    try {
        m_conn.execute(QStringLiteral("CLOSE %1").arg(kCursor));
        tx->commit();
    } catch (const DataServerError &) {
        // A cancelled or failed fetch left the transaction aborted: it rolls back as it goes.
    }
}

} // namespace quiv
