/*
 * Opens, saves and closes records for entry forms, with the edit lock and the changed flag kept in
 * step. Opening takes the lock first and reads second, so the row on screen was read while the
 * user held it; an opening that fails after that gives the lock back. Closing and moving to
 * another record settle the edits first and release the lock last, so a refused save leaves both
 * the edits and the lock in place.
 */
#include "desk/common/EntryLogic.h"

#include "client/SaveQuestion.h"
#include "dataserver/DataServerError.h"
#include "dataserver/Variant.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Services.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QScopedValueRollback>

namespace quiv::desk::common {

QString editModeName(EditMode mode)
{
    switch (mode) {
    case EditMode::AddNew:
        return QStringLiteral("AddNew");
    case EditMode::Update:
        return QStringLiteral("Update");
    case EditMode::None:
        break;
    }
    return {};
}

bool EntryLogic::openUnderLock(const RecordLock &lock, const std::function<bool()> &read,
                               const QString &goneText, Dialogs::Icon goneIcon)
{
    const Services &s = entryServices();
    clsDataServer &data = s.dataServer();
    QString holder = s.userName;
    // The user's name goes in as a copy because the refusal message reads the holder's name back
    // from the same variable, while giving the lock back still needs s.userName unchanged.
    if (!data.RecordLockAdd(lock.table, holder, lock.key, lock.key2, lock.key3).toBool()) {
        s.setPointer(false);
        s.dlg().inform(QStringLiteral("Record locked by ") + holder + QLatin1Char('.'), {},
                       Dialogs::Icon::None);
        return false;
    }
    // A data server error here is only journalled, so it neither replaces the read's own exception
    // nor suppresses the message that the record is gone.
    const auto giveBack = [&] {
        try {
            data.RecordLockRemove(lock.table, s.userName, lock.key, lock.key2, lock.key3);
        } catch (const DataServerError &e) {
            // Gone with the user's other locks at the next sign-in at the latest.
            ui::journal(QStringLiteral("Record lock ") + lock.table + QStringLiteral(": ")
                        + e.display());
        }
    };
    bool found = false;
    try {
        // Without a read the opening counts as found, and the lock stays with the user.
        found = !read || read();
    } catch (...) {
        // A read that failed opens nothing, so it keeps no lock either.
        giveBack();
        throw;
    }
    if (found)
        return true;
    giveBack();
    s.setPointer(false);
    s.dlg().inform(goneText, {}, goneIcon);
    return false;
}

std::optional<Recordset> EntryLogic::readUnderLock(const RecordLock &lock,
                                                   const std::function<Recordset()> &read,
                                                   const QString &goneText)
{
    Recordset row;
    // An empty recordset makes the lambda return false, so openUnderLock releases the lock and
    // shows goneText.
    const bool opened = openUnderLock(
        lock,
        [&] {
            row = read();
            return !row.eof();
        },
        goneText);
    return opened ? std::optional<Recordset>(row) : std::nullopt;
}

bool closeAskingToSave(Dialogs &dialogs, bool &changed, const std::function<bool()> &save)
{
    if (!changed)
        return true;
    if (!dialogs.askYesNo(QStringLiteral("Do you want to save changes?"))) {
        // Clearing the caller's flag keeps a second close from asking again about edits already
        // given up.
        changed = false;
        return true;
    }
    return save();
}

bool EntryLogic::unloadEntry()
{
    const Services &s = entryServices();
    if (booChanged.unsaved()) {
        s.setPointer(false);
        bool saved = false;
        const bool mayClose = client::mayCloseUnsaved(s.dlg(), [&] {
            // Edits kept by an earlier No on leaving read as unchanged until resumed, so a
            // saveEntry that tests the flag would find nothing to store.
            booChanged.resume();
            saved = saveEntry();
            if (!saved)
                s.setPointer(false);
            return saved;
        });
        if (!mayClose)
            return false;
        if (!saved) // No: the edits are dropped
            booChanged = false;
    }
    // Reached with nothing unsaved too, so the lock goes on every close that is allowed.
    releaseEntryLock();
    s.setPointer(false);
    return true;
}

void EntryLogic::askOnLeaving(const QString &question)
{
    // A save that shows a message would take the focus away and ask again.
    if (!booChanged || m_asking)
        return;
    // The guard is reset on each way out of the function, including an exception from the save.
    const QScopedValueRollback asking(m_asking, true);
    if (entryServices().dlg().askYesNo(question))
        saveEntry();
    else
        booChanged.keepUnsaved();
}

bool EntryLogic::leaveShownRecord(const QString &question)
{
    if (booChanged && entryServices().dlg().askYesNo(question) && !saveEntry())
        return false;
    booChanged = false;
    releaseEntryLock();
    return true;
}

} // namespace quiv::desk::common
