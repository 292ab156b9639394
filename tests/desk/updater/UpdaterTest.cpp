/*
 * Exercises the two ways a workstation gets a new program: replaceProgram copies the shared file
 * over the local one, while updateWorkstation installs packages if a package owns the local
 * program and copies otherwise. FakePackages answers from lists the test fills, which covers the
 * decisions and messages. DebianPackagesTest then sends the same updateWorkstation through dpkg's
 * own tools on a private database, with scripts for consent and installation. The local program
 * starts with known text, so a test can tell whether it was overwritten.
 */
#include "desk/updater/UpdateLogic.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace quiv::updater;

// Creates missing parent folders, so a test can name a deep path at once, and replaces a file that
// is already there. A failed ASSERT leaves only this helper; the caller goes on with the failure
// recorded.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A file that cannot be opened reads as empty, so a comparison with known text also fails when the
// file is gone.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Updater, PutsTheSharedProgramInPlaceOfTheLocalOne)
{
    QTemporaryDir dir;
    const QString shared = dir.path() + QStringLiteral("/share/quivdesk");
    const QString local = dir.path() + QStringLiteral("/bin/quivdesk");
    write(shared, "new program");
    // The shared copy is given no execute permission. The one checked on the local program below
    // must therefore come from replaceProgram and not from the source.
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    write(local, "old program");

    const quiv::updater::UpdateResult result = replaceProgram(shared, local);
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.message,
              QStringLiteral("The Dazi Dive Rirurada has been updated. Please restart the Dazi "
                             "Dive Rirurada!"));
    EXPECT_EQ(read(local), QByteArray("new program"));
    EXPECT_TRUE(QFile::permissions(local) & QFileDevice::ExeOwner);
    // Nothing may stay behind under the .new name beside the program once the swap is done.
    EXPECT_FALSE(QFile::exists(local + QStringLiteral(".new")));
}

TEST(Updater, RefusesWhatIsNotTheNewClientAndKeepsTheOldOne)
{
    QTemporaryDir dir;
    const QString local = dir.path() + QStringLiteral("/bin/quivdesk");
    write(local, "old program");
    write(dir.path() + QStringLiteral("/share/other"), "something else");
    // A folder with the right name, so a check of the name alone would let it through. The file
    // "other" above is the opposite: a real file with the wrong name.
    QDir().mkpath(dir.path() + QStringLiteral("/folder/quivdesk"));

    const QString cases[] = {
        QString(),                                       // no shared folder set
        QStringLiteral("quivdesk"),                      // relative: "" + "quivdesk"
        dir.path() + QStringLiteral("/share/quivdesk"),  // missing
        dir.path() + QStringLiteral("/share/other"),     // another program
        dir.path() + QStringLiteral("/folder/quivdesk"), // a folder
        local,                                           // the program itself
    };
    for (const QString &source : cases) {
        const quiv::updater::UpdateResult result = replaceProgram(source, local);
        EXPECT_FALSE(result.ok) << source.toStdString();
        EXPECT_TRUE(result.message.endsWith(QStringLiteral("Please contact technical support!")));
        // Read after each source, so a refusal that had already removed or emptied the old program
        // would show at once.
        EXPECT_EQ(read(local), QByteArray("old program"));
    }
}

