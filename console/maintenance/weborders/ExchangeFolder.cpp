/*
 * Reads the portal's settings, turns the folder setting into a usable local path and keeps other
 * windows off that folder with a lock file. Settings that cannot be used raise ExchangeError,
 * while a lock that cannot be had comes back as false with a text to show. FolderLock keeps its
 * lock and the folder's name as a pair, set together and cleared together, and gives them up when
 * it is destroyed.
 */
#include "console/maintenance/weborders/ExchangeFolder.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "platform/settings/Paths.h"
#include "platform/ui/CommandGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

namespace quiv::console::weborders {
namespace {

// Who holds a lock, beside the lock file: the lock file itself knows the machine and process,
// not the user.
const QString kOwnerFile = QStringLiteral("OOLProcess.owner");

} // namespace

// With several rows in the table the one with the lowest FoodBankID counts. The result is filled
// by position, so the columns of the SELECT must stay in the order of the members of
// ExchangeSettings.
ExchangeSettings readExchangeSettings(PgConnection &c)
{
    const Recordset r = c.query(QStringLiteral(
        "SELECT FoodBankRef, OOLFilesPath, AgencyMemo, OOLContact, Phone, OOLCycleTime "
        "FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"));
    if (r.eof())
        throw ExchangeError(QStringLiteral("Cannot find a valid tblFoodbank record"));
    return {r.Fields(0), r.Fields(1), r.Fields(2), r.Fields(3), r.Fields(4), r.Fields(5)};
}

QString exchangeFolder(const QString &setting)
{
    const QString notSet = QStringLiteral(
        "The folder of the on-line ordering portal is not set. Enter it as \"OOL: Files Path\" "
        "in Setup, Foodbank.");
    QString path = setting.trimmed();
    if (path.isEmpty())
        throw ExchangeError(notSet);
    // A setting of \\srv\orders\in is split into the server "srv" and the rest "orders\in"; \\srv
    // alone gives an empty rest.
    if (path.startsWith(QLatin1String("\\\\"))) {
        const QString rest = path.mid(2);
        const qsizetype slash = rest.indexOf(QLatin1Char('\\'));
        path = paths::serverPath(slash < 0 ? rest : rest.left(slash),
                                 slash < 0 ? QString() : rest.mid(slash + 1));
        if (path.isEmpty())
            throw ExchangeError(QStringLiteral("The folder of the on-line ordering portal, %1, "
                                               "names no server this machine can reach.")
                                    .arg(setting.trimmed()));
    }
    // This has to follow the server branch, which looks for backslashes. A setting such as
    // orders\in becomes orders/in here and is then refused as relative.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(path))
        throw ExchangeError(QStringLiteral("The folder of the on-line ordering portal, %1, must "
                                           "be a full path. Correct \"OOL: Files Path\" in "
                                           "Setup, Foodbank.")
                                .arg(setting.trimmed()));
    return QDir::cleanPath(path);
}

QString processedFolder(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Processed"));
}

FolderLock::FolderLock() = default;

FolderLock::~FolderLock() { unlock(); }

bool FolderLock::isLocked() const { return m_lock && m_lock->isLocked(); }

// The new lock is first taken in a local variable, and the one already held is given up only after
// that has succeeded, so a refusal leaves the present lock and folder as they were. Asking again
// for the folder already held returns true without touching either file.
bool FolderLock::lock(const QString &folder, const QString &userName, QString &refusal)
{
    refusal.clear();
    if (isLocked() && m_folder == folder)
        return true;
    if (!QFileInfo(folder).isDir()) {
        refusal = QStringLiteral("The folder of the on-line ordering portal, %1, does not exist.")
                      .arg(folder);
        return false;
    }
    const QDir dir(folder);
    auto lock = std::make_unique<QLockFile>(dir.filePath(kFileName));
    // Held as long as its program lives, however long a cycle sleeps.
    lock->setStaleLockTime(0);
    // A wait of 0 makes this answer at once, so the caller gets the refusal without a delay.
    // LockFailedError means that somebody holds the lock; other errors mean that the file could
    // not be made.
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host, program;
            lock->getLockInfo(&pid, &host, &program);
            QString holder;
            QFile owner(dir.filePath(kOwnerFile));
            // Only the first line, the user name, is read; the machine comes from the lock file. A
            // missing or empty owner file still gives a readable refusal.
            if (owner.open(QIODevice::ReadOnly))
                holder = QString::fromUtf8(owner.readLine()).trimmed();
            if (holder.isEmpty())
                holder = QStringLiteral("another user");
            // A holder on another machine cannot be checked from here.
            refusal = QStringLiteral("The web orders of %1 are being processed by %2 on %3 (%4, "
                                     "process %5). Only one window may process them at a time. "
                                     "If that window is no longer open, delete %6.")
                          .arg(folder, holder, host.isEmpty() ? QStringLiteral("?") : host,
                               program.isEmpty() ? QStringLiteral("?") : program)
                          .arg(pid)
                          .arg(dir.filePath(kFileName));
        } else {
            refusal = QStringLiteral("The lock file %1 cannot be made in the folder of the "
                                     "on-line ordering portal.")
                          .arg(dir.filePath(kFileName));
        }
        return false;
    }
    // The old pair must be released before it is overwritten, because unlock() finds the old owner
    // file through m_folder.
    unlock();
    m_lock = std::move(lock);
    m_folder = folder;
    // Written only once the lock is held. A failure here is passed over, since the file serves
    // only the wording of a refusal and the lock holds without it.
    QFile owner(dir.filePath(kOwnerFile));
    if (owner.open(QIODevice::WriteOnly | QIODevice::Truncate))
        owner.write(userName.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
    return true;
}

void FolderLock::unlock()
{
    if (!m_lock)
        return;
    if (m_lock->isLocked()) {
        // The owner file goes while the lock is still held. In the reverse order another window
        // could take the lock and write its own owner file, which this would then delete.
        QFile::remove(QDir(m_folder).filePath(kOwnerFile));
        m_lock->unlock();
    }
    m_lock.reset();
    m_folder.clear();
}

} // namespace quiv::console::weborders
