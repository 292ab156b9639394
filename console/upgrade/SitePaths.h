#pragma once

#include <QString>
#include <QStringList>

namespace quiv {
class PgConnection;
}

namespace quiv::console {

// The folders a connection record names for every workstation of the site: ReportsPath,
// CustomReportsPath and EXEPath (the shared program folder, which holds the site's packages).
// Each ends with "/".
struct SiteFolders
{
    QString reports;
    QString customReports;
    QString programs;

    bool isEmpty() const { return reports.isEmpty(); }

    // Under a folder the site names (a share every workstation mounts): reports/,
    // reports/Custom/ and programs/.
    static SiteFolders under(const QString &folder);
    // For an installed program, the shared data folders every workstation that has the
    // packages has: the packages' report definitions, and the site's own reports and packages
    // beside them in /usr/local/share/quiv. None for a build of the user's own.
    static SiteFolders installed();
};

// Creates the folders that are missing, where this account may; the folders it could not make.
QStringList makeSiteFolders(const SiteFolders &folders);

// The home folders of the machine's accounts (from the account database and $HOME), in which
// a folder belongs to one account only.
QStringList accountHomes();

// A connection record whose ReportsPath, CustomReportsPath or EXEPath lies in one account's
// home (where an earlier first run put them, so that other workstations asked to create it at
// every start) gets the site's shared folders in their place. Returns the lines for the upgrade
// report, none when nothing was changed; nothing is changed without shared folders to give.
QStringList correctHomeFolders(PgConnection &sys, long sysID, const SiteFolders &shared,
                               const QStringList &homes = accountHomes());

// The national network's donor lists (FADonorIDs.txt, FADonorChanges.txt) are the site's to
// replace. The folder to read them from: `siteConfig` when it holds every one of `files`, else
// `programFolder`, where the packages put their defaults.
QString siteFilesFolder(const QString &programFolder, const QStringList &files,
                        const QString &siteConfig);
// The donor lists' folder of the running program: an installed program reads the site's own in
// /etc/quiv (paths::systemConfigDir) when it has them there; a build of the user's own reads
// those beside it.
QString donorListFolder(const QString &programFolder);

} // namespace quiv::console
