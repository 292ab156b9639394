#include "dataserver/SharedConnections.h"

#include <QHash>

namespace quiv {
namespace {

int g_depth = 0;
QHash<QString, std::shared_ptr<PgConnection>> g_open;

} // namespace

ConnectionScope::ConnectionScope() { ++g_depth; }

ConnectionScope::~ConnectionScope()
{
    if (--g_depth == 0)
        g_open.clear();
}

std::shared_ptr<PgConnection> openShared(const QString &connectionString, int connectTimeoutSeconds)
{
    if (g_depth > 0) {
        const auto it = g_open.constFind(connectionString);
        if (it != g_open.constEnd() && (*it)->isOpen() && (*it)->transactionDepth() == 0)
            return *it;
    }
    auto c = PgConnection::connect(connectionString, connectTimeoutSeconds);
    if (g_depth > 0)
        g_open.insert(connectionString, c);
    return c;
}

} // namespace quiv
