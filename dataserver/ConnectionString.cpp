#include "dataserver/ConnectionString.h"

#include <libpq-fe.h>

#include <QSet>

namespace quiv {
namespace {

QList<QPair<QString, QString>> parse(const QString &text)
{
    QList<QPair<QString, QString>> items;
    const QStringList parts = text.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = part.left(eq).trimmed();
        QString value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2
            && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
            value = value.mid(1, value.size() - 2);
        if (!key.isEmpty())
            items.append({key, value});
    }
    return items;
}

const QSet<QString> &libpqKeywords()
{
    static const QSet<QString> keys = [] {
        QSet<QString> s;
        PQconninfoOption *opts = PQconndefaults();
        for (PQconninfoOption *o = opts; o && o->keyword; ++o)
            s.insert(QString::fromLatin1(o->keyword));
        PQconninfoFree(opts);
        return s;
    }();
    return keys;
}

bool isPasswordKey(const QString &key)
{
    return key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0
           || key.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0;
}

} // namespace

ConnectionString::ConnectionString(const QString &text) : m_text(text), m_items(parse(text)) {}

QString ConnectionString::value(const QString &keyword) const
{
    for (const auto &item : m_items)
        if (item.first.compare(keyword, Qt::CaseInsensitive) == 0)
            return item.second;
    return {};
}

QString ConnectionString::schema() const
{
    QString s = value(QStringLiteral("Initial Catalog"));
    if (s.isEmpty())
        s = value(QStringLiteral("Database"));
    return s.toLower();
}

QList<QPair<QByteArray, QByteArray>> ConnectionString::libpqParams(int connectTimeoutSeconds) const
{
    QList<QPair<QByteArray, QByteArray>> out;
    auto set = [&out](const QByteArray &k, const QString &v) {
        for (auto &p : out)
            if (p.first == k) {
                p.second = v.toUtf8();
                return;
            }
        out.append({k, v.toUtf8()});
    };

    bool haveDbname = false;
    for (const auto &[key, value] : m_items) {
        const QString k = key.toLower();
        if (k == QLatin1String("data source") || k == QLatin1String("server")
            || k == QLatin1String("address") || k == QLatin1String("addr")
            || k == QLatin1String("network address")) {
            QString host = value;
            const int comma = host.indexOf(QLatin1Char(','));
            if (comma >= 0) {
                set("port", host.mid(comma + 1).trimmed());
                host = host.left(comma).trimmed();
            }
            if (host == QLatin1String("(local)") || host == QLatin1String("."))
                host.clear();
            if (!host.isEmpty())
                set("host", host);
        } else if (k == QLatin1String("user id") || k == QLatin1String("uid")) {
            set("user", value);
        } else if (k == QLatin1String("pwd")) {
            set("password", value);
        } else if (k == QLatin1String("connect timeout")
                   || k == QLatin1String("connection timeout")) {
            set("connect_timeout", value);
        } else if (k == QLatin1String("application name")) {
            set("application_name", value);
        } else if (k != QLatin1String("initial catalog") && k != QLatin1String("database")
                   && libpqKeywords().contains(k)) {
            set(k.toUtf8(), value);
            haveDbname = haveDbname || k == QLatin1String("dbname");
        }
    }
    if (!haveDbname && qEnvironmentVariableIsEmpty("PGDATABASE"))
        set("dbname", QStringLiteral("quiv"));
    if (connectTimeoutSeconds > 0)
        set("connect_timeout", QString::number(connectTimeoutSeconds));
    set("client_encoding", QStringLiteral("UTF8"));
    return out;
}

QString ConnectionString::masked(const QString &text)
{
    QStringList parts = text.split(QLatin1Char(';'));
    for (QString &part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && isPasswordKey(part.left(eq).trimmed()))
            part = part.left(eq + 1) + QLatin1String("****");
    }
    return parts.join(QLatin1Char(';'));
}

} // namespace quiv
