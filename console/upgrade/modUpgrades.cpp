/*
 * Brings the databases listed in tblSystem1 up to the running program's version, together with the
 * shared program files. UpgradeConnections reads which connections are behind, takes the upgrade
 * lock, reads again, then copies the data server and works through the connections one by one:
 * files first, then the databases, then the messages. Each connection gets its version stamp as
 * the last database step, so a run that stops halfway resumes with those still unstamped. The
 * current step is kept in m_step, which progress() sets and fail() shows in front of the error.
 */
#include "console/upgrade/modUpgrades.h"

#include "console/core/Program.h"
#include "console/upgrade/SystemDatabase.h"
#include "console/upgrade/modSideViews.h"
#include "console/upgrade/modUpdateDemo.h"
#include "database/routines/RoutineScripts.h"
#include "database/schema/UpgradeLock.h"
#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SharedConnections.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cstdio>
#include <optional>

namespace quiv::console {
namespace {

// Used for the connections whose failure is passed over: the signed-in check and the update
// report. The connections that do the upgrade pass 0 instead.
constexpr int kReportTimeout = 5;

// An optional file beside the program that travels with the data server and with the report files.
const QString kLabelScript = QStringLiteral("printbarcode");

// A folder the program may write its files into.
bool writableFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    return fi.isDir() && fi.isWritable();
}

// Replaces `target` by a copy of `source` in one step, keeping the source's modification time so
// that the next comparison of times finds them equal.
bool copyOver(const QString &source, const QString &target)
{
    // The copy is built beside the target, in the same folder, so that the final rename stays
    // within one file system and the target is never seen half written.
    const QString temp = target + QStringLiteral(".new");
    // QFile::copy does not overwrite, so a .new file left by an interrupted run would make each
    // later copy fail.
    QFile::remove(temp);
    if (!QFile::copy(source, temp))
        return false;
    {
        // Setting the time needs an open file, and the block closes it again before the rename. If
        // it cannot be opened, the copy goes ahead with its own time.
        QFile f(temp);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    }
    // QFile::rename refuses a target that exists; the C function replaces it on POSIX systems. If
    // it fails, the temporary file is removed and the old target stays.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData())
        != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

QString settingOf(const char *key, const QString &fallback = {})
{
    return settings::getSetting(kProgramTitle, QStringLiteral("Settings"), QLatin1String(key),
                                fallback);
}

} // namespace

QString GetComputerName() { return QSysInfo::machineHostName(); }

UpgradeSettings UpgradeSettings::load()
{
    // Only the value 1 switches the report on; a missing setting reads as 0. The machine prefix is
    // the one text kept untrimmed, so blanks count among the characters compared in
    // excludedMachine().
    UpgradeSettings s;
    s.sendUpdateReport =
        settingOf("SendUpdateReport", QStringLiteral("0")).trimmed() == QLatin1String("1");
    s.updateReportHost = settingOf("UpdateReportHost").trimmed();
    s.excludedMachinePrefix = settingOf("ExcludedMachinePrefix");
    s.sharedFolders = SiteFolders::installed();
    return s;
}

// The step can be replaced by another function or emptied; upgradeConnectionDatabases leaves it
// out when it is empty.
UpgradeSteps::UpgradeSteps() : queryMetadata(UpdateQueryMetadata) {}

UpgradeDriver::UpgradeDriver(Globals &g, Dialogs &dialogs, const StartEnv &env,
                             UpgradeSettings settings, UpgradeSteps steps)
    : m_g(g), m_dialogs(dialogs), m_env(env), m_settings(std::move(settings)),
      m_steps(std::move(steps)), m_computerName(GetComputerName())
{}

// Call this before the work it names: m_step is what a later failure is reported under. The splash
// callback is optional, but the step is recorded either way.
void UpgradeDriver::progress(const QString &step)
{
    m_step = step;
    if (m_env.splashProgress)
        m_env.splashProgress(m_connectionLine, QStringLiteral("Updating ..") + step
                                                   + QStringLiteral(" .. Please Wait!"));
}

// Compares exactly three characters, letter case included. A setting of LABX is cut to LAB and
// matches LAB-07 but not lab-07; a setting shorter than three characters excludes no machine.
bool UpgradeDriver::excludedMachine() const
{
    const QString prefix = m_settings.excludedMachinePrefix.left(3);
    return prefix.size() == 3 && m_computerName.left(3) == prefix;
}

// Shows the error under the current step, then the general message, closes the splash and hands
// back Failed, so callers can return its result directly. With step Setup, number 53 and text "x",
// the first message reads "Setup: 53 - x".
UpgradeOutcome UpgradeDriver::fail(const QString &description, long number)
{
    m_dialogs.inform(m_step + QStringLiteral(": ") + QString::number(number) + QStringLiteral(" - ")
                         + description,
                     {}, Dialogs::Icon::Warning);
    m_dialogs.inform(QStringLiteral("Update did not complete correctly!"), {},
                     Dialogs::Icon::Critical);
    if (m_env.unloadSplash)
        m_env.unloadSplash();
    return UpgradeOutcome::Failed;
}

// Returns NothingToDo when no connection is behind, Refused when one is ahead of this program,
// Failed at the first error that stops the run, and Upgraded once all pending connections are
// done. Connections finished before a failure keep their new stamp and are not pending at the next
// start.
UpgradeOutcome UpgradeDriver::UpgradeConnections(const QString &clientProgramFile,
                                                 const QString &masterFile,
                                                 const QString &dataServerProgramFile)
{
    QList<Pending> pending;
    QStringList newer;
    // The step is set directly rather than through progress(), so an ordinary start with nothing
    // to upgrade shows no update text on the splash.
    m_connectionLine.clear();
    m_step = QStringLiteral("Setup");
    try {
        CheckSystemDatabase(m_g.gConnectSys);
        readPending(pending, newer);
    } catch (const DataServerError &e) {
        return fail(e.description(), e.number());
    }

    // Only one program upgrades a database at a time. What needs doing is read again once
    // the lock is held: another one may have done it meanwhile.
    std::optional<schema::UpgradeLock> lock;
    // An up-to-date system never waits for the lock. The optional is declared outside this block
    // so that the lock is held until the method returns, over all connections and file copies.
    if (!pending.isEmpty()) {
        try {
            lock.emplace(m_g.gConnectSys, [this] {
                if (m_env.splashProgress)
                    m_env.splashProgress({}, QStringLiteral("Waiting for another quivconsole to "
                                                            "finish its update .. Please Wait!"));
            });
            readPending(pending, newer);
        } catch (const DataServerError &e) {
            return fail(e.description(), e.number());
        }
    }

    // An older program must not "upgrade" what a newer one made: nothing is touched.
    if (!newer.isEmpty()) {
        m_dialogs.inform(QStringLiteral("These databases were updated by a newer version of "
                                        "quivconsole than this one (%1): %2\n\nNothing was "
                                        "changed. Please run the newer version.")
                             .arg(m_env.version, newer.join(QStringLiteral(", "))),
                         {}, Dialogs::Icon::Critical);
        if (m_env.unloadSplash)
            m_env.unloadSplash();
        return UpgradeOutcome::Refused;
    }
    if (pending.isEmpty())
        return UpgradeOutcome::NothingToDo;

    if (!excludedMachine())
        m_dialogs.inform(QStringLiteral("If you use Orvindale On Line (OOL), please stop the "
                                        "OOL Builder service now!"),
                         {}, Dialogs::Icon::Warning);

    progress(QStringLiteral("DataServer EXE"));
    const QString engine = QDir(m_env.programDir).filePath(dataServerProgramFile);
    // When the program's folder has no such file, or the shared folder is unset or not writable,
    // the copy is skipped and the upgrade goes on.
    if (QFileInfo::exists(engine) && writableFolder(m_g.gEXEPath)) {
        const QString target = QDir(m_g.gEXEPath).filePath(dataServerProgramFile);
        // A shared folder is recognised by already holding the file. If it does not, the path is
        // taken to be wrong and the run stops, rather than placing a first copy there.
        if (!QFileInfo::exists(target)) {
            m_dialogs.inform(QStringLiteral("Could not find dataserver EXE Destination! "
                                            "dataserver EXE Not copied!"),
                             {}, Dialogs::Icon::Critical);
            return fail(QString());
        }
        // The times are compared for difference, not for age, so a shared file that is newer than
        // the program's own is replaced too.
        if (QFileInfo(engine).lastModified() != QFileInfo(target).lastModified()) {
            // The script is copied only after the data server has been, and its absence beside the
            // program counts as success.
            const QString script = QDir(m_env.programDir).filePath(kLabelScript);
            const bool copied = copyOver(engine, target)
                                && (!QFileInfo::exists(script)
                                    || copyOver(script, QDir(m_g.gEXEPath).filePath(kLabelScript)));
            if (!copied) {
                m_dialogs.inform(QStringLiteral("The file %1 will need to be manually copied to "
                                                "%2 and then restart quivconsole to finish the "
                                                "update!")
                                     .arg(dataServerProgramFile, m_g.gEXEPath),
                                 {}, Dialogs::Icon::Critical);
                if (m_env.unloadSplash)
                    m_env.unloadSplash();
                return UpgradeOutcome::Failed;
            }
        }
    }

    // New server objects replace those held in the globals; the loop below points the data server
    // at one connection after another.
    m_g.gSysServer = std::make_unique<clsSYSServer>();
    m_g.gDataServer = std::make_unique<clsDataServer>();
    m_g.gDataServer->setDialogs(&m_dialogs);
    try {
        m_g.gSysServer->OpenCon_SYS();
    } catch (const DataServerError &) {
        // Nothing below needs it; start-up opens its own when the program runs on.
    }

    // Whether this folder exists decides in the loop between the test of the database connection
    // and the copying of report files.
    const QString masterDir = QDir(m_env.programDir).filePath(masterFile);
    for (const Pending &row : pending) {
        m_connectionLine = row.name + QStringLiteral(" updating from ") + row.stamp;
        // The globals follow the loop: gSysID and both connection strings are overwritten for each
        // row and afterwards belong to the last one handled.
        m_g.gSysID = row.sysID;
        QString businessConnect;
        try {
            m_g.gDataServer->Set_SysID(row.sysID);
            m_g.gDataServer->OpenCon_Data();
            businessConnect = m_g.gDataServer->Connect_String();
            m_g.gConnectData = businessConnect;
            m_g.gConnectDataAdmin = m_g.gDataServer->businessConnectString();
        } catch (const DataServerError &e) {
            return fail(e.description(), e.number());
        }

        // Clients still signed in would work against a changing database.
        try {
            // The question is asked only if tblUsage has a row, and the rows are deleted only on a
            // yes. This connection is its own and closes with the block, before the upgrade opens
            // another.
            PgConnection business;
            business.open(businessConnect, kReportTimeout);
            if (!business.query(QStringLiteral("SELECT 1 FROM tblUsage LIMIT 1")).eof()
                && m_dialogs.askYesNo(QStringLiteral("Users are still signed in to %1. Has "
                                                     "everyone signed off?")
                                          .arg(row.name)))
                business.execute(QStringLiteral("DELETE FROM tblUsage"));
        } catch (const DataServerError &e) {
            // A database without its usage table yet has nobody signed in to ask about.
            qInfo().noquote() << "signed-in users of" << row.name << "passed over:" << e.display();
        }

        if (QFileInfo::exists(masterDir)) {
            progress(QStringLiteral("Database"));
            try {
                // Opened only to prove that the database can be reached, before client files are
                // replaced in the shared folder.
                PgConnection test;
                test.open(businessConnect, 0);
            } catch (const DataServerError &e) {
                m_dialogs.inform(numberedText(e, QStringLiteral(" - ")), {},
                                 Dialogs::Icon::Warning);
                m_dialogs.inform(QStringLiteral("Could not make a ado connection live database!"),
                                 {}, Dialogs::Icon::Warning);
                m_dialogs.inform(QStringLiteral("Could not update the database!"), {},
                                 Dialogs::Icon::Critical);
                return fail(e.description(), e.number());
            }
        } else {
            progress(QStringLiteral("Reports"));
            if (!copyReports())
                return fail(QString());
        }

        progress(QStringLiteral("Client EXE"));
        // Returns no result: a client file that could not be copied does not keep the databases
        // from being upgraded.
        copyClientFiles(clientProgramFile);

        schema::UpgradeReport report;
        try {
            report = upgradeConnectionDatabases(row.sysID, businessConnect, masterDir);
        } catch (const UpgradeFailure &f) {
            // The failure carries the step it arose in, which fail() then shows.
            m_step = f.step;
            return fail(f.description, f.number);
        }
        // Reached only after the databases are upgraded and the stamp is written, so neither of
        // these two calls can cause the connection to be upgraded again.
        tellLeftOut(report);
        sendUpdateReport(businessConnect);
    }

    m_dialogs.inform(QStringLiteral("Update complete!"), {}, Dialogs::Icon::Warning);
    if (m_env.unloadSplash)
        m_env.unloadSplash();
    return UpgradeOutcome::Upgraded;
}

// Sorts the active, stamped connections into those behind this program and those ahead of it; one
// with an equal version goes into neither list. With the program at 5.2, a stamp of 5.1 is pending
// and 5.3 is newer. Rows with no version are left out by the query.
void UpgradeDriver::readPending(QList<Pending> &pending, QStringList &newer)
{
    // The method runs twice in one upgrade, so the second reading has to replace the first, not
    // add to it.
    pending.clear();
    newer.clear();
    const Recordset rows =
        openShared(m_g.gConnectSys, 0)
            ->query(
                QStringLiteral("SELECT SysID, ConnectionName, CurrentVersion FROM tblSystem1 "
                               "WHERE Inactive = 0 AND CurrentVersion IS NOT NULL ORDER BY SysID"));
    for (int i = 0; i < rows.RecordCount(); ++i) {
        const Pending p{long(rows.value(i, 0).toLong()), rows.value(i, 1).toString(),
                        rows.value(i, 2).toString()};
        const int order = compareVersions(p.stamp, m_env.version);
        if (order > 0)
            newer.append(QStringLiteral("%1 (%2)").arg(p.name, p.stamp));
        else if (order < 0)
            pending.append(p);
    }
}

// Gives false, which stops the run, only when the writable target folder holds no report yet.
// Having no reports to copy, or no writable folder, counts as done.
bool UpgradeDriver::copyReports()
{
    // Report files travel with the program when there is no query-tool seed folder beside it;
    // they are copied, the program's folder being read-only.
    const QDir program(m_env.programDir);
    const QStringList reports = program.entryList({QStringLiteral("*.rpt")}, QDir::Files);
    if (reports.isEmpty() || !writableFolder(m_g.gReportsPathAdmin))
        return true;
    const QDir target(m_g.gReportsPathAdmin);
    // As with the program files, the destination must already hold files of this kind to be
    // accepted as the right folder.
    if (target.entryList({QStringLiteral("*.rpt")}, QDir::Files).isEmpty()) {
        m_dialogs.inform(QStringLiteral("Cannot find reports destination! Reports not copied!"), {},
                         Dialogs::Icon::Critical);
        return false;
    }
    // The label script goes to the front of the list. The loop ends at the first file that fails,
    // so a script that cannot be copied leaves the reports uncopied as well.
    QStringList files = reports;
    if (QFileInfo::exists(program.filePath(kLabelScript)))
        files.prepend(kLabelScript);
    for (const QString &file : files)
        if (!copyOver(program.filePath(file), target.filePath(file)))
            break; // the rest of the step is left; the database step follows
    return true;
}

// Replaces the client and this program in the shared folder, but only where the shared folder
// already has the client. A missing destination is shown to the user and does not fail the
// upgrade.
void UpgradeDriver::copyClientFiles(const QString &clientProgramFile)
{
    const QDir program(m_env.programDir);
    if (!QFileInfo::exists(program.filePath(clientProgramFile)) || !writableFolder(m_g.gEXEPath))
        return;
    const QDir shared(m_g.gEXEPath);
    if (!QFileInfo::exists(shared.filePath(clientProgramFile))) {
        m_dialogs.inform(QStringLiteral("Could not find client EXE Destination! client EXE Not "
                                        "copied!"),
                         {}, Dialogs::Icon::Critical);
        return;
    }
    // Run from the shared folder itself: nothing to copy onto itself.
    if (QFileInfo(program.filePath(clientProgramFile)).canonicalFilePath()
        == QFileInfo(shared.filePath(clientProgramFile)).canonicalFilePath())
        return;
    // The running program's real file name is used, so a renamed executable is still found. The
    // path can only be asked for while an application object exists; the fixed name serves
    // otherwise.
    QString self = QStringLiteral("quivconsole");
    if (QCoreApplication::instance())
        self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (const QString &file : {clientProgramFile, self})
        if (QFileInfo::exists(program.filePath(file)))
            copyOver(program.filePath(file), shared.filePath(file)); // a failure is passed over
}

// Shows what an otherwise successful upgrade could not do or had to change, one message per kind,
// and stays silent for the empty ones. It has no effect on the outcome.
void UpgradeDriver::tellLeftOut(const schema::UpgradeReport &report)
{
    if (!report.siteScriptFailure.isEmpty())
        m_dialogs.inform(report.siteScriptFailure, routines::kSiteScriptTitle,
                         Dialogs::Icon::Critical);
    for (const QString &notice : report.notices)
        m_dialogs.inform(notice, kProgramTitle, Dialogs::Icon::None);
    if (!report.routineFailures.isEmpty())
        m_dialogs.inform(QStringLiteral("These routines could not be created; the next update "
                                        "tries again:\n")
                             + report.routineFailures.join(QLatin1Char('\n')),
                         kProgramTitle, Dialogs::Icon::Warning);
    // Rows the site knows by their numbers and codes: the administrator hears of each change.
    if (!report.changes.isEmpty())
        m_dialogs.inform(QStringLiteral("Some rows shared a number or a code, or a UPC and day "
                                        "of an active recall, which must be unique. The update "
                                        "changed these rows and lost none:\n")
                             + report.changes.join(QLatin1Char('\n')),
                         kProgramTitle, Dialogs::Icon::Information);
}

// Runs the database steps of one connection in a fixed order: business schema, query catalogue,
// side views, system schema, home folders, version stamp. Database errors and reports that are not
// ok leave as UpgradeFailure, and because the stamp comes last, a failure on the way leaves the
// connection pending.
schema::UpgradeReport UpgradeDriver::upgradeConnectionDatabases(long sysID,
                                                                const QString &businessConnect,
                                                                const QString &masterDir)
{
    progress(QStringLiteral("System/Current Version"));
    // Both helpers read m_step when they are called, not when they are defined.
    auto failure = [this](const DataServerError &e) {
        return UpgradeFailure{m_step, e.number(), e.description()};
    };
    auto reportFailure = [this](const schema::UpgradeReport &r) {
        return UpgradeFailure{m_step, err::StatementFailed, r.describe()};
    };

    schema::UpgradeOptions options;
    options.masterFileName = masterDir;
    // The two program folders in the options differ: this one is what donorListFolder() makes of
    // the path, while the routines below get the folder as it is.
    options.programDir = donorListFolder(m_env.programDir);
    options.routines.sysID = sysID;
    options.routines.upgradeDate = QDate::currentDate();
    options.routines.programDir = m_env.programDir;
    // The default in the options stays in force when the system connection string names no schema.
    const QString systemSchema = ConnectionString(m_g.gConnectSys).schema();
    if (!systemSchema.isEmpty())
        options.routines.systemSchema = systemSchema;
    // These texts go to the splash only and leave m_step alone, so an error in a schema step is
    // still reported under System/Current Version.
    options.progress = [this](const QString &text) {
        if (m_env.splashProgress)
            m_env.splashProgress(m_connectionLine, text);
    };

    schema::UpgradeReport report;
    try {
        PgConnection business;
        business.open(businessConnect, 0);
        report = m_steps.business(business, options, m_g.gDataServer.get());
        // Stops before the catalogue and the views are touched, as both build on the upgraded
        // business tables.
        if (!report.ok)
            throw reportFailure(report);
        if (m_steps.queryMetadata)
            m_steps.queryMetadata(business, masterDir);
        CreateSideViews(business, businessConnect);
        business.close();

        PgConnection sys;
        sys.open(m_g.gConnectSys, 0);
        const schema::UpgradeReport systemReport = m_steps.system(sys, options);
        if (!systemReport.ok)
            throw reportFailure(systemReport);
        // The notices join the business report, so tellLeftOut() shows them with the others.
        report.notices += correctHomeFolders(sys, sysID, m_settings.sharedFolders);
        // Stamped only now: a failed or interrupted run is repeated at the next start.
        sys.execute(QStringLiteral("UPDATE tblSystem1 SET CurrentVersion = $1 WHERE SysID = $2"),
                    {m_env.version, qint64(sysID)});
    } catch (const DataServerError &e) {
        throw failure(e);
    }
    return report;
}

// Sends nothing unless the setting is on, a host is given, the machine is not excluded and there
// is a callback to open the address. Database errors are only logged, as the upgrade is already
// complete by now.
void UpgradeDriver::sendUpdateReport(const QString &businessConnect)
{
    if (!m_settings.sendUpdateReport || m_settings.updateReportHost.isEmpty() || excludedMachine()
        || !m_env.openUrl)
        return;
    QString company = QStringLiteral("**Not Found");
    QString sqlVer;
    try {
        PgConnection business;
        business.open(businessConnect, kReportTimeout);
        // The inner try keeps a failure to read the name from also costing the server version,
        // which is queried next on the same connection.
        try {
            const Recordset fb = business.query(QStringLiteral("SELECT Name FROM tblFoodBank"));
            // A bare ampersand would end the Company parameter in the address, so "Bread & Soup"
            // is sent as "Bread %26 Soup".
            if (!fb.eof())
                company = fb.Fields(0).toString().replace(QLatin1Char('&'), QStringLiteral("%26"));
        } catch (const DataServerError &e) {
            // The report names the site "**Not Found".
            qInfo().noquote() << "update report: site name passed over:" << e.display();
        }
        sqlVer = business
                     .query(QStringLiteral("SELECT 'PostgreSQL ' || current_setting("
                                           "'server_version') AS sqlVer"))
                     .Fields(0)
                     .toString();
    } catch (const DataServerError &e) {
        // The report goes without the server's version.
        qInfo().noquote() << "update report: server version passed over:" << e.display();
    }
    QString server;
    // Cuts the server out of the connection string. In "Data Source=db1;User=x" the key is found
    // at 0, the value starts at 12 and the semicolon stands at 15, which gives the three
    // characters db1. Without a semicolon the value runs to the end; without the key the server
    // stays empty.
    const int at = businessConnect.indexOf(QLatin1String("Data Source="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const int start = at + int(qstrlen("Data Source="));
        const int end = businessConnect.indexOf(QLatin1Char(';'), start);
        server = businessConnect.mid(start, end < 0 ? -1 : end - start);
    }
    // The setting may be a bare host name, which gets https, or an address with its own scheme,
    // which is kept.
    QString host = m_settings.updateReportHost;
    if (!host.contains(QLatin1String("://")))
        host.prepend(QStringLiteral("https://"));
    // The path added below begins with a slash, so slashes at the end of the host are removed to
    // avoid doubling it.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    m_env.openUrl(host + QStringLiteral("/trackupdate.php?Package=Orvindale&Version=")
                  + m_env.version + QStringLiteral("&ComputerName=") + m_computerName
                  + QStringLiteral("&Company=") + company + QStringLiteral("&SQLVer=") + sqlVer
                  + QStringLiteral("&SQLServer=") + server);
}

} // namespace quiv::console
