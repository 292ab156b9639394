#pragma once

#include "dataserver/DataServerError.h"
#include "desk/shell/Globals.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quiv {
class Dialogs;
}

namespace quiv::desk {

// The program's title: caption of message boxes, application name of its own settings.
inline const QString kProgramTitle = QStringLiteral("quivdesk");
// The updater that puts a new quivdesk in place, beside the program.
inline const QString kUpdaterProgram = QStringLiteral("quivupdater");
// The client's file in the shared program folder.
inline const QString kClientProgram = QStringLiteral("quivdesk");
// The shared connection file on the server: "\\<server>\zarn\OrvindaleSvr\quivconsole.ini".
inline const QString kServerConnectionFile = QStringLiteral("zarn/OrvindaleSvr/quivconsole.ini");

// Where start-up finds its files and how it reaches its windows and other programs; tests
// replace the parts.
struct StartEnv
{
    QString programDir; // the updater lies here, and a connection file in a build tree
    QString revision;   // this program's revision text
    std::function<void()> showSplash;
    std::function<void()> showSignIn;
    std::function<void()> processEvents; // lets the splash paint between long steps
    // Starts a program without waiting for it; false when it could not be started.
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    // The package that installed a file, empty when none did (a build of the user's own).
    std::function<QString(const QString &path)> packageOwner;

    static StartEnv standard();
};

enum class StartResult {
    SignIn,     // the sign-in window is open; the program runs on
    EndProgram, // a refusal or failure was shown (or the updater started): the program ends
};

// modMain.Main after its single-instance test (main() holds that guard for the program's life,
// and a second copy ends before any window shows): server name, system connection, the
// data-server objects, the revision check and self-update (a program older than the database
// hands over to the updater; a newer one is refused until quivconsole upgrades the database),
// the settings row and LoginsDisabled, then the sign-in window. The report server's check waits
// until that window shows (checkReportsWhenSignInShows).
StartResult Main(Globals &g, Dialogs &dialogs, const StartEnv &env, const QString &commandLine);

// For main(), within the ConnectionScope of start-up, before the window system starts: opens
// start-up's two sessions on a worker (clsDataServer::openAhead) and reads ahead over them what
// Main and the sign-in window read first: the food bank row, whether logins are disabled, the
// warehouses and the connection records.
void openSessionsAhead();

// The report server's look at the connection record: its report folder, or why it failed (a
// session that would not open, a report name or folder missing). It opens a session of its own
// and touches nothing else, so any thread may run it.
struct ReportCheck
{
    QString reportsPath;
    std::optional<DataServerError> failure;
};
ReportCheck checkReports();
// On the window's thread: the report folder taken while nobody has signed in yet (a sign-in
// sets its own), or the failure shown as start-up shows its failures; EndProgram then.
StartResult takeReportCheck(Globals &g, Dialogs &dialogs, const ReportCheck &check);
// Runs checkReports on a worker once the sign-in window is up, then takeReportCheck; a failure
// ends the program.
void checkReportsWhenSignInShows(Globals &g, Dialogs &dialogs);

// The path of `file` in the shared program folder, whether or not the folder ends with a slash.
QString sharedFile(const QString &storedPath, const QString &file);

// A connection of the site's record moved to `server` when it names the server of the failed
// system connection (the record's other settings stay); empty when it names another server.
QString movedToServer(const QString &recordConnect, const QString &failed, const QString &server);

} // namespace quiv::desk
