/*
 * Holds what the reminder and correspondence entries have in common: reading keys and parties,
 * record locks, and the frame around a save or a delete. StoredEntryLogic tracks one row through
 * its key, edit mode and lock flag, from openStored or startNewEntry through holdSaved to
 * releaseEntryLock. Inside runSave a step stops the save by throwing, and the error becomes a
 * message and a false result.
 */
#include "desk/donors/relations/RelationsShared.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "platform/dialogs/Dialogs.h"

#include <QLocale>

namespace quiv::desk::donors::relations {

// 0 stands for no key. Text is trimmed and has to be a whole number: " 17 " gives 17, "17a" gives
// 0.
qint64 keyOf(const Variant &value)
{
    if (value.isNull() || value.isEmpty())
        return 0;
    if (value.type() == Variant::Type::String) {
        bool ok = false;
        const qint64 key = value.toString().trimmed().toLongLong(&ok);
        return ok ? key : 0;
    }
    return value.toLong();
}

bool notOnFile(const common::Services &s, const QString &message)
{
    s.setPointer(false);
    s.dlg().inform(message, {}, Dialogs::Icon::Warning);
    return false;
}

void partyOfRow(const Recordset &row, BothKeys both, QString &partyKind, long &partyID)
{
    const Variant donor = row.Fields(QStringLiteral("DonorID"));
    const Variant agency = row.Fields(QStringLiteral("AgencyID"));
    // With both keys set, the caller's choice decides. With neither, kind and ID keep what they
    // held, so the caller should set them beforehand.
    if (!donor.isNull() && (agency.isNull() || both == BothKeys::Donor)) {
        partyKind = QStringLiteral("Donor");
        partyID = long(donor.toLong());
    } else if (!agency.isNull()) {
        partyKind = QStringLiteral("Agency");
        partyID = long(agency.toLong());
    }
}

QString modeWord(bool adding, bool viewOnly)
{
    if (viewOnly)
        return QStringLiteral("View");
    return adding ? QStringLiteral("Create") : QStringLiteral("Edit");
}

QString lockedBy(const QString &holder)
{
    return QStringLiteral("This record was locked by the user '") + holder + QStringLiteral("'.");
}

void refuseLockedElsewhere(const common::Services &s, const QString &table, qint64 key)
{
    // Throws instead of returning a result, so it belongs inside the save step of runSave, which
    // catches the Refusal.
    const QString holder = s.dataServer().liveLockHolder(table, QString::number(key), s.userName);
    if (!holder.isEmpty())
        throw Refusal{lockedBy(holder)};
}

void lockWritten(const common::Services &s, const QString &table, qint64 key)
{
    QString me = s.userName;
    s.dataServer().RecordLockAdd(table, me, QString::number(key));
}

StoredEntryLogic::StoredEntryLogic(QString table, ReadRow read)
    : m_table(std::move(table)), m_read(std::move(read))
{
    editMode = common::EditMode::AddNew;
}

void StoredEntryLogic::startNewEntry()
{
    // releaseEntryLock needs the key to unlock, so a lock still held has to be released before
    // this clears it.
    m_key = 0;
    editMode = common::EditMode::AddNew;
    m_row = Recordset();
}

bool StoredEntryLogic::openStored(long key, const QString &goneText)
{
    const common::Services &s = entryServices();
    m_key = key;
    m_row = m_read(s.dataServer().connection(), m_key);
    if (m_row.eof())
        return notOnFile(s, goneText);
    editMode = common::EditMode::Update;
    // The entry opens even when the lock is not obtained. The flag then stays false, so closing
    // does not try to release a lock this entry never had.
    m_lockHeld = common::Lock_Record(s, m_table, QString::number(m_key));
    return true;
}

void StoredEntryLogic::holdSaved(qint64 key)
{
    m_key = long(key);
    // No lock is taken here; the save must already have taken it. Key, flag and mode are set
    // before the row is read again, so they hold even if that read fails.
    m_lockHeld = true;
    editMode = common::EditMode::Update;
    PgConnection &conn = entryServices().dataServer().connection();
    rereadSaved(m_row, [&] { return m_read(conn, key); });
}

void StoredEntryLogic::releaseEntryLock()
{
    // Clearing the flag afterwards makes a second call harmless.
    if (m_lockHeld && m_key > 0)
        common::Unlock_Record(entryServices(), m_table, QString::number(m_key));
    m_lockHeld = false;
}

bool runSave(const common::Services &s, const std::function<void()> &save,
             const std::function<void(const QString &message)> &refuse)
{
    // Only these two kinds of exception become a message; others pass on to the caller.
    try {
        save();
    } catch (const Refusal &r) {
        refuse(r.message);
        return false;
    } catch (const DataServerError &e) {
        showSaveError(s, e);
        return false;
    }
    return true;
}

void rereadSaved(Recordset &row, const std::function<Recordset()> &read)
{
    try {
        // If the read throws, the row keeps its earlier contents.
        row = read();
    } catch (const DataServerError &) {
        // The save stands; the row is read again at the next opening.
    }
}

bool confirmDelete(const common::Services &s, const std::function<void(PgConnection &)> &remove)
{
    // False covers both a "no" and a failed delete; the failure has already been shown.
    if (!s.dlg().askYesNo(QStringLiteral("Do you want to delete?")))
        return false;
    PgConnection &conn = s.dataServer().connection();
    try {
        perform(conn, [&] { remove(conn); });
    } catch (const DataServerError &e) {
        s.setPointer(false);
        showError(s.dlg(), e, Joiner::Comma);
        return false;
    }
    return true;
}

void showSaveError(const common::Services &s, const DataServerError &e)
{
    s.setPointer(false);
    showError(s.dlg(), e, Joiner::Quote);
}

} // namespace quiv::desk::donors::relations
