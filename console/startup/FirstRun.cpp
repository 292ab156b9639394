/*
 * Sets up a new site from the terminal: schemas, system tables, connection record, database
 * upgrade, first warehouse and first administrator. The run takes a lock, reads from the databases
 * what is there already, and does the steps still missing, reading the state again after those
 * that change it. A run broken off halfway can therefore be continued by starting it again. The
 * warehouse, the administrator and the group rights are written in one transaction at the end,
 * after all questions have been answered. Failures are printed to the error stream and give exit
 * code 1; wrong arguments give 2.
 */
#include "console/startup/FirstRun.h"

#include "console/core/Globals.h"
#include "console/core/Program.h"
#include "console/core/StartEnv.h"
#include "console/setup/Warehouses.h"
#include "console/upgrade/SystemDatabase.h"
#include "console/upgrade/modUpgrades.h"
#include "database/schema/UpgradeLock.h"
#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PasswordHash.h"
#include "dataserver/PasswordRules.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace quiv::console {
namespace {

// Nobody answers questions during the first run; its notices go to the terminal.
class TerminalDialogs : public Dialogs
{
public:
    // The stream is held by reference and must outlive this object.
    explicit TerminalDialogs(QTextStream &err) : m_err(err) {}
    // A question raised during the upgrade is answered No at once, and the text printed shows that
    // answer beside it.
    bool askYesNo(const QString &text, const QString &) override
    {
        m_err << text << " (No)\n";
        return false;
    }
    Answer askYesNoCancel(const QString &text, const QString &) override
    {
        m_err << text << " (Cancel)\n";
        return Answer::Cancel;
    }
    void inform(const QString &text, const QString &, Icon) override { m_err << text << '\n'; }
    QString input(const QString &, const QString &, const QString &) override { return {}; }

private:
    QTextStream &m_err;
};

// The name a new settings row is made with, until the food bank's own is set.
constexpr char kStandInFoodBankName[] = "Test";

// What the databases hold of a site already; every check reads the database itself, so that
// an interrupted run is finished by the next one.
struct SiteState
{
    // While this is false the other members keep their defaults, since there was nothing to read
    // them from.
    bool systemTables = false;
    long sysID = 0; // the site's connection record (the lowest key), 0 when none
    // Empty marks a record whose upgrade has not been completed, which makes run carry the upgrade
    // out.
    QString stamp;  // its CurrentVersion
    QString connectionName;
    QStringList administrators;
    bool warehouse = false;
    // True as soon as one administrator lacks a warehouse, even if the others have theirs.
    bool adminWithoutWarehouse = false;
    QString foodBankName; // of the settings row, empty when there is none yet

