/*
 * Works out which folders a connection record should name so that every workstation can use them,
 * and repairs records that point into one account's home. SiteFolders supplies the shared paths,
 * accountHomes the homes to compare with, and correctHomeFolders joins the two: it tests each
 * stored path, updates tblSystem1 and returns a line for the report. A separate pair of functions
 * chooses between the site's own data files and the packaged defaults. Folder comparisons go
 * through asFolder, which gives both sides the same form.
 */
#include "console/upgrade/SitePaths.h"

#include "dataserver/PgConnection.h"
#include "platform/settings/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <pwd.h>

namespace quiv::console {
namespace {

// Where the site's own files lie beside the packages' on every workstation; the packages make
// its folders.
const QString kSiteLocal = QStringLiteral("/usr/local/share/quiv");
// Where earlier first runs put the folders: the administrator's own data folder.
const QString kUserDataMark = QStringLiteral("/.local/share/quiv/");

QString asFolder(const QString &path)
{
    // Cleaning removes doubled slashes and ".." parts, and the closing slash makes prefix tests
    // stop at whole names: "/home/ann/" is no prefix of "/home/anna/reports/", while "/home/ann"
    // would be.
    QString p = QDir::cleanPath(path);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

bool inOneHome(const QString &path, const QStringList &homes)
{
    // An empty path has to be turned away first, because asFolder would make it "/".
    if (path.trimmed().isEmpty())
        return false;
    const QString p = asFolder(path.trimmed());
    // Matches whatever the home is called, so a record written by an account unknown to this
    // machine is recognised too, as in "/data/ann/.local/share/quiv/reports".
    if (p.contains(kUserDataMark))
        return true;
    for (const QString &home : homes)
        if (p.startsWith(asFolder(home)))
            return true;
    return false;
}

} // namespace

SiteFolders SiteFolders::under(const QString &folder)
{
    const QString base = asFolder(folder);
    // The values follow the field order reports, customReports, programs. For "/mnt/site" they are
    // "/mnt/site/reports/", "/mnt/site/reports/Custom/" and "/mnt/site/programs/".
    return {base + QStringLiteral("reports/"), base + QStringLiteral("reports/Custom/"),
            base + QStringLiteral("programs/")};
}

SiteFolders SiteFolders::installed()
{
    // An installed program reads its files from its share folder, a build from its own.
    const QString share = paths::programFilesDir();
    // Equal folders mean a build that reads its files from beside itself. The empty result makes
    // correctHomeFolders change nothing and donorListFolder keep the program folder.
    if (share == paths::programDir())
        return {};
    return {asFolder(share + QStringLiteral("/reports")),
            asFolder(kSiteLocal + QStringLiteral("/reports")),
            asFolder(kSiteLocal + QStringLiteral("/programs"))};
}

QStringList makeSiteFolders(const SiteFolders &folders)
{
    QStringList failed;
    // Existing folders are not touched and empty names are skipped, so an empty SiteFolders yields
    // an empty list of failures.
    for (const QString &folder : {folders.reports, folders.customReports, folders.programs})
        if (!folder.isEmpty() && !QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            failed << folder;
    return failed;
}

QString siteFilesFolder(const QString &programFolder, const QStringList &files,
                        const QString &siteConfig)
{
    if (siteConfig.isEmpty())
        return programFolder;
    // All or nothing: one missing file sends the caller back to the program folder, so that a site
    // list is never paired with a packaged one.
    for (const QString &file : files)
        if (!QFileInfo(QDir(siteConfig).filePath(file)).isFile())
            return programFolder;
    return siteConfig;
}

QString donorListFolder(const QString &programFolder)
{
    if (SiteFolders::installed().isEmpty())
        return programFolder;
    return siteFilesFolder(programFolder,
                           {QStringLiteral("FADonorIDs.txt"), QStringLiteral("FADonorChanges.txt")},
                           paths::systemConfigDir());
}

QStringList accountHomes()
{
    QStringList homes;
    setpwent();
    while (const passwd *pw = getpwent()) {
        // getpwent may reuse its storage on the next call, so the path is copied into a QString
        // here.
        const QString home = QFile::decodeName(pw->pw_dir);
        // People's homes; system accounts keep theirs in the system's own folders.
        if (home.startsWith(QLatin1String("/home/")) || home == QLatin1String("/root"))
            homes << home;
    }
    endpwent();
    const QString own = QDir::homePath();
    // With "/" in the list, inOneHome would take every absolute path for a private one. The own
    // home is added because it may lie outside /home.
    if (own != QLatin1String("/"))
        homes << own;
    homes.removeDuplicates();
    return homes;
}

QStringList correctHomeFolders(PgConnection &sys, long sysID, const SiteFolders &shared,
                               const QStringList &homes)
{
    if (shared.isEmpty())
        return {};
    // COALESCE turns NULL into an empty text, which inOneHome rejects, so a folder that was never
    // set stays unset.
    const Recordset row =
        sys.query(QStringLiteral("SELECT COALESCE(ConnectionName, ''), COALESCE(ReportsPath, ''), "
                                 "COALESCE(CustomReportsPath, ''), COALESCE(EXEPath, '') "
                                 "FROM tblSystem1 WHERE SysID = $1"),
                  {qint64(sysID)});
    if (row.eof())
        return {};
    const struct
    {
        const char *column;
        QString was;
        QString now;
    } columns[] = {{"ReportsPath", row.Fields(1).toString(), shared.reports},
                   {"CustomReportsPath", row.Fields(2).toString(), shared.customReports},
                   {"EXEPath", row.Fields(3).toString(), shared.programs}};

    QStringList changed;
    QStringList leftBehind;
    for (const auto &c : columns) {
        // The second test matters when the shared folder itself lies under a home: without it the
        // same value would be written and reported at every start.
        if (!inOneHome(c.was, homes) || c.was == c.now)
            continue;
        // A column name cannot be a bound parameter, so it is put in from the fixed list above;
        // arg() fills %1 and leaves $1 and $2 for the server.
        sys.execute(QStringLiteral("UPDATE tblSystem1 SET %1 = $1 WHERE SysID = $2")
                        .arg(QLatin1String(c.column)),
                    {c.now, qint64(sysID)});
        changed << QStringLiteral("%1 %2 (was %3)").arg(QLatin1String(c.column), c.now, c.was);
        const QDir old(c.was);
        // Only report definitions and packages count as files worth mentioning; they stay where
        // they are and the report line asks for them to be copied.
        if (!old.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.deb")}, QDir::Files)
                 .isEmpty())
            leftBehind << QStringLiteral("%1 to %2").arg(c.was, c.now);
    }
    if (changed.isEmpty())
        return {};
    QString line = QStringLiteral("The connection record %1 named folders in one account's home, "
                                  "which other workstations cannot use; it now names the site's "
                                  "shared folders: %2.")
                       .arg(row.Fields(0).toString(), changed.join(QStringLiteral(", ")));
    if (!leftBehind.isEmpty())
        line += QStringLiteral(" The files in the old folders were not moved: copy them from %1.")
                    .arg(leftBehind.join(QStringLiteral(" and from ")));
    return {line};
}

} // namespace quiv::console
