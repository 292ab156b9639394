/*
 * Sets up an empty database for a new site, from the connection string in quivconsole.ini to the
 * first administrator. runFirstRun fills the options and calls run, which goes through its steps
 * in one direction: read the ini line, create both schemas, upgrade the system schema, insert the
 * connection record, upgrade the business database through that record's key, add the
 * administrator. Later steps rely on the tables and the key that earlier ones leave, so the order
 * is fixed. A step that fails with a database or upgrade error writes to `err` and ends the run
 * with 1.
 */
#include "console/FirstRun.h"

#include "console/Globals.h"
#include "console/modMain.h"
#include "console/modUpgrades.h"
#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PasswordHash.h"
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
    explicit TerminalDialogs(QTextStream &err) : m_err(err) {}
    // Questions get the declining answer: No here, Cancel and an empty text below. For the first
    // two the answer is printed after the question, so the terminal shows what was chosen.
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

// The connection string without its schema (and the provider, which means nothing here): the
// server part of a connection record.
QString serverPart(const QString &connect)
{
    // Items are dropped by key, compared without regard to case or outer blanks: "Host=db; Initial
    // Catalog=sys;Port=5432" becomes "Host=db;Port=5432".
    QStringList kept;
    for (const QString &item : connect.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = item.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        if (key == QLatin1String("initial catalog") || key == QLatin1String("database")
            || key == QLatin1String("provider"))
            continue;
        kept.append(item.trimmed());
    }
    return kept.join(QLatin1Char(';'));
}

} // namespace

FirstRun::FirstRun(Options options) : m_options(std::move(options)) {}

QString FirstRun::randomPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString pw;
    // The array has 57 letters and digits plus the closing zero, so the bound is 58 - 1 = 57 and
    // the index runs from 0 to 56. The numbers come from the operating system's generator, not
    // from a seeded sequence.
    for (int i = 0; i < 16; ++i)
        pw += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return pw;
}

