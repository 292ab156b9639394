/*
 * Runs the start sequence up to the sign-in window. Main takes the current system ID from the
 * settings, has OpenSystemDatabase fill the connection strings and folders in the shared Globals,
 * lets the upgrade driver run, and then opens the system and business connections. The order
 * matters, because each step reads Globals fields that an earlier one set. Failures up to the
 * system connection end the program with a message or note; a business connection that fails to
 * open is just journalled. OpenAhead reads the same connection file beforehand to get the sessions
 * opening early.
 */
#include "console/startup/modMain.h"

#include "console/core/Program.h"
#include "console/maintenance/modExecuteFile.h"
#include "console/startup/modConnect.h"
#include "console/upgrade/SystemDatabase.h"
#include "console/upgrade/modUpgrades.h"
#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SharedConnections.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Settings.h"
#include "platform/ui/CommandGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace quiv::console {
namespace {

QString textOrEmpty(const Recordset &r, const char *column)
{
    return r.Fields(QLatin1String(column)).toString();
}

// The first line of the connection file; empty with `error` set when it cannot be read.
QString connectionLine(const QString &path, QString *error = nullptr)
{
    QFile ini(path);
    if (!ini.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = ini.errorString();
        return {};
    }
    // Just the first line counts, and trimming drops its line end. A blank first line therefore
    // gives an empty result without an error, which is how OpenSystemDatabase tells an empty file
    // (62) from an unreadable one (53).
    return QString::fromUtf8(ini.readLine()).trimmed();
}

} // namespace

void OpenAhead(const QString &programDir)
{
    const QString line = connectionLine(paths::connectionFile(programDir));
    // No error pointer was passed, so an unreadable file and a blank line look alike here and both
    // simply skip the early opening.
    if (!line.isEmpty())
        clsDataServer::openAhead(line, {}, true);
}

bool OpenSystemDatabase(Globals &g, Dialogs &dialogs, const QString &programDir)
{
    // Steps 1-2: the connection file. Its failures end the program before SYSDBPath is touched.
    // An installed program has none beside it: the user's or the workstation's takes its place.
    const QString path = paths::connectionFile(programDir);
    QString error;
    const QString line = connectionLine(path, &error);
    // The error text is tested before the line, because an unreadable file also returns an empty
    // line and would otherwise be reported as holding no connection string.
    if (!error.isEmpty()) {
        dialogs.inform(QStringLiteral("53 - File not found: %1 (%2)").arg(path, error),
                       kProgramTitle, Dialogs::Icon::Critical);
        return false;
    }
    if (line.isEmpty()) {
        dialogs.inform(QStringLiteral("62 - Input past end of file: %1 holds no connection "
                                      "string")
                           .arg(path),
                       kProgramTitle, Dialogs::Icon::Critical);
        return false;
    }
    // Set before the connection is tried, so both the global and the saved SYSDBPath keep this
    // string even when the open below fails.
    g.gConnectSys = line;
    settings::saveSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                          QStringLiteral("SYSDBPath"), g.gConnectSys);

    try {
        const std::shared_ptr<PgConnection> sys = openShared(g.gConnectSys, 0);
        // The check has to come before the row is read, since it can add columns to tblSystem1 and
        // fill in values such as CustomReportsPath.
        CheckSystemDatabase(g.gConnectSys);
        const Recordset row = sys->query(
            QStringLiteral("SELECT * FROM tblSystem1 WHERE SysID = $1"), {qint64(g.gSysID)});
        // The ID comes from the user's settings and may name a record that is not there; the throw
        // sends this case through the same message as a database failure.
        if (row.eof())
            throw DataServerError(err::NoCurrentRecord, kProgramTitle,
                                  QStringLiteral("No current record (connection %1 is not in "
                                                 "tblSystem1)")
                                      .arg(g.gSysID));
        // The three columns are joined with semicolons into one connection string, in the order
        // FileDSNPath, DBPath, Provider; the system string is passed along as the source of the
        // user.
        g.gConnectDataAdmin = ConnectionString::withUserOf(
            textOrEmpty(row, "FileDSNPath") + QLatin1Char(';') + textOrEmpty(row, "DBPath")
                + QLatin1Char(';') + textOrEmpty(row, "Provider"),
            g.gConnectSys);
        g.gReportsPathAdmin = textOrEmpty(row, "ReportsPath");
        g.gEXEPath = textOrEmpty(row, "EXEPath");
    } catch (const DataServerError &e) {
        dialogs.inform(QStringLiteral("Main: %1 '%2'\nOpen SYSTEM Database")
                           .arg(e.number())
                           .arg(e.description()),
                       kProgramTitle, Dialogs::Icon::None);
        return false;
    }
    return true;
}

