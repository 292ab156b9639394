/*
 * Moves one donor between its database row and the values a window shows. rstDonor keeps the row
 * as read and m_r the values on screen: LoadDonor copies the first into the second and clears
 * booChanged, while the field events write into m_r and set the flag. Form_Load has to run before
 * a donor is opened, because combo texts and the defaults of a new donor come from the lists it
 * reads. Pop_frmForm leaves the donor on screen before it takes the next one. Commands go to the
 * shared record commands first and then to the donor's own.
 */
#include "desk/donors/DonorLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Desktop.h"
#include "desk/common/DetailGrid.h"
#include "desk/common/DetailRowSteps.h"
#include "desk/common/ListedKey.h"
#include "desk/common/MasterRecord.h"
#include "desk/common/MasterRecordQueries.h"
#include "desk/common/RecordCommands.h"
#include "desk/donors/DonorFields.h"
#include "desk/donors/DonorSalutation.h"
#include "desk/lists/UserDefinedGroupsTab.h"
#include "grid/BandTreeModel.h"
#include "grid/EditableTreeModel.h"
#include "platform/diag/Diag.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"

#include <QDir>
#include <QLocale>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include <utility>

namespace quiv::desk::donors {

using common::EditMode;

// The position of a caption is the number of its tab, counted from 0, so "&Contacts " is tab 2 and
// "Actions" tab 8. Moving an entry would put a caption over another tab's rows.
const std::array<const char *, DonorLogic::kTabs> DonorLogic::kTabCaptions{
    "General &1 ", "C&omments ", "&Contacts ",     "Addr&esses ", "Categor&ies ",
    "&Types ",     "&Memo ",     "Use&r Defined ", "Actions",     "User Defined Groups"};

namespace {

const QString kTable = QStringLiteral("tblDonor");
// Stands in for a key in OpenRequest::selected and in PassSelected. Pop_frmForm compares it
// exactly, case included, before it tries to read the key as a number.
const QString kNewDonor = QStringLiteral("NewDonor");

// Differs from kPhoneMask by the blank after the area code: this one is for grid cells, the other
// for the phone and fax boxes of the donor.
const QString kGridPhoneMask = QStringLiteral("(###) ###-####");

using common::dateOf;
using common::fieldOf;
using common::flagOf;
using common::inMask;

} // namespace

// The services are moved into m_s, so the body has to use m_s and not the emptied parameter. The
// hooks and the row watcher capture this, which ties the grid to the lifetime of this object.
DonorLogic::DonorLogic(Services services)
    : m_s(std::move(services)), m_grid(std::make_unique<grid::EditableTreeModel>()),
      m_actions(std::make_unique<grid::BandTreeModel>())
{
    grid::EditableTreeModel::Hooks hooks;
    // The return value tells the grid whether to take the typed value itself. Keys other than
    // Phone and Fax, compared without regard to case, and the rows of tabs other than the contacts
    // pass unchanged.
    hooks.beforeCellUpdate = [this](const QModelIndex &row, const QString &key,
                                    const Variant &value) {
        // The phone numbers of the contacts keep their mask: the digits typed in its places.
        if (m_gridTab != kContactsTab
            || (key.compare(QLatin1String("Phone"), Qt::CaseInsensitive) != 0
                && key.compare(QLatin1String("Fax"), Qt::CaseInsensitive) != 0))
            return true;
        const QString typed = value.toString();
        // Ten typed digits such as 5550001234 come out as "(555) 000-1234". Text already in that
        // form equals its masked form and is let through by the test below.
        const QString masked = inMask(typed, kGridPhoneMask);
        if (masked == typed)
            return true;
        // The masked text is put into the cell here and false returned, so that the raw typing
        // does not replace it. When nothing is left after masking, the cell becomes null and not
        // an empty string.
        m_grid->setValue(row, key, masked.isEmpty() ? Variant::null() : Variant(masked));
        return false;
    };
    hooks.beforeRowUpdate = [this](const QModelIndex &row) { beforeRowUpdate(row); };
    hooks.afterRowUpdate = [this](const QModelIndex &row) { afterRowUpdate(row); };
    hooks.afterRowInsert = [this](const QModelIndex &row) { afterRowInsert(row); };
    hooks.shownText = [](const grid::BandColumn &c, const Variant &value, const QString &text) {
        return shownText(c.key, c.kind == Recordset::FieldKind::Date, c.flag,
                         c.kind == Recordset::FieldKind::Currency, value, text);
    };
    m_grid->setHooks(std::move(hooks));
    common::watchDetailGrid(
        *m_grid, [this](const QModelIndex &row) { rowActivated(row); }, m_gridError);
    m_groups = lists::UserDefinedGroupsTab::ofForm(QStringLiteral("UserDefDonor"), m_s.common,
                                                   m_s.showModal);
}

// Defined here and not in the header, because the unique_ptr members hold types the header only
// declares in advance; destroying them needs the full definitions included above.
DonorLogic::~DonorLogic() = default;

Dialogs &DonorLogic::dlg() const { return m_s.common.dlg(); }

PgConnection &DonorLogic::conn() const { return m_s.common.dataServer().connection(); }

// A callback in the services takes precedence over the form registry. With neither of them the
// answer is false, which also makes the pick lists unavailable and keeps receiptRedirect from
// leaving the donor.
bool DonorLogic::hasForm(const QString &name) const
{
    if (m_s.hasForm)
        return m_s.hasForm(name);
    return m_s.common.forms && m_s.common.forms->has(name);
}

bool DonorLogic::openForm(const QString &name, const OpenRequest &request) const
{
    if (m_s.openForm)
        return m_s.openForm(name, request);
    return m_s.common.forms && m_s.common.forms->open(name, request) != nullptr;
}

int DonorLogic::maxLength(int i)
{
    // Boxes without an entry, such as the two comment boxes, have no limit of their own.
    static constexpr common::BoxLength kLengths[] = {
        {kDonorRef, 18}, {kFADonorID, 15},       {kDonorName, 35},   {kAddress1, 35},
        {kAddress2, 35}, {kContact, 35},         {kCity, 24},        {kZip, 10},
        {kRoute, 10},    {kStopNumber, 10},      {kCarrierRoute, 4}, {kEmail, 50},
        {kUnused, 6},    {kSuspendedReason, 255}};
    return common::lengthOf(kLengths, i);
}

// Gives 0 for a new donor as well as for a null key, so callers can test for 0 alone to learn that
// there is no stored donor to refer to.
qint64 DonorLogic::donorID() const
{
    if (addingNew())
        return 0;
    const Variant id = fieldOf(rstDonor, "DonorID");
    return id.isNull() ? 0 : id.toLong();
}

// ---------------------------------------------------------------------------------- set-up

void DonorLogic::Form_Load()
{
    booChanged = false;
    // Each list is read in an attempt of its own, so one failed query does not keep the others
    // from loading. The failure text is collected and shown once at the end, after the window has
    // whatever could be read.
    common::FirstFailure attempt;
    attempt([&] { m_settings = common::foodBankSettings(conn()); });
    attempt([&] { m_lists[kParentDonor] = queries::donorNames(conn()); });
    attempt([&] { m_lists[kDefaultOriginated] = queries::receiptTypes(conn()); });
    attempt([&] {
        m_lists[kClassOfTrade] = queries::codeList(conn(), QStringLiteral("DonorCOT_Code"), true);
    });
    attempt(
        [&] { m_lists[kCounty] = queries::codeList(conn(), QStringLiteral("AgCounty"), true); });
    attempt([&] {
        m_lists[kDonationType] =
            queries::codeList(conn(), QStringLiteral("RecDonationType"), false);
    });
    attempt([&] {
        m_lists[kDeliveredBy] = queries::codeList(conn(), QStringLiteral("RecDel"), false);
    });
    // The state codes come over the connection of the system server, while the other lists here
    // are read over the donor's data connection.
    attempt([&] { m_states = common::stateCodes(m_s.common.sysServer().connection()); });

    // References given only by the counter cannot be typed.
    m_referenceEnabled = common::referenceTypable(m_settings, "DonorRefBegin");

    // Emptied before the attempt, so a failed read leaves the form with no relabelling instead of
    // that of an earlier load.
    m_fieldChanges.clear();
    attempt([&] {
        // The form's labels are one array, numbered apart from the fields.
        m_fieldChanges =
            common::fieldChanges(common::readFieldRows(conn(), QStringLiteral("frmDonor")),
                                 {QStringLiteral("Label1"), QString()});
    });
    // Counts up even when some attempts failed, since the lists that did load have changed. Code
    // that copies the lists can compare this number to learn that its copy is old.
    ++m_listsVersion;
    if (!attempt.text.isEmpty())
        dlg().inform(attempt.text, {}, Dialogs::Icon::Warning);
}

// ---------------------------------------------------------------------------------- opening

bool DonorLogic::receiptRedirect(const OpenRequest &request)
{
    // A receipt or receipt line row of the list's receipts query opens its receipt.
    if (PassInteropIndex != 1 || (PassInteropBand != 1 && PassInteropBand != 2))
        return false;
    // The row arrives as a map inside the pass map. If the map or its LogID is absent, an invalid
    // QVariant results, its conversion below reports not numeric, and the donor is opened as
    // usual.
    const QVariant log = request.pass.value(QStringLiteral("PassSelectedRow"))
                             .toMap()
                             .value(QStringLiteral("LogID"));
    bool numeric = false;
    const qint64 logID = log.toLongLong(&numeric);
    // A receipt key must be a number above 0, and the receipt window must exist; otherwise the
    // request is treated as one for the donor.
    if (!numeric || logID <= 0 || !hasForm(QStringLiteral("frmReceipt")))
        return false;
    OpenRequest receipt;
    receipt.selected = Variant(logID);
    try {
        openForm(QStringLiteral("frmReceipt"), receipt);
    } catch (const DataServerError &) {
        return false; // the donor opens instead
    }
    return true;
}

// Works in a fixed order: permission, a possible redirect to a receipt, leaving the donor on
// screen, and only then the new key. False means the window is not to be shown; true is also
// returned when the old donor stays because its save was refused.
bool DonorLogic::Pop_frmForm(const OpenRequest &request)
{
    if (!common::Check_Permission(m_s.common, QStringLiteral("mnuMaintDonor"), true))
        return false;

    // The list's row context belongs to this opening only.
    PassInteropIndex = request.pass.value(QStringLiteral("PassInteropIndex")).toInt();
    PassInteropBand = request.pass.value(QStringLiteral("PassInteropBand")).toInt();
    PassInteropID = long(request.pass.value(QStringLiteral("PassInteropID")).toLongLong());
    // Has to run while the index and band of this request are still set, as it decides by them;
    // they are cleared right after it.
    const bool redirected = receiptRedirect(request);
    PassInteropIndex = 0;
    PassInteropBand = 0;
    if (redirected)
        return false;

    // Edits of the donor shown are saved or dropped before another one comes; a refused save
    // keeps it on screen with its edits.
    if (!leaveShownRecord(QStringLiteral("Do you want to save changes to Donor No= ")
                          + m_r.txtFields[kDonorRef] + QStringLiteral("?")))
        return true;

    // Replaced only once the previous donor has been left, so a refused save above still finds the
    // key that belongs to the values on screen.
    PassSelected = request.selected;
    const QString key = PassSelected.toString();
    if (key == kNewDonor) {
        AddNewDonor();
        return true;
    }
    // A blank key skips the reading and the locking: LoadDonor then fills the controls again from
    // the row already in rstDonor.
    if (!key.trimmed().isEmpty()) {
        bool numeric = false;
        const qint64 id = key.trimmed().toLongLong(&numeric);
        // Text that is no whole number is a caller's mistake. It is refused here, before a lock is
        // asked for or a query is run.
        QUIV_ASSERT(numeric, return false);
        // Deleted since the list was read: nothing to show or save.
        const auto row = readUnderLock(
            {kTable, QString::number(id)},
            [&] {
                Recordset read = queries::donor(conn(), id);
                // An empty result also empties the row held here, so that the donor shown earlier
                // cannot be taken for the one asked for.
                if (read.eof())
                    rstDonor = Recordset();
                return read;
            },
            QStringLiteral("Donor not on file!"));
        if (!row)
            return false;
        DonorSQL = QStringLiteral("Select * from tblDonor Where DonorID = ") + sql::number(id);
        // The row, its statement, the key and the mode change together, and only after the read
        // has succeeded. The key is stored as a number, so " 42 " in the request becomes 42.
        rstDonor = *row;
        PassSelected = Variant(id);
        editMode = EditMode::Update;
    }
    LoadDonor();
    SSTab1_Click(kGeneralTab);
    if (LastTab != 0)
        SSTab1_Click(LastTab);
    return true;
}

// Prepares an entry without a database row. The mode and the empty row must be in place before
// LoadDonor, which asks addingNew() whether to fill in defaults or stored values. The reference is
// fetched last, because LoadDonor clears the text boxes.
void DonorLogic::AddNewDonor()
{
    setPointer(true);
    SSTab1_Click(kGeneralTab);
    DonorSQL = QStringLiteral("Select * from tblDonor Where DonorID = 0");
    editMode = EditMode::AddNew;
    PassSelected = Variant(kNewDonor);
    rstDonor = Recordset();
    LoadedDonorRef.clear();
    LoadDonor();
    // LoadDonor ends by setting the normal pointer, so the busy one is set again for the call that
    // fetches the reference.
    setPointer(true);
    Variant ref;
    try {
        m_s.common.dataServer().Get_NewRef(QStringLiteral("DONOR"), ref);
    } catch (const DataServerError &e) {
        setPointer(false);
        showError(dlg(), e, Dialogs::Icon::Warning);
        // Without a reference from the counter the new entry stays open with an empty reference
        // box. It is still marked as changed, as LoadDonor has just cleared the flag.
        booChanged = true;
        return;
    }
    // "NoRef" is an answer and not a reference: it leaves the box empty. Any other text is shown
    // as it came.
    m_r.txtFields[kDonorRef] =
        ref.toString() == QLatin1String("NoRef") ? QString() : ref.toString();
    // A new donor counts as changed from the start.
    booChanged = true;
    setPointer(false);
}

// ---------------------------------------------------------------------------------- display

void DonorLogic::resetControls()
{
    for (QString &t : m_r.txtFields)
        t.clear();
    m_r.chkFields.fill(false);
    for (Combo &c : m_r.cmbFields1)
        c = {};
    for (QDateTime &d : m_r.dtpFields)
        d = QDateTime();
    m_r.cmbFields.clear();
    for (Masked &m : m_r.mskFields)
        m = {kPhoneMask, {}};
}

// The same index selects the list and the combo, so m_lists and cmbFields1 have to keep the same
// order. The shown text is looked up from the key, which means that the list must be loaded first.
void DonorLogic::setCombo(int index, const QString &key)
{
    Combo &c = m_r.cmbFields1[size_t(index)];
    common::showListedKey(m_lists[size_t(index)], key, c.bound, c.text);
}

void DonorLogic::setMasked(int index, const QString &stored)
{
    m_r.mskFields[size_t(index)] =
        common::maskedForShow(kPhoneMask, stored, common::MaskBlanks::Space);
}

void DonorLogic::newDonorDefaults()
{
    // Midnight marks a date without a time of day.
    m_r.dtpFields[kCreatedDate] = QDateTime(QDate::currentDate(), QTime(0, 0));
    // The first row of each list is the default. A list that is empty, for instance because its
    // query failed in Form_Load, leaves its combo without a choice.
    for (int combo : {kDefaultOriginated, kDonationType, kDeliveredBy})
        setCombo(combo,
                 m_lists[size_t(combo)].isEmpty() ? QString() : m_lists[size_t(combo)].first().key);
    m_r.txtFields[kStopNumber] = QStringLiteral("1");
}

// Fills m_r directly and not through the field events, which would mark the donor as changed.
// Without a current row it returns at once, and the controls stay as resetControls left them.
void DonorLogic::loadExisting()
{
    const common::RowReader row(rstDonor);
    if (!row.onRow())
        return;
    const Recordset &r = rstDonor;
    auto text = [&](int box, const char *column) { row.text(m_r.txtFields[size_t(box)], column); };
    auto check = [&](int box, const char *column) {
        m_r.chkFields[size_t(box)] = row.flag(column);
    };
    auto date = [&](int picker, const char *column) {
        m_r.dtpFields[size_t(picker)] = row.date(column);
    };
    text(kDonorRef, "DonorRef");
    text(kFADonorID, "ASHDonorID");
    text(kDonorName, "DonorName");
    text(kAddress1, "Addr1");
    text(kAddress2, "Addr2");
    text(kCity, "City");
    m_r.cmbFields = fieldOf(r, "State").isNull() ? QString() : fieldOf(r, "State").toString();
    text(kZip, "Zip");
    setMasked(kPhone, fieldOf(r, "Phone").toString());
    setMasked(kFax, fieldOf(r, "FaxNumber").toString());
    text(kContact, "Contact");
    text(kEmail, "EMail");
    const Variant last = fieldOf(r, "LastDonation");
    if (!last.isNull()) {
        const QDateTime when = last.toDate();
        const QLocale locale;
        m_r.txtFields[kLastDonation] = text::localShortDate(when);
        // The time is added only when there is one: a donation stored at 00:00 shows its date
        // alone, one stored at 14:30 shows date and time.
        if (when.time() != QTime(0, 0))
            m_r.txtFields[kLastDonation] +=
                QLatin1Char(' ') + locale.toString(when.time(), QLocale::LongFormat);
    }
    date(kNextDonation, "NextDonation");
    date(kLastVisit, "LastVisit");
    date(kCreatedDate, "CreatedDate");
    const std::pair<int, const char *> keys[] = {
        {kParentDonor, "ParentDonorRef"},      {kDefaultOriginated, "ReceiptTypeID"},
        {kClassOfTrade, "DonorCOT_Code"},      {kCounty, "CountyID"},
        {kDonationType, "DefRecDonationType"}, {kDeliveredBy, "DefDeliveryMethodID"}};
    // A column that yields no key leaves its combo as resetControls cleared it.
    for (const auto &[combo, column] : keys)
        if (const std::optional<QString> k = row.key(column))
            setCombo(combo, *k);
    text(kCarrierRoute, "CarrierRoute");
    text(kRoute, "OFRRoute");
    text(kStopNumber, "StopNumber");
    text(kReceiptComments, "Comments");
    text(kSolicitorsComments, "SolicitorsNote");
    text(kSuspendedReason, "SuspendedReason");
    date(kDateSuspended, "DateSuspended");
    check(kSuspended, "Suspended");
    check(kAnonymous, "AnonymousDonations");
    check(kSendThankYous, "SendThankYous");
    check(kSendParentThankYous, "SendParentThankYous");
    check(kSendToFA, "SendtoSecHarv");
    check(kFoodRescue, "OFR");
    check(kDefaultRetailPickup, "DefaultRetailPUD");
    check(kDefaultFoodDrive, "DefaultFoodDrive");
    check(kRetailPickup, "RP");
    check(kAgencyPickup, "RPAGENCY");
    check(kInactive, "Inactive");
    // The donor row holds just the number of the FA donor; the name is looked up by it on each
    // load. A failed lookup does not stop the donor from being shown.
    if (!m_r.txtFields[kFADonorID].isEmpty()) {
        try {
            m_r.txtFields[kFADonorName] =
                queries::faDonorName(conn(), m_r.txtFields[kFADonorID]).value_or(QString());
        } catch (const DataServerError &) {
            // The name stays empty; the number is shown and kept.
        }
    }
    // Keeps the reference as stored, apart from the box the user can edit. AddNewDonor clears it,
    // as a new donor has none yet.
    LoadedDonorRef = fieldOf(r, "DonorRef").toString();
}

// Shows what rstDonor holds without reading the donor again. The controls are cleared first, so
// nothing of the previous donor remains in a box that the new one does not fill. The parent list
// is refreshed before the values are loaded, because setCombo needs it to find the name of a
// parent added recently.
void DonorLogic::LoadDonor()
{
    resetControls();
    // Donors written since the form opened can be parents too.
    try {
        m_lists[kParentDonor] = queries::donorNames(conn());
        ++m_listsVersion;
    } catch (const DataServerError &e) {
        // The parents read when the window opened stay offered.
        ui::journal(QStringLiteral("Donor parents not read again: ") + e.display());
    }
    if (addingNew())
        newDonorDefaults();
    else
        loadExisting();
    // Cleared after the controls are filled, so that a freshly loaded donor does not count as
    // edited. AddNewDonor sets it again afterwards.
    booChanged = false;
    requestFocus(common::kTxtFields, kDonorName);
    setPointer(false);
}

// ---------------------------------------------------------------------------------- fields

void DonorLogic::txtFields_Change(int index, const QString &value)
{
    // An index outside the array is refused before it is cast to size_t, where a negative one
    // would turn into a huge position. The other indexed field events check theirs in the same
    // way.
    QUIV_ASSERT(index >= 0 && index < kTxt, return );
    m_r.txtFields[size_t(index)] = value;
    booChanged = true;
}

void DonorLogic::chkFields_Click(int index, bool checked)
{
    QUIV_ASSERT(index >= 0 && index < kChk, return );
    m_r.chkFields[size_t(index)] = checked;
    booChanged = true;
}

void DonorLogic::mskFields_Change(int index, const QString &value)
{
    QUIV_ASSERT(index >= 0 && index < kMsk, return );
    common::typeIntoMasked(m_r.mskFields[size_t(index)], value);
    booChanged = true;
}

void DonorLogic::cmbFields_Change(const QString &value)
{
    m_r.cmbFields = value;
    booChanged = true;
}

void DonorLogic::cmbFields1_Click(int index, const QString &key)
{
    QUIV_ASSERT(index >= 0 && index < kCmb, return );
    setCombo(index, key);
    booChanged = true;
}

// Keeps the text just as typed and ties it to a key only if it equals a whole name in the list,
// ignoring case. With "Acme" listed, "acme" gets its key, while "Acm" leaves the key empty.
void DonorLogic::cmbFields1_Change(int index, const QString &text)
{
    QUIV_ASSERT(index >= 0 && index < kCmb, return );
    Combo &c = m_r.cmbFields1[size_t(index)];
    booChanged = true;
    // "/" alone in the parent donor clears it: the form keeps nothing to put back.
    if (index == kParentDonor && text == QLatin1String("/")) {
        c = {};
        return;
    }
    c.text = text;
    // The old key is dropped first, so text that matches nothing cannot keep the key of an earlier
    // choice. If two rows have the same name, the first one in the list is taken.
    c.bound.clear();
    for (const queries::ListRow &row : m_lists[size_t(index)])
        if (row.name.compare(text, Qt::CaseInsensitive) == 0) {
            c.bound = row.key;
            break;
        }
}

void DonorLogic::dtpFields_Change(int index, const QDateTime &value)
{
    QUIV_ASSERT(index >= 0 && index < kDtp, return );
    // The created date is never empty.
    if (index == kCreatedDate && !value.isValid())
        return;
    m_r.dtpFields[size_t(index)] = value;
    booChanged = true;
}

void DonorLogic::txtFields_LostFocus(int index)
{
    if (index == kFADonorID) {
        faDonorLookup();
        return;
    }
    if (index != kDonorName)
        return;
    // Leaving the name sends the user to the reference box if that is empty and can be typed into.
    // A DonorRefBegin of -1 switches this off; null or another number, such as 1000, leaves it on.
    const Variant begin = fieldOf(m_settings, "DonorRefBegin");
    const bool counted = begin.isNull() || begin.toLong() != -1;
    if (m_r.txtFields[kDonorRef].isEmpty() && counted && m_referenceEnabled)
        requestFocus(common::kTxtFields, kDonorRef);
}

void DonorLogic::faDonorLookup()
{
    const QString ref = m_r.txtFields[kFADonorID];
    // "?" asks for the pick list and is not a number to look up, so leaving the box with it must
    // not bring up the question about adding a donor.
    if (ref.isEmpty() || ref == QLatin1String("?"))
        return;
    if (const std::optional<QString> name = queries::faDonorName(conn(), ref)) {
        // Passing through the box without a new name does not mark the donor as changed; a
        // different name does.
        if (m_r.txtFields[kFADonorName] != *name)
            booChanged = true;
        m_r.txtFields[kFADonorName] = *name;
        return;
    }
    if (!dlg().askYesNoDefaultNo(QStringLiteral("This Feeding America Donor does not exist. Do "
                                                "you want to add it?"),
                                 QStringLiteral("Feeding America Donor"))) {
        // After a No, both number and name are cleared, so the donor does not keep a number that
        // has no FA donor behind it.
        m_r.txtFields[kFADonorID].clear();
        m_r.txtFields[kFADonorName].clear();
        booChanged = true;
        return;
    }
    const QString name =
        dlg().input(QStringLiteral("Enter the Donor Name: "), QStringLiteral("Add FA Donor"));
    perform(conn(), [&] { queries::addFADonor(conn(), ref, name); });
    dlg().inform(QStringLiteral("FA Donor has been added!"), {}, Dialogs::Icon::None);
    // The name is read back from the database, so the box shows what was stored there and not what
    // was typed.
    m_r.txtFields[kFADonorName] = queries::faDonorName(conn(), ref).value_or(QString());
    booChanged = true;
}

// Each statement names its key column ReturnID, and that key is what pickListWrite expects back
// for the combo. A combo without an entry has no pick list, and both openPickList and
// pickListWrite refuse it.
std::optional<DonorLogic::PickList> DonorLogic::pickListOf(int combo)
{
    switch (combo) {
    case kParentDonor:
        return PickList{QStringLiteral("Parent Donor"),
                        QStringLiteral("SELECT DonorID AS ReturnID, DonorRef, DonorName "
                                       "FROM tblDonor")};
    case kDefaultOriginated:
        // The condition keeps the receipt types whose names sort after '*z', which leaves out
        // those that sort before it.
        return PickList{QStringLiteral("Default Originated"),
                        QStringLiteral("SELECT ReceiptTypeID AS ReturnID, ReceiptTypeName FROM "
                                       "tblReceiptType WHERE ReceiptTypeName > '*z' "
                                       "ORDER BY ReceiptTypeName")};
    case kClassOfTrade:
        return PickList{QStringLiteral("Donor Class of Trade"),
                        QStringLiteral("SELECT CodeID AS ReturnID, CodeName AS \"Class of Trade "
                                       "Name\" FROM tblCode WHERE CodeTypeID = 'DonorCOT_Code'")};
    default:
        return std::nullopt;
    }
}

bool DonorLogic::pickListAvailable() const
{
    return bool(m_s.pickList) && hasForm(QStringLiteral("frmInquiry"));
}

bool DonorLogic::openPickList(int combo)
{
    const std::optional<PickList> list = pickListOf(combo);
    if (!list || !pickListAvailable())
        return false;
    m_s.pickList(list->name, list->statement);
    return true;
}

bool DonorLogic::faDonorPickList()
{
    if (m_r.txtFields[kFADonorID] != QLatin1String("?") || !pickListAvailable())
        return false;
    m_s.pickList(QStringLiteral("FA Donors"),
                 QStringLiteral("SELECT FADonorID AS ReturnID, FADonorRef, FADonorName "
                                "FROM tblFADonor ORDER BY FADonorName"));
    return true;
}

// Accepts two text boxes, the number and the name of the FA donor, and the data combos that
// pickListOf knows. Other controls, and an empty key for a combo, are refused with false.
bool DonorLogic::pickListWrite(const QString &control, int index, const QString &value)
{
    if (control == common::kTxtFields && (index == kFADonorID || index == kFADonorName)) {
        txtFields_Change(index, value);
        return true;
    }
    if (control != common::kCmbFields1 || !pickListOf(index) || value.isEmpty())
        return false;
    // A donor written since the list was read is chosen all the same.
    if (index == kParentDonor) {
        bool listed = false;
        for (const queries::ListRow &row : m_lists[kParentDonor])
            listed = listed || row.key == value;
        if (!listed) {
            // The list is read again only when the key is not in it, and before the choice is
            // made, because setCombo takes the parent's name from this list.
            m_lists[kParentDonor] = queries::donorNames(conn());
            ++m_listsVersion;
        }
    }
    // Goes through the handler of a user's choice, so a picked value marks the donor as changed
    // just like one chosen in the combo.
    cmbFields1_Click(index, value);
    return true;
}

// ---------------------------------------------------------------------------------- commands

void DonorLogic::releaseLock()
{
    common::releaseEditLock(m_s.common, kTable, fieldOf(rstDonor, "DonorID"));
}

bool DonorLogic::commandAvailable(int index) const
{
    switch (index) {
    case common::kSearchGrid:
        // The search needs a list window to show, so without that callback the command is off.
        return bool(m_s.showDonorList);
    case common::kHardCopy:
    case kLetter:
        return true;
    default:
        // Covers Save and Close, Delete, New Donor and UnDo. Numbers without a command, such as
        // 12, are not available.
        return index >= 0 && index <= 3;
    }
}

DonorLogic::After DonorLogic::cmdAction_Click(int index)
{
    // The members are filled by position: save, release of the lock, new donor, undo, report and
    // the report's selection. Exchanging two of the callbacks that have the same form would still
    // compile and swap the commands.
    const common::RecordCommands standard{
        [this] { return SaveDonor(); },
        [this] { releaseLock(); },
        [this] { AddNewDonor(); },
        [this] {
            // Undo first drops the pending edit of the active grid row and then refills the
            // controls from rstDonor, with no new read of the donor. An entry for a new donor is
            // not reloaded.
            if (m_gridKind == GridKind::Rows && m_grid->activeRow().isValid())
                m_grid->cancelRowUpdate(m_grid->activeRow());
            if (!addingNew())
                LoadDonor();
        },
        QStringLiteral("rptDonorHardCopy.rpt"),
        [this]() -> std::optional<QString> {
            if (addingNew() || donorID() == 0)
                return std::nullopt;
            // Uses the reference of the stored row and not that of the box, which may hold an edit
            // the database does not know yet.
            return QStringLiteral("{tblDonor.DonorRef} = ")
                   + sql::text(fieldOf(rstDonor, "DonorRef").toString());
        }};
    // The shared commands get the first chance; the switch below sees just the numbers they return
    // nothing for.
    if (const std::optional<After> after = common::runRecordCommand(m_s.common, standard, index))
        return *after;
    switch (index) {
    case common::kDelete:
        return deleteDonor();
    case common::kSearchGrid:
        if (m_s.showDonorList)
            m_s.showDonorList();
        return After::Stay;
    case kLetter:
        letter();
        return After::Stay;
    default:
        return After::Stay;
    }
}

void DonorLogic::letter()
{
    QString heading;
    // A new donor has no row to address, so the salutation is built from an empty recordset.
    Make_Salutation(m_s.common, addingNew() ? Recordset() : rstDonor, heading);
    // The letter starts as a document of the desktop's word processor.
    QTextDocument document;
    // Set as plain text, so characters such as < or & in a name or address appear in the letter
    // and are not read as markup.
    document.setPlainText(heading);
    const QString folder = common::Get_UserFolder(m_s.common.userName);
    // The donor's key and a time stamp go into the name, which keeps the letters of one donor
    // apart. A donor not yet stored has 0 in place of the key.
    const QString path =
        QDir(folder).filePath(QStringLiteral("DonorLetter-%1-%2.odt")
                                  .arg(donorID())
                                  .arg(text::fileStamp(QDateTime::currentDateTime())));
    // The format is named outright, so it does not depend on the ending of the file name.
    QTextDocumentWriter writer(path, "odf");
    if (!writer.write(&document)) {
        dlg().inform(QStringLiteral("The letter could not be written to ") + path
                         + QStringLiteral(": ") + writer.device()->errorString(),
                     {}, Dialogs::Icon::Warning);
        return;
    }
    // If the document cannot be opened, the file stays on disk, and the message gives its path so
    // that the user can find it.
    if (!m_s.common.desk().open(path))
        dlg().inform(QStringLiteral("The letter was written to ") + path
                         + QStringLiteral(", but no word processor is set up to open it."),
                     {}, Dialogs::Icon::Warning);
}

// ---------------------------------------------------------------------------------- window

void DonorLogic::Form_Deactivate()
{
    askOnLeaving(QStringLiteral("Do you want to save changes to Donor No= ")
                 + m_r.txtFields[kDonorRef] + QStringLiteral("?"));
}

bool DonorLogic::Form_Unload()
{
    setPointer(true);
    // The pending row of the grid is written before unloadEntry deals with the donor itself;
    // otherwise a detail edit still open in the grid would not be part of what is left behind.
    commitGrid();
    return unloadEntry();
}

bool DonorLogic::contextMenu()
{
    // The order of the tests matters: the key is read after the save, so a donor first stored by
    // that save can already have one. A refused save or a key of 0 shows no menu.
    if (!SaveDonor() || donorID() == 0 || !m_s.popUpMenu)
        return false;
    // The 0 and the empty code say that the menu is for the donor as a whole and not for one of
    // its detail rows.
    m_s.popUpMenu(QStringLiteral("Donor"), long(donorID()), 0, {});
    return true;
}

} // namespace quiv::desk::donors
