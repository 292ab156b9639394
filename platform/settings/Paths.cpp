#include "platform/settings/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace quiv::paths {
namespace {

QString xdg(const char *var, const char *fallback)
{
    QString base = qEnvironmentVariable(var);
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1String(fallback);
    return base + QLatin1String("/quiv");
}

} // namespace

QString programDir()
{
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

QString serverPath(const QString &server, const QString &relative)
{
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

} // namespace quiv::paths
