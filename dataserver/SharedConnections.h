#pragma once

#include "dataserver/PgConnection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quiv {

// While a ConnectionScope lives, openShared hands out one open connection per connection
// string instead of a new session each time: a program's start-up checks many things over the
// same few databases, and a new session costs more than all the statements it would run.
// Scopes nest (the outermost one counts); when it ends, connections that nobody else holds
// close. For the thread that runs start-up only.
class ConnectionScope
{
public:
    ConnectionScope();
    ~ConnectionScope();
    ConnectionScope(const ConnectionScope &) = delete;
    ConnectionScope &operator=(const ConnectionScope &) = delete;
};

// The scope the caller runs in: a number of its own for each outermost scope of the run, 0 outside
// any. A value read within one scope may be handed on within it, not to a later one.
quint64 connectionScopeId();

// An open connection for `connectionString`: within a scope the one it already has (when that is
// still open and outside a transaction), else a new one. Raises as PgConnection::open does.
// Holders must leave the session as they found it (no SET without LOCAL).
std::shared_ptr<PgConnection> openShared(const QString &connectionString,
                                         int connectTimeoutSeconds = 0);

// A session start-up will ask for, and the statements it will read over it first.
struct AheadSession
{
    QString connectionString;
    QStringList readAhead;
};

// Within a scope: opens the session for `first` on a worker thread while the caller goes on (a
// program's window system starts meanwhile), then, over it, reads with `more` which further
// sessions start-up will ask for and opens those too; over each, last the first, it reads ahead
// the statements named (PgConnection::readAhead). The next openShared of the scope waits for the
// worker and takes what it opened. A session that would not open is not kept, so openShared
// opens it itself and raises its own error, as it would have without this. What was read ahead
// and not asked for is forgotten when the scope ends.
void openAhead(const AheadSession &first, int connectTimeoutSeconds,
               std::function<QList<AheadSession>(PgConnection &)> more = {});

} // namespace quiv
