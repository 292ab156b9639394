/*
 * Sets up a second data server for the caller's dialogs, with this one's settings copied over and
 * a database connection of its own. It needs an open connection here first and throws without one.
 */
#include "dataserver/clsDataServer.h"

#include "dataserver/DataServerError.h"

namespace quiv {

std::unique_ptr<clsDataServer> clsDataServer::openWorker(Dialogs &dialogs) const
{
    if (!m_conn)
        throw DataServerError(err::ConnectionFailed, kSource,
                              QStringLiteral("The business database is not open."),
                              QStringLiteral("08003"));
    auto worker = std::make_unique<clsDataServer>();
    worker->m_sysID = m_sysID;
    worker->m_sysConnect = m_sysConnect;
    worker->m_provider = m_provider;
    worker->m_businessConnect = m_businessConnect;
    worker->m_clientConnect = m_clientConnect;
    worker->m_storedPath = m_storedPath;
    worker->m_storedRev = m_storedRev;
    worker->m_label2D = m_label2D;
    worker->m_dialogs = &dialogs;
    try {
        // Uses the string of the connection now open, not m_businessConnect. On failure the
        // half-filled worker is freed as the exception leaves.
        worker->m_conn = PgConnection::connect(m_conn->connectionString());
    } catch (const DataServerError &e) {
        throw e.withSource(kSource);
    }
    return worker;
}

} // namespace quiv
