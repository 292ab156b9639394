#pragma once

#include "dataserver/PgConnection.h"

#include <QList>
#include <QString>

namespace quiv {

class DataServerError;
class Dialogs;

// How a workstation's sessions reach the database server, and what it is told about that. A site
// on a closed network may choose sessions without TLS: they are warned about, not refused.

// A session that stays on this machine: a Unix socket or a loopback address.
bool isLocalTransport(const PgConnection::Transport &t);

// The warning for a session that crosses the network without TLS; empty when it is encrypted,
// stays on this machine or is not open.
QString plainTextWarning(const PgConnection::Transport &t);

// The sign-in's warning for the sessions a program opened, one paragraph per server; nothing
// is shown when there is nothing to say. Connections that are null or closed are passed over.
void warnOfPlainText(Dialogs &dialogs, const QList<const PgConnection *> &connections,
                     const QString &title);

// A connection refused on the server's certificate or because TLS was required and the server
// offered none. The user sees libpq's reason; no other, less checked way to the server is tried.
bool isCertificateFailure(const DataServerError &e);

// A connection the server refused because it was made without TLS (its pg_hba.conf lets the
// site's user in only over TLS).
bool isRefusedWithoutTls(const DataServerError &e);
// What a user is told of such a refusal: the cause and the setting that mends it, then the
// server's reason.
QString refusedWithoutTlsText(const DataServerError &e);

} // namespace quiv
