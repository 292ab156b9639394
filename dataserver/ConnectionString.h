#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace quiv {

// A connection string in the original's "Key=Value;Key=Value" form, mapped to libpq:
// Data Source/Server (host[,port]), Initial Catalog/Database (the schema, which becomes the
// search_path), User ID, Password; libpq's own keywords pass as they are; the rest (Provider,
// Persist Security Info, ...) is ignored.
class ConnectionString
{
public:
    explicit ConnectionString(const QString &text = {});

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_items.isEmpty(); }

    // Value of an item, keyword compared without regard to case; empty when absent.
    QString value(const QString &keyword) const;

    QString schema() const; // lower-cased catalog name, empty when none
    // libpq keyword/value pairs.
    QList<QPair<QByteArray, QByteArray>> libpqParams(int connectTimeoutSeconds) const;

    // The same connection to another server: the items that name the server (Data Source,
    // Server, Address, host, hostaddr, ...) give way to one "host=" item in the place of the
    // first; everything else (TLS mode, CA, user, port, catalog, libpq's keywords) stays as it
    // stands. A port written as "Data Source=host,port" is kept as a "port=" item.
    static QString withServer(const QString &text, const QString &server);

    // A connection of the shared connection record as this workstation's own login makes it:
    // the database user that `workstation` (the workstation's system connection) names takes the
    // place of the record's, so that each program signs in to the server as its own login. The
    // text as it stands when `workstation` names none.
    static QString withUserOf(const QString &text, const QString &workstation);

    // The text with the value of every password item (Password, PWD, sslpassword; quoted or not)
    // replaced whole, for logs and screens.
    static QString masked(const QString &text);

private:
    QString m_text;
    QList<QPair<QString, QString>> m_items;
};

} // namespace quiv
