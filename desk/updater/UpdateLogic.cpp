/*
 * Brings the workstation's program to the version of the site's database, either by copying one
 * file or by installing Debian packages. updateWorkstation asks the PackageSystem who owns the
 * local program: with no owner it hands over to replaceProgram, otherwise it pairs the installed
 * packages of the family with package files in the shared folder and installs them in one call.
 * DebianPackages answers those questions by starting dpkg tools through run and reading their text
 * output. Failures don't throw; they travel back as empty values, an Outcome or an UpdateResult
 * whose message is shown to the user.
 */
#include "desk/updater/UpdateLogic.h"

#include "platform/startup/ProgramVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace quiv::updater {
namespace {

const QString kProduct = QStringLiteral("Dazi Dive Rirurada");
// Long enough for apt-get to install a few packages; the consent dialog waits for the user.
constexpr int kInstallTimeoutMs = 30 * 60 * 1000;
// Limit for the dpkg queries, which only read; run uses it unless the caller gives another.
constexpr int kQueryTimeoutMs = 60 * 1000;

// Builds the failure result that the checks and steps of replaceProgram share. The four texts go
// into one arg call, which fills the places in a single pass, so a "%1" inside a path is not taken
// for a place to fill.
UpdateResult refused(const QString &source, const QString &target, const QString &reason)
{
    return {false, QStringLiteral("The new version of the %1 could not be copied from '%2' to "
                                  "'%3': %4\nPlease contact technical support!")
                       .arg(kProduct, source, target, reason)};
}

// What one finished or failed program run left behind. The defaults describe a failure, so run can
// return early at any point and the caller's test for started and exit code 0 still holds.
struct Run
{
    bool started = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end and blocks until then or until the timeout. Arguments go as a list
// without a shell, so spaces in a path need no quoting.
Run run(const QString &program, const QStringList &arguments, int timeoutMs = kQueryTimeoutMs)
{
    Run r;
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    // With no input to read, a tool that asks a question gets end of file instead of waiting for
    // an answer nobody can give.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted())
        return r;
    r.started = true;
    // After a timeout the process is killed and waited for, so it is not still running when p is
    // destroyed. The caller then sees started true, exit code -1 and no output.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // After a crash exitCode() has no meaning, so -1 stands in for it and cannot pass as success.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Picks the line to show the user from a tool's error text: "Reading lists\nE: no space\n" gives
// "E: no space". Blank text gives an empty string, for which install puts in words of its own.
QString lastLine(const QString &text)
{
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// The file name Debian gives a package: name_version_architecture.deb, the epoch left out.
QString debName(const QString &name, const QString &version, const QString &architecture)
{
    // The version passed in must already be free of its epoch; updateWorkstation passes the site's
    // version, as in "quiv-desk_1.0.1_amd64.deb".
    return QStringLiteral("%1_%2_%3.deb").arg(name, version, architecture);
}

// Text for the administrator to type; the updater itself installs through DebianPackages::install.
QString installCommand(const QStringList &files)
{
    return QStringLiteral("sudo apt-get install ") + files.join(QLatin1Char(' '));
}

} // namespace

// Checks everything it can before the first write, then works on a temporary file until the final
// rename. Each failure returns at once with its reason.
UpdateResult replaceProgram(const QString &source, const QString &target)
{
    const QFileInfo from(source);
    const QFileInfo to(target);
    // An empty or relative path would be looked up from the current directory, so it counts as a
    // folder that is not set.
    if (source.isEmpty() || !from.isAbsolute())
        return refused(source, target, QStringLiteral("the shared program folder is not set"));
    if (!from.exists())
        return refused(source, target, QStringLiteral("the file does not exist"));
    if (!from.isFile())
        return refused(source, target, QStringLiteral("it is not a file"));
    // Keeps a wrong path from putting some other file in the program's place.
    if (from.fileName() != to.fileName())
        return refused(source, target, QStringLiteral("it is not a %1").arg(to.fileName()));
    // Canonical paths have their links resolved, so the same file reached by two names is
    // recognised too.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return refused(source, target,
                       QStringLiteral("the program runs from the shared folder itself"));

    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system. A leftover from an earlier attempt has to go first, because QFile::copy does not
    // overwrite an existing file.
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    if (!QFile::copy(source, temp))
        return refused(source, target, QStringLiteral("the copy failed"));
    // The source's permissions are kept and the owner's read, write and execute bits added, so a
    // shared folder that carries no execute bit still yields a program that starts.
    QFile::setPermissions(temp, QFile::permissions(source) | QFileDevice::ReadOwner
                                    | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // std::rename replaces an existing target in one step, while QFile::rename refuses when the
    // target exists. A program still running from the old file keeps that file's contents.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData())
        != 0) {
        // The reason is read before the temporary file is removed, since that call may change
        // errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        return refused(source, target, reason);
    }
    return {true, QStringLiteral("The %1 has been updated. Please restart the %1!").arg(kProduct)};
}

// The effective user decides: as root the package tool is started directly, otherwise through the
// consent tool.
DebianPackages::Tools DebianPackages::Tools::standard()
{
    Tools t;
    t.asRoot = geteuid() == 0;
    return t;
}

DebianPackages::DebianPackages(Tools tools) : m_tools(std::move(tools)) {}

// Goes in front of the arguments of each query that reads the dpkg database. inspect leaves it out
// because it reads a package file, not the database.
QStringList DebianPackages::adminArguments() const
{
    return m_tools.adminDir.isEmpty() ? QStringList()
                                      : QStringList{QStringLiteral("--admindir"), m_tools.adminDir};
}

// Asks dpkg for the path as given and then, if it differs, for the path with links resolved; the
// first usable answer wins.
QString DebianPackages::owner(const QString &path)
{
    // dpkg knows the path the package put the file at; a link to it (/bin on a merged /usr)
    // is another name for the same file.
    QStringList names{QFileInfo(path).absoluteFilePath()};
    // Empty when the file does not exist, in which case only the absolute path is asked for.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && canonical != names.first())
        names << canonical;
    for (const QString &name : names) {
        const Run r = run(QStringLiteral("dpkg-query"),
                          adminArguments() + QStringList{QStringLiteral("-S"), name});
        // dpkg-query ends with an error when no package has the path, so a failure here just moves
        // on to the next name.
        if (!r.started || r.exitCode != 0)
            continue;
        for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // "quiv-desk: /usr/bin/quivdesk"; diversions are reported on lines of their own.
            if (line.startsWith(QLatin1String("diversion ")) || !line.contains(QLatin1String(": ")))
                continue;
            // Several packages can share one path: "quiv-desk:amd64, quiv-extra: /usr/bin/x" is
            // cut at the first colon followed by a space, then at the comma, then at the
            // architecture's colon, leaving "quiv-desk".
            const QString packages = line.section(QStringLiteral(": "), 0, 0);
            const QString first = packages.section(QLatin1Char(','), 0, 0).trimmed();
            if (!first.isEmpty())
                return first.section(QLatin1Char(':'), 0, 0); // without a ":amd64"
        }
    }
    // Also reached when dpkg-query cannot be started; updateWorkstation then treats the program as
    // one that no package owns.
    return {};
}

// Asks for one line per package with tab-separated fields. The status has to be looked at because
// dpkg also lists packages that were removed but left their configuration: "ii " is kept, "rc " is
// dropped.
QList<Package> DebianPackages::installedFamily()
{
    const Run r = run(QStringLiteral("dpkg-query"),
                      adminArguments()
                          + QStringList{QStringLiteral("-W"),
                                        QStringLiteral("-f=${Package}\t${Version}\t${Architecture}"
                                                       "\t${db:Status-Abbrev}\n"),
                                        QStringLiteral("quiv-*")});
    QList<Package> out;
    if (!r.started)
        return out;
    for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // The second letter of the status is the package's state: "i" for installed.
        if (f.size() >= 4 && f[3].size() >= 2 && f[3][1] == QLatin1Char('i'))
            out.append({f[0], f[1], f[2], {}});
    }
    return out;
}

