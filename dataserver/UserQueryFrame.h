#pragma once

#include <QString>
#include <QStringList>

namespace quiv {

class PgConnection;

// The role the user queries run under: it logs in nowhere and may only read the views of the
// query templates and the columns their pick lists show. The upgrade creates it and grants it
// its rights; a client that may take it on runs every user query as it.
inline const QString kUserQueryRole = QStringLiteral("quiv_query");

// The statements that open a user query's transaction: read only, under the given timeout, and
// as the user query role where the connection may take it on (else still read only).
QStringList userQueryFrame(PgConnection &conn, int timeoutSeconds);

} // namespace quiv
