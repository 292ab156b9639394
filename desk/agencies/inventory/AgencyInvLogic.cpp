/*
 * Drives one agency inventory report behind its window: it opens or starts the report, takes the
 * user's edits, and writes, submits or deletes it through the queries namespace. Pop_frmForm fills
 * m_v from the database, the event methods change m_v and raise booChanged, and a successful save
 * writes to the database and calls Pop_frmForm again. An agencyInvID of 0 means a report that has
 * no header yet and sends the methods down their other path. The agency and the report key must be
 * set before Pop_frmForm runs, because both feed its queries.
 */
#include "desk/agencies/inventory/AgencyInvLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/RecordCommands.h"
#include "grid/EditableTreeModel.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::agencies::inventory {
namespace {

// The refusal text in commentRefused spells this number out itself, so the two have to change
// together.
constexpr int kCommentLength = 150;

// Report dates are kept to the minute.
QDateTime toMinute(const QDateTime &d)
{
    // An invalid date comes back invalid, which periodRefused relies on to notice an empty picker.
    if (!d.isValid())
        return d;
    // Seconds are dropped, not rounded: 14:37:52 becomes 14:37.
    return naiveDateTime(d.date(), QTime(d.time().hour(), d.time().minute()));
}

} // namespace

const QString AgencyInvLogic::kNew = QStringLiteral("NewAgencyInv");

// m_lines takes its parts from m_s, which works because m_s is declared before it in the class.
// The lambda captures this, so a copied or moved object would still reach the connection through
// the old one.
AgencyInvLogic::AgencyInvLogic(Services services)
    : m_s(std::move(services)), m_lines({[this]() -> PgConnection & { return conn(); },
                                         &m_s.common.dlg(), m_s.pickList, m_s.common.pointer})
{}

Dialogs &AgencyInvLogic::dlg() const { return m_s.common.dlg(); }

PgConnection &AgencyInvLogic::conn() const { return m_s.common.dataServer().connection(); }

QDateTime AgencyInvLogic::now() const { return toMinute(m_s.now ? m_s.now() : nowLocal()); }

void AgencyInvLogic::setPassSelectedAgencyInv(const Variant &key)
{
    // Besides the kNew word in either letter case, a null or empty key and a key that converts to
    // 0 also lead to a new report.
    const bool isNewVerb = key.type() == Variant::Type::String
                           && key.toString().compare(kNew, Qt::CaseInsensitive) == 0;
    agencyInvID = isNewVerb || key.isNull() || key.isEmpty() ? 0 : key.toLong();
}

bool AgencyInvLogic::Pop_frmForm()
{
    m_v.agencyName = queries::agencyName(conn(), PassSelectedAgency);
    m_v.categories = queries::categories(conn(), PassSelectedAgency);
    if (isNew()) {
        // The defaults go first: LoadAgencyInv binds the lines with chosenCategory and does not
        // touch the category fields or the comment of a new report.
        AddNewAgencyInv();
        LoadAgencyInv(nullptr);
        return true;
    }
    const std::optional<queries::Header> h = queries::header(conn(), agencyInvID);
    if (!h) {
        dlg().inform(QStringLiteral("This inventory report is no longer on file."), {},
                     Dialogs::Icon::Warning);
        return false;
    }
    agencyInvID = h->id;
    LoadAgencyInv(&*h);
    return true;
}

void AgencyInvLogic::AddNewAgencyInv()
{
    // -1 means nothing chosen. It must not be 0, because entry 0 is the real choice of all
    // categories.
    m_v.categoryIndex = -1;
    m_v.chosenCategory = 0;
    m_v.priorReportID = 0;
    m_v.categoryText.clear();
    m_v.comment.clear();
}

