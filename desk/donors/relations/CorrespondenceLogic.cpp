/*
 * Opens, fills, saves and deletes one correspondence entry on behalf of a window that only shows
 * the View and hands its boxes back. Pop_frmForm settles which row is meant and whether its lock
 * was obtained, then Load_Correspondence fills the View from m_row or from the opener's values.
 * The window must call setBoxes before a step and changed() after an edit, because
 * Save_Correspondence writes nothing while booChanged is false. Keys, lock and the adding state
 * are shared with the base class StoredEntryLogic.
 */
#include "desk/donors/relations/CorrespondenceLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/RecordChanges.h"
#include "desk/donors/relations/RelationsQueries.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

namespace quiv::desk::donors::relations {

namespace {

const QString kTable = QStringLiteral("tblCorrespondence");
const QString kNotOnFile = QStringLiteral("Correspondence not on file!");

bool isFollowUp(const QString &transType)
{
    return transType.compare(QLatin1String("FollowUp"), Qt::CaseInsensitive) == 0;
}

} // namespace

CorrespondenceLogic::CorrespondenceLogic(Services services)
    : StoredEntryLogic(kTable, queries::correspondence), m_s(std::move(services))
{}

// PassSelected wins over PassTrans. With PassSelected 42 and PassTrans 0, row 42 is read,
// PassTrans becomes 42 and the party, type and date come from the row. "NewCorrespondence" with
// PassTrans 17 sets both to 0 and so starts a new entry. When only PassTrans is given, the
// opener's party and type stay in force.
bool CorrespondenceLogic::Pop_frmForm(const Opening &opening)
{
    m_pass = opening;
    const common::Services &c = m_s.common;
    PgConnection &conn = c.dataServer().connection();
    c.setPointer(true);
    m_v.viewOnly = false;
    m_lockHeld = false;
    // The opener's date is replaced by the current time here; a row named by PassSelected puts its
    // own SentOn in its place further down.
    m_pass.PassDate = QDateTime::currentDateTime();
    if (m_pass.PassSelected.toString() == QLatin1String("NewCorrespondence")) {
        m_pass.PassSelected = Variant(qint64(0));
        m_pass.PassTrans = 0;
    }
    const qint64 selected = keyOf(m_pass.PassSelected);
    if (selected > 0) {
        const Recordset r = queries::correspondence(conn, selected);
        if (r.eof())
            return notOnFile(c, kNotOnFile);
        m_pass.PassTrans = long(selected);
        m_pass.PassTransType = r.Fields(QStringLiteral("TransactionTypeID")).toString();
        m_pass.PassTargetTrans = long(r.Fields(QStringLiteral("TransactionID")).toLong());
        // The agency key is read after the donor key, so a row with both is the agency's.
        partyOfRow(r, BothKeys::Agency, m_pass.PassChoice, m_pass.PassPeople);
        m_pass.PassDate = r.Fields(QStringLiteral("SentOn")).toDate();
        m_pass.PassTransDesc = r.Fields(QStringLiteral("FunctionID")).toString();
    }
    if (m_pass.PassTrans <= 0) {
        Start_NewCorrespondence();
        c.setPointer(false);
        return true;
    }
    if (!openStored(m_pass.PassTrans, kNotOnFile))
        return false;
    // m_lockHeld was cleared above, so the entry can be edited only if openStored obtained the
    // lock during this opening.
    m_v.viewOnly = !m_lockHeld;
    Load_Correspondence();
    c.setPointer(false);
    return true;
}

void CorrespondenceLogic::Start_NewCorrespondence()
{
    // The entry must count as new before the load, because Load_Correspondence chooses between row
    // and opener values by addingNew().
    startNewEntry();
    Load_Correspondence();
    booChanged = false;
}

void CorrespondenceLogic::Load_Correspondence()
{
    const common::Services &c = m_s.common;
    PgConnection &conn = c.dataServer().connection();
    m_v.box = Boxes();
    m_v.box.recordedOn = QDateTime::currentDateTime();
    m_v.fieldsEnabled = true;
    std::optional<QString> party;
    m_v.transVisible = false;
    // The order inside the block matters on failure. If the party name cannot be read, the
    // reminder lookup is skipped and its button stays hidden; if only the lookup fails, the name
    // is still there for the caption.
    try {
        party = queries::partyName(conn, m_pass.PassChoice, m_pass.PassPeople);
        // Only reminders are shown from here.
        if (isFollowUp(m_pass.PassTransType))
            m_v.transVisible = !queries::followUp(conn, m_pass.PassTargetTrans).eof();
    } catch (const DataServerError &) {
        // A failing read leaves what it would have filled; the rest of the load goes on.
    }
    if (!addingNew() && !m_row.eof()) {
        const Recordset &r = m_row;
        m_v.box.recordedOn = r.Fields(QStringLiteral("SentOn")).toDate();
        m_v.box.action = r.Fields(QStringLiteral("FunctionID")).toString();
        m_v.box.document = r.Fields(QStringLiteral("Document")).toString();
        m_v.box.comment = r.Fields(QStringLiteral("Comment")).toString();
        m_v.box.enteredBy = r.Fields(QStringLiteral("UserID")).toString();
        // Only the user who recorded a row changes it.
        m_v.fieldsEnabled = m_v.box.enteredBy.compare(c.userName, Qt::CaseInsensitive) == 0;
    } else {
        m_v.box.action = m_pass.PassTransDesc;
        // The capitals are for display; an insert stores c.userName as it stands.
        m_v.box.enteredBy = c.userName.toUpper();
    }
    booChanged = false;
    // Without a party name the caption of the previous load stays.
    if (party)
        m_v.caption = modeWord(addingNew(), m_v.viewOnly) + QLatin1Char(' ') + m_pass.PassTransDesc
                      + QStringLiteral(" for ") + text::localShortDate(m_pass.PassDate)
                      + QLatin1Char(' ') + text::clockTime(m_pass.PassDate)
                      + QStringLiteral(" for ") + *party;
    m_v.actionFocus = false;
}

bool CorrespondenceLogic::Save_Correspondence()
{
    const common::Services &c = m_s.common;
    if (m_v.viewOnly)
        return true;
    // This check comes before the one on booChanged, so a blank action is refused even on an
    // untouched entry. An untouched entry with an action passes as saved without a write.
    if (m_v.box.action.isEmpty()) {
        c.setPointer(false);
        c.dlg().inform(QStringLiteral("Action cannot be blank!"), {}, Dialogs::Icon::Warning);
        m_v.actionFocus = true;
        return false;
    }
    if (!booChanged)
        return true;
    if (!queries::isPartyKind(m_pass.PassChoice)) {
        c.setPointer(false);
        c.dlg().inform(QStringLiteral("This entry names no donor or agency!"), {},
                       Dialogs::Icon::Warning);
        return false;
    }
    const bool adding = addingNew();
    PgConnection &conn = c.dataServer().connection();
    queries::CorrespondenceRow row;
    row.partyKind = m_pass.PassChoice;
    row.partyID = m_pass.PassPeople;
    row.transactionType = m_pass.PassTransType;
    row.transactionID = m_pass.PassTargetTrans;
    row.functionID = m_v.box.action;
    row.document = m_v.box.document;
    row.comment = m_v.box.comment;
    row.sentOn = m_v.box.recordedOn;
    c.setPointer(true);
    // The key travels through a local variable, and the members change only once the save has
    // succeeded. A failed insert therefore leaves the entry marked as new, and the next attempt
    // inserts again.
    qint64 key = m_key;
    const bool saved = runSave(
        c,
        [&] {
            key = perform(conn, [&]() -> qint64 {
                qint64 k = m_key;
                if (adding) {
                    row.userID = c.userName;
                    k = queries::insertCorrespondence(conn, row);
                } else {
                    // The lock is checked again at the moment of writing, as another user may have
                    // taken the row since it was opened. An update that finds no row is refused
                    // too, which happens when the row was deleted meanwhile.
                    refuseLockedElsewhere(c, kTable, k);
                    if (!queries::updateCorrespondence(conn, k, row))
                        throw Refusal{kNotOnFile};
                }
                lockWritten(c, kTable, k);
                return k;
            });
        },
        [&](const QString &message) {
            c.setPointer(false);
            c.dlg().inform(message, {}, Dialogs::Icon::Warning);
        });
    if (!saved)
        return false;
    // The window holds the row it wrote: a later save updates it.
    holdSaved(key);
    // Both pass keys follow the stored row, so deleteEntry no longer takes the entry for an
    // unsaved one.
    m_pass.PassTrans = m_key;
    m_pass.PassSelected = Variant(key);
    booChanged = false;
    c.setPointer(false);
    common::recordChanged(kTable, key);
    return true;
}

CorrespondenceLogic::After CorrespondenceLogic::cmdAction_Click(int index)
{
    switch (index) {
    case kEdit:
        if (m_s.openParty)
            m_s.openParty(m_pass.PassPeople, m_pass.PassChoice);
        return After::Stay;
    case kSave:
        if (!Save_Correspondence())
            return After::Stay;
        // The window is hidden rather than closed, so the lock has to be given back here to let
        // others edit the row.
        releaseEntryLock();
        return After::Hide;
    case kTrans:
        if (isFollowUp(m_pass.PassTransType) && m_s.showFollowUp)
            m_s.showFollowUp(m_pass.PassPeople, QDateTime::currentDateTime(),
                             m_pass.PassTargetTrans, m_pass.PassChoice);
        return After::Stay;
    case kDelete:
        return deleteEntry();
    default:
        return After::Stay;
    }
}

CorrespondenceLogic::After CorrespondenceLogic::deleteEntry()
{
    const common::Services &c = m_s.common;
    // A zero key means the entry was never stored, so there is nothing to confirm or delete.
    if (m_pass.PassTrans == 0)
        return After::Close;
    // Pending edits are saved first, so a refused save, such as one with a blank action, also
    // stops the delete.
    if (!Save_Correspondence())
        return After::Stay;
    const long key = m_key;
    if (!confirmDelete(c, [key](PgConnection &conn) { queries::deleteCorrespondence(conn, key); }))
        return After::Stay;
    common::recordChanged(kTable, key);
    booChanged = false;
    return After::Close;
}

} // namespace quiv::desk::donors::relations