// Reads three control fields from a package file. `out` is left alone when dpkg-deb fails and is
// cleared before it is filled, so nothing from an earlier file remains.
bool DebianPackages::inspect(const QString &file, Package &out)
{
    const Run r = run(QStringLiteral("dpkg-deb"),
                      {QStringLiteral("-f"), file, QStringLiteral("Package"),
                       QStringLiteral("Version"), QStringLiteral("Architecture")});
    if (!r.started || r.exitCode != 0)
        return false;
    out = Package{};
    out.file = file;
    for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString key = line.section(QLatin1Char(':'), 0, 0).trimmed();
        // Takes everything after the first colon, so the epoch survives: "Version: 2:1.0.1-3"
        // gives "2:1.0.1-3".
        const QString value = line.section(QLatin1Char(':'), 1).trimmed();
        if (key == QLatin1String("Package"))
            out.name = value;
        else if (key == QLatin1String("Version"))
            out.version = value;
        else if (key == QLatin1String("Architecture"))
            out.architecture = value;
    }
    // Name and version are required to match a file to an installed package; a missing
    // architecture is not refused here but compared later by updateWorkstation.
    return !out.name.isEmpty() && !out.version.isEmpty();
}

QString DebianPackages::architecture()
{
    const Run r = run(QStringLiteral("dpkg"),
                      adminArguments() + QStringList{QStringLiteral("--print-architecture")});
    return r.started && r.exitCode == 0 ? r.out.trimmed() : QString();
}

