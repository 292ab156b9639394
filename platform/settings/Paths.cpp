/*
 * Works out where the programs' files lie from the environment, the program's own location and the
 * settings folder. The search lists are built in order of precedence, and the functions that need
 * one place take the first entry that exists, with a fixed fallback. Server paths and stored
 * folders are handled as text only, and an empty result means there is no usable path.
 */
#include "platform/settings/Paths.h"

#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace quiv::paths {
namespace {

const QString kConnectionFile = QStringLiteral("quivconsole.ini");

// A variable that is set but empty counts as unset, as the XDG rules ask.
QString xdg(const char *var, const char *fallback)
{
    QString base = qEnvironmentVariable(var);
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1String(fallback);
    return base + QLatin1String("/quiv");
}

// An installed program lies in <prefix>/bin; a build tree keeps each program in a folder of its
// own name.
bool installed(const QString &program)
{
    return QFileInfo(program).fileName() == QLatin1String("bin");
}

QString prefixShare(const QString &program)
{
    // /opt/app/bin gives /opt/app/share/quiv. cleanPath() works on the text alone and resolves no
    // symbolic links.
    return QDir::cleanPath(program + QLatin1String("/../share/quiv"));
}

QStringList systemDataDirs()
{
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList out;
    // Relative entries are skipped; they would depend on the current folder.
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            out << QDir::cleanPath(dir + QLatin1String("/quiv"));
    return out;
}

} // namespace

QString programDir()
{
    // applicationDirPath() needs the application object. Before that exists, the /proc link to the
    // running executable gives the folder.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString userDataDir() { return xdg("XDG_DATA_HOME", "/.local/share"); }

QString userStateDir() { return xdg("XDG_STATE_HOME", "/.local/state"); }

QString tempDir() { return QDir::tempPath(); }

QString systemConfigDir()
{
    const QString dir = qEnvironmentVariable("QUIV_ETC_DIR");
    return dir.isEmpty() ? QStringLiteral("/etc/quiv") : dir;
}

QStringList dataDirs()
{
    const QString program = programDir();
    QStringList dirs{program, userDataDir(), prefixShare(program)};
    dirs += systemDataDirs();
    // A program in /usr/bin has /usr/share/quiv both as prefix share and as system folder. The
    // first occurrence stays, so the search order holds.
    dirs.removeDuplicates();
    return dirs;
}

QString programFilesDir()
{
    const QString program = programDir();
    if (!installed(program))
        return program;
    const QStringList candidates = QStringList{prefixShare(program)} + systemDataDirs();
    for (const QString &dir : candidates)
        if (QFileInfo(dir).isDir())
            return dir;
    // With no share folder present, the program's own folder is returned, so the result is not
    // empty but may lack the files.
    return program;
}

QStringList connectionFiles(const QString &programFolder)
{
    QStringList files;
    if (!programFolder.isEmpty())
        files << QDir(programFolder).filePath(kConnectionFile);
    // These two stay last and in this order: connectionFile() picks its fallback by position.
    files << QDir(settings::configRoot()).filePath(kConnectionFile)
          << QDir(systemConfigDir()).filePath(kConnectionFile);
    return files;
}

QString connectionFile(const QString &programFolder)
{
    const QStringList files = connectionFiles(programFolder);
    for (const QString &file : files)
        if (QFileInfo::exists(file))
            return file;
    // The second from the end is the user's file, whether the list has two entries (no program
    // folder) or three.
    return files.at(files.size() - 2);
}

QString serverPath(const QString &server, const QString &relative)
{
    // Each part between dots needs at least one character, so "..", "a..b" and an empty name do
    // not match. 253 is the longest a DNS name can be.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*$"));
    if (server.size() > 253 || !host.match(server).hasMatch())
        return {};
    QString root = qEnvironmentVariable("QUIV_NET_ROOT");
    if (root.isEmpty())
        root = QStringLiteral("/net");
    QString rest = relative;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return QDir::cleanPath(root + QLatin1Char('/') + server + QLatin1Char('/') + rest);
}

QString storedFolder(const QString &stored)
{
    QString path = stored.trimmed();
    if (path.startsWith(QLatin1String("\\\\"))) {
        // For "\\srv\data\in" the rest is "srv\data\in": server "srv", relative "data\in", result
        // /net/srv/data/in under the default root. Without a further backslash the whole rest is
        // the server.
        const QString rest = path.mid(2);
        const qsizetype slash = rest.indexOf(QLatin1Char('\\'));
        path = serverPath(slash < 0 ? rest : rest.left(slash),
                          slash < 0 ? QString() : rest.mid(slash + 1));
    }
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Also catches the empty result of a refused server name. "C:\Temp" has become "C:/Temp",
    // which is relative on this platform, and gives the empty text.
    if (path.isEmpty() || QDir::isRelativePath(path))
        return {};
    return QDir::cleanPath(path);
}

} // namespace quiv::paths
