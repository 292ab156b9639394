/*
 * Opens, fills, saves and deletes one reminder, and writes the copies and correspondence rows that
 * go with it. Pop_frmForm picks a stored or new reminder and LoadFollowUp fills the View;
 * SaveFollowUp then writes the boxes back inside one perform() call. loadLists should run before
 * an opening, because a new reminder takes its default user from the loaded list.
 * m_completedAtLoad links load and save: it decides whether completing the reminder still has to
 * be logged. Keys, lock and the adding state come from StoredEntryLogic.
 */
#include "desk/donors/relations/FollowUpLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/RecordChanges.h"
#include "desk/donors/relations/RelationsCommands.h"
#include "desk/donors/relations/RelationsQueries.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

namespace quiv::desk::donors::relations {

namespace {

const QString kTable = QStringLiteral("tblFollowUp");
const QString kNotOnFile = QStringLiteral("Reminder not on file!");

// The names of a CC To text: each piece before a ";", without blanks; empty pieces and text
// after the last ";" name nobody.
QStringList ccNames(const QString &text)
{
    // "anna; ben;carl" gives "anna" and "ben": the second piece loses its leading blank, and
    // "carl" has no ";" after it. ccChosen ends each name with ";" for this reason.
    QStringList names;
    QString rest = text;
    for (int at = rest.indexOf(QLatin1Char(';')); at >= 0; at = rest.indexOf(QLatin1Char(';'))) {
        const QString name = rest.left(at).trimmed();
        if (!name.isEmpty())
            names.append(name);
        rest = rest.mid(at + 1);
    }
    return names;
}

// The two keys differ only when copies were made. A new reminder stored as 50 with copies 51 and
// 52 gives own 50 and last 52.
struct Written
{
    qint64 own = 0;  // the reminder the window holds
    qint64 last = 0; // the last row written (the last copy when there are copies)
};

} // namespace

FollowUpLogic::FollowUpLogic(Services services)
    : StoredEntryLogic(kTable, queries::followUp), m_s(std::move(services))
{}

void FollowUpLogic::setSelected(long id)
{
    if (m_s.setSelectedID)
        m_s.setSelectedID(id);
}

// The pointer is reset before the message, so the user does not face a busy cursor while it is
// open. The focus is only recorded in the View, for the window to apply.
void FollowUpLogic::refuse(const QString &message, Focus focusTo)
{
    m_s.common.setPointer(false);
    m_s.common.dlg().inform(message, {}, Dialogs::Icon::Warning);
    m_v.focus = focusTo;
}

void FollowUpLogic::loadLists()
{
    m_v.actions.clear();
    for (Recordset r = queries::actionCodes(m_s.common.dataServer().connection()); !r.eof();
         r.MoveNext())
        m_v.actions.append({r.Fields(0).toString(), r.Fields(1).toString()});
    // The action codes come from the data server but the users from the system server, narrowed to
    // those of this connection's sysID.
    m_v.users = queries::userNames(m_s.common.sysServer().connection(), m_s.common.sysID);
}

bool FollowUpLogic::Pop_frmForm(const Opening &opening)
{
    m_pass = opening;
    const common::Services &c = m_s.common;
    PgConnection &conn = c.dataServer().connection();
    c.setPointer(true);
    m_v.readOnly = false;
    m_lockHeld = false;
    // "NewReminders" clears both keys, so a PassTrans left by the opener cannot lead to a stored
    // row.
    if (m_pass.PassSelected.toString() == QLatin1String("NewReminders")) {
        m_pass.PassSelected = Variant(qint64(0));
        m_pass.PassTrans = 0;
    }
    const qint64 selected = keyOf(m_pass.PassSelected);
    if (selected > 0) {
        const Recordset r = queries::followUp(conn, selected);
        if (r.eof())
            return notOnFile(c, kNotOnFile);
        m_pass.PassTrans = long(selected);
    }
    if (m_pass.PassTrans <= 0) {
        AddNewFollowUp();
        setSelected(0);
        c.setPointer(false);
        return true;
    }
    // An opening by PassTrans alone ends up with the same two keys as one by PassSelected.
    m_pass.PassSelected = Variant(qint64(m_pass.PassTrans));
    setSelected(m_pass.PassTrans);
    if (!openStored(m_pass.PassTrans, kNotOnFile))
        return false;
    // A row holding both keys counts as the donor's here, whereas CorrespondenceLogic takes such a
    // row as the agency's. This reads m_row, so it must follow openStored.
    partyOfRow(m_row, BothKeys::Donor, m_pass.PassChoice, m_pass.PassPeople);
    m_pass.PassDate = m_row.Fields(QStringLiteral("TransDate")).toDate();
    m_v.readOnly = !m_lockHeld;
    m_completedAtLoad = m_row.Fields(QStringLiteral("Completed")).toLong() != 0;
    LoadFollowUp();
    c.setPointer(false);
    return true;
}

void FollowUpLogic::AddNewFollowUp()
{
    // LoadFollowUp branches on addingNew(), so the new state must be set first. A valid date from
    // the opener is kept; otherwise the current time is used.
    startNewEntry();
    m_completedAtLoad = false;
    if (!m_pass.PassDate.isValid())
        m_pass.PassDate = QDateTime::currentDateTime();
    LoadFollowUp();
    booChanged = false;
    // Set after the load, which puts the focus on the Action box.
    m_v.focus = Focus::Synopsis;
}

void FollowUpLogic::LoadFollowUp()
{
    const common::Services &c = m_s.common;
    m_v.box = Boxes();
    m_v.box.date = m_pass.PassDate;
    m_v.inputsEnabled = true;
    std::optional<QString> party;
    try {
        party =
            queries::partyName(c.dataServer().connection(), m_pass.PassChoice, m_pass.PassPeople);
    } catch (const DataServerError &) {
        // The caption keeps its text; the rest of the window fills.
    }
    if (!addingNew() && !m_row.eof()) {
        const Recordset &r = m_row;
        m_v.box.date = r.Fields(QStringLiteral("TransDate")).toDate();
        m_v.box.action = r.Fields(QStringLiteral("ActionID")).toString();
        m_v.box.noteTo = r.Fields(QStringLiteral("FollowUpUser")).toString();
        m_v.box.synopsis = r.Fields(QStringLiteral("Synopsis")).toString();
        m_v.box.comment = r.Fields(QStringLiteral("Comment")).toString();
        m_v.box.ccTo = r.Fields(QStringLiteral("CCTo")).toString();
        m_v.box.completed = r.Fields(QStringLiteral("Completed")).toLong() != 0;
        // Only the user who entered a reminder changes it.
        m_v.inputsEnabled =
            r.Fields(QStringLiteral("UserID")).toString().compare(c.userName, Qt::CaseInsensitive)
            == 0;
    } else {
        m_v.box.noteTo = c.userName;
        // The list's spelling replaces the login name: for a user signed in as "anna" and listed
        // as "ANNA", the box gets "ANNA". If the list has no match, the login name stays.
        for (const QString &u : m_v.users) {
            if (u.compare(c.userName, Qt::CaseInsensitive) == 0)
                m_v.box.noteTo = u;
        }
    }
    booChanged = false;
    // The caption and later openings of the entry use PassDate, so it takes the date of the row
    // just loaded.
    m_pass.PassDate = m_v.box.date;
    if (party)
        m_v.caption = modeWord(addingNew(), m_v.readOnly) + QStringLiteral(" Reminder for ")
                      + text::localShortDate(m_pass.PassDate) + QStringLiteral(" for ") + *party;
    m_v.focus = Focus::Action;
}

bool FollowUpLogic::SaveFollowUp()
{
    const common::Services &c = m_s.common;
    if (m_v.readOnly)
        return true;
    // Both blank checks run before the one on booChanged, so an untouched reminder with no action
    // or no user is refused as well. A read-only one passes as saved, as it cannot hold edits to
    // keep.
    if (m_v.box.action.trimmed().isEmpty()) {
        refuse(QStringLiteral("Action cannot be blank!"), Focus::Action);
        return false;
    }
    if (m_v.box.noteTo.trimmed().isEmpty()) {
        refuse(QStringLiteral("Who cannot be blank!"), Focus::NoteTo);
        return false;
    }
    if (!booChanged)
        return true;
    if (!queries::isPartyKind(m_pass.PassChoice)) {
        refuse(QStringLiteral("This reminder names no donor or agency!"), Focus::None);
        return false;
    }
    const bool adding = addingNew();
    PgConnection &conn = c.dataServer().connection();
    c.setPointer(true);
    Written written;
    // An unknown CC user ends the work below with a plain return instead of an exception, so
    // runSave cannot report it as a failure. This flag does.
    bool ccRefused = false;
    const bool saved = runSave(
        c,
        [&] {
            // The copies go to users of this connection only, each by its stored name.
            QStringList copies;
            // Copies are made once, when the reminder is first stored. Editing CC To on a stored
            // reminder changes its text and sends nothing. All names are looked up before the
            // first write, so one unknown name leaves no reminder behind.
            if (adding) {
                for (const QString &name : ccNames(m_v.box.ccTo)) {
                    const std::optional<QString> user =
                        queries::userNamed(c.sysServer().connection(), c.sysID, name);
                    if (!user) {
                        refuse(QStringLiteral("The CC To user '") + name
                                   + QStringLiteral("' is not on file!"),
                               Focus::CCTo);
                        ccRefused = true;
                        return;
                    }
                    copies.append(*user);
                }
            }
            queries::FollowUpRow row;
            row.partyKind = m_pass.PassChoice;
            row.partyID = m_pass.PassPeople;
            row.transDate = m_v.box.date;
            row.actionID = m_v.box.action;
            row.synopsis = m_v.box.synopsis;
            row.realDate = QDateTime::currentDateTime();
            row.comment = m_v.box.comment;
            row.followUpUser = m_v.box.noteTo;
            row.completed = m_v.box.completed;
            row.ccTo = m_v.box.ccTo;
            // Only the step from open to completed is logged. A reminder that was completed when
            // loaded and is saved again with a new comment gets no second correspondence row.
            const bool logOwn = m_v.box.completed && !m_completedAtLoad;
            auto logCompleted = [&](qint64 key) {
                Add_Correspondence(c, m_pass.PassPeople, QStringLiteral("FollowUp"), long(key), {},
                                   m_v.box.comment, m_v.box.synopsis, {}, m_pass.PassChoice);
            };
            // The reminder, its copies and their correspondence rows stand or fall together.
            written = perform(conn, [&] {
                Written w;
                if (adding) {
                    row.userID = c.userName;
                    w.own = queries::insertFollowUp(conn, row);
                } else {
                    // Another user may have locked or deleted the row since it was opened, so both
                    // are checked at the moment of writing; either one refuses the save.
                    refuseLockedElsewhere(c, kTable, m_key);
                    if (!queries::updateFollowUp(conn, m_key, row))
                        throw Refusal{kNotOnFile};
                    w.own = m_key;
                }
                lockWritten(c, kTable, w.own);
                w.last = w.own;
                if (logOwn)
                    logCompleted(w.own);
                for (const QString &user : copies) {
                    // The recipient is also set as the copy's UserID, because LoadFollowUp enables
                    // the inputs only for the user in that field. With the sender's name there,
                    // the recipient could not change or complete the copy.
                    queries::FollowUpRow copy = row;
                    copy.followUpUser = user;
                    copy.userID = user;
                    w.last = queries::insertFollowUp(conn, copy);
                    // Copies exist only for a new reminder, so a completed one needs no look at
                    // its earlier state: each copy gets its own log row.
                    if (m_v.box.completed)
                        logCompleted(w.last);
                }
                return w;
            });
        },
        [&](const QString &message) { refuse(message, Focus::None); });
    // Returning here leaves booChanged and the keys as they were, so the user can correct the
    // boxes and save again.
    if (!saved || ccRefused)
        return false;
    // The window now holds the row it wrote: a later save updates it.
    holdSaved(written.own);
    m_pass.PassSelected = Variant(written.own);
    // The saved state becomes the new starting point. Without this, another save from the same
    // window would log the completion a second time.
    m_completedAtLoad = m_v.box.completed;
    // The selection moves to the last row written, while PassSelected and the held row stay on the
    // window's own reminder. With own 50 and copies 51 and 52, PassTrans and the selected ID
    // become 52, yet the next save still updates 50.
    m_pass.PassTrans = long(written.last);
    setSelected(m_pass.PassTrans);
    // The caption was built for a new entry, so it is rebuilt with the mode word of a stored,
    // editable one.
    if (adding) {
        if (const auto party = queries::partyName(conn, m_pass.PassChoice, m_pass.PassPeople))
            m_v.caption = modeWord(false, false) + QStringLiteral(" Reminder for ")
                          + text::localShortDate(m_v.box.date) + QStringLiteral(" for ") + *party;
    }
    booChanged = false;
    c.setPointer(false);
    common::recordChanged(kTable, written.own);
    if (m_v.box.completed) // a completed reminder is logged as correspondence
        common::recordChanged(QStringLiteral("tblCorrespondence"));
    return true;
}

FollowUpLogic::After FollowUpLogic::cmdAction_Click(int index)
{
    switch (index) {
    case kEdit:
        if (m_s.openParty)
            m_s.openParty(m_pass.PassPeople, m_pass.PassChoice);
        return After::Stay;
    case kSave:
        // Closing an untouched reminder skips SaveFollowUp and with it the blank checks, so a new
        // window opened by mistake can be left with an empty action.
        if (!booChanged)
            return After::Close;
        return SaveFollowUp() ? After::Close : After::Stay;
    case kDelete:
        return deleteFollowUp();
    default:
        return After::Stay;
    }
}

FollowUpLogic::After FollowUpLogic::deleteFollowUp()
{
    const common::Services &c = m_s.common;
    // An unsaved reminder has no row to delete, so the command empties the boxes for a fresh start
    // and the window stays open.
    if (addingNew()) {
        AddNewFollowUp();
        booChanged = false;
        return After::Stay;
    }
    if (m_v.readOnly)
        return After::Stay;
    // The key is copied so that the delete and the change notice below name the same row.
    const long key = m_key;
    if (!confirmDelete(c, [key](PgConnection &conn) { queries::deleteFollowUp(conn, key); }))
        return After::Stay;
    // Its log rows went with it.
    common::recordChanged(kTable, key);
    common::recordChanged(QStringLiteral("tblCorrespondence"));
    booChanged = false;
    return After::Close;
}

void FollowUpLogic::rightClick()
{
    // The menu acts on the reminder, so pending edits must be stored first; a refused save keeps
    // it from opening. An unchanged or read-only reminder counts as saved.
    if (SaveFollowUp() && m_s.popUpMenu)
        m_s.popUpMenu(QStringLiteral("RemCorrespondence"));
}

void FollowUpLogic::ccChosen(const QStringList &chosen)
{
    // An empty choice keeps the names already in the box; it does not clear them.
    if (chosen.isEmpty())
        return;
    QString text;
    for (const QString &name : chosen)
        text += name + QLatin1Char(';');
    // The chosen names replace the box text as a whole: ANNA and BEN give "ANNA;BEN;". The same
    // choice made again does not mark the reminder as changed.
    if (text != m_v.box.ccTo) {
        m_v.box.ccTo = text;
        booChanged = true;
    }
}

} // namespace quiv::desk::donors::relations