// Finds the tools, runs the installation and sorts the result into an Outcome. `detail` is left as
// it was for Installed and NoConsentTool.
PackageSystem::Outcome DebianPackages::install(const QStringList &files, QString &detail)
{
    // The run has no input, so -y answers apt-get's questions. --no-remove makes it fail rather
    // than remove other packages to get the new ones in.
    const QStringList toolArguments =
        QStringList{QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("--no-remove")}
        + files;
    // An absolute path must be executable as it stands, a plain name is searched for in PATH; both
    // give an empty string when nothing is found.
    const auto found = [](const QString &program) {
        return QDir::isAbsolutePath(program)
                   ? (QFileInfo(program).isExecutable() ? program : QString())
                   : QStandardPaths::findExecutable(program);
    };
    const QString tool = found(m_tools.packageTool);
    if (tool.isEmpty()) {
        detail = QStringLiteral("%1 is not installed").arg(m_tools.packageTool);
        return Outcome::Failed;
    }
    Run r;
    if (m_tools.asRoot) {
        r = run(tool, toolArguments, kInstallTimeoutMs);
    } else {
        const QString consent = found(m_tools.consentTool);
        if (consent.isEmpty())
            return Outcome::NoConsentTool;
        // The consent tool gets the package tool's resolved path as its first argument. The time
        // the user takes over the dialog counts towards the same 30 minutes as the installation.
        r = run(consent, QStringList{tool} + toolArguments, kInstallTimeoutMs);
        // pkexec: 126 when the dialog was dismissed, 127 when not authorised or when no
        // authentication could be had.
        if (r.started && (r.exitCode == 126 || r.exitCode == 127)) {
            detail = lastLine(r.err);
            return Outcome::NotAllowed;
        }
    }
    // The tool's last error line is preferred. Without one the exit code is named, which after a
    // timeout reads "exit code -1".
    if (!r.started || r.exitCode != 0) {
        detail = lastLine(r.err);
        if (detail.isEmpty())
            detail = r.started ? QStringLiteral("exit code %1").arg(r.exitCode)
                               : QStringLiteral("%1 did not finish").arg(tool);
        return Outcome::Failed;
    }
    return Outcome::Installed;
}

// Turns a revision text into the form packages use by reading each part as a number, which drops
// leading zeros: "2.10.0300" gives "2.10.300". Text that isVersion refuses gives an empty string.
QString packageVersion(const QString &revision)
{
    if (!isVersion(revision))
        return {};
    QStringList parts;
    for (const QString &part : revision.trimmed().split(QLatin1Char('.')))
        parts << QString::number(part.toLongLong());
    return parts.join(QLatin1Char('.'));
}

// The epoch ends at the first colon, the Debian revision starts at the last dash, so a dash inside
// the version stays: "2:1.0-rc1-3" becomes "1.0-rc1-3" and then "1.0-rc1".
QString upstreamVersion(const QString &packageVersion)
{
    QString v = packageVersion.trimmed();
    const qsizetype colon = v.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        v = v.mid(colon + 1);
    const qsizetype dash = v.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0)
        v = v.left(dash);
    return v;
}