TEST(UpdaterVersions, RevisionTextsBecomePackageVersions)
{
    // Each part is taken as a number and loses its leading zeros: "1.00.0001" becomes 1.0.1 and
    // "2.03.0100" becomes 2.3.100. Spaces around the text are dropped, and what is no version
    // gives an empty text.
    const struct
    {
        const char *revision;
        const char *package;
    } rows[] = {
        {"1.00.0001", "1.0.1"}, {"1.11.0049", "1.11.49"}, {" 2.03.0100 ", "2.3.100"}, {"", ""},
        {"1.0a", ""},           {"not a version", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(packageVersion(QLatin1String(r.revision)), QLatin1String(r.package))
            << r.revision;

    // A Debian version may have an epoch before a colon and a package revision after a hyphen.
    // "2:1.0.1-3" loses "2:" and "-3" and leaves 1.0.1, the part that can be compared with the
    // site's version.
    const struct
    {
        const char *version;
        const char *upstream;
    } versions[] = {
        {"1.0.1", "1.0.1"},
        {"2:1.0.1-3", "1.0.1"},
        {"1.0.1-1+deb12u1", "1.0.1"},
        {"3:1.2", "1.2"},
    };
    for (const auto &v : versions)
        EXPECT_EQ(upstreamVersion(QLatin1String(v.version)), QLatin1String(v.upstream))
            << v.version;
}

// The package tool as a test arranges it: who owns what, what is installed and offered, and
// what the installation does.
class FakePackages : public PackageSystem
{
public:
    QString owned; // the one path a package owns
    // What installedFamily reports. install can raise the versions in it, so a later look sees the
    // result of the installation.
    QList<Package> installed;
    QList<Package> files; // package files by path
    Outcome outcome = Outcome::Installed;
    // When false, install still reports Installed but no version moves, which shows whether the
    // update looks at the versions again afterwards.
    bool installChangesVersions = true;
    // One entry for each call of install, kept also when the call is refused or fails.
    QList<QStringList> installs;

    // Any path but the owned one belongs to no package, which the empty text says. Clearing owned
    // therefore turns the local program into one that was copied there by hand.
    QString owner(const QString &path) override
    {
        return path == owned ? QStringLiteral("quiv-desk") : QString();
    }
    QList<Package> installedFamily() override { return installed; }
    // Matches the full path against the list and does not look at the disk. A file that is not
    // listed, such as broken.deb, gives false and leaves out unchanged.
    bool inspect(const QString &file, Package &out) override
    {
        for (const Package &p : files)
            if (p.file == file) {
                out = p;
                return true;
            }
        return false;
    }
    QString architecture() override { return QStringLiteral("amd64"); }
    // The call is recorded before the outcome matters. Only a failure fills detail; the other
    // outcomes leave it as it came.
    Outcome install(const QStringList &list, QString &detail) override
    {
        installs << list;
        if (outcome == Outcome::Failed)
            detail = QStringLiteral("E: Unmet dependencies");
        // An installed package takes the version of the given file with the same name: quiv-desk
        // 1.0.0 becomes 1.0.1 when its 1.0.1 file is in the list. A package that was not installed
        // is not added.
        if (outcome == Outcome::Installed && installChangesVersions)
            for (Package &p : installed)
                for (const Package &f : files)
                    if (list.contains(f.file) && f.name == p.name)
                        p.version = f.version;
        return outcome;
    }
};

TEST(PackagedUpdate, ASiteVersionComesFromTheSharedFoldersPackagesAndNeverByACopy)
{
    QTemporaryDir dir;
    const QString shared = dir.path() + QStringLiteral("/programs");
    const QString local = dir.path() + QStringLiteral("/usr/bin/quivdesk");
    write(local, "packaged program");
    // A program in the shared folder too: a packaged workstation must not take it.
    write(shared + QStringLiteral("/quivdesk"), "copied program");
    // Only two of the six fit a workstation of version 1.0.1. One quiv-desk is newer, another is
    // for arm64, quiv-engine is not installed here and broken.deb holds no package.
    const QStringList debs = {
        QStringLiteral("quiv-common_1.0.1_all.deb"),   QStringLiteral("quiv-desk_1.0.1_amd64.deb"),
        QStringLiteral("quiv-desk_1.0.2_amd64.deb"),   QStringLiteral("quiv-desk_1.0.1_arm64.deb"),
        QStringLiteral("quiv-engine_1.0.1_amd64.deb"), QStringLiteral("broken.deb")};
    for (const QString &deb : debs)
        write(shared + QLatin1Char('/') + deb, "package");

    // Builds a new FakePackages on each call, so what one case changes cannot reach the next.
    auto arranged = [&] {
        FakePackages p;
        p.owned = local;
        // other-tool is reported as installed too, but the expected files and messages name only
        // the quiv packages, so the update has to leave it out itself.
        p.installed = {
            {QStringLiteral("quiv-common"), QStringLiteral("1.0.0"), QStringLiteral("all"), {}},
            {QStringLiteral("quiv-desk"), QStringLiteral("1.0.0"), QStringLiteral("amd64"), {}},
            {QStringLiteral("other-tool"), QStringLiteral("1.0.0"), QStringLiteral("amd64"), {}}};
        // A file's name does not count: what it holds does ("broken.deb" is none).
        p.files = {
            {QStringLiteral("quiv-common"), QStringLiteral("1.0.1"), QStringLiteral("all"),
             shared + QStringLiteral("/quiv-common_1.0.1_all.deb")},
            {QStringLiteral("quiv-desk"), QStringLiteral("1.0.1"), QStringLiteral("amd64"),
             shared + QStringLiteral("/quiv-desk_1.0.1_amd64.deb")},
            {QStringLiteral("quiv-desk"), QStringLiteral("1.0.2"), QStringLiteral("amd64"),
             shared + QStringLiteral("/quiv-desk_1.0.2_amd64.deb")},
            {QStringLiteral("quiv-desk"), QStringLiteral("1.0.1"), QStringLiteral("arm64"),
             shared + QStringLiteral("/quiv-desk_1.0.1_arm64.deb")},
            {QStringLiteral("quiv-engine"), QStringLiteral("1.0.1"), QStringLiteral("amd64"),
             shared + QStringLiteral("/quiv-engine_1.0.1_amd64.deb")},
        };
        return p;
    };
    // The order counts, as the whole list is compared with the one passed to install: quiv-common
    // first, as in the installed list.
    const QStringList theTwo = {shared + QStringLiteral("/quiv-common_1.0.1_all.deb"),
                                shared + QStringLiteral("/quiv-desk_1.0.1_amd64.deb")};
    // The command a user can type by hand. Cases where the installation was tried and did not go
    // through expect it in the message with full paths.
    const QString command = QStringLiteral("sudo apt-get install %1 %2").arg(theTwo[0], theTwo[1]);

    const struct Case
    {
        const char *name;
        // Changes the new arrangement before the run; an empty body leaves it as it is.
        std::function<void(FakePackages &)> arrange;
        // The packages are looked for in the folder of this path. A bare "quivdesk" has no folder,
        // so that case expects the message that none is set.
        QString sharedProgram;
        // The site's version as the database writes it. "1.00.0003" becomes 1.0.3, for which the
        // folder holds no package, and "next" becomes no version at all.
        QString revision;
        bool ok;
        // Whether install is called, not whether it succeeds: with consent refused this is true
        // and ok is false.
        bool installs;
        // Each text must occur somewhere in the message; the wording around them is left free.
        QStringList says;
    } cases[] = {
        {"the site's packages install",
         [](FakePackages &) {},
         shared + QStringLiteral("/quivdesk"),
         QStringLiteral("1.00.0001"),
         true,
         true,
         {QStringLiteral("has been updated to version 1.0.1. Please restart")}},
        {"consent refused",
         [](FakePackages &p) { p.outcome = PackageSystem::Outcome::NotAllowed; },
         shared + QStringLiteral("/quivdesk"),
         QStringLiteral("1.00.0001"),
         false,
         true,
         {QStringLiteral("This workstation has quiv-desk 1.0.0; the site's database is at "
                         "version 1.00.0001."),
          QStringLiteral("was not allowed"),
          QStringLiteral("install quiv-common, quiv-desk of version 1.0.1"), command}},
        {"no consent tool",
         [](FakePackages &p) { p.outcome = PackageSystem::Outcome::NoConsentTool; },
         shared + QStringLiteral("/quivdesk"),
         QStringLiteral("1.00.0001"),
         false,
         true,
         {QStringLiteral("pkexec is not installed"), command}},
        {"the package tool fails",
         [](FakePackages &p) { p.outcome = PackageSystem::Outcome::Failed; },
         shared + QStringLiteral("/quivdesk"),
         QStringLiteral("1.00.0001"),
         false,
         true,
         {QStringLiteral("could not install version 1.0.1 (E: Unmet dependencies)"), command}},
        {"installed, the tool says, but the version stayed",
         [](FakePackages &p) { p.installChangesVersions = false; },
         shared + QStringLiteral("/quivdesk"),
         QStringLiteral("1.00.0001"),
         false,
         true,
         {QStringLiteral("quiv-desk 1.0.1 is not installed afterwards")}},
        {"a package of the family is not in the folder",
         [](FakePackages &p) {
             // The folder has no file for this third package. Nothing is installed then, not even
             // the two that are there, so the installed packages do not end up at different
             // versions.
             p.installed.append({QStringLiteral("quiv-console"),
                                 QStringLiteral("1.0.0"),
                                 QStringLiteral("amd64"),
                                 {}});
         },
         shared + QStringLiteral("/quivdesk"),
         QStringLiteral("1.00.0001"),
         false,
         false,
         {QStringLiteral("does not hold quiv-console_1.0.1_amd64.deb"),
          QStringLiteral("install quiv-common, quiv-desk, quiv-console of version 1.0.1"),
          QStringLiteral("./quiv-console_1.0.1_amd64.deb")}},
        {"no package of the site's version",
         [](FakePackages &) {},
         shared + QStringLiteral("/quivdesk"),
         QStringLiteral("1.00.0003"),
         false,
         false,
         {QStringLiteral("does not hold quiv-common_1.0.3_all.deb, quiv-desk_1.0.3_amd64.deb"),
          QStringLiteral("sudo apt-get install ./quiv-common_1.0.3_all.deb "
                         "./quiv-desk_1.0.3_amd64.deb")}},
        {"no shared folder",
         [](FakePackages &) {},
         QStringLiteral("quivdesk"),
         QStringLiteral("1.00.0001"),
         false,
         false,
         {QStringLiteral("The site's shared program folder is not set."),
          QStringLiteral("./quiv-desk_1.0.1_amd64.deb")}},
        {"a stamp that is no version",
         [](FakePackages &) {},
         shared + QStringLiteral("/quivdesk"),
         QStringLiteral("next"),
         false,
         false,
         {QStringLiteral("names no version")}},
    };
    // All cases share one local file, which works because a packaged program is never written:
    // each pass must find it as the one before did.
    for (const Case &c : cases) {
        FakePackages packages = arranged();
        c.arrange(packages);
        const UpdateResult result = updateWorkstation(c.sharedProgram, c.revision, local, packages);
        EXPECT_EQ(result.ok, c.ok) << c.name << ": " << result.message.toStdString();
        for (const QString &text : c.says)
            EXPECT_TRUE(result.message.contains(text)) << c.name << ": no \"" << text.toStdString()
                                                       << "\" in " << result.message.toStdString();
        if (c.installs) {
            // The size is asserted first, since first() on an empty list is not allowed.
            ASSERT_EQ(packages.installs.size(), 1) << c.name;
            EXPECT_EQ(packages.installs.first(), theTwo) << c.name;
        } else {
            EXPECT_TRUE(packages.installs.isEmpty()) << c.name;
        }
        // The shared folder holds "copied program", so finding the old text proves that no copy
        // was made, in the cases that succeed as well as in those that fail.
        EXPECT_EQ(read(local), QByteArray("packaged program")) << c.name;
        EXPECT_FALSE(QFile::exists(local + QStringLiteral(".new"))) << c.name;
    }

    // A program that no package installed keeps the shared folder's copy.
    FakePackages none = arranged();
    // With no owner the same call copies the shared program and installs nothing, although the
    // packages are there. This comes after the loop because it overwrites the local file the cases
    // compare.
    none.owned.clear();
    const UpdateResult copied = updateWorkstation(shared + QStringLiteral("/quivdesk"),
                                                  QStringLiteral("1.00.0001"), local, none);
    EXPECT_TRUE(copied.ok) << copied.message.toStdString();
    EXPECT_EQ(read(local), QByteArray("copied program"));
    EXPECT_TRUE(none.installs.isEmpty());
}

// The real tools on a dpkg database and package files of the test's own; the installation is a
// stand-in that records how it was called and then marks the packages installed.
class DebianPackagesTest : public ::testing::Test
{
protected:
    // The order matters: the architecture is read first because writeStatus and buildDeb put it
    // into their files. A fatal failure in here keeps the test's body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        admin = dir.path() + QStringLiteral("/dpkg");
        shared = dir.path() + QStringLiteral("/programs");
        local = dir.path() + QStringLiteral("/bin/quivdesk");
        log = dir.path() + QStringLiteral("/calls");
        // The packages are built for whatever machine runs the test, so the architecture is asked
        // of dpkg. The line break at its end is trimmed because the text goes into file names.
        QProcess arch;
        arch.start(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        ASSERT_TRUE(arch.waitForFinished());
        machine = QString::fromLocal8Bit(arch.readAllStandardOutput()).trimmed();
        ASSERT_FALSE(machine.isEmpty());

        write(local, "packaged program");
        writeStatus(QStringLiteral("1.0.0"));
        // dpkg finds the owner of a path in these lists, one path to a line, with the package's
        // name as the file's name. The last line makes quiv-desk the owner of the local program.
        write(admin + QStringLiteral("/info/quiv-desk.list"),
              "/.\n" + QFileInfo(local).absolutePath().toUtf8() + "\n" + local.toUtf8() + "\n");
        buildDeb(QStringLiteral("quiv-desk"), QStringLiteral("1.0.1"), machine);
        buildDeb(QStringLiteral("quiv-common"), QStringLiteral("1.0.1"), QStringLiteral("all"));
        // Newer than the site's version. It lies beside the right package, so an update that
        // simply took the highest version would install the wrong file.
        buildDeb(QStringLiteral("quiv-desk"), QStringLiteral("1.0.2"), machine);
        // Has the ending of a package but not its content, so inspect has to judge by what dpkg
        // reads from it.
        write(shared + QStringLiteral("/notes.deb"), "not a package");
        // The stand-ins: the consent tool runs what it is given; the package tool records its
        // arguments and sets the installed versions to the site's.
        script(QStringLiteral("consent"), "echo consent >>\"" + log.toUtf8()
                                              + "\"\nexit_code=${CONSENT_EXIT:-0}\n"
                                                "[ \"$exit_code\" = 0 ] || { echo 'Not "
                                                "authorized' >&2; exit \"$exit_code\"; }\n"
                                                "exec \"$@\"\n");
        // Logs its arguments as one line, then turns each 1.0.0 in the status file into 1.0.1. The
        // update thus finds the new versions when it looks again. The pattern matches only 1.0.0,
        // so a second run needs writeStatus first.
        script(QStringLiteral("apt"), "echo \"$@\" >>\"" + log.toUtf8()
                                          + "\"\nsed -i "
                                            "'s/^Version: 1.0.0$/Version: 1.0.1/' \""
                                          + admin.toUtf8() + "/status\"\n");
    }

    // Writes the whole status file anew, one paragraph for each package with blank lines between.
    // Both installed packages get the given version; quiv-console stays at 0.9.0 and counts as
    // removed. The machine's architecture must be known by now.
    void writeStatus(const QString &version)
    {
        write(admin + QStringLiteral("/status"),
              QStringLiteral("Package: quiv-common\nStatus: install ok installed\nMaintainer: t "
                             "<t@example.org>\nArchitecture: all\nVersion: %1\nDescription: t\n\n"
                             "Package: quiv-desk\nStatus: install ok installed\nMaintainer: t "
                             "<t@example.org>\nArchitecture: %2\nVersion: %1\nDescription: t\n\n"
                             "Package: quiv-console\nStatus: deinstall ok config-files\n"
                             "Maintainer: t <t@example.org>\nArchitecture: %2\nVersion: 0.9.0\n"
                             "Description: t\n")
                  .arg(version, machine)
                  .toUtf8());
    }

    // dpkg-deb packs a folder whose DEBIAN/control describes the package, so that file is written
    // first. The result is named name_version_architecture.deb, the form the update's messages use
    // as well.
    void buildDeb(const QString &name, const QString &version, const QString &architecture)
    {
        const QString root = dir.path() + QStringLiteral("/build-") + name + version;
        write(root + QStringLiteral("/DEBIAN/control"),
              QStringLiteral("Package: %1\nVersion: %2\nArchitecture: %3\nMaintainer: t "
                             "<t@example.org>\nDescription: test package\n")
                  .arg(name, version, architecture)
                  .toUtf8());
        QDir().mkpath(shared);
        QProcess p;
        p.start(QStringLiteral("dpkg-deb"),
                {QStringLiteral("--root-owner-group"), QStringLiteral("-b"), root,
                 shared + QStringLiteral("/%1_%2_%3.deb").arg(name, version, architecture)});
        // The exit code means something only after the process has ended, hence the wait before
        // it. dpkg-deb's own error text goes into the failure message.
        ASSERT_TRUE(p.waitForFinished());
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // The execute permission is needed because these files are started as programs, through their
    // first line.
    void script(const QString &name, const QByteArray &body)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        write(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ExeOwner);
    }

    // Points the tools at the private database and the two scripts. asRoot is only told to the
    // object, so the root case can be tested by an ordinary user.
    DebianPackages packages(bool asRoot = false) const
    {
        DebianPackages::Tools t;
        t.adminDir = admin;
        t.consentTool = dir.path() + QStringLiteral("/consent");
        t.packageTool = dir.path() + QStringLiteral("/apt");
        t.asRoot = asRoot;
        return DebianPackages(t);
    }

    // One entry for each line of the log, in the order of the calls: "consent" from the one
    // script, the arguments from the other. Empty lines are dropped, so the break at the end adds
    // no entry.
    QStringList calls() const
    {
        return QString::fromUtf8(read(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString admin, shared, local, log, machine;
};

TEST_F(DebianPackagesTest, ReadsOwnerInstalledPackagesAndPackageFiles)
{
    DebianPackages p = packages();
    EXPECT_EQ(p.owner(local), QStringLiteral("quiv-desk"));
    // This path is in no package's list, and the answer is an empty text and not an error.
    EXPECT_EQ(p.owner(dir.path() + QStringLiteral("/bin/other")), QString());
    EXPECT_EQ(p.architecture(), machine);

    QStringList installed;
    for (const Package &pkg : p.installedFamily())
        installed << pkg.name + QLatin1Char(' ') + pkg.version + QLatin1Char(' ')
                         + pkg.architecture;
    // quiv-console left only its configuration behind: not installed.
    EXPECT_EQ(installed, (QStringList{QStringLiteral("quiv-common 1.0.0 all"),
                                      QStringLiteral("quiv-desk 1.0.0 ") + machine}));

    Package deb;
    // The 1.0.2 file is not the installed version, so the values below can come only from the
    // package file and not from the database.
    ASSERT_TRUE(p.inspect(shared + QStringLiteral("/quiv-desk_1.0.2_%1.deb").arg(machine), deb));
    EXPECT_EQ(deb.name, QStringLiteral("quiv-desk"));
    EXPECT_EQ(deb.version, QStringLiteral("1.0.2"));
    EXPECT_EQ(deb.architecture, machine);
    EXPECT_FALSE(p.inspect(shared + QStringLiteral("/notes.deb"), deb));
}

TEST_F(DebianPackagesTest, InstallsTheSitesVersionWithConsentAndSaysWhatToDoWithout)
{
    const QString common = shared + QStringLiteral("/quiv-common_1.0.1_all.deb");
    const QString desk = shared + QStringLiteral("/quiv-desk_1.0.1_%1.deb").arg(machine);
    // The script logs its arguments with single spaces between them, so this is the exact line
    // expected. With -y apt-get asks nothing, and with --no-remove it stops rather than remove a
    // package.
    const QString install =
        QStringLiteral("install -y --no-remove ") + common + QLatin1Char(' ') + desk;

    // Consent refused: nothing installed, the message names the two package files.
    qputenv("CONSENT_EXIT", "126");
    DebianPackages refusing = packages();
    UpdateResult r = updateWorkstation(shared + QStringLiteral("/quivdesk"),
                                       QStringLiteral("1.00.0001"), local, refusing);
    // Removed before the next run, which would otherwise be refused too.
    qunsetenv("CONSENT_EXIT");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("was not allowed (Not authorized)")))
        << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("sudo apt-get install ") + common
                                   + QLatin1Char(' ') + desk))
        << r.message.toStdString();
    // Only the consent line: the package tool was never started.
    EXPECT_EQ(calls(), QStringList{QStringLiteral("consent")});

    // Consent given: the package tool gets the two files of the site's version, as root.
    DebianPackages consenting = packages();
    r = updateWorkstation(shared + QStringLiteral("/quivdesk"), QStringLiteral("1.00.0001"), local,
                          consenting);
    // A good exit code is not enough for ok: the versions are read again, and the script has
    // raised both to 1.0.1 in the status file.
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    // The log was not emptied in between, so the first "consent" is from the refused run; the
    // second and the install line belong to this one.
    EXPECT_EQ(calls(),
              (QStringList{QStringLiteral("consent"), QStringLiteral("consent"), install}));

    // Already root: no consent asked.
    writeStatus(QStringLiteral("1.0.0"));
    // Without the old log, the list below holds only what the root run did: the install line with
    // no consent before it.
    QFile::remove(log);
    DebianPackages root = packages(true);
    r = updateWorkstation(shared + QStringLiteral("/quivdesk"), QStringLiteral("1.00.0001"), local,
                          root);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(calls(), QStringList{install});

    // The program file itself was never written by the updater.
    EXPECT_EQ(read(local), QByteArray("packaged program"));
}

} // namespace