    bool ready() const
    {
        return sysID != 0 && !stamp.isEmpty() && !administrators.isEmpty() && warehouse
               && !adminWithoutWarehouse;
    }
};

// Can be called on a server without the schemas or tables: each stage returns early or skips its
// query when the tables it needs are absent. The connection needs no schema of its own, because
// the table names are qualified.
SiteState readState(PgConnection &c, const QString &sysSchema, const QString &business)
{
    SiteState st;
    const QString sys = sql::identifier(sysSchema);
    auto exists = [&](const QString &schema, const char *table) {
        // to_regclass gives null for a table that does not exist, where a plain SELECT would raise
        // an error. The names are passed in lower case because PostgreSQL stores unquoted names
        // that way, so tblSystem1 is found as "tblsystem1".
        return !c.query(QStringLiteral("SELECT to_regclass($1)::text"),
                        {sql::identifier(schema) + QLatin1Char('.') + QLatin1String(table)})
                    .Fields(0)
                    .isNull();
    };
    st.systemTables = exists(sysSchema, "tblsystem1") && exists(sysSchema, "tbluser");
    if (!st.systemTables)
        return st;
    const Recordset record = c.query(
        QStringLiteral("SELECT SysID, COALESCE(CurrentVersion, ''), COALESCE(ConnectionName, '') "
                       "FROM %1.tblSystem1 ORDER BY SysID LIMIT 1")
            .arg(sys));
    // Tables without a record leave sysID at 0, the same as no tables at all, and run then goes
    // through the creation steps.
    if (record.eof())
        return st;
    st.sysID = long(record.Fields(0).toLong());
    st.stamp = record.Fields(1).toString();
    st.connectionName = record.Fields(2).toString();
    const Recordset admins = c.query(QStringLiteral("SELECT UserName, WarehouseID FROM %1.tblUser "
                                                    "WHERE SysID = $1 AND GroupID = "
                                                    "'ADMINISTRATOR' ORDER BY UserName")
                                         .arg(sys),
                                     {qint64(st.sysID)});
    for (int i = 0; i < admins.RecordCount(); ++i) {
        st.administrators << admins.value(i, 0).toString();
        st.adminWithoutWarehouse = st.adminWithoutWarehouse || admins.value(i, 1).isNull();
    }
    // The existence test has to come first: && stops there, and the query on a missing table is
    // never sent.
    st.warehouse = exists(business, "tblwarehouse")
                   && !c.query(QStringLiteral("SELECT 1 FROM %1.tblWarehouse LIMIT 1")
                                   .arg(sql::identifier(business)))
                           .eof();
    if (exists(business, "tblfoodbank")) {
        const Recordset bank =
            c.query(QStringLiteral("SELECT COALESCE(Name, '') FROM %1.tblFoodBank "
                                   "ORDER BY FoodBankID LIMIT 1")
                        .arg(sql::identifier(business)));
        if (!bank.eof())
            st.foodBankName = bank.Fields(0).toString();
    }
    return st;
}

// The last argument is a phrase that tells the reader which password to use, put after "with".
void printSignInHint(QTextStream &out, const SiteState &st, const QString &user,
                     const QString &where)
{
    out << "Sign in to quivconsole as \"" << user << "\"";
    if (!st.connectionName.isEmpty())
        out << " (database \"" << st.connectionName << "\")";
    out << " with " << where << ".\n";
    // The papers print the name of the settings row; a new site's row has a stand-in.
    if (st.foodBankName == QLatin1String(kStandInFoodBankName))
        out << "The food bank is named \"" << st.foodBankName
            << "\" until its name and address are set in quivconsole (Setup › Foodbank); "
               "invoices, donor receipts and the other papers print that name.\n";
}

} // namespace

FirstRun::FirstRun(Options options) : m_options(std::move(options)) {}

QString FirstRun::randomPassword() { return quiv::randomPassword(16); }

// Returns an empty string when the input is not a terminal or has ended. The callers take that as
// "use the default".
QString FirstRun::askTerminal(const QString &prompt, bool secret)
{
    if (!isatty(STDIN_FILENO))
        return {};
    // The prompt goes to the error stream, so redirected standard output holds just the results.
    fputs(prompt.toLocal8Bit().constData(), stderr);
    fflush(stderr);
    termios saved{};
    // Echo is switched off only if the present settings could be read, as they are needed to
    // restore the terminal afterwards.
    const bool hide = secret && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops input typed before the prompt, so stray keys do not become part of
        // the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    char buffer[512];
    QString line;
    if (fgets(buffer, sizeof buffer, stdin))
        line = QString::fromLocal8Bit(buffer);
    if (hide) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter key was not echoed either, so the line break is written here.
        fputs("\n", stderr);
    }
    // Only line ends are removed. Blanks may belong to a password, and the callers trim the names
    // themselves.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// Returns 0 when the site is set up, whether by this run or earlier, and 1 on failure.
