#include "platform/settings/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

} // namespace quiv::paths
