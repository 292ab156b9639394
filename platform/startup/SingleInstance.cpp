#include "platform/startup/SingleInstance.h"

#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quiv {

// The lock is the kernel's lock on the open file: a holder that ends in any way lets it go, so
// there is no stale file to judge, and taking it writes nothing that would wait for the disk.
struct SingleInstance::Impl
{
    QString path;
    int fd = -1;
    ~Impl()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

SingleInstance::SingleInstance(const QString &lockDir) : d(new Impl)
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
    d->path = dir + QLatin1Char('/') + name + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance() { delete d; }

bool SingleInstance::acquire(Dialogs &dialogs, const std::function<void()> &refused)
{
    if (d->fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(d->path);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        d->fd = fd;
        // The holder's process number, for whoever looks at the file: written over the one
        // before and the file cut to it, not emptied first, which would send it to the disk
        // when it closes and make the next start's emptying wait for that.
        const QByteArray pid = QByteArray::number(qint64(getpid())) + '\n';
        if (::pwrite(fd, pid.constData(), size_t(pid.size()), 0) == pid.size()) {
            [[maybe_unused]] const int cut = ::ftruncate(fd, pid.size());
        }
        return true;
    }
    if (fd >= 0)
        ::close(fd);
    if (refused)
        refused();
    dialogs.inform(QStringLiteral("I'm already running!"), QCoreApplication::applicationName(),
                   Dialogs::Icon::Warning);
    return false;
}

} // namespace quiv