int FirstRun::run(QTextStream &out, QTextStream &err)
{
    const QString iniPath = paths::connectionFile(m_options.programDir);
    QFile ini(iniPath);
    if (!ini.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << "quivconsole: cannot read " << iniPath << ": " << ini.errorString() << '\n';
        return 1;
    }
    const QString connectSys = QString::fromUtf8(ini.readLine()).trimmed();
    const QString sysSchema = ConnectionString(connectSys).schema();
    // Lower case matches the way PostgreSQL stores an unquoted schema name.
    const QString business = m_options.businessSchema.toLower();
    if (sysSchema.isEmpty() || business.isEmpty()) {
        err << "quivconsole: the first line of " << iniPath
            << " must name the system schema (Initial Catalog=...)\n";
        return 1;
    }
    // Written before any database is touched, so the setting is in place even if a later step
    // fails.
    settings::saveSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                          QStringLiteral("SYSDBPath"), connectSys);
    const NewConnectionTexts texts = newConnectionTexts(connectSys, business);
    // The connection opened with this string works on both schemas, so its statements qualify each
    // table. Connections opened with connectSys use the bare table names.
    const QString server = texts.fileDSNPath;
    const QString sys = sql::identifier(sysSchema);
    const QString biz = sql::identifier(business);

    Globals g;
    g.gConnectSys = connectSys;
    TerminalDialogs dialogs(err);
    StartEnv env;
    env.programDir = m_options.programDir;
    env.version = programVersion();
    env.splashProgress = [&err](const QString &, const QString &status) {
        err << status << '\n';
        err.flush();
    };

    try {
        // One first run at a time, and none while a quivconsole upgrades: a second one waits
        // and then finds the site made.
        schema::UpgradeLock lock(server, [&err] {
            err << "Waiting for another quivconsole to finish with the databases ...\n";
            err.flush();
        });
        PgConnection admin;
        admin.open(server);
        // Read while the lock is held. A state read earlier could miss what another run had just
        // finished, and the steps would then be done twice.
        SiteState st = readState(admin, sysSchema, business);
        if (st.ready()) {
            // The name the sign-in window shows for the connection.
            CheckSystemDatabase(connectSys);
            st = readState(admin, sysSchema, business);
            out << "The databases are set up already (schema " << sysSchema << ").\n";
            printSignInHint(out, st, st.administrators.first(),
                            QStringLiteral("the password chosen when the site was set up"));
            return 0;
        }

        // IF NOT EXISTS lets a run that follows an interrupted one pass this point.
        admin.execute(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1; "
                                     "CREATE SCHEMA IF NOT EXISTS %2")
                          .arg(sys, biz));

        if (st.sysID == 0) {
            // The system tables first: the connection record needs tblSystem1.
            PgConnection system;
            system.open(connectSys);
            schema::UpgradeOptions options;
            options.programDir = m_options.programDir;
            options.routines.systemSchema = sysSchema;
            const schema::UpgradeReport report = UpgradeSteps().system(system, options);
            // No connection record exists yet at this point, so the next run finds sysID 0 and
            // tries the system tables again.
            if (!report.ok) {
                err << "quivconsole: the system schema could not be created: " << report.describe()
                    << '\n';
                return 1;
            }
            // Folders every workstation reaches by the same path, never this account's own.
            SiteFolders folders = m_options.sharedFolders;
            // A site folder given on the command line wins over the shared folders, and the data
            // folder is used when neither is given. With "/srv/site" given, the shared folders are
            // not looked at.
            if (!m_options.siteFolder.isEmpty())
                folders = SiteFolders::under(m_options.siteFolder);
            else if (folders.isEmpty())
                folders = SiteFolders::under(m_options.dataDir.isEmpty() ? paths::userDataDir()
                                                                         : m_options.dataDir);
            // Gets back the folders that could not be made. They are reported and the setup goes
            // on, since they can be created later.
            for (const QString &folder : makeSiteFolders(folders))
                err << "quivconsole: the folder " << folder
                    << " could not be created; create it before the workstations start.\n";
            // The record as the connection editor would write it: it can be saved as it stands.
            system.execute(
                QStringLiteral("INSERT INTO tblSystem1 (ConnectionName, FileDSNPath, DBPath, "
                               "Provider, ClientFileDSNPath, ClientDBPath, ReportsDSN, "
                               "ReportsPath, CustomReportsPath, WebDSNPath, EXEPath, "
                               "CurrentVersion) VALUES ($1, $2, $3, $4, $2, $3, '', $5, $6, $7, "
                               "$8, '')"),
                {QStringLiteral("QUIVData"), texts.fileDSNPath, texts.dbPath, texts.provider,
                 folders.reports, folders.customReports, texts.webDSNPath, folders.programs});
            // The record was inserted with an empty CurrentVersion, so this reading gives its new
            // key and an empty stamp, which leads into the upgrade below.
            st = readState(admin, sysSchema, business);
        }

        // The same upgrade as every later version's, then the stamp. A record that was never
        // stamped is an interrupted first run's.
        if (st.stamp.isEmpty()) {
            g.gDataServer = std::make_unique<clsDataServer>();
            g.gDataServer->setDialogs(&dialogs);
            // Picks the connection record, and must come before OpenCon_Data, which takes no
            // argument to tell it which one to open.
            g.gDataServer->Set_SysID(st.sysID);
            g.gDataServer->OpenCon_Data();
            g.gSysID = st.sysID;
            UpgradeSettings quiet; // no update report from a first run
            UpgradeDriver driver(g, dialogs, env, quiet);
            const schema::UpgradeReport report = driver.upgradeConnectionDatabases(
                st.sysID, g.gDataServer->Connect_String(), m_options.masterDir);
            // Notices and routine failures are printed without ending the run. An UpgradeFailure,
            // in contrast, leaves through the catch block at the end.
            for (const QString &line : report.notices + report.routineFailures)
                err << line << '\n';
            st = readState(admin, sysSchema, business);
        }

        // The first warehouse and the first administrator, asked for before anything is
        // written; both go in together.
        QString warehouseName;
        // Without a terminal m_options.ask is empty and the default name is taken. A blank answer
        // has the same effect, because the answer is trimmed first.
        if (!st.warehouse) {
            if (m_options.ask)
                warehouseName = m_options
                                    .ask(QStringLiteral("Name of the first warehouse [%1]: ")
                                             .arg(kDefaultWarehouse),
                                         false)
                                    .trimmed();
            if (warehouseName.isEmpty())
                warehouseName = kDefaultWarehouse;
        }
        // Stays empty when the site has administrators already; the insert and the closing
        // messages below go by that.
        QString user;
        QString password;
        bool madeUp = false;
        if (st.administrators.isEmpty()) {
            if (m_options.ask) {
                user = m_options
                           .ask(QStringLiteral("Administrator user name [%1]: ")
                                    .arg(kDefaultAdministrator),
                                false)
                           .trimmed();
                // The new connection's password rules hold for its first administrator too.
                PgConnection system;
                system.open(connectSys);
                const PasswordRules rules = PasswordRules::read(system, st.sysID);
                // Ends with an empty password, which means one is to be made up, or with one that
                // keeps the rules and was typed the same twice. A broken rule or a mismatch asks
                // for the password again, but not for the user name.
                for (;;) {
                    password =
                        m_options.ask(QStringLiteral("Password (empty: make one up): "), true);
                    if (!password.isEmpty()) {
                        const PasswordRuleBreach breach = checkPasswordRules(password, rules);
                        if (breach.broken()) {
                            err << breach.message << '\n';
                            continue;
                        }
                    }
                    // The empty case is tested first, so no repetition is asked for when there is
                    // nothing to repeat.
                    if (password.isEmpty()
                        || m_options.ask(QStringLiteral("The same password again: "), true)
                               == password)
                        break;
                    err << "The two passwords differ; once more.\n";
                }
            }
            if (user.isEmpty())
                user = kDefaultAdministrator;
            // Remembered because a made-up password is printed at the end and has to be changed at
            // the first sign-in, while a typed one is neither printed nor marked for change.
            madeUp = password.isEmpty();
            if (madeUp)
                password = randomPassword();
        }

        // From here to the commit everything goes in together. PostgreSQL discards uncommitted
        // work when the connection ends, so a failure in between leaves no warehouse without its
        // administrator.
        Transaction tx(admin);
        if (!st.warehouse) {
            const qint64 warehouse =
                admin
                    .query(QStringLiteral("INSERT INTO %1.tblWarehouse (WarehouseName) "
                                          "VALUES ($1) RETURNING WarehouseID")
                               .arg(biz),
                           {warehouseName})
                    .Fields(0)
                    .toLong();
            // The reference contains the key that the insert has just generated, so it takes a
            // second statement: warehouse 1 becomes "WH1".
            admin.execute(QStringLiteral("UPDATE %1.tblWarehouse SET WarehouseRef = $2 "
                                         "WHERE WarehouseID = $1")
                              .arg(biz),
                          {warehouse, QStringLiteral("WH%1").arg(warehouse)});
            // Its first location as the warehouse setup makes it, both defaults.
            setup::addFirstLocation(admin, warehouse, business);
        }
        // Pallet numbers have six digits: the windows that number, scan and move pallets
        // refuse smaller ones, so a new site's counter starts where they begin. A new site's
        // products are covered by its grants unless Setup > Foodbank says otherwise.
        admin.execute(QStringLiteral("UPDATE %1.tblFoodBank SET PalletID = GREATEST(COALESCE("
                                     "PalletID, 0), $1), DefaultProductCoveredByGrant = 1")
                          .arg(biz),
                      {qint64(kFirstPalletCounter)});
        // Read within the transaction, so it sees a warehouse inserted just above. On a site that
        // had warehouses already, it is the one with the lowest key.
        const Variant firstWarehouse =
            admin.query(QStringLiteral("SELECT min(WarehouseID) FROM %1.tblWarehouse").arg(biz))
                .Fields(0);
        // The first administrator holds every right of User Maintenance: prices, service
        // fees and donor values changed, receipt details deleted, closed dates overridden.
        if (!user.isEmpty())
            admin.execute(
                QStringLiteral("INSERT INTO %1.tblUser (UserName, SysID, GroupID, "
                               "FullName, HashPassword, PasswordChangeRequired, "
                               "WarehouseID, TransDatesOverride, UserAllowChangePrice, "
                               "UserAllowChangeSFee, UserAllowChangeDV, UserAllowDeleteLogDet) "
                               "VALUES ($1, $2, 'ADMINISTRATOR', 'Administrator', $3, $4, $5, "
                               "1, 1, 1, 1, 1)")
                    .arg(sys),
                {user, qint64(st.sysID), passwordHash(password), madeUp ? 1 : 0, firstWarehouse});
        // Administrators of an earlier first run that made no warehouse get this one.
        admin.execute(QStringLiteral("UPDATE %1.tblUser SET WarehouseID = $2 WHERE SysID = $1 "
                                     "AND GroupID = 'ADMINISTRATOR' AND WarehouseID IS NULL")
                          .arg(sys),
                      {qint64(st.sysID), firstWarehouse});
        // The administrators' group holds every entry of the catalogue, so that it shows in the
        // group lists and its users may use all of the client.
        admin.execute(QStringLiteral("INSERT INTO %1.tblMenuGroup (GroupID, MenuID, SysID) "
                                     "SELECT 'ADMINISTRATOR', m.MenuID, $1 FROM %1.tblMenu m "
                                     "WHERE NOT EXISTS (SELECT 1 FROM %1.tblMenuGroup x "
                                     "WHERE x.GroupID = 'ADMINISTRATOR' AND x.MenuID = m.MenuID "
                                     "AND x.SysID = $1)")
                          .arg(sys),
                      {qint64(st.sysID)});
        // Must come before CheckSystemDatabase, which is given a connection string and not this
        // connection. Another connection cannot see rows that are not yet committed.
        tx.commit();
        CheckSystemDatabase(connectSys);
        st = readState(admin, sysSchema, business);

        out << "Created the system schema " << sysSchema << ", the business schema " << business
            << " and connection record " << st.sysID << ".\n";
        // Empty when the site had a warehouse before this run, as no name was asked for then.
        if (!warehouseName.isEmpty())
            out << "First warehouse: " << warehouseName << '\n';
        if (user.isEmpty()) {
            // value(0) gives an empty name if the list has no entry, where first() requires one.
            printSignInHint(out, st, st.administrators.value(0),
                            QStringLiteral("the password chosen when the site was set up"));
        } else {
            out << "Administrator: " << user << '\n';
            if (madeUp) {
                out << "Password (shown only this once; it must be changed at the first "
                       "sign-in): "
                    << password << '\n';
                printSignInHint(out, st, user, QStringLiteral("the password shown above"));
            } else {
                printSignInHint(out, st, user, QStringLiteral("the password you typed"));
            }
        }
    } catch (const DataServerError &e) {
        err << "quivconsole: " << e.display() << '\n';
        return 1;
    } catch (const UpgradeFailure &f) {
        err << "quivconsole: " << f.step << ": " << f.number << " - " << f.description << '\n';
        return 1;
    }
    return 0;
}

// Accepts either no arguments or exactly "--site-folder" with an absolute path. "--site-folder
// data" is refused with the usage line and exit code 2, because a relative path would depend on
// the folder the program was started from.
int runFirstRun(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    FirstRun::Options options;
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--site-folder")
        && QDir::isAbsolutePath(arguments[1])) {
        options.siteFolder = arguments[1];
    } else if (!arguments.isEmpty()) {
        err << "usage: quivconsole --first-run [--site-folder FOLDER]   (FOLDER: an absolute "
               "path that every workstation reaches)\n";
        return 2;
    }
    options.sharedFolders = SiteFolders::installed();
    options.programDir = paths::programFilesDir();
    options.masterDir = options.programDir + QStringLiteral("/querytool");
    // With piped or redirected input nothing is asked: the warehouse and the administrator get the
    // default names, and the password is made up and printed.
    if (isatty(STDIN_FILENO))
        options.ask = &FirstRun::askTerminal;
    return FirstRun(options).run(out, err);
}

} // namespace quiv::console
