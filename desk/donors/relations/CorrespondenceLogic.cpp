#include "desk/donors/relations/CorrespondenceLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/donors/relations/RelationsQueries.h"
#include "desk/donors/relations/RelationsShared.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

namespace quiv::desk::donors::relations {

using common::EditMode;

namespace {

const QString kTable = QStringLiteral("tblCorrespondence");
const QString kNotOnFile = QStringLiteral("Correspondence not on file!");

bool isFollowUp(const QString &transType)
{
    return transType.compare(QLatin1String("FollowUp"), Qt::CaseInsensitive) == 0;
}

} // namespace

CorrespondenceLogic::CorrespondenceLogic(Services services) : m_s(std::move(services))
{
    editMode = EditMode::AddNew;
}

bool CorrespondenceLogic::Pop_frmForm()
{
    const common::Services &c = m_s.common;
    PgConnection &conn = c.dataServer().connection();
    c.setPointer(true);
    viewOnly = false;
    m_lockHeld = false;
    PassDate = QDateTime::currentDateTime();
    if (PassSelected.toString() == QLatin1String("NewCorrespondence")) {
        PassSelected = Variant(qint64(0));
        PassTrans = 0;
    }
    const qint64 selected = keyOf(PassSelected);
    if (selected > 0) {
        const Recordset r = queries::correspondence(conn, selected);
        if (r.eof())
            return notOnFile(c, kNotOnFile);
        PassTrans = long(selected);
        PassTransType = r.Fields(QStringLiteral("TransactionTypeID")).toString();
        PassTargetTrans = long(r.Fields(QStringLiteral("TransactionID")).toLong());
        // The agency key is read after the donor key, so a row with both is the agency's.
        partyOfRow(r, BothKeys::Agency, PassChoice, PassPeople);
        PassDate = r.Fields(QStringLiteral("SentOn")).toDate();
        PassTransDesc = r.Fields(QStringLiteral("FunctionID")).toString();
    }
    if (PassTrans <= 0) {
        Start_NewCorrespondence();
        c.setPointer(false);
        return true;
    }
    m_key = PassTrans;
    m_row = queries::correspondence(conn, m_key);
    if (m_row.eof())
        return notOnFile(c, kNotOnFile);
    editMode = EditMode::Update;
    m_lockHeld = common::Lock_Record(c, kTable, QString::number(m_key));
    viewOnly = !m_lockHeld;
    Load_Correspondence();
    c.setPointer(false);
    return true;
}

void CorrespondenceLogic::Start_NewCorrespondence()
{
    m_key = 0;
    editMode = EditMode::AddNew;
    m_row = Recordset();
    Load_Correspondence();
    booChanged = false;
}

void CorrespondenceLogic::Load_Correspondence()
{
    const common::Services &c = m_s.common;
    PgConnection &conn = c.dataServer().connection();
    box = Boxes();
    box.recordedOn = QDateTime::currentDateTime();
    fieldsEnabled = true;
    std::optional<QString> party;
    transVisible = false;
    try {
        party = queries::partyName(conn, PassChoice, PassPeople);
        // Only reminders are shown from here.
        if (isFollowUp(PassTransType))
            transVisible = !queries::followUp(conn, PassTargetTrans).eof();
    } catch (const DataServerError &) {
        // A failing read leaves what it would have filled; the rest of the load goes on.
    }
    if (!addingNew() && !m_row.eof()) {
        const Recordset &r = m_row;
        box.recordedOn = r.Fields(QStringLiteral("SentOn")).toDate();
        box.action = r.Fields(QStringLiteral("FunctionID")).toString();
        box.document = r.Fields(QStringLiteral("Document")).toString();
        box.comment = r.Fields(QStringLiteral("Comment")).toString();
        box.enteredBy = r.Fields(QStringLiteral("UserID")).toString();
        // Only the user who recorded a row changes it.
        fieldsEnabled = box.enteredBy.compare(c.userName, Qt::CaseInsensitive) == 0;
    } else {
        box.action = PassTransDesc;
        box.enteredBy = c.userName.toUpper();
    }
    booChanged = false;
    if (party)
        caption = modeWord(addingNew(), viewOnly) + QLatin1Char(' ') + PassTransDesc
                  + QStringLiteral(" for ") + text::localShortDate(PassDate) + QLatin1Char(' ')
                  + text::clockTime(PassDate) + QStringLiteral(" for ") + *party;
    actionFocus = false;
}

bool CorrespondenceLogic::Save_Correspondence()
{
    const common::Services &c = m_s.common;
    if (viewOnly)
        return true;
    if (box.action.isEmpty()) {
        c.setPointer(false);
        c.dlg().inform(QStringLiteral("Action cannot be blank!"), {}, Dialogs::Icon::Warning);
        actionFocus = true;
        return false;
    }
    if (!booChanged)
        return true;
    if (!queries::isPartyKind(PassChoice)) {
        c.setPointer(false);
        c.dlg().inform(QStringLiteral("This entry names no donor or agency!"), {},
                       Dialogs::Icon::Warning);
        return false;
    }
    const bool adding = addingNew();
    PgConnection &conn = c.dataServer().connection();
    queries::CorrespondenceRow row;
    row.partyKind = PassChoice;
    row.partyID = PassPeople;
    row.transactionType = PassTransType;
    row.transactionID = PassTargetTrans;
    row.functionID = box.action;
    row.document = box.document;
    row.comment = box.comment;
    row.sentOn = box.recordedOn;
    c.setPointer(true);
    qint64 key = m_key;
    try {
        key = perform(conn, [&]() -> qint64 {
            qint64 k = m_key;
            if (adding) {
                row.userID = c.userName;
                k = queries::insertCorrespondence(conn, row);
            } else {
                const QString holder =
                    c.dataServer().liveLockHolder(kTable, QString::number(k), c.userName);
                if (!holder.isEmpty())
                    throw Refusal{lockedBy(holder)};
                if (!queries::updateCorrespondence(conn, k, row))
                    throw Refusal{kNotOnFile};
            }
            // Taken for a new row, and again when this user's lock was lost.
            QString me = c.userName;
            c.dataServer().RecordLockAdd(kTable, me, QString::number(k));
            return k;
        });
    } catch (const Refusal &r) {
        c.setPointer(false);
        c.dlg().inform(r.message, {}, Dialogs::Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        showSaveError(c, e);
        return false;
    }
    // The window holds the row it wrote: a later save updates it.
    m_key = long(key);
    PassTrans = m_key;
    PassSelected = Variant(key);
    m_lockHeld = true;
    editMode = EditMode::Update;
    try {
        m_row = queries::correspondence(conn, key);
    } catch (const DataServerError &) {
        // The save stands; the row is read again at the next opening.
    }
    booChanged = false;
    c.setPointer(false);
    return true;
}

CorrespondenceLogic::After CorrespondenceLogic::cmdAction_Click(int index)
{
    switch (index) {
    case kEdit:
        if (m_s.openParty)
            m_s.openParty(PassPeople, PassChoice);
        return After::Stay;
    case kSave:
        if (!Save_Correspondence())
            return After::Stay;
        releaseEntryLock();
        return After::Hide;
    case kTrans:
        if (isFollowUp(PassTransType) && m_s.showFollowUp)
            m_s.showFollowUp(PassPeople, QDateTime::currentDateTime(), PassTargetTrans, PassChoice);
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
    if (PassTrans == 0)
        return After::Close;
    if (!Save_Correspondence())
        return After::Stay;
    const long key = m_key;
    if (!confirmDelete(c, [key](PgConnection &conn) { queries::deleteCorrespondence(conn, key); }))
        return After::Stay;
    booChanged = false;
    return After::Close;
}

void CorrespondenceLogic::releaseEntryLock()
{
    if (m_lockHeld && m_key > 0)
        common::Unlock_Record(m_s.common, kTable, QString::number(m_key));
    m_lockHeld = false;
}

} // namespace quiv::desk::donors::relations
