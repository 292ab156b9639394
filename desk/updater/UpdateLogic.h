#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace quiv::updater {

struct UpdateResult
{
    bool ok = false;
    QString message; // what the user is told
};

// Puts the new program `source` (a quivdesk in the shared program folder) in place of `target`
// in one step: copied beside the target, made executable, then renamed over it, so a failure
// leaves the old program whole. Only a file of the target's own name is taken. The copy of a
// workstation that runs its own build; a packaged program is the package tool's to replace.
UpdateResult replaceProgram(const QString &source, const QString &target);

// A package as the package tool knows it.
struct Package
{
    QString name;
    QString version;      // as the package tool writes it: "1.0.1", "2:1.0.1-3"
    QString architecture; // "amd64", "all"
    QString file;         // a package file's path; empty for an installed package
};

// The system's package tool, as the updater uses it. The standard one asks dpkg and installs
// through apt-get, with an administrator's consent (pkexec); tests put their own in its place.
class PackageSystem
{
public:
    virtual ~PackageSystem() = default;
    // The package that installed `path`; empty when none did.
    virtual QString owner(const QString &path) = 0;
    // The installed packages of this system: "quiv-desk" and the others of its name.
    virtual QList<Package> installedFamily() = 0;
    // What a package file holds; false when `file` is no package file.
    virtual bool inspect(const QString &file, Package &out) = 0;
    // The machine's architecture as packages name it.
    virtual QString architecture() = 0;

    enum class Outcome { Installed, NotAllowed, NoConsentTool, Failed };
    // Installs the package files, asking for an administrator's consent first. `detail` gets
    // the tool's last words when it failed.
    virtual Outcome install(const QStringList &files, QString &detail) = 0;
};

// The standard package system: dpkg-query and dpkg-deb answer, apt-get installs (it takes
// package files by their paths and brings what they depend on along), run as root through the
// consent tool unless the updater runs as root already. Tests name other programs.
class DebianPackages : public PackageSystem
{
public:
    struct Tools
    {
        QString adminDir; // another dpkg database; empty: the system's
        QString consentTool = QStringLiteral("pkexec"); // asks for an administrator's consent
        QString packageTool = QStringLiteral("apt-get");
        bool asRoot = false; // no consent needed
        static Tools standard();
    };
    explicit DebianPackages(Tools tools = Tools::standard());
    QString owner(const QString &path) override;
    QList<Package> installedFamily() override;
    bool inspect(const QString &file, Package &out) override;
    QString architecture() override;
    Outcome install(const QStringList &files, QString &detail) override;

private:
    QStringList adminArguments() const;
    Tools m_tools;
};

// The package version of a program revision text: "1.00.0001" is package version 1.0.1.
QString packageVersion(const QString &revision);
// A package version without its epoch and Debian revision ("2:1.0.1-3" gives "1.0.1").
QString upstreamVersion(const QString &packageVersion);

// The workstation's program is older than the site's database (`siteRevision`): a program that
// a package installed gets the site's packages from the shared program folder (the folder of
// `sharedProgram`) through the package tool; one that no package owns takes the shared folder's
// program in its place (replaceProgram). A package-owned file is never written here. When the
// packages cannot be installed the message says which package files, of which version, an
// administrator installs.
UpdateResult updateWorkstation(const QString &sharedProgram, const QString &siteRevision,
                               const QString &localProgram, PackageSystem &packages);

} // namespace quiv::updater
