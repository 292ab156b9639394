#pragma once

#include <QList>
#include <QString>

namespace quiv {
class PgConnection;
}

namespace quiv::console {

// A side database of the same maker on the same server (a schema of the quiv database).
struct SideDatabase
{
    QString name;    // "RIVari"
    QString prefix;  // "GL": views are named Zqry + prefix + object name
    QString setting; // settings-row flag that switches it on; empty: always
};
QList<SideDatabase> standardSideDatabases();

// The business connection string with every "QUIVData" (any letter case) replaced by the side
// database's name.
QString sideConnectString(const QString &businessConnect, const QString &database);

// modUpgrades.DatabaseExists: true when a connection with that string opens within 5 seconds.
bool DatabaseExists(const QString &connectString);

// modUpgrades.CreateLinkedViews: drops the Zqry<prefix> views of the business schema and links
// every table and view of the side schema whose name begins with tbl, qry or vw again. Errors of
// the drop phase go to the caller; an object that cannot be linked is skipped.
void CreateLinkedViews(const QString &prefix, const QString &sideDatabase, PgConnection &side,
                       PgConnection &business);

// The driver's step over all side databases of one business database; a side database that is
// switched off, absent or closed is skipped without a message.
void CreateSideViews(PgConnection &business, const QString &businessConnect,
                     const QList<SideDatabase> &databases = standardSideDatabases());

} // namespace quiv::console