// Decides by the owner of the local program, then goes through four stages: what is installed,
// what the shared folder offers, which file fits each package, and the installation. Installing is
// all or nothing.
UpdateResult updateWorkstation(const QString &sharedProgram, const QString &siteRevision,
                               const QString &localProgram, PackageSystem &packages)
{
    const QString owner = packages.owner(localProgram);
    if (owner.isEmpty())
        return replaceProgram(sharedProgram, localProgram);

    const QString wanted = packageVersion(siteRevision);
    if (wanted.isEmpty())
        return {false, QStringLiteral("The site's database names no version of the %1 ('%2'), "
                                      "so no package can be chosen for it.\nPlease contact "
                                      "technical support!")
                           .arg(kProduct, siteRevision)};

    // Every package of the family that this workstation has moves to the site's version
    // together: they depend on one another's exact version.
    const QString family = owner.section(QLatin1Char('-'), 0, 0) + QLatin1Char('-');
    // The family is the owner's name up to its first dash: "quiv-desk" gives "quiv-", so a package
    // named "quivers" would not belong to it.
    QList<Package> installed;
    for (const Package &p : packages.installedFamily())
        if (p.name.startsWith(family))
            installed << p;
    QString ownVersion;
    for (const Package &p : installed)
        if (p.name == owner)
            ownVersion = p.version;
    // The owner must be among the packages to update even when the installed list lacks it, for
    // instance because its name does not begin with "quiv-". Its version stays empty and the
    // message calls it unknown.
    if (ownVersion.isEmpty())
        installed.prepend({owner, QString(), packages.architecture(), {}});

    const QFileInfo shared(sharedProgram);
    // An empty folder name means that nothing is offered, so each package counts as missing and
    // the message says the folder is not set.
    const QString folder = shared.isAbsolute() ? shared.absolutePath() : QString();
    QList<Package> offered;
    if (!folder.isEmpty()) {
        const QDir dir(folder);
        // Looks at the folder itself, not at folders below it. Files that inspect cannot read as
        // packages are passed over.
        for (const QString &name :
             dir.entryList({QStringLiteral("*.deb")}, QDir::Files, QDir::Name)) {
            Package p;
            if (packages.inspect(dir.filePath(name), p))
                offered << p;
        }
    }

    QStringList files;
    QStringList wantedFiles; // the names the package files have, for the message
    QStringList missing;
    for (const Package &p : installed) {
        const QString arch = p.architecture.isEmpty() ? packages.architecture() : p.architecture;
        // A file fits when the name is the same, the version without epoch and Debian revision
        // equals the site's, and the architecture is the package's own or "all". With "1.0.1-1"
        // and "1.0.1-2" both present for 1.0.1, the first in file name order is taken.
        QString found;
        for (const Package &o : offered)
            if (o.name == p.name && compareVersions(upstreamVersion(o.version), wanted) == 0
                && (o.architecture == arch || o.architecture == QLatin1String("all"))) {
                found = o.file;
                break;
            }
        const QString name = debName(p.name, wanted, arch);
        if (found.isEmpty()) {
            missing << name;
            // The slash makes apt-get take the argument as a file and not as a package name; the
            // command then has to be run in the folder that holds the file.
            wantedFiles << QStringLiteral("./") + name;
        } else {
            files << found;
            wantedFiles << found;
        }
    }

    QStringList names;
    for (const Package &p : installed)
        names << p.name;
    const QString intro =
        QStringLiteral("This workstation has %1 %2; the site's database is at "
                       "version %3.")
            .arg(owner, ownVersion.isEmpty() ? QStringLiteral("(unknown version)") : ownVersion,
                 siteRevision.trimmed());
    // Only the first two places are filled here. "%3" stays in the text until the install command
    // is put in by a later ask.arg.
    const QString ask = QStringLiteral("Please ask an administrator to install %1 of version %2 "
                                       "on this workstation:\n%3")
                            .arg(names.join(QStringLiteral(", ")), wanted);
    // One missing file stops the whole update before the package tool is called, since a part of
    // the family cannot move alone.
    if (!missing.isEmpty()) {
        const QString where = folder.isEmpty()
                                  ? QStringLiteral("The site's shared program folder is not set.")
                                  : QStringLiteral("The shared program folder %1 does not hold %2.")
                                        .arg(folder, missing.join(QStringLiteral(", ")));
        return {false, intro + QLatin1Char(' ') + where + QLatin1Char('\n')
                           + ask.arg(installCommand(wantedFiles))};
    }

    QString detail;
    const PackageSystem::Outcome outcome = packages.install(files, detail);
    if (outcome == PackageSystem::Outcome::Installed) {
        // What the package tool says it did is checked against what is installed now.
        for (const Package &p : packages.installedFamily())
            if (p.name == owner && compareVersions(upstreamVersion(p.version), wanted) == 0)
                return {true, QStringLiteral("The %1 has been updated to version %2. Please "
                                             "restart the %1!")
                                  .arg(kProduct, wanted)};
        // The tool reported success but the owner is not at the wanted version. The code goes on
        // into the failure text below with this as its detail.
        detail = QStringLiteral("%1 %2 is not installed afterwards").arg(owner, wanted);
    }
    QString why;
    switch (outcome) {
    case PackageSystem::Outcome::NotAllowed:
        why = QStringLiteral("The installation of version %1 was not allowed").arg(wanted);
        break;
    case PackageSystem::Outcome::NoConsentTool:
        why = QStringLiteral("This workstation cannot ask for an administrator's consent (pkexec "
                             "is not installed)");
        break;
    // Installed gets here only when the check above did not confirm it, so it shares the text of a
    // failure.
    case PackageSystem::Outcome::Installed:
    case PackageSystem::Outcome::Failed:
        why = QStringLiteral("The package tool could not install version %1").arg(wanted);
        break;
    }
    // Stays out when the outcome brought no detail, as with NoConsentTool.
    if (!detail.isEmpty())
        why += QStringLiteral(" (%1)").arg(detail);
    return {false, intro + QLatin1Char(' ') + why + QStringLiteral(".\n")
                       + ask.arg(installCommand(wantedFiles))};
}

} // namespace quiv::updater
