/*
 * Holds the state and rules of the agency form: edits go into the control values in m_r, the row
 * as read stays in rstAgency, and booChanged tells whether a save is owed. Form_Load has to come
 * before Pop_frmForm, because filling the controls needs the settings and lists it reads.
 * Pop_frmForm then loads a row under lock or starts a new agency, and editMode keeps the two cases
 * apart from there on. Tab changes with pending edits, the context menu and the scheduling command
 * go through SaveAgency before they work with stored rows.
 */
#include "desk/agencies/AgencyLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/AgencyFields.h"
#include "desk/agencies/AgencyShared.h"
#include "desk/common/Access.h"
#include "desk/common/ListedKey.h"
#include "desk/common/MasterRecord.h"
#include "desk/common/MasterRecordQueries.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/lists/SearchLogic.h"
#include "platform/diag/Diag.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"
#include "reports/SelectionFormula.h"

#include <QScopedValueRollback>

#include <cmath>
#include <utility>

namespace quiv::desk::agencies {

using common::EditMode;
using namespace agencyform;

// Eight bullet characters. A password box holding exactly this text means the stored password was
// left alone, which passwordTyped finds out by comparing.
const QString AgencyLogic::kPasswordKept = QString(8, QChar(0x2022));

namespace {

// A caller passes this instead of a key to ask for a new agency. AddNewAgency writes it into
// PassSelected as well, so the command and the opening leave the same value behind.
const QString kNewAgency = QStringLiteral("NewAgency");

using common::dateOf;
using common::fieldOf;
using common::FirstFailure;
using common::flagOf;
using common::typedNumber;

} // namespace

AgencyLogic::AgencyLogic(Services services) : m_s(std::move(services))
{
    // The tabs get callbacks and not copies, so they see the id, mode and county text as these
    // stand when asked. The lambdas capture this, so the object must stay at its address for as
    // long as the tabs may call them.
    tabs::AgencyTabs::Services t;
    t.common = m_s.common;
    t.agencyID = [this] { return agencyID(); };
    t.editMode = [this] { return common::editModeName(editMode); };
    t.countyText = [this] { return m_r.cmbFields[kCountyCode].text; };
    t.showModal = m_s.openModal;
    t.hasForm = m_s.hasForm;
    t.popUpMenu = m_s.popUpMenu;
    t.showFollowUp = m_s.showFollowUp;
    t.showCorrespondence = m_s.showCorrespondence;
    m_tabs = std::make_unique<tabs::AgencyTabs>(std::move(t));
    for (Check &c : m_r.chkFields)
        c.tag = kUnchecked;
    m_r.cmbFields2[kRecurringPickupDay] = pickupDays().first();
}

Dialogs &AgencyLogic::dlg() const { return m_s.common.dlg(); }

// Asked of the data server at each call; no connection is kept in this class.
PgConnection &AgencyLogic::conn() const { return m_s.common.dataServer().connection(); }

// Limit by box index, which loadExisting passes along with each text column: 18 for the reference,
// 4 for the carrier route. The hours and comment boxes have no entry, so they get whatever
// lengthOf answers for an index that is not listed.
int AgencyLogic::maxLength(int i)
{
    static constexpr common::BoxLength kLengths[] = {{kAgencyRef, 18},
                                                     {kAgencyName, 60},
                                                     {kAddress1, 35},
                                                     {kAddress2, 35},
                                                     {kContact, 35},
                                                     {kCity, 24},
                                                     {kZip, 10},
                                                     {kEmail, 50},
                                                     {kLocalesServed, 50},
                                                     {kSchedPickup, 50},
                                                     {kCreditLimit, 50},
                                                     {kArBalance, 50},
                                                     {kMonthlyCreditLimit, 50},
                                                     {kMonthlyWeightLimit, 50},
                                                     {kMaxDeliveries, 50},
                                                     {kCarrierRoute, 4},
                                                     {kSuspendReason, 250}};
    return common::lengthOf(kLengths, i);
}

// The position in the list is the stored value: PickUpDay 0 shows NONE, 1 Sunday and 7 Saturday.
// Reordering the entries would change the meaning of rows already stored.
const QStringList &AgencyLogic::pickupDays()
{
    static const QStringList days = {"NONE",      "Sunday",   "Monday", "Tuesday",
                                     "Wednesday", "Thursday", "Friday", "Saturday"};
    return days;
}

// Compared with ROOffsetDays as text when a row is loaded, so the entries must stay plain digits.
const QStringList &AgencyLogic::offsetDays()
{
    static const QStringList days = {"0", "1", "2", "3", "4", "5", "6"};
    return days;
}

// 0 stands for "no stored agency". The mode is tested first because AddNewAgency leaves rstAgency
// alone, so it can still hold the agency shown before.
qint64 AgencyLogic::agencyID() const
{
    if (editMode == EditMode::AddNew)
        return 0;
    const Variant id = fieldOf(rstAgency, "AgencyID");
    return id.isNull() ? 0 : id.toLong();
}

// Whatever differs from the placeholder counts as typed, an empty box included, so clearing the
// password is told apart from leaving it as it is.
bool AgencyLogic::passwordTyped() const { return m_r.txtFields[kPortalPassword] != kPasswordKept; }

// ---- Opening and loading

void AgencyLogic::readSettings() { m_settings = common::foodBankSettings(conn()); }

// Each list has an attempt of its own, so one that cannot be read need not cost the others. The
// caller's attempt decides what becomes of a failure.
void AgencyLogic::readLists(const std::function<void(const std::function<void()> &)> &attempt)
{
    // Stays null if the connection cannot be had and attempt swallows the error. The lists below
    // are then skipped, while those of the system server are still tried.
    PgConnection *c = nullptr;
    attempt([&] { c = &conn(); });
    if (c) {
        // The position is the combo's index: slot 9, AgCity, fills kCityCode. A nullptr marks a
        // combo filled by a query of its own further down, which are 1, 7, 8, 13 to 16, 18 and 20.
        const std::array<const char *, kCmb> codeTypes = {
            "AgActivity", nullptr,          "AgGrp", "AgTyp",       "AgSiz",     "AgPsz",
            "AgSsz",      nullptr,          nullptr, "AgCity",      "AgCounty",  "AgState",
            "AgFed",      nullptr,          nullptr, nullptr,       nullptr,     "OrdShipVia",
            nullptr,      "AgStateSenator", nullptr, "AgStatGroup", "AgCityRep", "AgCountyRep"};
        for (int i = 0; i < kCmb; ++i)
            if (codeTypes[i])
                attempt([&] { m_lists[i] = queries::codeList(*c, QLatin1String(codeTypes[i])); });
        attempt([&] { m_lists[1] = queries::branches(*c); });
        attempt([&] { m_lists[7] = queries::serviceFees(*c); });
        attempt([&] { m_lists[8] = queries::markups(*c); });
        attempt([&] { m_lists[13] = queries::parentAgencies(*c); });
        attempt([&] { m_lists[14] = queries::warehouses(*c, false); });
        attempt([&] { m_lists[15] = queries::warehouses(*c, false); });
        // A null or zero setting leaves the project combo disabled and its list unread.
        const Variant ledger = fieldOf(m_settings, "ZARNGLInUse");
        m_projectEnabled = !ledger.isNull() && ledger.toLong() != 0;
        if (m_projectEnabled)
            attempt([&] { m_lists[16] = queries::warehouses(*c, true); });
        attempt([&] { m_lists[18] = queries::scheduleLocations(*c); });
    }
    // States and users share one attempt: if the states cannot be read, the users are not asked
    // for either.
    attempt([&] {
        PgConnection &sys = m_s.common.sysServer().connection();
        m_states = common::stateCodes(sys);
        m_lists[20] = queries::users(sys, m_s.common.sysID);
    });
}

// Works with the settings already held and does not read them again. The version goes up even
// after a failure, since some lists may have been replaced by then.
void AgencyLogic::rereadLists()
{
    FirstFailure failure;
    readLists(std::ref(failure));
    ++m_listsVersion;
    if (!failure.text.isEmpty())
        dlg().inform(failure.text, {}, Dialogs::Icon::Warning);
}

// Settings come first, because readLists looks in them for the project switch and referenceTypable
// for the numbering. Failures are gathered on the way and shown once, at the end, so the form
// still opens with whatever could be read.
void AgencyLogic::Form_Load()
{
    booChanged = false;
    FirstFailure failure;
    // Passed by reference because readLists takes a std::function, which copies what it is given.
    // A copy would keep the failure text to itself, and the test at the end would find nothing.
    const auto attempt = std::ref(failure);
    attempt([&] { readSettings(); });
    readLists(attempt);

    // Numbered references may not be edited when the settings lock them.
    m_referenceEnabled = common::referenceTypable(m_settings, "AgencyRefBegin");

    // Emptied before the attempt, so that a failed read leaves no field changes instead of those
    // of an earlier load.
    m_fieldChanges.clear();
    attempt([&] {
        // A label stands beside its field under the field's own array and number.
        m_fieldChanges =
            common::fieldChanges(common::readFieldRows(conn(), QStringLiteral("frmAgency")),
                                 {QString(), QStringLiteral("ssTab1")});
    });
    ++m_listsVersion;
    if (!failure.text.isEmpty())
        dlg().inform(failure.text, {}, Dialogs::Icon::Warning);
}

// Answers true when the agency window has something to show: a new agency, the row already held,
// or one freshly read. It answers false without permission, when an order was opened instead, or
// when the key is not a number or its row cannot be had.
bool AgencyLogic::Pop_frmForm(const OpenRequest &request)
{
    if (!common::Check_Permission(m_s.common, QStringLiteral("mnuMaintAgency"), true))
        return false;

    // Only the row of this opening counts: a caller that passes none leaves none.
    PassSelectedRow = request.pass.value(QStringLiteral("PassSelectedRow")).toMap();
    PassInteropIndex = request.pass.value(QStringLiteral("PassInteropIndex")).toInt();
    PassInteropBand = request.pass.value(QStringLiteral("PassInteropBand")).toInt();
    PassInteropID = request.pass.value(QStringLiteral("PassInteropID")).toInt();

    // A row that carries an order opens the order instead.
    for (auto it = PassSelectedRow.cbegin(); it != PassSelectedRow.cend(); ++it) {
        // The column name is matched without regard to case, so "orderid" counts too. The first
        // match decides: an empty cell ends the search, and the agency opens as usual.
        if (it.key().compare(QLatin1String("OrderID"), Qt::CaseInsensitive) != 0)
            continue;
        const QVariant cell = it.value();
        if (!cell.isValid() || cell.isNull() || cell.toString().isEmpty())
            break;
        OpenRequest order;
        // A text cell is handed on as text and anything else as an integer, so the order form
        // receives the key in the kind the list held.
        order.selected = cell.typeId() == QMetaType::QString ? Variant(cell.toString())
                                                             : Variant(cell.toLongLong());
        if (m_s.openForm)
            m_s.openForm(QStringLiteral("frmOrder"), order);
        // Left before releaseLock, so the agency loaded here earlier keeps its row and its lock.
        return false;
    }

    // Has to run while rstAgency still holds the earlier agency, since the lock to give back is
    // found by that row's id.
    releaseLock();

    PassSelected = request.selected;
    if (PassSelected.toString() == kNewAgency) {
        AddNewAgency();
        return true;
    }
    // editMode is left as it was, so LoadAgency either refills the boxes from rstAgency or sets
    // the defaults of a new agency once more. Edits not saved by then are lost.
    if (PassSelected.isEmpty() || PassSelected.isNull() || PassSelected.toString().isEmpty()) {
        // Shown again from the row held, without a lock.
        LoadAgency();
        showRememberedTab();
        return true;
    }

    bool numeric = false;
    // " 42 " gives key 42, while "A12" fails the assertion and ends the opening.
    const qint64 key = PassSelected.toString().trimmed().toLongLong(&numeric);
    QUIV_ASSERT(numeric, return false);

    // Deleted since the list was read: nothing to show or save.
    const auto row = readUnderLock({kTable, QString::number(key)},
                                   [&] { return queries::agency(conn(), key); },
                                   QStringLiteral("Agency not on file!"));
    if (!row)
        return false;
    // Row, statement and mode change together and only once the read succeeded, so a missing
    // agency leaves the ones held before in place.
    strAgencySQL = queries::agencySql(key);
    rstAgency = *row;
    editMode = EditMode::Update;
    LoadAgency();
    showRememberedTab();
    return true;
}

void AgencyLogic::showRememberedTab()
{
    // General 1, then the tab last used: each runs the tab change, so the detail rows shown are
    // this agency's, read now.
    const int remembered = intLastTab;
    // LoadAgency has just cleared booChanged, so these tab changes do not set off a save.
    SSTab1_Click(0);
    if (remembered != 0)
        SSTab1_Click(remembered);
}

void AgencyLogic::AddNewAgency()
{
    setPointer(true);
    // The tab change must come before editMode is switched: it saves pending edits, and those
    // belong to the agency still shown. In AddNew mode they would be taken for a new agency.
    if (m_r.currentTab != 0)
        SSTab1_Click(0);
    strAgencySQL = queries::agencySql(0);
    editMode = EditMode::AddNew;
    PassSelected = Variant(kNewAgency);
    LoadAgency();
    // A numbering site draws the reference when the agency is saved, so a save refused or a new
    // agency closed unsaved uses up no number; a reference typed meanwhile is kept as typed.
    m_r.txtFields[kAgencyRef].clear();
    setPointer(false);
}

// Only -1 turns numbering off. A setting of null, 0 or 1000 counts as a numbering site.
bool AgencyLogic::numbersAgencies() const
{
    const Variant begin = fieldOf(m_settings, "AgencyRefBegin");
    return begin.isNull() || begin.toLong() != -1;
}

// Throws away whatever the controls hold and fills them anew, from rstAgency or from the defaults,
// as editMode says.
void AgencyLogic::LoadAgency()
{
    m_loading = true;
    // Needed before either way of filling: loadExisting skips null amounts, states and keys, and
    // without the reset those boxes would go on showing the previous agency's values.
    resetControls();
    // Agencies written since the form opened can be parents too.
    try {
        m_lists[13] = queries::parentAgencies(conn());
        ++m_listsVersion;
    } catch (const DataServerError &e) {
        // The parents read when the window opened stay offered.
        ui::journal(QStringLiteral("Agency parents not read again: ") + e.display());
    }
    if (editMode == EditMode::AddNew)
        newAgencyDefaults();
    else
        loadExisting();
    m_loading = false;
    // Filling the boxes is no edit, so the flag is cleared after the last of them has been
    // written.
    booChanged = false;
    requestFocus(common::kTxtFields, kAgencyName);
    setPointer(false);
}

void AgencyLogic::resetControls()
{
    for (QString &t : m_r.txtFields)
        t.clear();
    for (Check &c : m_r.chkFields) {
        c.value = false;
        c.tag = kUnchecked;
    }
    // The enabled flag is not reset here. Both ways of filling set it for the parent combo, the
    // one combo they switch off and on.
    for (Combo &c : m_r.cmbFields) {
        c.bound.clear();
        c.text.clear();
        c.tag.clear();
    }
    for (Masked &m : m_r.mskFields)
        m = {};
    for (QDateTime &d : m_r.dtpFields)
        d = QDateTime();
    m_r.cmbFields2[kRecurringPickupDay] = pickupDays().first();
    // Serves as the starting pickup time of a new agency; for a stored one loadExisting overwrites
    // it with the row's PickupTime.
    m_r.dtpFields[kPickupTime] = QDateTime::currentDateTime();
    // Nothing of the agency shown before stays in the State and offset boxes either.
    m_r.cmbFields1.clear();
    m_r.cmbFields2[kRecurringOffsetDays].clear();
}

// Key 0 is blanked only when showListedKey answers false for it, so a list with a row of its own
// for 0 can still show that row.
void AgencyLogic::setCombo(int index, const QString &key)
{
    Combo &c = m_r.cmbFields[index];
    // A key the list lacks stays, shown as it is, so that a save keeps it; 0 is "none".
    if (!common::showListedKey(m_lists[index], key, c.bound, c.text) && key == QLatin1String("0")) {
        c.bound.clear();
        c.text.clear();
    }
}

void AgencyLogic::setMasked(int index, const QString &mask, const QString &stored)
{
    // The box is replaced as a whole, so it can go from the phone mask to no mask between one
    // agency and the next.
    m_r.mskFields[index] =
        common::maskedForShow(mask, stored, common::MaskBlanks::SpaceOrUnderscore);
}

// Expects resetControls to have run: boxes not named here, such as the address and the hours, rely
// on it for being blank.
void AgencyLogic::newAgencyDefaults()
{
    // Today at midnight, so the opening date carries no time of day.
    m_r.dtpFields[kAcctOpened] = QDateTime(QDate::currentDate(), QTime(0, 0));
    setCombo(kDefaultWarehouse, QString::number(m_s.common.warehouseID));
    setCombo(kDefaultPickup, {});
    setCombo(kDefaultProject, {});
    setCombo(kDefaultShipVia, {});
    setMasked(0, kPhoneMask, {});
    setMasked(1, kPhoneMask, {});
    setMasked(2, kEINMask, {});
    m_r.cmbFields1.clear();
    m_r.txtFields[kCreditLimit] = QStringLiteral("0.00");
    m_r.txtFields[kArBalance] = QStringLiteral("0.00");
    m_r.txtFields[kMonthlyCreditLimit] = QStringLiteral("0.00");
    m_r.txtFields[kMonthlyWeightLimit] = QStringLiteral("0");
    m_r.txtFields[kLongitude] = QStringLiteral("0.00");
    m_r.txtFields[kLatitude] = QStringLiteral("0.00");
    m_r.txtFields[kMaxDeliveries] = QStringLiteral("0");
    setCombo(kParent, {});
    m_r.cmbFields[kParent].tag = QStringLiteral("0");
    // Switched on again here, because an agency with programs shown before may have left the combo
    // off.
    m_r.cmbFields[kParent].enabled = true;
    setCombo(kStatGroup, QStringLiteral("Original"));
    // Sizes, service fee, markup, type and county start on the first entry of their list. A list
    // that is empty, or could not be read, leaves its combo blank.
    for (int i : {4, 5, 6, 7, 8, 3, 10})
        setCombo(i, m_lists[i].isEmpty() ? QString() : m_lists[i].first().key);
}

// Copies rstAgency into the controls by writing m_r directly, not through the change handlers, so
// neither booChanged nor suspendedRule comes into play. Without a current row the controls stay as
// resetControls left them.
void AgencyLogic::loadExisting()
{
    const Recordset &r = rstAgency;
    const common::RowReader row(r);
    if (!row.onRow())
        return;
    auto text = [&](int box, const char *column) {
        row.text(m_r.txtFields[box], column, maxLength(box));
    };
    // A null amount leaves the box blank, which keeps it apart from a stored zero.
    auto amountTo = [&](int box, const char *column, int decimals) {
        const Variant v = fieldOf(r, column);
        if (!v.isNull())
            m_r.txtFields[box] = text::groupedNumber(v.toDouble(), decimals);
    };
    auto check = [&](int box, const char *column) { m_r.chkFields[box].value = row.flag(column); };
    // A column that yields no key leaves its combo blank from the reset.
    auto key = [&](int combo, const char *column) {
        if (const std::optional<QString> k = row.key(column))
            setCombo(combo, *k);
    };
    auto date = [&](int picker, const char *column) { m_r.dtpFields[picker] = row.date(column); };

    // Ordered by box number, 0 to 7, so the loop index is both the column's place and the box:
    // entry 4, City, goes to kCity.
    const std::array<const char *, 8> header = {"AgencyRef", "AgencyName", "Addr1", "Addr2",
                                                "City",      "Zip",        "EMail", "Contact"};
    for (int i = 0; i < 8; ++i)
        text(i, header[i]);
    check(20, "LateCharge");
    check(19, "Open24");
    const std::array<const char *, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thr", "Fri", "Sat"};
    // Days count from Sunday as 0. Tuesday, d = 2, fills checks 6 and 14 from OpenTueAM and
    // OpenTuePM, and texts 10 and 23 from TueFrom and TueTo.
    for (int d = 0; d < 7; ++d) {
        const QByteArray day = days[d];
        // The joined column name is a temporary that lives until the call returns, which is long
        // enough because check reads the column before returning.
        check(4 + d, ("Open" + day + "AM").constData());
        check(12 + d, ("Open" + day + "PM").constData());
        text(8 + d, (day + "From").constData());
        text(21 + d, (day + "To").constData());
    }
    text(15, "CarrierRoute");
    text(16, "LocaleServiced");
    text(17, "SchedPickup");
    amountTo(18, "CreditLimit", 2);
    amountTo(19, "Balance", 2);
    text(20, "OrderComments");
    // The portal password stays in the row: the box shows only that there is one.
    m_r.txtFields[kPortalPassword] =
        fieldOf(r, "WEBPassword").toString().isEmpty() ? QString() : kPasswordKept;
    text(29, "AltState");
    amountTo(31, "MonthlyCreditLimit", 2);
    amountTo(32, "MonthlyWeightLimit", 0);
    text(33, "SuspendedReason");
    key(20, "AssignedTo");
    key(21, "StatGroup");
    check(0, "Suspended");
    // The tag records that the agency was already suspended when loaded. A later click changes the
    // value and leaves the tag, so the two can be compared.
    if (m_r.chkFields[kSuspended].value)
        m_r.chkFields[kSuspended].tag = kChecked;
    check(1, "Inactive");
    check(2, "OnSite");
    check(3, "OffSite");
    check(11, "GetStatements");
    check(26, "IsWarehouse");
    check(27, "DefaultRetailPUD");
    check(28, "GiveFood");
    check(29, "GetFood");
    amountTo(35, "Latitude", 6);
    amountTo(34, "Longitude", 6);
    text(36, "DonationHours");
    text(37, "DeliveriesPerPeriod");
    if (!fieldOf(r, "State").isNull())
        m_r.cmbFields1 = fieldOf(r, "State").toString();
    key(0, "Activity_Code");
    key(1, "BranchID");
    key(2, "AgencyGroupID");
    key(3, "AgencyTypeID");
    key(4, "AgencySizeID");
    key(5, "PantrySizeID");
    key(6, "OnSiteSizeID");
    key(7, "ServiceFeeID");
    key(8, "MarkupID");
    key(9, "CityID");
    key(10, "CountyID");
    key(11, "StateDistrict_Code");
    key(12, "FedDistrict_Code");
    key(19, "StateSenator");

    // An agency with programs of its own cannot be given a parent.
    const Variant parent = fieldOf(r, "ParentAgencyID");
    // The two flags make three cases. With programs the parent combo is blank and off; without
    // them it shows the stored parent and is on; after a failed query it shows the stored parent
    // but is off. The failure goes to the journal, not to the user.
    bool programs = false;
    bool programsKnown = true;
    try {
        programs = queries::hasPrograms(conn(), fieldOf(r, "AgencyID").toLong());
    } catch (const DataServerError &e) {
        programsKnown = false;
        ui::journal(QStringLiteral("Agency %1: programs not read: ")
                        .arg(fieldOf(r, "AgencyID").toLong())
                    + e.display());
    }
    Combo &parentBox = m_r.cmbFields[kParent];
    if (programs) {
        parentBox.enabled = false;
        setCombo(kParent, {});
        parentBox.tag = QStringLiteral("0");
    } else {
        // Unknown whether it may have one: the parent shows as stored and stays as it is.
        parentBox.enabled = programsKnown;
        setCombo(kParent, parent.isNull() ? QString() : parent.toString());
        parentBox.tag = parent.isNull() ? QString() : parent.toString();
    }

    // Phone and fax get the mask if CustomerType is set and is not the one exempted here, or if
    // CountyID reads "United States". With a null CustomerType and any other county they are shown
    // without a mask. A new agency gets the phone mask whatever the setting.
    const Variant customerType = fieldOf(m_settings, "CustomerType");
    const Variant county = fieldOf(r, "CountyID");
    const bool phoneMask =
        (!customerType.isNull() && customerType.toString() != QLatin1String("KELM"))
        || (!county.isNull() && county.toString() == QLatin1String("United States"));
    const QString mask = phoneMask ? kPhoneMask : QString();
    setMasked(0, mask, fieldOf(r, "Phone").toString());
    setMasked(1, mask, fieldOf(r, "FaxNumber").toString());
    date(0, "LastPickup");
    date(1, "NextMonitored");
    date(2, "LastMonitored");
    date(3, "LastSiteVisit");
    date(4, "Opened");
    date(5, "LastSold");
    date(6, "LastPaid");
    // The stored date stays as it is: loading ticks the Suspended box without running
    // suspendedRule, which would put the current time here.
    date(8, "DateSuspended");
    check(21, "FreeFoodOnly");
    text(30, "HoursComments");
    check(22, "OFR");
    check(23, "CashAndCarry");
    key(14, "DefaultWarehouseID");
    // Null and 0 leave the combo blank without asking setCombo, so even a list that has a row for
    // key 0 shows nothing.
    auto keyUnlessZero = [&](int combo, const char *column) {
        const Variant v = fieldOf(r, column);
        if (!v.isNull() && v.toLong() != 0)
            setCombo(combo, v.toString());
    };
    keyUnlessZero(15, "DefPUWarehouseID");
    keyUnlessZero(16, "DefProjectID");
    // Tested as text, since this key is a code: empty means none.
    if (!fieldOf(r, "DefShipViaID").toString().isEmpty())
        setCombo(kDefaultShipVia, fieldOf(r, "DefShipViaID").toString());
    check(24, "StatisticsRequired");
    // The rule runs on loading too, so opening such an agency can bring up the message while
    // m_loading is still set.
    if (m_r.chkFields[kStatisticsRequired].value)
        statisticsRule();
    const Variant day = fieldOf(r, "PickUpDay");
    // The test keeps at() within the eight entries. Null or a value such as 9 leaves NONE from the
    // reset.
    if (!day.isNull() && day.toLong() >= 0 && day.toLong() <= 7)
        m_r.cmbFields2[kRecurringPickupDay] = pickupDays().at(int(day.toLong()));
    date(7, "PickupTime");
    check(25, "RecurringOrders");
    const QString offset = fieldOf(r, "ROOffsetDays").toString();
    // An offset outside the list, such as 7, or a null one leaves the box blank.
    if (offsetDays().contains(offset))
        m_r.cmbFields2[kRecurringOffsetDays] = offset;
    key(18, "SchedLocatID");
    check(30, "HomeDelivery");
    setMasked(2, kEINMask, fieldOf(r, "EIN").toString());
    check(31, "DefaultMobilePantryDrop");
    key(22, "CityRep");
    key(23, "CountyRep");
    check(32, "RP");
    check(33, "RPAGENCY");
    // Keeps the reference as loaded, while the box may be typed over.
    strAgencyRef = fieldOf(r, "AgencyRef").toString();
}

// ---- Field rules

void AgencyLogic::suspendedRule()
{
    // Ticking stamps the current time and unticking clears the date. Unticking and ticking again
    // therefore replaces a stored suspension date with now.
    m_r.dtpFields[kSuspendedOn] =
        m_r.chkFields[kSuspended].value ? QDateTime::currentDateTime() : QDateTime();
}

// Warns but leaves the box ticked. A setting of 0 brings the message; 30, null or text that is no
// number does not.
void AgencyLogic::statisticsRule()
{
    if (!m_r.chkFields[kStatisticsRequired].value)
        return;
    const Variant days = fieldOf(m_settings, "DaysBetweenStats");
    if (days.isNull())
        return;
    const std::optional<double> n = typedNumber(days.toString());
    if (n && *n == 0)
        dlg().inform(QStringLiteral("You Must Enter Number of Days Between Surveys in FoodBank "
                                    "Setup to Use Statistics!"),
                     {}, Dialogs::Icon::None);
}

// Typing "a" behind the eight bullets leaves "a". A backspace leaves seven bullets, which are all
// removed, so the box ends up empty and passwordTyped becomes true. Once the placeholder is gone,
// bullets are kept like any other character.
void AgencyLogic::txtFields_Change(int index, const QString &value)
{
    QUIV_ASSERT(index >= 0 && index < kTxt, return );
    QString v = value;
    // Typing over the placeholder of a kept password leaves only what was typed.
    if (index == kPortalPassword && m_r.txtFields[kPortalPassword] == kPasswordKept
        && v != kPasswordKept)
        v.remove(QChar(0x2022));
    m_r.txtFields[index] = v;
    booChanged = true;
}

void AgencyLogic::chkFields_Click(int index, bool checked)
{
    QUIV_ASSERT(index >= 0 && index < kChk, return );
    // Stored before the rules run, because both of them read the box from m_r.
    m_r.chkFields[index].value = checked;
    booChanged = true;
    if (index == kSuspended)
        suspendedRule();
    else if (index == kStatisticsRequired)
        statisticsRule();
}

void AgencyLogic::cmbFields_Click(int index, const QString &key)
{
    QUIV_ASSERT(index >= 0 && index < kCmb, return );
    // A disabled combo ignores the choice and does not mark the agency as changed. This is what
    // keeps the parent fixed for an agency with programs.
    if (!m_r.cmbFields[index].enabled)
        return;
    setCombo(index, key);
    booChanged = true;
}

void AgencyLogic::mskFields_Change(int index, const QString &value)
{
    QUIV_ASSERT(index >= 0 && index < kMsk, return );
    common::typeIntoMasked(m_r.mskFields[index], value);
    booChanged = true;
}

void AgencyLogic::dtpFields_Change(int index, const QDateTime &value)
{
    QUIV_ASSERT(index >= 0 && index < kDtp, return );
    m_r.dtpFields[index] = value;
    booChanged = true;
}

void AgencyLogic::cmbFields1_Change(const QString &value)
{
    m_r.cmbFields1 = value;
    booChanged = true;
}

void AgencyLogic::cmbFields2_Click(int index, const QString &value)
{
    // The index is held to the two boxes that exist; the value is taken as it comes, without a
    // lookup in the day lists.
    QUIV_ASSERT(index == kRecurringPickupDay || index == kRecurringOffsetDays, return );
    m_r.cmbFields2[index] = value;
    booChanged = true;
}

void AgencyLogic::txtFields_LostFocus(int index)
{
    if (index != kAgencyName)
        return;
    // Where references are typed by hand, setting -1, leaving the name with the reference still
    // empty sends the user to the reference box. Numbering sites are not bothered, since theirs is
    // drawn on saving.
    const Variant begin = fieldOf(m_settings, "AgencyRefBegin");
    if (!begin.isNull() && begin.toLong() == -1 && m_r.txtFields[kAgencyRef].isEmpty())
        requestFocus(common::kTxtFields, kAgencyRef);
}

// Gives the inquiry's name and its statement for a combo. Combos without one, such as the branch
// or the default project, yield nothing, and openPickList then answers false.
std::optional<AgencyLogic::PickList> AgencyLogic::pickListOf(int combo)
{
    // The code types must match those in readLists, so that a code picked in the inquiry is one
    // the combo's own list can show.
    auto code = [](const char *column, const char *type) {
        return queries::codePickSql(QLatin1String(column), QLatin1String(type));
    };
    const QString warehouses = queries::warehousePickSql();
    switch (combo) {
    case kActivity:
        return PickList{QStringLiteral("Activity"), code("Activity Name", "AgActivity")};
    case kGroup:
        return PickList{QStringLiteral("Group ID"), code("Group Name", "AgGrp")};
    case kType:
        return PickList{QStringLiteral("Type ID"), code("Type Name", "AgTyp")};
    case kAgencySize:
        return PickList{QStringLiteral("Agency Size"), code("Size Name", "AgSiz")};
    case kPantrySize:
        return PickList{QStringLiteral("Pantry Size"), code("Size Name", "AgPsz")};
    case kOnSiteSize:
        return PickList{QStringLiteral("On Site Size"), code("Size Name", "AgSsz")};
    case kServiceFee:
        return PickList{QStringLiteral("Service Fee"), queries::serviceFeePickSql()};
    case kMarkup:
        return PickList{QStringLiteral("Markup"), queries::markupPickSql()};
    case kCityCode:
        return PickList{QStringLiteral("City ID"), code("City Name", "AgCity")};
    case kCountyCode:
        return PickList{QStringLiteral("County ID"), code("County Name", "AgCounty")};
    case kStateDistrict:
        return PickList{QStringLiteral("State District"), code("State District Name", "AgState")};
    case kFedDistrict:
        return PickList{QStringLiteral("Federal District"), code("Federal District Name", "AgFed")};
    case kParent:
        return PickList{QStringLiteral("Agency"), queries::agencyPickSql()};
    case kDefaultWarehouse:
        return PickList{QStringLiteral("Default Warehouse"), warehouses};
    case kDefaultPickup:
        return PickList{QStringLiteral("Default Pickup Warehouse"), warehouses};
    case kDefaultShipVia:
        return PickList{QStringLiteral("Default Ship Via"), code("Ship Via", "OrdShipVia")};
    default:
        return std::nullopt;
    }
}

bool AgencyLogic::openPickList(int combo)
{
    const std::optional<PickList> list = pickListOf(combo);
    // The list is tested first: pickListOf yields nothing for an index outside the combos, so
    // cmbFields is not reached with a bad one. The callbacks are likewise tested before they are
    // called.
    if (!list || !m_r.cmbFields[combo].enabled || !m_s.pickList || !m_s.hasForm
        || !m_s.hasForm(QStringLiteral("frmInquiry")))
        return false;
    m_s.pickList(list->name, list->statement);
    return true;
}

// Takes an inquiry's answer into a combo and tells whether it was accepted. An empty value is
// refused, so an answer cannot clear a combo.
bool AgencyLogic::pickListWrite(const QString &control, int index, bool held, const QString &value)
{
    if (control != common::kCmbFields || index < 0 || index >= kCmb || !m_r.cmbFields[index].enabled
        || value.isEmpty())
        return false;
    QString key = value;
    if (held && (index == kDefaultPickup || index == kDefaultProject)) {
        // The held answer of the warehouse combos is the warehouse's name.
        key.clear();
        // Turns the name into its key, ignoring case; of two rows with the same name the first
        // wins. A held "Main" listed under key 3 becomes "3", and a name not listed changes
        // nothing.
        for (const queries::ListRow &row : m_lists[index])
            if (row.name.compare(value, Qt::CaseInsensitive) == 0) {
                key = row.key;
                break;
            }
        if (key.isEmpty())
            return false;
    }
    // The held answers are taken over at once, like every other choice: the parent combo's Tag
    // keeps the parent as loaded, which the save compares with.
    cmbFields_Click(index, key);
    return true;
}

// ---- Commands

void AgencyLogic::releaseLock()
{
    // Uses the row's own id and not agencyID(), which answers 0 in AddNew mode even while
    // rstAgency holds a row.
    common::releaseEditLock(m_s.common, kTable, fieldOf(rstAgency, "AgencyID"));
}

bool AgencyLogic::commandAvailable(int index) const
{
    // A host that supplies no hasForm callback counts as having none of the forms.
    auto has = [&](const char *name) { return m_s.hasForm && m_s.hasForm(QLatin1String(name)); };
    switch (index) {
    case common::kSearchGrid:
        return has("ShowAgencyList");
    case kSchedule:
        return has("frmOrderSchedNew") && bool(m_s.openModal);
    default:
        return true;
    }
}

void AgencyLogic::deleteAgency(After &after)
{
    // Set first, so that a refused or declined deletion leaves the window as it is.
    after = After::Stay;
    // A new agency, or one whose reference box is empty, is not deleted from the database: the
    // edits are dropped and the window unloads.
    if (editMode == EditMode::AddNew || m_r.txtFields[kAgencyRef].isEmpty()) {
        booChanged = false;
        after = After::Unload;
        return;
    }
    const qint64 id = agencyID();
    // Gives the reason an agency must stay, or nothing if it may go. Orders are asked first, so an
    // agency with both orders and programs gets the message about orders.
    const auto keptBy = [id](PgConnection &c) -> std::optional<QString> {
        if (queries::hasOrders(c, id))
            return QStringLiteral("Agency cannot be deleted because there are Orders on file!");
        if (queries::hasPrograms(c, id))
            return QStringLiteral("Agency cannot be deleted because there are Programs "
                                  "associated with this Agency!");
        return std::nullopt;
    };
    // The steps capture the id by value and use the connection handed to them, so the checks, the
    // row lock and the deletion work on whichever connection deleteRecord chooses.
    if (!common::deleteRecord(m_s.common,
                              {kTable, id, QStringLiteral("Do you want to delete this Agency?"),
                               keptBy, [id](PgConnection &c) { queries::lockRow(c, id); },
                               [id](PgConnection &c) { queries::deleteAgency(c, id); }}))
        return;
    booChanged = false;
    after = After::Hide;
}

AgencyLogic::After AgencyLogic::cmdAction_Click(int index)
{
    // The entries are matched by position: save, release the lock, new, reload, report, report
    // filter. Reloading does nothing for a new agency, which has no stored row to go back to.
    const common::RecordCommands standard{
        [this] { return SaveAgency(); },
        [this] { releaseLock(); },
        [this] { AddNewAgency(); },
        [this] {
            if (editMode != EditMode::AddNew)
                LoadAgency();
        },
        QStringLiteral("rptAgencyHardCopy.rpt"),
        [this]() -> std::optional<QString> {
            // An agency not yet saved has no row to report on, so no filter is given.
            if (editMode == EditMode::AddNew)
                return std::nullopt;
            // Filters by the reference in the stored row, not the one in the box, which may have
            // been typed over since.
            return QStringLiteral("{tblAgency.AgencyRef} = ")
                   + reports::formulaText(fieldOf(rstAgency, "AgencyRef").toString());
        }};
    // The commands shared by the record forms get the first chance; the switch sees the index only
    // if they did not take it.
    if (const std::optional<After> after = common::runRecordCommand(m_s.common, standard, index))
        return *after;
    switch (index) {
    case common::kDelete: {
        After after = After::Stay;
        deleteAgency(after);
        return after;
    }
    case common::kSearchGrid:
        if (commandAvailable(common::kSearchGrid))
            m_s.openForm(QStringLiteral("ShowAgencyList"), {});
        return After::Stay;
    case kSchedule: {
        // The order matters: the id is read after the save, because a new agency answers 0 for as
        // long as it is in AddNew mode.
        if (!commandAvailable(kSchedule) || !SaveAgency() || agencyID() == 0)
            return After::Stay;
        OpenRequest request;
        request.pass.insert(QStringLiteral("PassAgencyID"), agencyID());
        request.pass.insert(QStringLiteral("PassOrderID"), 0);
        // Proposes the same time of day tomorrow.
        request.pass.insert(QStringLiteral("PassSchedDate"),
                            QDateTime::currentDateTime().addDays(1));
        m_s.openModal(QStringLiteral("frmOrderSchedNew"), request);
        return After::Stay;
    }
    default:
        QUIV_CHECK(!"an agency command index");
        return After::Stay;
    }
}

// ---- Window events

void AgencyLogic::Form_Activate() { requestFocus(common::kTxtFields, kAgencyName); }

void AgencyLogic::Form_Deactivate()
{
    // Names the agency by the reference in the box, so one changed but not yet saved appears as
    // typed.
    askOnLeaving(QStringLiteral("Do you want to save changes to Agency No= ")
                 + m_r.txtFields[kAgencyRef] + QStringLiteral("?"));
}

bool AgencyLogic::Form_Unload()
{
    setPointer(true);
    return unloadEntry();
}

// Saves first, so that the menu works on what is stored. It answers false after a refused save, on
// the strip of a tab that holds no agency fields, and while there is no stored agency.
bool AgencyLogic::contextMenu(bool onTabStrip)
{
    if (!SaveAgency())
        return false;
    if (onTabStrip && !isFieldTab(m_r.currentTab))
        return false;
    return editMode != EditMode::AddNew && agencyID() != 0;
}

bool AgencyLogic::canShowStat() const
{
    return agencyID() != 0 && m_s.openModal && m_s.hasForm
           && m_s.hasForm(QStringLiteral("ShowAgencyStat"));
}

void AgencyLogic::ShowAgencyStat(const QDate &date)
{
    if (!canShowStat() || !date.isValid())
        return;
    OpenRequest request;
    request.pass.insert(QStringLiteral("PassAgencyID"), agencyID());
    request.pass.insert(QStringLiteral("PassStatsDate"), date);
    m_s.openModal(QStringLiteral("ShowAgencyStat"), request);
    // Bound again once the modal window returns, so that the grid shows what was entered there.
    // Other tabs have no statistics to refresh.
    if (m_r.currentTab == tabs::AgencyTabs::kStatistics)
        m_tabs->bind(m_r.currentTab);
}

void AgencyLogic::cmdAddStat_Click(const QDate &date)
{
    // The check comes before the save, so for a new agency, whose id is 0, nothing is saved and no
    // window opens.
    if (!canShowStat() || !SaveAgency())
        return;
    ShowAgencyStat(date);
}

void AgencyLogic::gridDoubleClick(const QModelIndex &row)
{
    // A valid date marks a row of statistics, which opens its own window; other rows are left to
    // the tabs.
    const QDate date = m_tabs->statDateOf(row);
    if (date.isValid())
        ShowAgencyStat(date);
    else
        m_tabs->openRow(row);
}

// Runs in a fixed order: note the tab, save the agency, commit the grid, ask whether the tab may
// open, then bind or unbind its grid. Code that shows a tab calls this as well, since it is what
// reads the detail rows.
void AgencyLogic::SSTab1_Click(int tab)
{
    QUIV_ASSERT(tab >= 0 && tab < kTabs, return );
    const int previous = m_r.currentTab;
    m_r.currentTab = tab;
    // Tab 0 is not remembered, because showRememberedTab passes through it anyway and takes 0 to
    // mean there is nothing further to open.
    if (tab != 0)
        intLastTab = tab;
    // A refused save keeps the new tab, its grid untouched; the save said why.
    if (booChanged && !SaveAgency())
        return;
    // Comes before any bind or unbind, while the tabs still hold the grid being left.
    m_tabs->commit();
    if (!m_tabs->mayOpen(tab)) {
        m_tabs->unbind();
        // Stops the way back from going round in circles. If tab 5 may not open, the call goes
        // back to tab 3; if 3 is refused as well, m_returning is already set and the form settles
        // on tab 0.
        if (m_returning || previous == tab) {
            m_r.currentTab = 0;
            return;
        }
        // The flag returns to its old value when the block is left, even by an exception, so a
        // later click starts afresh.
        const QScopedValueRollback returning(m_returning, true);
        SSTab1_Click(previous);
        return;
    }
    // Detail rows hang on a stored agency, so with id 0 a grid tab stays unbound.
    if (tabs::AgencyTabs::isGridTab(tab) && agencyID() != 0)
        m_tabs->bind(tab);
    else
        m_tabs->unbind();
}

} // namespace quiv::desk::agencies