StartResult Main(Globals &g, Dialogs &dialogs, const StartEnv &env, const QString &commandLine)
{
    if (env.showSplash)
        env.showSplash();

    try {
        // Must precede OpenSystemDatabase, which looks up the tblSystem1 row by g.gSysID.
        g.gSysID = GetCurrentSystemID(QStringLiteral("Default"));
    } catch (const DataServerError &e) {
        dialogs.inform(numberedText(e, QStringLiteral(" - ")), kProgramTitle,
                       Dialogs::Icon::Critical);
        return StartResult::EndProgram;
    }

    if (!OpenSystemDatabase(g, dialogs, env.programDir))
        return StartResult::EndProgram;

    UpgradeDriver driver(g, dialogs, env);
    // NothingToDo is the one outcome that goes on to the sign-in. The other three leave a note, if
    // the environment takes notes, and end the program before any session object is created in
    // Globals.
    switch (driver.UpgradeConnections(QStringLiteral("quivdesk"), QStringLiteral("querytool"),
                                      QStringLiteral("quivengine"))) {
    case UpgradeOutcome::NothingToDo:
        break;
    case UpgradeOutcome::Upgraded:
        if (env.note)
            env.note(QStringLiteral("quivconsole updated the databases to version %1 and "
                                    "ended; start it again to sign in.")
                         .arg(env.version));
        return StartResult::EndProgram;
    case UpgradeOutcome::Failed:
        if (env.note)
            env.note(QStringLiteral("quivconsole could not update the databases and ended; "
                                    "the update is tried again at its next start."));
        return StartResult::EndProgram;
    case UpgradeOutcome::Refused:
        if (env.note)
            env.note(QStringLiteral("quivconsole ended: a newer version updated the "
                                    "databases."));
        return StartResult::EndProgram;
    }

    g.gSysServer = std::make_unique<clsSYSServer>();
    try {
        g.gSysServer->OpenCon_SYS();
    } catch (const DataServerError &e) {
        dialogs.inform(numberedText(e, QStringLiteral(" - ")), kProgramTitle,
                       Dialogs::Icon::Critical);
        return StartResult::EndProgram;
    }

    // From here a failing step is passed over: the sign-in window opens in any case.
    g.gDataServer = std::make_unique<clsDataServer>();
    g.gDataServer->setDialogs(&dialogs);
    // Cleared first so that a failed open leaves an empty string here and not one from before; it
    // is filled only once OpenCon_Data has returned.
    g.gConnectData.clear();
    try {
        g.gDataServer->OpenCon_Data();
        g.gConnectData = g.gDataServer->Connect_String();
    } catch (const DataServerError &e) {
        // The sign-in opens its own connection and says what stops it.
        ui::journal(QStringLiteral("quivconsole start: business connection not opened: ")
                    + e.display());
    }
    g.gAllowCodeDelete = false;

    // The comparison is exact, including case. The server object exists at this point even when
    // its connection could not be opened, so the dereference is valid; this mode ends before the
    // Letters folder and the sign-in window.
    if (commandLine == QLatin1String("ExecuteFile")) {
        ExecuteTextFile(*g.gDataServer, dialogs, env.programDir);
        return StartResult::EndProgram;
    }

    // The letters folder of the shared program folder, when there is one to write to.
    if (!g.gEXEPath.isEmpty() && QFileInfo(g.gEXEPath).isDir()
        && QFileInfo(g.gEXEPath).isWritable())
        QDir().mkpath(QDir(g.gEXEPath).filePath(QStringLiteral("Letters")));

    if (env.showSignIn)
        env.showSignIn();
    return StartResult::SignIn;
}

} // namespace quiv::console
