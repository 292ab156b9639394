#pragma once

#include <QString>

namespace quiv::console {

// modConnect.CheckSystemDatabase: converts a system database of the single-connection layout to
// several connections (once, in one transaction), then gives every connection row its name and
// package keys from its business database, its custom report folder, and the template
// connection's menu rights and administrators when it has none. A failure to open the system
// database or read tblSystem1, or a failed conversion, goes to the caller; later failures are
// passed over. True at the end.
bool CheckSystemDatabase(const QString &connectSys);

// Texts of a new connection record: PostgreSQL connection strings for a business schema on the
// system database's server (the two live on one server), and a version older than any
// program's, so that the next start upgrades the new database.
struct NewConnectionTexts
{
    QString fileDSNPath; // the server part of the system connection string
    QString dbPath;      // "Initial Catalog=" and the business schema
    QString provider;
    QString webDSNPath; // a template whose two upper-case words are replaced
    QString currentVersion;
};
NewConnectionTexts newConnectionTexts(const QString &connectSys,
                                      const QString &businessSchema = QStringLiteral("quivdata"));

} // namespace quiv::console
