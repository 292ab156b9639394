#pragma once

#include "database/routines/Creators.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quiv {
class PgConnection;
class clsDataServer;
} // namespace quiv

namespace quiv::schema {

// Outcome of one database upgrade. A failed stage names itself and the statement that failed;
// the caller must not stamp the version then. Routines that could not be created do not stop
// the upgrade: they are listed, and made again by the next one.
struct UpgradeReport
{
    bool ok = true;
    QString stage;               // the stage that failed
    QString statement;           // its failing statement
    QString error;               // the database's message
    QStringList routineFailures; // routines that could not be created
    QStringList conversions;     // one-time conversions that ran in this upgrade
    QStringList warnings;        // steps that may fail without stopping the upgrade, and did
    QStringList notices;         // what the upgrade left out on purpose, told as it stands
    QStringList changes;         // rows changed so that a key could be made unique, one a line
    QString siteScriptFailure;   // the site script's message when it did not run to its end
    QString describe() const;
};

struct UpgradeOptions
{
    QString masterFileName = QStringLiteral("QUIVMaster.mdb");
    QString programDir; // the administration program's folder (FADonorIDs.txt etc.)
    routines::RoutineContext routines;
    // Credentials the site may give the upgrade as its settings ("quivconsole", "Upgrade",
    // "WebUpdatePassword" / "ConversionPassword"); none is built in.
    QString webUpdateLogin = QStringLiteral("owwupdate");
    QString webUpdatePassword; // the upgrade's setting; none: the site's own (see PortalLogin.h)
    QString conversionPassword; // the upgrade's setting; none: users without one get none
    std::function<void(const QString &)> progress; // splash text, may be empty
    // For tests, with the stage's name: beforeStage is called before a stage begins, outside
    // any transaction; stageHook at its end, inside its transaction, and raising fails the stage.
    std::function<void(const QString &)> beforeStage;
    std::function<void(const QString &)> stageHook;
};

// modUpgradeTables.UpgradeBusinessDatabase: brings one business schema (the connection's
// search_path) to the program's shape. `dataServer` is the program's data server opened on the
// same business database (for reference numbers), may be null in tests.
UpgradeReport UpgradeBusinessDatabase(PgConnection &business, const UpgradeOptions &options,
                                      clsDataServer *dataServer = nullptr);

// The system database's upgrade: tables, menu catalogue, procGetPermission, password hashes.
UpgradeReport UpgradeSystemDatabase(PgConnection &system, const UpgradeOptions &options);

} // namespace quiv::schema
