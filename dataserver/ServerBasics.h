#pragma once

#include "dataserver/DataServerError.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QString>

#include <memory>

namespace quiv {

class PgConnection;

// The system connection string the programs stored ("QUIVDataServer" / "Settings" / "SYSDBPath").
QString storedSystemConnect();

// The connection a server holds; "The <what> database is not open." (SQLSTATE 08003) under
// `source` when it holds none.
PgConnection &heldConnection(const std::shared_ptr<PgConnection> &conn, const QString &source,
                             const QString &what);

// Raises the failure under `source`: itself when it has that source already.
[[noreturn]] void raiseAs(const DataServerError &e, const QString &source);

// Runs `work` and hands back what it gives; a failure of it is raised under `source`.
template <typename Work>
decltype(auto) underSource(const QString &source, Work &&work)
{
    try {
        return work();
    } catch (const DataServerError &e) {
        raiseAs(e, source);
    }
}

// The current row's value of a column that must hold one; "Invalid use of Null (column)" under
// `source` when it holds none.
Variant requiredField(const Recordset &rows, const QString &column, const QString &source);

} // namespace quiv
