#include "platform/startup/SingleInstance.h"

#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace quiv {

struct SingleInstance::Impl
{
    QLockFile lock;
    explicit Impl(const QString &path) : lock(path) {}
};

SingleInstance::SingleInstance(const QString &lockDir)
{
    QString dir = lockDir;
    // The runtime folder when the session has one; asking Qt without it only earns a warning.
    if (dir.isEmpty() && !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/quiv-") + QString::number(getuid());
    QDir().mkpath(dir);
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("quiv");
    d = new Impl(dir + QLatin1Char('/') + name + QStringLiteral(".lock"));
    d->lock.setStaleLockTime(0); // only a dead holder's lock is stale, however old
}

SingleInstance::~SingleInstance() { delete d; }

bool SingleInstance::acquire(Dialogs &dialogs, const std::function<void()> &refused)
{
    if (d->lock.isLocked() || d->lock.tryLock(0))
        return true;
    if (refused)
        refused();
    dialogs.inform(QStringLiteral("I'm already running!"), QCoreApplication::applicationName(),
                   Dialogs::Icon::Warning);
    return false;
}

} // namespace quiv
