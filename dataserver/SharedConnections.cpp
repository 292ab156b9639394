#include "dataserver/SharedConnections.h"

#include <QHash>

#include <thread>
#include <utility>
#include <vector>

namespace quiv {
namespace {

int g_depth = 0;
quint64 g_scopes = 0;
QHash<QString, std::shared_ptr<PgConnection>> g_open;

// The sessions a worker opens ahead; only the worker writes `opened` until it is joined.
struct Ahead
{
    std::vector<std::pair<QString, std::shared_ptr<PgConnection>>> opened;
    std::thread worker;
};
std::unique_ptr<Ahead> g_ahead;

void openOne(Ahead &ahead, const QString &connectionString, int timeout)
{
    try {
        ahead.opened.emplace_back(connectionString,
                                  PgConnection::connect(connectionString, timeout));
    } catch (...) {
        // Not kept: openShared meets the failure itself.
    }
}

void takeAhead()
{
    if (!g_ahead)
        return;
    g_ahead->worker.join();
    for (auto &[connectionString, connection] : g_ahead->opened)
        if (!g_open.contains(connectionString))
            g_open.insert(connectionString, std::move(connection));
    g_ahead.reset();
}

} // namespace

ConnectionScope::ConnectionScope()
{
    if (g_depth++ == 0)
        ++g_scopes;
}

ConnectionScope::~ConnectionScope()
{
    if (--g_depth == 0) {
        takeAhead();
        g_open.clear();
    }
}

quint64 connectionScopeId() { return g_depth > 0 ? g_scopes : 0; }

std::shared_ptr<PgConnection> openShared(const QString &connectionString, int connectTimeoutSeconds)
{
    if (g_depth > 0) {
        takeAhead();
        const auto it = g_open.constFind(connectionString);
        if (it != g_open.constEnd() && (*it)->isOpen() && (*it)->transactionDepth() == 0)
            return *it;
    }
    auto c = PgConnection::connect(connectionString, connectTimeoutSeconds);
    if (g_depth > 0)
        g_open.insert(connectionString, c);
    return c;
}

void openAhead(const QString &connectionString, int connectTimeoutSeconds,
               std::function<QStringList(PgConnection &)> more)
{
    if (g_depth == 0 || connectionString.trimmed().isEmpty())
        return;
    takeAhead();
    g_ahead = std::make_unique<Ahead>();
    Ahead *ahead = g_ahead.get();
    ahead->worker =
        std::thread([ahead, connectionString, connectTimeoutSeconds, more = std::move(more)] {
            openOne(*ahead, connectionString, connectTimeoutSeconds);
            if (ahead->opened.empty() || !more)
                return;
            QStringList next;
            try {
                next = more(*ahead->opened.front().second);
            } catch (...) {
                return;
            }
            for (const QString &further : std::as_const(next))
                if (!further.trimmed().isEmpty() && further != connectionString)
                    openOne(*ahead, further, connectTimeoutSeconds);
        });
}

} // namespace quiv