void AgencyInvLogic::LoadAgencyInv(const queries::Header *h)
{
    m_v.reportDate = now();
    m_v.submitted = {};
    if (h) {
        m_v.begin = h->begin;
        m_v.end = h->end;
        m_v.categoryText = h->categoryName;
        m_v.reportDate = h->reportDate;
        m_v.comment = h->comment;
        m_v.submittedShown = false;
        m_v.statusShown = true;
        // The order of the tests decides: while ClosedToChanges is 0 the agency is still entering,
        // even if a submission date exists. A header fresh from insertHeader has the flag at 1 and
        // is given no date, so it shows NOT SUBMITTED.
        if (!h->closedToChanges) {
            m_v.status = QStringLiteral("AGENCY IS ENTERING INVENTORY");
        } else if (!h->submitted.isValid()) {
            m_v.status = QStringLiteral("NOT SUBMITTED");
        } else {
            m_v.statusShown = false;
            m_v.status.clear();
            m_v.submittedShown = true;
            m_v.submitted = h->submitted;
        }
    } else {
        m_v.statusShown = false;
        m_v.submittedShown = false;
        m_v.status.clear();
        m_v.begin = m_v.end = now();
    }
    ShowAgencyInvDetail();
    // Cleared last, since filling the fields is not an edit by the user.
    booChanged = false;
}

void AgencyInvLogic::ShowAgencyInvDetail()
{
    // A new report has no lines, and the grid is not shown.
    m_lines.bind(agencyInvID, PassSelectedAgency, isNew() ? m_v.chosenCategory : 0);
}

qint64 AgencyInvLogic::FindOpenAgencyInv() { return queries::findOpen(conn(), PassSelectedAgency); }

// Reads the header again and does not use m_v, so a change made elsewhere is seen. A report that
// is gone counts as not closed.
bool AgencyInvLogic::IsClosedToChanges()
{
    const std::optional<queries::Header> h = queries::header(conn(), agencyInvID);
    return h && h->closedToChanges;
}

// ---- events

void AgencyInvLogic::categoryChosen(int index)
{
    if (!isNew() || index < 0 || index >= m_v.categories.size())
        return;
    if (index != m_v.categoryIndex)
        booChanged = true;
    m_v.categoryIndex = index;
    m_v.chosenCategory = m_v.categories[index].id;
    // With an unsubmitted report on file no period is proposed; while that report stays open,
    // insertHeader turns a new one down.
    if (FindOpenAgencyInv() != -1)
        return;
    const std::optional<queries::Prior> prior =
        queries::latest(conn(), PassSelectedAgency, m_v.chosenCategory);
    if (!prior) {
        m_v.begin = m_v.end = now();
        m_v.priorReportID = 0;
        dlg().inform(QStringLiteral("There is no prior agency inventory, please set correct "
                                    "Begin End Inventory Dates."),
                     {}, Dialogs::Icon::Critical);
        return;
    }
    m_v.priorReportID = prior->id;
    // The new period starts the day after the previous one ended and runs to the last day of that
    // month. A previous end of 31 January in a leap year gives 1 to 29 February; an end of 14
    // March gives 15 to 31 March.
    m_v.begin = prior->end.addDays(1);
    const QDate first(m_v.begin.date().year(), m_v.begin.date().month(), 1);
    m_v.end = naiveDateTime(first.addMonths(1).addDays(-1));
}

void AgencyInvLogic::beginChanged(const QDateTime &value)
{
    m_v.begin = toMinute(value);
    booChanged = true;
}

void AgencyInvLogic::endChanged(const QDateTime &value)
{
    m_v.end = toMinute(value);
    booChanged = true;
}

void AgencyInvLogic::commentChanged(const QString &text)
{
    if (text == m_v.comment)
        return;
    m_v.comment = text;
    booChanged = true;
}

bool AgencyInvLogic::periodRefused()
{
    if (!m_v.begin.isValid() || !m_v.end.isValid()) {
        dlg().inform(QStringLiteral("Begin and End Inventory may not be empty"), {},
                     Dialogs::Icon::Warning);
        return true;
    }
    if (m_v.begin > m_v.end) {
        dlg().inform(QStringLiteral("End Inventory must be a day after Begin Inventory."), {},
                     Dialogs::Icon::Warning);
        return true;
    }
    return false;
}

