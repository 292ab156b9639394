/*
 * Keeps one recall as a draft of the form's values and moves it between that draft and the
 * database. Pop_frmForm chooses between a new and a stored recall, Pop_Fields refills the draft,
 * and Save_Recall writes it and reads the row back. Process checks a scan against the active
 * recalls on file, not against the draft. editMode, m_recallID, m_record and booChanged must
 * change together, because they decide whether a save inserts, updates or does nothing.
 */
#include "desk/products/recall/RecallLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/products/recall/RecallQueries.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/SelectionFormula.h"

namespace quiv::desk::products::recall {
namespace {

using Icon = Dialogs::Icon;

const QString kDuplicate =
    QStringLiteral("There is already a recall on file for this UPC and Production Date");
const QString kSaveFirst = QStringLiteral(
    "This recall is not saved yet, and a scan checks the recalls on file. Save it now, before "
    "the scan?");

// A null or empty column becomes an invalid QDate, which the draft takes as no date; a time of day
// is dropped.
QDate dateOf(const Recordset &r, const QString &column)
{
    const Variant v = r.Fields(column);
    return v.isNull() || v.isEmpty() ? QDate() : v.toDate().date();
}

} // namespace

RecallLogic::RecallLogic(Services services) : m_s(std::move(services)) {}

bool RecallLogic::Pop_frmForm()
{
    if (m_selected.toString() == kNewVerb) {
        New_Recall();
        return true;
    }
    // Text that is no number and a key without a row end the same way: the message is shown and
    // the form does not open.
    bool number = false;
    const long key = m_selected.toString().trimmed().toLong(&number);
    if (!number || !readRecord(key)) {
        m_s.common.setPointer(false);
        dialogs().inform(QStringLiteral("This recall is no longer on file."), {},
                         Icon::Information);
        return false;
    }
    // Set before Pop_Fields, which copies m_record into the draft only in Update mode.
    editMode = common::EditMode::Update;
    Pop_Fields();
    return true;
}

void RecallLogic::New_Recall()
{
    m_s.common.setPointer(true);
    m_record = Recordset();
    m_recallID = 0;
    editMode = common::EditMode::AddNew;
    Pop_Fields();
}

void RecallLogic::Pop_Fields()
{
    m_draft.txtFields.fill(QString());
    m_draft.mskPhone.clear();
    m_draft.DTPFields.fill(QDate());
    m_draft.chkFields.fill(false);
    // Today is the default for a new recall. A stored one replaces it below, with no date when its
    // column is null.
    m_draft.DTPFields[kProductionDate] = QDate::currentDate();
    m_result = Result::Idle;
    if (editMode == common::EditMode::Update && !m_record.eof()) {
        const Recordset &r = m_record;
        m_draft.txtFields[kUPC] = r.Fields(QStringLiteral("UPCCode")).toString();
        m_draft.txtFields[kDescription] = r.Fields(QStringLiteral("ProductDescription")).toString();
        m_draft.txtFields[kManufacturer] = r.Fields(QStringLiteral("ManufacturerName")).toString();
        m_draft.mskPhone = r.Fields(QStringLiteral("ManufacturerPhone")).toString();
        m_draft.txtFields[kEmail] = r.Fields(QStringLiteral("ManufacturerEmail")).toString();
        m_draft.DTPFields[kRecallDate] = dateOf(r, QStringLiteral("RecallDate"));
        m_draft.DTPFields[kUseByDate] = dateOf(r, QStringLiteral("UseByDate"));
        m_draft.DTPFields[kProductionDate] = dateOf(r, QStringLiteral("ProductionDate"));
        m_draft.DTPFields[kExpireDate] = dateOf(r, QStringLiteral("ExpireDate"));
        const Variant inactive = r.Fields(QStringLiteral("Inactive"));
        m_draft.chkFields[kInactive] = !inactive.isNull() && inactive.toLong() != 0;
    }
    // Filling the draft is no edit, so a save straight after it returns true without writing.
    booChanged = false;
    m_focusRequest = QStringLiteral("txtFields(0)");
    m_s.common.setPointer(false);
}

bool RecallLogic::readRecord(long recallID)
{
    // Read into a local first, so that m_record and m_recallID keep their values when the row is
    // gone.
    Recordset r = readRecall(m_s.common.dataServer().connection(), recallID);
    if (r.eof())
        return false;
    m_record = r;
    m_recallID = recallID;
    return true;
}

bool RecallLogic::Save_Recall()
{
    if (!booChanged)
        return true;
    // The search for a duplicate compares the UPC and this day, so a recall without it cannot be
    // checked.
    if (!m_draft.DTPFields[kProductionDate].isValid()) {
        dialogs().inform(QStringLiteral("Production Date must be filled in!"), {}, Icon::Warning);
        m_focusRequest = QStringLiteral("DTPFields(2)");
        return false;
    }
    RecallRecord rec;
    rec.upc = m_draft.txtFields[kUPC];
    rec.description = m_draft.txtFields[kDescription];
    rec.manufacturer = m_draft.txtFields[kManufacturer];
    rec.phone = m_draft.mskPhone;
    rec.email = m_draft.txtFields[kEmail];
    rec.recallDate = m_draft.DTPFields[kRecallDate];
    rec.useByDate = m_draft.DTPFields[kUseByDate];
    rec.productionDate = m_draft.DTPFields[kProductionDate];
    rec.expireDate = m_draft.DTPFields[kExpireDate];
    rec.inactive = m_draft.chkFields[kInactive];
    const bool adding = editMode != common::EditMode::Update;
    // An update leaves its own row out of the duplicate search, or it would clash with itself; 0
    // means there is no own row yet.
    const long self = adding ? 0 : m_recallID;

    m_s.common.setPointer(true);
    PgConnection &conn = m_s.common.dataServer().connection();
    long saved = 0; // 0: another active recall holds the UPC and day
    try {
        // The check takes an advisory lock that lasts until the transaction ends. Check and write
        // therefore belong in the same perform call; apart, another workstation could save the
        // same code and day between them.
        saved = perform(conn, [&]() -> long {
            if (activeRecallExists(conn, rec.upc, rec.productionDate, self))
                return 0;
            if (adding)
                return insertRecall(conn, rec);
            // False means the row was not there to update. The throw leaves perform and reaches
            // the handler below, which shows the text.
            if (!updateRecall(conn, self, rec))
                throw DataServerError(err::NoCurrentRecord, clsDataServer::kSource,
                                      QStringLiteral("This recall is no longer on file."));
            return self;
        });
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        // Another workstation saved the same UPC and day meanwhile: the index refused this one.
        if (e.kind() != ErrorKind::UniqueViolation) {
            showError(dialogs(), e, Joiner::Quote, Icon::Critical);
            return false;
        }
    }
    // A refusal by the check and one by the unique index both arrive here with 0, because an
    // exception leaves saved unassigned.
    if (saved == 0) {
        m_s.common.setPointer(false);
        dialogs().inform(kDuplicate, {}, Icon::None);
        m_focusRequest = QStringLiteral("DTPFields(2)");
        return false;
    }
    // The open recall lists read their rows again.
    common::recordChanged(kTable, saved);
    // Takes over the key as well: after an insert m_recallID gets the new number here, and the
    // next save updates that row instead of adding another.
    readRecord(saved);
    m_selected = Variant(qint64(saved));
    editMode = common::EditMode::Update;
    booChanged = false;
    m_s.common.setPointer(false);
    return true;
}

bool RecallLogic::cmdAction_Click(int index)
{
    switch (index) {
    case common::kSaveAndClose:
        // A refused or failed save returns false, which keeps the form open with the typed values.
        return Save_Recall();
    case common::kDelete: {
        if (!dialogs().askYesNoDefaultNo(
                QStringLiteral("Are you sure you want to delete this recall record?")))
            return false;
        // A recall never saved has no row: the delete only drops what was typed.
        if (editMode == common::EditMode::Update && m_recallID != 0) {
            try {
                deleteRecall(m_s.common.dataServer().connection(), m_recallID);
            } catch (const DataServerError &e) {
                showError(dialogs(), e, Joiner::Comma, Icon::Critical);
                return false;
            }
            common::recordChanged(kTable, m_recallID);
        }
        m_record = Recordset();
        m_recallID = 0;
        // Save_Recall treats every mode but Update as adding, so booChanged has to be cleared
        // along with this, or a later save would insert the deleted recall again.
        editMode = common::EditMode::None;
        booChanged = false;
        return true;
    }
    case common::kNewRecord:
        // The verb sends Pop_frmForm down its new-recall branch; the form stays open for the
        // entry.
        m_selected = Variant(kNewVerb);
        Pop_frmForm();
        return false;
    case common::kSearchGrid:
        if (m_s.showList)
            m_s.showList();
        return false;
    case kPrint:
        if (m_s.printReport)
            m_s.printReport(QStringLiteral("{tblProduct_Parent.ProductRef} = ")
                            + reports::formulaText(m_draft.txtFields[kUPC]));
        return false;
    case kProcess:
        Process();
        return false;
    default:
        return false;
    }
}

void RecallLogic::chkFields_Click(int index)
{
    // Inactive is stored with the recall and so counts as an edit. The lock box is not part of the
    // record: it only moves the focus, to the scan box when set and to the description when
    // cleared.
    if (index == kInactive) {
        booChanged = true;
        return;
    }
    if (index == kLockScreen)
        m_focusRequest = m_draft.chkFields[kLockScreen] ? QStringLiteral("txtFields(5)")
                                                        : QStringLiteral("txtFields(1)");
}

// Clears the scan's own values only; the recall being edited and the lock box stay as they are.
void RecallLogic::resetScan()
{
    m_result = Result::Idle;
    m_draft.txtFields[kResult].clear();
    m_draft.txtFields[kScan].clear();
}

void RecallLogic::Process()
{
    const QString code = m_draft.txtFields[kScan].trimmed();
    // Requested before the save, so that Save_Recall can replace it: with no production date the
    // focus goes to that box instead of back to the scan.
    m_focusRequest = QStringLiteral("txtFields(5)");
    // Nothing scanned is no product: no GOOD for it.
    if (code.isEmpty())
        return;
    // The check reads the recalls on file: the one typed here would not be among them, and the
    // scan of its own UPC would show GOOD. The form stays open for the scan after the save.
    if (booChanged && dialogs().askYesNo(kSaveFirst) && !Save_Recall()) {
        resetScan();
        return;
    }
    PgConnection &conn = m_s.common.dataServer().connection();
    QStringList stock;
    try {
        // Codes are compared by their upcKey, not as typed. A scan of 0-36000-29145-2 loses its
        // dashes and leading zero and gives 36000291452; a stored 3600029145 lacks its check
        // digit, gets the 2 appended and matches.
        const bool recalled = activeRecallOfUPC(conn, code);
        // Stock is looked up for a recalled code only, so the list stays empty for a good one and
        // the inventory message below is skipped.
        if (recalled)
            stock = stockOnHandOfUPC(conn, code);
        m_result = recalled ? Result::Recall : Result::Good;
        m_draft.txtFields[kResult] = recalled ? QStringLiteral("RECALL") : QStringLiteral("GOOD");
    } catch (...) {
        // The guard reports the failure; the station is left ready for the next scan.
        resetScan();
        m_focusRequest = QStringLiteral("txtFields(5)");
        throw;
    }
    // Has to run before the messages: once they are answered, resetScan clears the result, and a
    // display after the return would find it empty.
    if (m_showNow)
        m_showNow();
    // How much there is and where: the clerk goes to pull it.
    if (!stock.isEmpty())
        dialogs().inform(QStringLiteral("There is inventory for this product!\n")
                             + stock.join(QLatin1Char('\n')),
                         {}, Icon::Warning);
    dialogs().inform(QStringLiteral("Enter to continue."), {}, Icon::None);
    resetScan();
    m_focusRequest = QStringLiteral("txtFields(5)");
}

} // namespace quiv::desk::products::recall
