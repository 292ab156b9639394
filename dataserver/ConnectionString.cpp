#include "dataserver/ConnectionString.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QSet>

namespace quiv {
namespace {

// One "Key=Value" item of a connection string, with where its value stands in the text.
struct Item
{
    QString key;
    QString value;  // quotes removed
    qsizetype from; // the first character after "="
    qsizetype to;   // the end of the item: its ";" or the end of the text
};

// Items are separated by ";". A value may be quoted with " or ' and then holds ";" and "=" as
// they are; a quote inside is written twice.
QList<Item> tokenize(const QString &text)
{
    QList<Item> items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype keyStart = i;
        while (i < n && text[i] != QLatin1Char('=') && text[i] != QLatin1Char(';'))
            ++i;
        if (i >= n || text[i] == QLatin1Char(';')) {
            ++i; // an item without "=" is passed over
            continue;
        }
        const QString key = text.mid(keyStart, i - keyStart).trimmed();
        ++i; // past "="
        Item item{key, QString(), i, i};
        while (i < n && text[i].isSpace() && text[i] != QLatin1Char(';'))
            ++i;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar quote = text[i++];
            for (; i < n; ++i) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        item.value += quote;
                        ++i;
                        continue;
                    }
                    ++i; // past the closing quote
                    break;
                }
                item.value += text[i];
            }
            while (i < n && text[i] != QLatin1Char(';'))
                ++i; // what follows a closing quote up to the next ";" is not part of the value
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
            item.value = text.mid(start, i - start).trimmed();
        }
        item.to = i;
        ++i; // past ";"
        if (!key.isEmpty())
            items.append(item);
    }
    return items;
}

QList<QPair<QString, QString>> parse(const QString &text)
{
    QList<QPair<QString, QString>> items;
    for (const Item &item : tokenize(text))
        items.append({item.key, item.value});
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

// Keywords whose value names the server, in the original's form and libpq's.
bool isServerKey(const QString &key)
{
    for (const char *k :
         {"data source", "server", "address", "addr", "network address", "host", "hostaddr"})
        if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "Password", "PWD", "Pass Word", "ssl_password": the key without its ASCII blanks and
// underscores.
bool isPasswordKey(const QString &key)
{
    QString k = key.toLower();
    k.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == u'_' || u == u' ' || (u >= u'\t' && u <= u'\r');
    });
    for (const char *secret : {"password", "pwd", "passwd", "sslpassword"})
        if (k == QLatin1String(secret))
            return true;
    return false;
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

QString ConnectionString::withServer(const QString &text, const QString &server)
{
    const QList<Item> items = tokenize(text);
    bool hasPort = false;
    QString port;
    for (const Item &item : items) {
        if (item.key.compare(QLatin1String("port"), Qt::CaseInsensitive) == 0)
            hasPort = true;
        else if (port.isEmpty() && isServerKey(item.key) && item.value.contains(QLatin1Char(',')))
            port = item.value.section(QLatin1Char(','), 1).trimmed();
    }
    QString hostItem = QStringLiteral("host=") + server;
    if (!hasPort && !port.isEmpty())
        hostItem += QStringLiteral(";port=") + port;

    // Cut from the back, so that the places of the items before stay where they are.
    QString out = text;
    const Item *first = nullptr;
    for (const Item &item : items)
        if (isServerKey(item.key)) {
            first = &item;
            break;
        }
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if (!isServerKey(it->key))
            continue;
        // The whole item: its key from the last ";" before it, up to and with its own ";".
        qsizetype start = it->from - 1;
        while (start > 0 && out[start - 1] != QLatin1Char(';'))
            --start;
        const qsizetype end = it->to < out.size() ? it->to + 1 : it->to;
        if (&*it == first)
            out.replace(start, end - start,
                        hostItem + (it->to < out.size() ? QStringLiteral(";") : QString()));
        else
            out.remove(start, end - start);
    }
    if (!first) {
        if (!out.isEmpty() && !out.endsWith(QLatin1Char(';')))
            out += QLatin1Char(';');
        out += hostItem;
    }
    while (out.endsWith(QLatin1Char(';')))
        out.chop(1);
    return out;
}

QString ConnectionString::withUserOf(const QString &text, const QString &workstation)
{
    const ConnectionString own(workstation);
    QString user;
    for (const char *key : {"User ID", "UID", "user"})
        if (user.isEmpty())
            user = own.value(QLatin1String(key));
    if (user.isEmpty() || user.contains(QLatin1Char(';')))
        return text;
    // The last item of a kind wins.
    return text + QStringLiteral(";User ID=") + user;
}

QString ConnectionString::masked(const QString &text)
{
    // Everything after "=" goes, quotes and what they enclose included.
    QString out = text;
    const QList<Item> items = tokenize(text);
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (isPasswordKey(it->key))
            out.replace(it->from, it->to - it->from, QStringLiteral("****"));
    // A URI anywhere in it ("postgresql://user:secret@host/db?password=secret") keeps its user
    // and host, never its password.
    // Most texts have neither; the patterns are made and run only for one that may.
    if (out.contains(QLatin1String("://"))) {
        static const QRegularExpression userInfo(QStringLiteral("(://[^/@:;\\s]*:)[^@;\\s]*@"));
        out.replace(userInfo, QStringLiteral("\\1****@"));
    }
    if (out.contains(QLatin1String("password="), Qt::CaseInsensitive)) {
        static const QRegularExpression parameter(
            QStringLiteral("([?&](?:ssl)?password=)[^&;\\s]*"),
            QRegularExpression::CaseInsensitiveOption);
        out.replace(parameter, QStringLiteral("\\1****"));
    }
    return out;
}

} // namespace quiv
