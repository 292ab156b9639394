#include "dataserver/ConnectionSecurity.h"

#include "dataserver/DataServerError.h"
#include "platform/dialogs/Dialogs.h"

#include <QStringList>

namespace quiv {
namespace {

bool isLoopback(const QString &address)
{
    const QString a = address.trimmed().toLower();
    if (a.startsWith(QLatin1String("::ffff:")))
        return isLoopback(a.mid(7));
    return a == QLatin1String("::1") || a.startsWith(QLatin1String("127."));
}

} // namespace

bool isLocalTransport(const PgConnection::Transport &t)
{
    // libpq names a socket by its folder ("/run/postgresql") or an abstract one by "@name".
    if (t.host.startsWith(QLatin1Char('/')) || t.host.startsWith(QLatin1Char('@')))
        return true;
    if (!t.address.isEmpty())
        return isLoopback(t.address);
    return t.host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || isLoopback(t.host);
}

QString plainTextWarning(const PgConnection::Transport &t)
{
    if (t.encrypted || t.host.isEmpty() || isLocalTransport(t))
        return {};
    return QStringLiteral("The connection to the database server %1 is not encrypted: "
                          "everything this program reads and writes crosses the network where "
                          "others can read it. Ask your administrator for a connection with "
                          "sslmode=verify-full.")
        .arg(t.address.isEmpty() || t.address == t.host
                 ? t.host
                 : QStringLiteral("%1 (%2)").arg(t.host, t.address));
}

void warnOfPlainText(Dialogs &dialogs, const QList<const PgConnection *> &connections,
                     const QString &title)
{
    QStringList warnings;
    for (const PgConnection *c : connections) {
        if (!c)
            continue;
        const QString w = plainTextWarning(c->transport());
        if (!w.isEmpty() && !warnings.contains(w))
            warnings << w;
    }
    if (!warnings.isEmpty())
        dialogs.inform(warnings.join(QStringLiteral("\n\n")), title, Dialogs::Icon::Warning);
}

bool isCertificateFailure(const DataServerError &e)
{
    if (e.number() != err::ConnectionFailed)
        return false;
    // libpq's reasons: "SSL error: certificate verify failed", "server certificate for ... does
    // not match host name ...", "root certificate file ... does not exist", "server does not
    // support SSL, but SSL was required", and the like.
    const QString text = e.description();
    return text.contains(QLatin1String("certificate"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("SSL was required"), Qt::CaseInsensitive);
}

bool isRefusedWithoutTls(const DataServerError &e)
{
    // The server's words: "no pg_hba.conf entry for host ..., no encryption" or "pg_hba.conf
    // rejects connection for host ..., no encryption".
    return e.number() == err::ConnectionFailed
           && e.description().contains(QLatin1String("no encryption"), Qt::CaseInsensitive);
}

QString refusedWithoutTlsText(const DataServerError &e)
{
    QString reason = e.description().trimmed();
    const qsizetype fatal = reason.indexOf(QLatin1String("FATAL:"));
    if (fatal >= 0)
        reason = reason.mid(fatal + 6).trimmed();
    return QStringLiteral("The database server refused the connection because it was made "
                          "without TLS: the server lets the site in only over TLS.\nAsk your "
                          "administrator for a connection with sslmode=verify-full and the "
                          "site's CA (sslrootcert) in the connection file.\n\nThe server "
                          "said: ")
           + reason.section(QLatin1Char('\n'), 0, 0);
}

} // namespace quiv