QString FirstRun::askTerminal(const QString &prompt, bool secret)
{
    if (!isatty(STDIN_FILENO))
        return {};
    // Prompts go to stderr, which keeps them out of redirected standard output.
    fputs(prompt.toLocal8Bit().constData(), stderr);
    fflush(stderr);
    termios saved{};
    // Echo is switched off only when the present settings could be read; otherwise there would be
    // nothing valid to restore afterwards.
    const bool hide = secret && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    char buffer[512];
    QString line;
    // At the end of input `line` stays empty, which the caller sees as an empty answer.
    if (fgets(buffer, sizeof buffer, stdin))
        line = QString::fromLocal8Bit(buffer);
    if (hide) {
        // The settings belong to the terminal and would outlast the program, so echo must be
        // restored before returning. The line feed stands in for the Enter that was not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        fputs("\n", stderr);
    }
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

int FirstRun::run(QTextStream &out, QTextStream &err)
{
    const QString iniPath = m_options.programDir + QStringLiteral("/quivconsole.ini");
    QFile ini(iniPath);
    if (!ini.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << "quivconsole: cannot read " << iniPath << ": " << ini.errorString() << '\n';
        return 1;
    }
    const QString connectSys = QString::fromUtf8(ini.readLine()).trimmed();
    const QString sysSchema = ConnectionString(connectSys).schema();
    // Lowered once, before both CREATE SCHEMA and the connection record use it, so that the two
    // name the same schema.
    const QString business = m_options.businessSchema.toLower();
    if (sysSchema.isEmpty() || business.isEmpty()) {
        err << "quivconsole: the first line of " << iniPath
            << " must name the system schema (Initial Catalog=...)\n";
        return 1;
    }
    // Saved before the database is looked at, so a run that finds the site already set up still
    // refreshes this setting.
    settings::saveSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                          QStringLiteral("SYSDBPath"), connectSys);

    // A local set of values: it hides the function g() here, and the program-wide instance stays
    // untouched.
    Globals g;
    g.gConnectSys = connectSys;
    TerminalDialogs dialogs(err);
    StartEnv env;
    env.programDir = m_options.programDir;
    env.version = programVersion();
    // Flushed at each status, so that progress shows while a long upgrade is still running.
    env.splashProgress = [&err](const QString &, const QString &status) {
        err << status << '\n';
        err.flush();
    };

    // Declared outside the try block because the business upgrade and the administrator's row need
    // the key too.
    long sysID = 0;
    try {
        const QString server = serverPart(connectSys);
        PgConnection admin;
        admin.open(server);
        // to_regclass gives null for a missing table where a plain SELECT would fail, so the rows
        // are counted only once the table is known to exist. A table without rows does not count
        // as set up, and the run goes on. This connection has no schema in its string, hence the
        // qualified names.
        const Variant existing = admin.query(QStringLiteral("SELECT to_regclass($1)::text"),
                                             {sql::identifier(sysSchema)
                                              + QStringLiteral(".tblsystem1")})
                                     .Fields(0);
        if (!existing.isNull()
            && admin.query(QStringLiteral("SELECT count(*) FROM %1.tblSystem1")
                               .arg(sql::identifier(sysSchema)))
                       .Fields(0)
                       .toLong()
                   > 0) {
            out << "The databases are set up already (schema " << sysSchema << ").\n";
            return 0;
        }
        admin.execute(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1; "
                                     "CREATE SCHEMA IF NOT EXISTS %2")
                          .arg(sql::identifier(sysSchema), sql::identifier(business)));

        // The system tables first: the connection record needs tblSystem1.
        PgConnection sys;
        sys.open(connectSys);
        schema::UpgradeOptions options;
        options.programDir = m_options.programDir;
        options.routines.systemSchema = sysSchema;
        const schema::UpgradeReport report = UpgradeSteps().system(sys, options);
        if (!report.ok) {
            err << "quivconsole: the system schema could not be created: " << report.describe()
                << '\n';
            return 1;
        }
        const QString reports = paths::userDataDir() + QStringLiteral("/reports/");
        QDir().mkpath(reports);
        // $2 and $3 each fill two columns: the server part and the schema part serve both the
        // plain and the Client pair. RETURNING hands back the key the database chose, which the
        // later steps use.
        sysID = long(sys.query(QStringLiteral(
                                   "INSERT INTO tblSystem1 (ConnectionName, FileDSNPath, DBPath, "
                                   "Provider, ClientFileDSNPath, ClientDBPath, ReportsDSN, "
                                   "ReportsPath, CustomReportsPath, WebDSNPath, EXEPath, "
                                   "CurrentVersion) VALUES ($1, $2, $3, '', $2, $3, '', $4, $5, "
                                   "'', '', '') RETURNING SysID"),
                               {QStringLiteral("QUIVData"), server,
                                QStringLiteral("Initial Catalog=") + business, reports,
                                reports + QStringLiteral("Custom/")})
                         .Fields(0)
                         .toLong());
    } catch (const DataServerError &e) {
        err << "quivconsole: " << e.display() << '\n';
        return 1;
    }

    // The same upgrade as every later version's, then the stamp.
    try {
        g.gDataServer = std::make_unique<clsDataServer>();
        g.gDataServer->setDialogs(&dialogs);
        // The key must be set before OpenCon_Data, which opens the business database of that
        // connection record.
        g.gDataServer->Set_SysID(sysID);
        g.gDataServer->OpenCon_Data();
        g.gSysID = sysID;
        UpgradeSettings quiet; // no update report from a first run
        UpgradeDriver driver(g, dialogs, env, quiet);
        driver.upgradeConnectionDatabases(sysID, g.gDataServer->Connect_String(),
                                          m_options.masterDir);
    } catch (const DataServerError &e) {
        err << "quivconsole: " << e.display() << '\n';
        return 1;
    } catch (const UpgradeFailure &f) {
        err << "quivconsole: " << f.step << ": " << f.number << " - " << f.description << '\n';
        return 1;
    }

    // The first administrator.
    QString user;
    QString password;
    if (m_options.ask) {
        user = m_options.ask(QStringLiteral("Administrator user name [admin]: "), false).trimmed();
        for (;;) {
            password = m_options.ask(QStringLiteral("Password (empty: make one up): "), true);
            // An empty password leaves the loop without the second question, since there is
            // nothing to confirm.
            if (password.isEmpty()
                || m_options.ask(QStringLiteral("The same password again: "), true) == password)
                break;
            err << "The two passwords differ; once more.\n";
        }
    }
    if (user.isEmpty())
        user = QStringLiteral("admin");
    // Noted before the password is filled in: it later decides whether a change is required and
    // whether the password is printed. Without `ask` both answers are still empty here, which
    // gives "admin" and a made-up password.
    const bool madeUp = password.isEmpty();
    if (madeUp)
        password = randomPassword();
    try {
        PgConnection sys;
        sys.open(connectSys);
        sys.execute(QStringLiteral("INSERT INTO tblUser (UserName, SysID, GroupID, FullName, "
                                   "HashPassword, PasswordChangeRequired) "
                                   "VALUES ($1, $2, 'ADMINISTRATOR', 'Administrator', $3, $4)"),
                    {user, qint64(sysID), passwordHash(password), madeUp ? 1 : 0});
    } catch (const DataServerError &e) {
        err << "quivconsole: the administrator could not be added: " << e.display() << '\n';
        return 1;
    }

    // Printed only after the administrator's row is in, so a password never appears for an account
    // that was not added.
    out << "Created the system schema " << sysSchema << ", the business schema " << business
        << " and connection record " << sysID << ".\n";
    out << "Administrator: " << user << '\n';
    if (madeUp)
        out << "Password (shown only this once; it must be changed at the first sign-in): "
            << password << '\n';
    return 0;
}

int runFirstRun()
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    FirstRun::Options options;
    options.programDir = paths::programDir();
    options.masterDir = options.programDir + QStringLiteral("/querytool");
    // Without a terminal `ask` stays null, and run takes its defaults instead of waiting for
    // answers.
    if (isatty(STDIN_FILENO))
        options.ask = &FirstRun::askTerminal;
    return FirstRun(options).run(out, err);
}

} // namespace quiv::console
