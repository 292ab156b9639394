#pragma once

#include "dataserver/Variant.h"

#include <QString>

#include <exception>
#include <memory>
#include <stdexcept>

class QLockFile;

namespace quiv {
class PgConnection;
}

namespace quiv::console::weborders {

// A failure of the exchange with the ordering portal that is no database error: the folder is
// not set or cannot be used, a file cannot be written or moved.
class ExchangeError : public std::runtime_error
{
public:
    explicit ExchangeError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// What the exchange reads of the settings row, afresh at every run.
struct ExchangeSettings
{
    Variant foodBankRef;
    Variant folder; // OOLFilesPath
    Variant memo;   // AgencyMemo
    Variant contact;
    Variant phone;
    Variant cycleTime; // OOLCycleTime, seconds between cycles
};
ExchangeSettings readExchangeSettings(PgConnection &c);

// The local folder that the setting OOLFilesPath names: a path of this machine, or a file on a
// server ("\\server\share\...") under the network root. Raises ExchangeError when the setting
// names no folder: the files must not land in whatever folder the program runs in.
QString exchangeFolder(const QString &setting);

// The subfolder that imported order files move to.
QString processedFolder(const QString &folder);

// One processing window per exchange folder, whichever workstation runs it: a lock file in the
// folder. A lock left by a program that ended without releasing it is taken over when that
// program ran on this machine; one of another machine stays until it is removed by hand.
class FolderLock
{
public:
    static inline const QString kFileName = QStringLiteral("OOLProcess.lock");

    FolderLock();
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Takes the lock of `folder` for `userName`, giving up one held on another folder. False when
    // someone else holds it; `refusal` then names the holder.
    bool lock(const QString &folder, const QString &userName, QString &refusal);
    void unlock();
    bool isLocked() const;
    const QString &folder() const { return m_folder; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_folder;
};

} // namespace quiv::console::weborders
