#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/Services.h"

#include <QDateTime>
#include <QString>

#include <functional>

// What the reminder and correspondence windows share.
namespace quiv::desk::donors::relations {

// A save refused inside its transaction, with the message to show after the rollback.
struct Refusal
{
    QString message;
};

// A record key from a Pass property: a number, or digits in a text; 0 for anything else.
qint64 keyOf(const Variant &value);

// Tells that the record to open is gone; false, for the opener.
bool notOnFile(const common::Services &s, const QString &message);

// Which party a stored row that names both a donor and an agency belongs to.
enum class BothKeys { Donor, Agency };

// The party of a stored row: the one of its two keys that is set, `both` when it names both;
// kind and key left as they are when the row names neither.
void partyOfRow(const Recordset &row, BothKeys both, QString &partyKind, long &partyID);

// "Create" for a new entry, "Edit" for a stored one, "View" when another user holds it.
QString modeWord(bool adding, bool viewOnly);
// The workstation's short date.
// The refusal of a save whose lock another user took.
QString lockedBy(const QString &holder);

// Inside a save's unit, before a stored entry (`key` of `table`) is written again: a Refusal
// (lockedBy) when another user holds its lock.
void refuseLockedElsewhere(const common::Services &s, const QString &table, qint64 key);
// The user's lock of the entry a save's unit wrote: taken for a new row, and again when this
// user's lock was lost.
void lockWritten(const common::Services &s, const QString &table, qint64 key);

// Runs a save: a Refusal it throws is told through `refuse` after the rollback, a failure of the
// database through its message; false then.
bool runSave(const common::Services &s, const std::function<void()> &save,
             const std::function<void(const QString &message)> &refuse);

// The row of an entry read again after its save; a failing read leaves `row` as it is, since the
// save stands and the next opening reads the row again.
void rereadSaved(Recordset &row, const std::function<Recordset()> &read);

// The stored entry a reminder or correspondence window shows: its key and row in `table`, and
// this user's lock on it. Another user's lock leaves the window showing the entry only.
class StoredEntryLogic : public common::EntryLogic
{
protected:
    // Reads the row of a stored entry by its key.
    using ReadRow = std::function<Recordset(PgConnection &conn, qint64 key)>;

    StoredEntryLogic(QString table, ReadRow read);

    // A new entry: nothing stored yet.
    void startNewEntry();
    // Opens the stored entry `key`: reads its row and takes this user's lock (m_lockHeld false
    // while another user holds it); false, after `goneText`, when the row is gone.
    bool openStored(long key, const QString &goneText);
    // The entry a save wrote is the one the window holds, under this user's lock; a later save
    // updates it.
    void holdSaved(qint64 key);
    // Gives back this user's lock of the entry shown, when the window holds it.
    void releaseEntryLock() override;

    const QString m_table;
    long m_key = 0;
    bool m_lockHeld = false;
    Recordset m_row;

private:
    ReadRow m_read;
};

// Asks "Do you want to delete?" and runs the removal as one transaction; false when the user
// said No or the removal failed (after its message).
bool confirmDelete(const common::Services &s, const std::function<void(PgConnection &)> &remove);
// The message of a failed save, the pointer back to the arrow first.
void showSaveError(const common::Services &s, const DataServerError &e);

} // namespace quiv::desk::donors::relations
