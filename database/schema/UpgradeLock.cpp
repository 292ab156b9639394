#include "database/schema/UpgradeLock.h"

#include "dataserver/PgConnection.h"

namespace quiv::schema {
namespace {

// One key for the whole database: its schemas are upgraded together.
const QString kKey = QStringLiteral("hashtextextended('quiv schema upgrade', 0)");

} // namespace

UpgradeLock::UpgradeLock(const QString &connect, const std::function<void()> &waiting)
    : m_conn(std::make_unique<PgConnection>())
{
    m_conn->open(connect, 0);
    if (m_conn->query(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(kKey))
            .Fields(0)
            .toBool())
        return;
    if (waiting)
        waiting();
    m_conn->query(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kKey));
}

UpgradeLock::~UpgradeLock()
{
    // Closing the connection releases the lock.
    m_conn.reset();
}

} // namespace quiv::schema
