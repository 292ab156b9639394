#pragma once

#include "console/upgrade/SitePaths.h"

#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;

namespace quiv::console {

// The first run of a new site (`quivconsole --first-run`, used by ./quiv run): with an empty
// database it creates the system and business schemas through the upgrades, one connection
// record for them stamped with the program's version, the first warehouse with its first
// location, and the first administrator, whose default warehouse it is. Every step looks for
// its work first, so a run that was interrupted is finished by the next one; two at once make
// one site. A site that has its administrator is left alone.
class FirstRun
{
public:
    struct Options
    {
        QString programDir; // the program's files; quivconsole.ini here, or see connectionFile
        QString businessSchema = QStringLiteral("quivdata");
        QString masterDir; // query-tool seed folder
        // The connection record's report and shared program folders: under siteFolder when
        // the site names one; else the shared data folders of an installed program
        // (sharedFolders); else, for a build of the user's own, under dataDir.
        QString siteFolder;
        SiteFolders sharedFolders;
        QString dataDir;
        // Asks on the terminal; null when nobody is there to answer (then the warehouse gets its
        // default name and the administrator is "admin" with a random password that is
        // printed once and must be changed at sign-in).
        std::function<QString(const QString &prompt, bool secret)> ask;
    };

    static inline const QString kDefaultWarehouse = QStringLiteral("Main Warehouse");
    static inline const QString kDefaultAdministrator = QStringLiteral("admin");
    // The pallet counter of a new site: the last number given out before the first pallet.
    static constexpr long kFirstPalletCounter = 100000;

    explicit FirstRun(Options options);

    // 0 when the site is ready (created now or before), 1 after a failure written to `err`.
    int run(QTextStream &out, QTextStream &err);

    // A password for the printed-once case: 16 characters without look-alikes.
    static QString randomPassword();
    // The terminal's answer to a prompt, without echo when secret; empty without a terminal.
    static QString askTerminal(const QString &prompt, bool secret);

private:
    Options m_options;
};

// The command-line entry: `quivconsole --first-run [--site-folder FOLDER]`; `arguments` are
// those after --first-run. FOLDER is a folder every workstation reaches by the same path.
int runFirstRun(const QStringList &arguments = {});

} // namespace quiv::console