// Exactly 150 characters pass and 151 are refused. Command1_Click does without this test, as it
// stores no comment.
bool AgencyInvLogic::commentRefused()
{
    if (m_v.comment.size() <= kCommentLength)
        return false;
    dlg().inform(QStringLiteral("The comment may hold at most 150 characters."), {},
                 Dialogs::Icon::Warning);
    return true;
}

AgencyInvLogic::Written AgencyInvLogic::addReport(bool withLines)
{
    queries::NewHeader h;
    h.agencyID = PassSelectedAgency;
    h.categoryID = m_v.chosenCategory;
    h.begin = m_v.begin;
    h.end = m_v.end;
    h.reportDate = now();
    // Add Inventory writes the header without the comment typed so far.
    h.comment = withLines ? QString() : m_v.comment;
    h.userName = m_s.common.userName;
    qint64 open = 0;
    qint64 key = 0;
    bool buildingLines = false;
    queries::Built built;
    m_s.common.setPointer(true);
    try {
        perform(conn(), [&] {
            // Set back at each start of the body, so the flag describes the current run should the
            // body run more than once.
            buildingLines = false;
            key = queries::insertHeader(conn(), h, open);
            if (key == 0 || !withLines)
                return;
            buildingLines = true;
            built = queries::buildLines(conn(), key, h.agencyID, h.categoryID, m_v.priorReportID,
                                        h.begin, h.end);
        });
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        // The flag tells which of the two steps failed. key may already be set at this point, but
        // agencyInvID is not, so the report stays new in the window.
        if (buildingLines) {
            dlg().inform(QStringLiteral("Error adding products to inventory."), {},
                         Dialogs::Icon::Critical);
        } else {
            showError(dlg(), e, Joiner::Comma, Dialogs::Icon::Critical);
            dlg().inform(QStringLiteral("Error creating inventory header"), {},
                         Dialogs::Icon::Critical);
        }
        return Written::Failed;
    }
    m_s.common.setPointer(false);
    if (key == 0) {
        if (open < 0) {
            dlg().inform(QStringLiteral("This agency is no longer on file."), {},
                         Dialogs::Icon::Critical);
            return Written::Refused;
        }
        // Another workstation started one meanwhile: that one is shown instead.
        dlg().inform(QStringLiteral("This agency already has an inventory report that is not "
                                    "submitted; it is shown instead."),
                     {}, Dialogs::Icon::Information);
        // The window switches to the open report and drops the edits made for the new one.
        // SaveAgencyInv reads booChanged afterwards to recognise this case.
        agencyInvID = open;
        booChanged = false;
        Pop_frmForm();
        return Written::Refused;
    }
    // Taken over only after perform has returned, so a failed write cannot leave the window on a
    // key that was never stored.
    agencyInvID = key;
    if (withLines && built.ordered == 0 && built.carried == 0)
        dlg().inform(QStringLiteral("No products were ordered in this period. Please Add "
                                    "Products or Delete this Inventory."),
                     {}, Dialogs::Icon::Critical);
    return Written::Done;
}

void AgencyInvLogic::Command1_Click()
{
    if (!isNew())
        return;
    if (m_v.categoryIndex < 0) {
        dlg().inform(QStringLiteral("Please select Product Category"), {}, Dialogs::Icon::Warning);
        focusCategory = true;
        return;
    }
    if (periodRefused())
        return;
    // Kept aside because Pop_frmForm reloads the comment from the header, which was stored without
    // it.
    const QString typed = m_v.comment;
    if (addReport(true) != Written::Done)
        return;
    booChanged = false;
    Pop_frmForm();
    // The header is started without the comment; what the clerk typed stays in the box as a
    // change that Save and Close (or the question at closing) stores.
    if (!typed.isEmpty() && typed != m_v.comment) {
        m_v.comment = typed;
        booChanged = true;
    }
}

