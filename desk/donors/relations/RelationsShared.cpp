#include "desk/donors/relations/RelationsShared.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "platform/dialogs/Dialogs.h"

#include <QLocale>

namespace quiv::desk::donors::relations {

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
    const QString holder = s.dataServer().liveLockHolder(table, QString::number(key), s.userName);
    if (!holder.isEmpty())
        throw Refusal{lockedBy(holder)};
}

void lockWritten(const common::Services &s, const QString &table, qint64 key)
{
    QString me = s.userName;
    s.dataServer().RecordLockAdd(table, me, QString::number(key));
}

void releaseHeldLock(const common::Services &s, const QString &table, long key, bool &held)
{
    if (held && key > 0)
        common::Unlock_Record(s, table, QString::number(key));
    held = false;
}

bool runSave(const common::Services &s, const std::function<void()> &save,
             const std::function<void(const QString &message)> &refuse)
{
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
        row = read();
    } catch (const DataServerError &) {
        // The save stands; the row is read again at the next opening.
    }
}

bool confirmDelete(const common::Services &s, const std::function<void(PgConnection &)> &remove)
{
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
