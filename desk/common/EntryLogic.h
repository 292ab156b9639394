#pragma once

#include "dataserver/Recordset.h"
#include "platform/dialogs/Dialogs.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace quiv::desk::common {

struct Services;

// What an entry form holds: nothing yet, a record being added, or a stored record.
enum class EditMode { None, AddNew, Update };

// The name the data server's PutRst and the audit rows take: "AddNew", "Update", or empty.
QString editModeName(EditMode mode);

// The form's changed flag. It reads as a plain bool; assigning it (a load, a save, an edit)
// also forgets edits the user chose not to save when leaving the form, so only those stay
// unsaved for the close.
class ChangedFlag
{
public:
    ChangedFlag &operator=(bool changed)
    {
        m_changed = changed;
        m_kept = false;
        return *this;
    }
    operator bool() const { return m_changed; }

    // "No" to the question on leaving the form: the edits stay on screen, no longer asked
    // about while the user moves between windows, but still unsaved.
    void keepUnsaved()
    {
        m_kept = m_kept || m_changed;
        m_changed = false;
    }
    // Edits not written yet: changed, or kept unsaved.
    bool unsaved() const { return m_changed || m_kept; }
    // The kept edits count as changed again (a command or the close acts on them).
    void resume()
    {
        if (m_kept)
            *this = true;
    }

private:
    bool m_changed = false;
    bool m_kept = false;
};

// The edit lock of a stored record an entry form opens: its table and its key, in up to three
// parts as the form's lock names the record.
struct RecordLock
{
    RecordLock(QString lockTable, QString lockKey, QString lockKey2 = {}, QString lockKey3 = {})
        : table(std::move(lockTable)), key(std::move(lockKey)), key2(std::move(lockKey2)),
          key3(std::move(lockKey3))
    {}

    QString table;
    QString key, key2, key3;
};

// Closing a form whose logic keeps a plain changed flag: with changes asks "Do you want to save
// changes?" (Yes and No). No drops the edits; Yes runs `save`, whose answer (a refused save keeps
// the form with its edits) is whether the form may close.
bool closeAskingToSave(Dialogs &dialogs, bool &changed, const std::function<bool()> &save);

// The state and the closing steps every entry form's logic shares. A logic class derives from
// it, says how it saves and what lock it gives back, and calls the shared steps from its own
// Form_Unload and Form_Deactivate.
class EntryLogic
{
public:
    virtual ~EntryLogic() = default;

    // What the form holds now.
    EditMode mode() const { return editMode; }
    bool addingNew() const { return editMode == EditMode::AddNew; }
    // The user changed the form since its last load or save.
    bool isChanged() const { return booChanged; }

    // The user edited a value on the form.
    void edited() { booChanged = true; }
    // The edits on screen are given up: nothing is left to save or to ask about.
    void dropEdits() { booChanged = false; }
    // Edits the user chose not to save on leaving the form count as changed again: a command
    // or the close acts on them.
    void resumeEdits() { booChanged.resume(); }

    // Runs the form's one write path; true when the record is stored or there was nothing to
    // store, false when a check refused or the write failed.
    virtual bool saveEntry() = 0;
    // The client services the questions and the pointer go through.
    virtual const Services &entryServices() const = 0;
    // The user left the form for another of the program's windows; a form that asks about its
    // edits then does it with askOnLeaving().
    virtual void Form_Deactivate() {}

protected:
    EntryLogic() = default;
    EntryLogic(const EntryLogic &) = default;
    EntryLogic &operator=(const EntryLogic &) = default;

    // The form's state, set by the derived logic's loads, adds and saves.
    EditMode editMode = EditMode::None;
    ChangedFlag booChanged;

    // Gives back the record lock taken at the opening; nothing for a form without one.
    virtual void releaseEntryLock() {}

    // Opening a stored record: takes its edit lock for the user, then reads it with `read`
    // (false: the record is no longer on file). A lock another user holds refuses with "Record
    // locked by <holder>." and reads nothing; a record the read no longer finds gives the lock
    // back and says `goneText`. True when the record was read and the user holds its lock. An
    // opening that reads the record itself, after the lock, gives no read.
    bool openUnderLock(const RecordLock &lock, const std::function<bool()> &read = {},
                       const QString &goneText = {},
                       Dialogs::Icon goneIcon = Dialogs::Icon::Warning);
    // The same for a record read as one row: the row read, nothing when refused or gone.
    std::optional<Recordset> readUnderLock(const RecordLock &lock,
                                           const std::function<Recordset()> &read,
                                           const QString &goneText);

    // Closing: with unsaved edits asks "Do you want to save changes?" (Yes, No, Cancel). Yes
    // saves and a refused save keeps the form; No drops the edits; Cancel keeps the form. Then
    // the lock goes. True when the form may close.
    bool unloadEntry();
    // The form is left for another of the program's windows: with changes asks `question`
    // (Yes and No). Yes saves; No keeps the edits on screen unsaved, and the close asks again.
    void askOnLeaving(const QString &question);
    // Before another record is shown: with changes asks `question` (Yes and No); Yes saves, No
    // drops the edits; then the lock of the record shown goes. False when the save was refused:
    // the record stays on screen with its edits.
    bool leaveShownRecord(const QString &question);

private:
    bool m_asking = false;
};

} // namespace quiv::desk::common
