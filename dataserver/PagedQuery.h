#pragma once

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace quiv {

// The rows of a query a page at a time, through a cursor, so that the first page is there long
// before the whole result is. While it lives the connection belongs to it (a transaction holds
// the cursor): use that connection for nothing else, on no other thread.
//
// A statement that cannot stand in a cursor (several statements, a command that is not a
// query) runs as it is and its whole result is the one page.
//
// A frame (statements such as SET TRANSACTION READ ONLY or SET LOCAL statement_timeout) runs
// first inside the cursor's transaction; with a frame the statement runs in a cursor or not at
// all, never outside it.
class PagedQuery
{
public:
    PagedQuery(PgConnection &connection, const QString &sql, const QList<Variant> &params = {},
               const QStringList &frame = {});
    ~PagedQuery(); // closes the cursor and ends its transaction; raises nothing
    PagedQuery(const PagedQuery &) = delete;
    PagedQuery &operator=(const PagedQuery &) = delete;

    // The next rows, at most `rows`; fewer, possibly none, at the end. Pages share their columns.
    Recordset fetch(int rows);
    bool atEnd() const { return m_atEnd; }
    // Ends the read early or at its end; the rows fetched so far stay usable.
    void close();

private:
    PgConnection &m_conn;
    std::unique_ptr<Transaction> m_tx;
    Recordset m_whole; // the result of a statement that ran as it is, until fetched
    bool m_cursor = false;
    bool m_atEnd = false;
};

} // namespace quiv
