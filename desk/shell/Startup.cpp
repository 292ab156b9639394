#include "desk/shell/Startup.h"

#include "dataserver/ConnectionSecurity.h"
#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "desk/shell/LoginQueries.h"
#include "desk/updater/UpdateLogic.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Settings.h"
#include "platform/startup/ProgramEnd.h"
#include "platform/startup/ProgramVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <memory>

namespace quiv::desk {

QString movedToServer(const QString &recordConnect, const QString &failed, const QString &server)
{
    const auto hostOf = [](const QString &text) {
        for (const auto &[key, value] : ConnectionString(text).libpqParams(0))
            if (key == "host")
                return QString::fromUtf8(value).trimmed();
        return QString();
    };
    const QString was = hostOf(failed);
    if (recordConnect.trimmed().isEmpty() || was.isEmpty()
        || hostOf(recordConnect).compare(was, Qt::CaseInsensitive) != 0)
        return {};
    return ConnectionString::withServer(recordConnect, server);
}

namespace {

const QString kDataServerApp = QStringLiteral("QUIVDataServer");
const QString kSettings = QStringLiteral("Settings");
const QString kSysDBPath = QStringLiteral("SYSDBPath");

const QString kProduct = QStringLiteral("Dazi Dive Rirurada");

const QString kFoodBankRow = QStringLiteral("SELECT * FROM tblFoodBank");
// Only the first connection record decides, in key order.
const QString kLoginsDisabled =
    QStringLiteral("SELECT LoginsDisabled FROM tblSystem1 ORDER BY SysID LIMIT 1");

QString storedConnectString()
{
    return settings::getSetting(kDataServerApp, kSettings, kSysDBPath);
}

// First line of a connection file; empty when there is none.
QString firstLine(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}

// The stand-in for the original's local connection offer: this machine's server name typed by
// the user, in place of the server of the connection that failed. Every other setting of that
// connection (TLS mode, CA, user, port, catalog) stays, so the new one is checked as the old one
// was. Only a plain host name is taken.
bool storeLocalConnection(Dialogs &dialogs, const QString &failed, long sysID)
{
    const QString server =
        dialogs
            .input(QStringLiteral("Enter the server name"), QStringLiteral("Run DataServer Local"))
            .trimmed();
    if (paths::serverPath(server, {}).isEmpty())
        return false;
    const QString local = ConnectionString::withServer(failed, server);
    settings::saveSetting(kDataServerApp, kSettings, kSysDBPath, local);
    // The site's record names the business database by the same server: it moves too, or the
    // next start fails on it and asks again.
    QString notMoved;
    try {
        const auto sys = PgConnection::connect(local, 10);
        const Recordset record = sys->query(
            QStringLiteral("SELECT FileDSNPath, ClientFileDSNPath FROM tblSystem1 WHERE SysID = $1"),
            {qint64(sysID)});
        if (!record.eof()) {
            const QString business = movedToServer(record.Fields(0).toString(), failed, server);
            const QString client = movedToServer(record.Fields(1).toString(), failed, server);
            if (!business.isEmpty() || !client.isEmpty())
                sys->execute(QStringLiteral("UPDATE tblSystem1 SET FileDSNPath = COALESCE($2, "
                                            "FileDSNPath), ClientFileDSNPath = COALESCE($3, "
                                            "ClientFileDSNPath) WHERE SysID = $1"),
                             {qint64(sysID), business.isEmpty() ? Variant::null() : Variant(business),
                              client.isEmpty() ? Variant::null() : Variant(client)});
        }
    } catch (const DataServerError &e) {
        notMoved = e.description();
    }
    if (!notMoved.isEmpty())
        dialogs.inform(QStringLiteral("This workstation now reaches the system database on %1, "
                                      "but the site's connection record could not be changed "
                                      "to it (%2).\nAn administrator sets the server of the "
                                      "record in quivconsole; then start the program again.")
                           .arg(server, notMoved.section(QLatin1Char('\n'), 0, 0)),
                       QStringLiteral("Run DataServer Local"), Dialogs::Icon::Warning);
    return true;
}

// Hands over to the updater with the new program in the shared folder and the site's version;
// the caller ends. A program that a package installed is the package tool's to replace: the
// user is told that it is installed, not copied.
void startSelfUpdate(Globals &g, Dialogs &dialogs, const StartEnv &env, const QString &storedRev)
{
    g.gDataServer.reset();
    const bool packaged =
        env.packageOwner
        && !env.packageOwner(QDir(env.programDir).filePath(kClientProgram)).isEmpty();
    if (packaged)
        dialogs.inform(QStringLiteral("There is a new version of the %1 available (%2). It is "
                                      "installed from the site's packages only where an "
                                      "administrator consents, with the rights to install "
                                      "programs on this computer.\nWait for the message box "
                                      "that tells you whether it was installed.")
                           .arg(kProduct, storedRev),
                       {}, Dialogs::Icon::Critical);
    else
        dialogs.inform(QStringLiteral("There is a new version of the %1 available and it will be "
                                      "copied to your computer now.\nWait for the message box "
                                      "that tells you to restart the %1!")
                           .arg(kProduct),
                       {}, Dialogs::Icon::Critical);
    const QString updater = QDir(env.programDir).filePath(kUpdaterProgram);
    const bool started =
        env.startDetached
        && env.startDetached(updater, {sharedFile(g.gStoredPath, kClientProgram), storedRev});
    if (!started)
        dialogs.inform(QStringLiteral("The updater %1 could not be started. Please contact "
                                      "technical support!")
                           .arg(updater),
                       {}, Dialogs::Icon::Critical);
}

// A program newer than the database would call what the database does not have yet; taking
// the shared folder's older program in its place would undo the workstation's update.
void refuseNewerProgram(Globals &g, Dialogs &dialogs, const StartEnv &env, const QString &storedRev)
{
    g.gDataServer.reset();
    const QString stamp = storedRev.trimmed().isEmpty()
                              ? QStringLiteral("which has no version yet")
                              : QStringLiteral("version %1").arg(storedRev.trimmed());
    dialogs.inform(QStringLiteral("This workstation's %1 (version %2) is newer than the site's "
                                  "database (%3).\nThe database must be upgraded first: an "
                                  "administrator starts quivconsole of version %2, which "
                                  "upgrades it. Then start the %1 again.")
                       .arg(kProduct, env.revision, stamp),
                   {}, Dialogs::Icon::Critical);
}

// A system database that was reached but lacks the connection record naming the business
// database is what the data server's opening reports as no current record; it is named as such,
// with what the administrator does about it.
bool tellMissingConnectionRecord(const Globals &g, Dialogs &dialogs, const DataServerError &e)
{
    if (e.number() != err::NoCurrentRecord)
        return false;
    dialogs.inform(QStringLiteral("The system database has no connection record %1 (table "
                                  "tblSystem1), which names the business database to use.\nAn "
                                  "administrator sets it up with quivconsole; then start the "
                                  "program again.")
                       .arg(g.gSysID),
                   QStringLiteral("modMain"), Dialogs::Icon::Critical);
    return true;
}

// A data-server failure of start-up: a connection that failed may be offered as a local one,
// anything else is shown as it is. The program ends either way.
StartResult startFailed(Globals &g, Dialogs &dialogs, const DataServerError &e)
{
    // A server that refused a session without TLS was reached: it is not offered as a local one.
    if (isRefusedWithoutTls(e)) {
        dialogs.inform(refusedWithoutTlsText(e), QStringLiteral("modMain"),
                       Dialogs::Icon::Critical);
        return StartResult::EndProgram;
    }
    // A certificate that does not verify is shown as libpq gives it; a local connection, which
    // would not check the server, is not offered in its place.
    if (e.number() == err::ConnectionFailed && !isCertificateFailure(e)
        && dialogs.askYesNo(QStringLiteral("Set to run dataserver locally?"))) {
        storeLocalConnection(dialogs, g.gConnectSys, g.gSysID);
        return StartResult::EndProgram;
    }
    dialogs.inform(numberedText(e, Joiner::Quote), QStringLiteral("modMain"),
                   Dialogs::Icon::Critical);
    return StartResult::EndProgram;
}

} // namespace

StartEnv StartEnv::standard()
{
    StartEnv env;
    env.programDir = paths::programDir();
    env.revision = programVersion();
    env.processEvents = [] { QCoreApplication::processEvents(); };
    env.startDetached = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    env.packageOwner = [](const QString &path) { return updater::DebianPackages().owner(path); };
    return env;
}

QString sharedFile(const QString &storedPath, const QString &file)
{
    if (storedPath.isEmpty() || storedPath.endsWith(QLatin1Char('/'))
        || storedPath.endsWith(QLatin1Char('\\')))
        return storedPath + file;
    return storedPath + QLatin1Char('/') + file;
}

StartResult Main(Globals &g, Dialogs &dialogs, const StartEnv &env, const QString &commandLine)
{
    g.gSysID = 1;
    g.gAutoVoidRunning = false;
    g.gClosing = false;
    if (env.processEvents)
        env.processEvents();
    g.gServerName = commandLine;
    if (env.showSplash)
        env.showSplash();

    try {
        if (g.gServerName == QLatin1String("Single")
            || g.gServerName == QLatin1String("ServerName")) {
            dialogs.inform(QStringLiteral("You have your server name set to '%1'! Please set "
                                          "this on the shortcut for this application!")
                               .arg(g.gServerName),
                           {}, Dialogs::Icon::Warning);
            return StartResult::EndProgram;
        }

        g.gConnectSys = storedConnectString();
        if (g.gConnectSys.isEmpty()) {
            // No server named: the workstation's own connection file, when it has one (an
            // installed client has no server share to read).
            if (g.gServerName.isEmpty()) {
                const QString own = paths::connectionFile(env.programDir);
                if (QFileInfo::exists(own))
                    g.gConnectSys = firstLine(own);
            }
            if (g.gConnectSys.isEmpty()) {
                if (g.gServerName.isEmpty())
                    g.gServerName = dialogs.input(QStringLiteral("Enter the server name"),
                                                  QStringLiteral("Server Name"));
                g.gConnectSys = firstLine(paths::serverPath(g.gServerName, kServerConnectionFile));
            }
            if (!g.gConnectSys.isEmpty())
                settings::saveSetting(kDataServerApp, kSettings, kSysDBPath, g.gConnectSys);
        }
        if (g.gConnectSys.isEmpty()) {
            dialogs.inform(QStringLiteral("You do not have the connection string set for this "
                                          "application! Please contact technical support!"),
                           {}, Dialogs::Icon::Warning);
            return StartResult::EndProgram;
        }

        g.gConnectSys = storedConnectString();
        g.gDataServer = std::make_unique<clsDataServer>();
        g.gDataServer->setDialogs(&dialogs);
        g.gSysServer = std::make_unique<clsSYSServer>();

        try {
            g.gDataServer->OpenCon_Data();
        } catch (const DataServerError &e) {
            if (tellMissingConnectionRecord(g, dialogs, e))
                return StartResult::EndProgram;
            throw;
        }
        const QString storedRev = g.gDataServer->StoredRev();
        g.gStoredPath = g.gDataServer->StoredPath();
        settings::saveSetting(kProgramTitle, kSettings, QStringLiteral("ServerID"), g.gServerName);

        // The same version written another way ("1.0.0", "1.00.0000") is the same version: an
        // update would find nothing newer and come back at every start.
        if (storedRev != env.revision && compareVersions(storedRev, env.revision) != 0) {
            if (compareVersions(storedRev, env.revision) < 0)
                refuseNewerProgram(g, dialogs, env, storedRev);
            else
                startSelfUpdate(g, dialogs, env, storedRev);
            return StartResult::EndProgram;
        }
        if (env.processEvents)
            env.processEvents();

        g.gConnectData = g.gDataServer->Connect_String();
        g.gDataServer->GetRst_Static(kFoodBankRow, g.rstFoodBank);
        if (g.rstFoodBank.eof()) {
            dialogs.inform(QStringLiteral("Cannot find a valid tblFoodbank record"), {},
                           Dialogs::Icon::Critical);
            return StartResult::EndProgram;
        }

        g.gSysServer->OpenCon_SYS();
        g.gConnectSys = g.gSysServer->Connect_String();
        Recordset system;
        g.gSysServer->GetRst_SYS(kLoginsDisabled, system);
        if (!system.eof() && system.Fields(0).toLong() != 0) {
            dialogs.inform(QStringLiteral("Logins are disabled. Try again later."), {},
                           Dialogs::Icon::None);
            return StartResult::EndProgram;
        }
    } catch (const DataServerError &e) {
        return startFailed(g, dialogs, e);
    }

    // The companion files of the original (interop grid, report component, serial-port control,
    // label batch file) are part of this program or of its settings here: nothing to copy.
    if (env.showSignIn)
        env.showSignIn();
    return StartResult::SignIn;
}

void openSessionsAhead()
{
    clsDataServer::openAhead({{kLoginsDisabled, LoginQueries::connectionsStatement()},
                              {kFoodBankRow, LoginQueries::warehousesStatement(false)}});
}

ReportCheck checkReports()
{
    ReportCheck check;
    try {
        clsReportServer reports;
        reports.OpenCon_Rpt();
        check.reportsPath = reports.Reports_Path();
    } catch (const DataServerError &e) {
        check.failure = e;
    }
    return check;
}

StartResult takeReportCheck(Globals &g, Dialogs &dialogs, const ReportCheck &check)
{
    if (check.failure)
        return startFailed(g, dialogs, *check.failure);
    if (g.gUserName.isEmpty())
        g.gReportsPath = check.reportsPath;
    return StartResult::SignIn;
}

void checkReportsWhenSignInShows(Globals &g, Dialogs &dialogs)
{
    auto check = std::make_shared<ReportCheck>();
    QThread *worker = QThread::create([check] { *check = checkReports(); });
    QObject::connect(worker, &QThread::finished, QCoreApplication::instance(),
                     [worker, check, &g, &dialogs] {
                         worker->deleteLater();
                         if (takeReportCheck(g, dialogs, *check) == StartResult::EndProgram)
                             endProgram(1);
                     });
    worker->start();
}

} // namespace quiv::desk
