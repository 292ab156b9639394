#pragma once

#include "console/core/Globals.h"
#include "console/core/StartEnv.h"
#include "console/upgrade/SitePaths.h"
#include "database/schema/Upgrade.h"
#include "dataserver/ServersFwd.h"
#include "platform/startup/ProgramVersion.h"

#include <QString>

#include <functional>

namespace quiv::console {

using quiv::compareVersions;

// modUpgrades.GetComputerName: the machine's host name, empty when unknown.
QString GetComputerName();

// Settings of the upgrade driver (application "quivconsole", section "Settings").
struct UpgradeSettings
{
    // The update report goes to the maker's page only when the site allows it.
    bool sendUpdateReport = false; // "SendUpdateReport", "1" to allow; default off
    QString updateReportHost;      // "UpdateReportHost", e.g. https://updates.example.org
    QString excludedMachinePrefix; // "ExcludedMachinePrefix": the maker's own machines
    // The folders that replace a connection record's folders in one account's home; none for
    // a build of the user's own, whose site is its own.
    SiteFolders sharedFolders;

    static UpgradeSettings load();
};

// A failed step of one connection's upgrade, as the failure report shows it.
struct UpgradeFailure
{
    QString step;
    long number = 0;
    QString description;
};

// The upgrades themselves; tests replace them.
struct UpgradeSteps
{
    std::function<schema::UpgradeReport(PgConnection &, const schema::UpgradeOptions &,
                                        clsDataServer *)>
        business = schema::UpgradeBusinessDatabase;
    std::function<schema::UpgradeReport(PgConnection &, const schema::UpgradeOptions &)> system =
        schema::UpgradeSystemDatabase;
    std::function<void(PgConnection &, const QString &masterDir)> queryMetadata;
    UpgradeSteps();
};

enum class UpgradeOutcome {
    NothingToDo, // start-up goes on
    Upgraded,    // "Update complete!" shown: the program ends
    Failed,      // failure shown: the program ends, the failing connection keeps its stamp
    Refused,     // a database is stamped by a newer program: nothing changed, the program ends
};

// modUpgrades.UpgradeConnections: brings every active connection whose stamp differs from the
// program's version up to it. `masterFile` names the folder of query-tool seed files beside the
// program (in place of the master Access file).
class UpgradeDriver
{
public:
    UpgradeDriver(Globals &g, Dialogs &dialogs, const StartEnv &env,
                  UpgradeSettings settings = UpgradeSettings::load(), UpgradeSteps steps = {});

    UpgradeOutcome UpgradeConnections(const QString &clientProgramFile, const QString &masterFile,
                                      const QString &dataServerProgramFile);

    // The database part of one connection's upgrade: business database, query-tool metadata,
    // side views, system database, stamp. The first run of a new site uses it too. Raises
    // UpgradeFailure with the step's name; returns the business upgrade's report, which lists
    // what it left out (routines that failed, views skipped).
    schema::UpgradeReport upgradeConnectionDatabases(long sysID, const QString &businessConnect,
                                                     const QString &masterDir);

    void setComputerName(const QString &name) { m_computerName = name; }

private:
    struct Pending
    {
        long sysID;
        QString name;
        QString stamp;
    };
    // The active connections whose stamp is older than the program, and those stamped newer.
    void readPending(QList<Pending> &pending, QStringList &newer);
    void progress(const QString &step);
    // Shows what an upgrade left out and the rows it changed; the upgrade went on.
    void tellLeftOut(const schema::UpgradeReport &report);
    bool excludedMachine() const;
    bool copyReports();
    void copyClientFiles(const QString &clientProgramFile);
    void sendUpdateReport(const QString &businessConnect);
    UpgradeOutcome fail(const QString &description, long number = 0);

    Globals &m_g;
    Dialogs &m_dialogs;
    const StartEnv &m_env;
    UpgradeSettings m_settings;
    UpgradeSteps m_steps;
    QString m_computerName;
    QString m_step;
    QString m_connectionLine;
};

} // namespace quiv::console