bool AgencyInvLogic::SaveAgencyInv()
{
    if (!booChanged)
        return true;
    if (periodRefused() || commentRefused())
        return false;
    if (isNew()) {
        const Written w = addReport(false);
        // The two refusals differ in booChanged: switching to the open report cleared it, giving
        // true, while a missing agency leaves it set, giving false.
        if (w == Written::Refused)
            return !booChanged;
        if (w != Written::Done)
            return false;
    } else {
        m_s.common.setPointer(true);
        try {
            // A count of 0 means the report was deleted meanwhile. Throwing here sends this case
            // through the same messages as a database error. For a stored report the comment is
            // the one column written.
            if (queries::updateComment(conn(), agencyInvID, m_v.comment) != 1)
                throw DataServerError(0, QStringLiteral("AgencyInventory"),
                                      QStringLiteral("The inventory report is no longer on "
                                                     "file."));
        } catch (const DataServerError &e) {
            m_s.common.setPointer(false);
            showError(dlg(), e, Joiner::Comma, Dialogs::Icon::Critical);
            dlg().inform(QStringLiteral("Error updating inventory header"), {},
                         Dialogs::Icon::Critical);
            return false;
        }
        m_s.common.setPointer(false);
    }
    booChanged = false;
    Pop_frmForm();
    return true;
}

// Expects its caller to have checked the comment length and asked the user, as cmdAction_Click
// does. The comment goes along in the same UPDATE, so unsaved text needs no separate save.
bool AgencyInvLogic::SubmitAgencyInv()
{
    if (isNew())
        return false;
    try {
        if (queries::submit(conn(), agencyInvID, m_v.comment, m_s.common.userName, now()) != 1)
            throw DataServerError(0, QStringLiteral("AgencyInventory"),
                                  QStringLiteral("The inventory report is no longer on file."));
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Comma, Dialogs::Icon::Critical);
        return false;
    }
    booChanged = false;
    return true;
}

AgencyInvLogic::After AgencyInvLogic::cmdAction_Click(int index)
{
    switch (index) {
    case common::kSaveAndClose:
        return SaveAgencyInv() ? After::Close : After::Stay;
    case common::kDelete: {
        if (isNew())
            return After::Stay;
        if (!dlg().askYesNo(QStringLiteral("Do you want to delete this inventory record from "
                                           "this Agency?")))
            return After::Stay;
        try {
            // deleteReport runs two statements; perform keeps them together, so lines and header
            // go or stay as one.
            perform(conn(), [&] { queries::deleteReport(conn(), agencyInvID); });
        } catch (const DataServerError &e) {
            showError(dlg(), e, Joiner::Comma, Dialogs::Icon::Critical);
            return After::Stay;
        }
        // With the rows gone there is nothing to save, and Form_Unload hands this flag to the
        // closing question.
        booChanged = false;
        return After::Close;
    }
    case kInvAddProduct:
        if (isNew() || !m_s.addProduct)
            return After::Stay;
        m_s.addProduct(agencyInvID, PassSelectedAgency);
        m_lines.requery();
        return After::Stay;
    case kInvSubmit:
        if (isNew() || commentRefused())
            return After::Stay;
        if (!dlg().askYesNo(QStringLiteral("Are you ready to submit this agency inventory "
                                           "record?")))
            return After::Stay;
        if (!SubmitAgencyInv()) {
            dlg().inform(QStringLiteral("Error saving changes to inventory header"), {},
                         Dialogs::Icon::Critical);
            return After::Stay;
        }
        return After::Close;
    default:
        return After::Stay;
    }
}

bool AgencyInvLogic::Form_Unload()
{
    // A save that fails keeps the window and its edits.
    return common::closeAskingToSave(dlg(), booChanged, [this] { return SaveAgencyInv(); });
}

} // namespace quiv::desk::agencies::inventory
