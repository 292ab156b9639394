/*
 * Keeps open connections by connection string while a scope lives, and can have a worker thread
 * open some early. The worker writes only to its own Ahead; takeAhead joins it and moves the
 * results into g_open on the calling thread, which is why the globals need no mutex as long as one
 * thread uses these functions.
 */
#include "dataserver/SharedConnections.h"

#include <QHash>

#include <thread>
#include <utility>
#include <vector>

namespace quiv {
namespace {

int g_depth = 0;
// Counts outermost scopes: the first gives id 1, a scope nested in it leaves that at 1, and the
// next outermost one gives 2.
quint64 g_scopes = 0;
QHash<QString, std::shared_ptr<PgConnection>> g_open;

// The sessions a worker opens ahead; only the worker writes `opened` until it is joined.
struct Ahead
{
    std::vector<std::pair<QString, std::shared_ptr<PgConnection>>> opened;
    std::thread worker;
};
std::unique_ptr<Ahead> g_ahead;

bool openOne(Ahead &ahead, const QString &connectionString, int timeout)
{
    try {
        ahead.opened.emplace_back(connectionString,
                                  PgConnection::connect(connectionString, timeout));
        return true;
    } catch (...) {
        // Not kept: openShared meets the failure itself.
        return false;
    }
}

void takeAhead()
{
    if (!g_ahead)
        return;
    // Waits for the worker's reads as well as its connects. Only after the join may `opened` be
    // read here, and a std::thread destroyed while still joinable would end the program.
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
        // Comes before the clearing so that the worker has ended and its sessions are in g_open,
        // to be told to forget and then let go with the others.
        takeAhead();
        // What start-up did not ask for would be stale for whoever holds the session on.
        for (const std::shared_ptr<PgConnection> &connection : std::as_const(g_open))
            connection->forgetReadAhead();
        g_open.clear();
    }
}

quint64 connectionScopeId() { return g_depth > 0 ? g_scopes : 0; }

std::shared_ptr<PgConnection> openShared(const QString &connectionString, int connectTimeoutSeconds)
{
    if (g_depth > 0) {
        takeAhead();
        const auto it = g_open.constFind(connectionString);
        // A session inside a transaction is passed over, since the new caller's statements would
        // become part of that transaction.
        if (it != g_open.constEnd() && (*it)->isOpen() && (*it)->transactionDepth() == 0)
            return *it;
    }
    auto c = PgConnection::connect(connectionString, connectTimeoutSeconds);
    if (g_depth > 0)
        g_open.insert(connectionString, c);
    return c;
}

void openAhead(const AheadSession &first, int connectTimeoutSeconds,
               std::function<QList<AheadSession>(PgConnection &)> more)
{
    if (g_depth == 0 || first.connectionString.trimmed().isEmpty())
        return;
    // There is room for one worker only, so an earlier one is joined and its sessions kept before
    // g_ahead is replaced.
    takeAhead();
    g_ahead = std::make_unique<Ahead>();
    Ahead *ahead = g_ahead.get();
    ahead->worker = std::thread([ahead, first, connectTimeoutSeconds, more = std::move(more)] {
        if (!openOne(*ahead, first.connectionString, connectTimeoutSeconds))
            return;
        // Refers to the connection, not to the vector's element, so it stays valid when further
        // sessions make `opened` grow.
        PgConnection &firstSession = *ahead->opened.front().second;
        QList<AheadSession> next;
        if (more) {
            try {
                next = more(firstSession);
            } catch (...) {
                // The first session stays in `opened` and is still handed out, only without its
                // statements read ahead.
                return;
            }
        }
        for (const AheadSession &further : std::as_const(next))
            if (!further.connectionString.trimmed().isEmpty()
                && further.connectionString != first.connectionString
                && openOne(*ahead, further.connectionString, connectTimeoutSeconds))
                ahead->opened.back().second->readAhead(further.readAhead);
        firstSession.readAhead(first.readAhead);
    });
}

} // namespace quiv
