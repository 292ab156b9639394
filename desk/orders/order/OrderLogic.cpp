#include "desk/orders/order/OrderLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Lookups.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordChanges.h"
#include "desk/orders/order/OrderFields.h"
#include "desk/orders/order/OrderShared.h"
#include "grid/EditableTreeModel.h"

#include <QLocale>

#include <cmath>

namespace quiv::desk::orders {

namespace Q = OrderQueries;
using common::amountLocale;
using common::EditMode;
using namespace orderform;

const std::array<const char *, OrderLogic::kCommands> OrderLogic::kCommandCaptions = {
    "&Save and Close", "&Delete",      "&New Order",
    "&UnDo",           "Search &Grid", "Pick &List",
    "In&voice",        "Con&firm",     "      S&chedule",
    "Apply &Grants",   "View Grants",  "Review",
    "E-Mail Order",    "Release",      "Ship Labels",
    "Packing Slip",    "Pick",         "Combine to an Order",
    "Print Tags",      "View Pallets", "Staging Tags"};

const std::array<const char *, OrderLogic::kTabs> OrderLogic::kTabCaptions = {
    "General &1",      "Not&es",       "Pr&oduct", "&Misc Charge",
    "Gran&ts Product", "G&rants Misc", "Pa&yment", "Credit"};

OrderLogic::OrderLogic(Services services) : m_s(std::move(services))
{
    txtEnabled.fill(true);
    txtVisible.fill(true);
    chkEnabled.fill(true);
    chkVisible.fill(true);
    chkVisible[kHandBill] = false; // Hand Bill shows only with pick locations
    dtpEnabled.fill(true);
    cmdEnabled.fill(true);
    for (int i = 0; i < kCommands; ++i)
        cmdCaption[i] = QString::fromUtf8(kCommandCaptions[i]);
    m_grid = std::make_unique<grid::EditableTreeModel>();
}

OrderLogic::~OrderLogic() = default;

Dialogs &OrderLogic::dlg() const { return m_s.common.dlg(); }
clsDataServer &OrderLogic::data() const { return m_s.common.dataServer(); }
PgConnection &OrderLogic::conn() const { return data().connection(); }

QDateTime OrderLogic::now() const { return m_s.now ? m_s.now() : nowLocal(); }

bool OrderLogic::permission(const QString &key, bool message) const
{
    try {
        return common::Check_Permission(m_s.common, key, message);
    } catch (const DataServerError &) {
        return false;
    }
}

bool OrderLogic::hasForm(const QString &name) const
{
    return m_s.hasForm ? m_s.hasForm(name) : FormRegistry::instance().has(name);
}

bool OrderLogic::openModal(const QString &name, const OpenRequest &request) const
{
    return m_s.openModal ? m_s.openModal(name, request) : false;
}

long OrderLogic::orderID() const
{
    if (!rstOrder.isOpen() || rstOrder.eof())
        return 0;
    return long(rstOrder.Fields(QStringLiteral("OrderID")).toLong());
}

QString OrderLogic::currency(double value) { return amountLocale().toCurrencyString(value, {}, 2); }
QString OrderLogic::twoDecimals(double value) { return amountLocale().toString(value, 'f', 2); }
QString OrderLogic::wholeNumber(double value)
{
    return amountLocale().toString(std::round(value), 'f', 0);
}

QDateTime OrderLogic::nextPickupDay(const QDateTime &today, int pickupDay, const QTime &time)
{
    // Today never counts; a day outside 1 to 7 gives nothing.
    if (pickupDay < 1 || pickupDay > 7)
        return {};
    QDate d = today.date().addDays(1);
    while (d.dayOfWeek() % 7 + 1 != pickupDay)
        d = d.addDays(1);
    return naiveDateTime(d, time.isValid() ? QTime(time.hour(), time.minute()) : QTime(0, 0));
}

// ---------------------------------------------------------------------------------- load

void OrderLogic::Form_Load()
{
    booChanged = false;
    rstFoodBank = Q::settings(conn());
    m_lists[kWarehouse] = Q::warehouses(conn(), false);
    m_lists[kAgency] = Q::agencies(conn());
    m_lists[kShipVia] = Q::shipVias(conn());
    m_lists[kPickupWarehouse] = Q::warehouses(conn(), true);
    if (on(QStringLiteral("ZARNGLInuse")))
        m_lists[kProject] = m_lists[kPickupWarehouse];
    else
        cmbFields[kProject].enabled = false;
    m_referenceLocked = on(QStringLiteral("LockReferences"))
                        && rstFoodBank.Fields(QStringLiteral("OrderRefBegin")).toLong() != -1;
    txtEnabled[kInvoice] = !m_referenceLocked;
    // Relabelling of the site.
    const Recordset fields = Q::fieldRows(conn());
    for (Recordset r = fields; !r.eof(); r.MoveNext()) {
        const QString labelName = r.Fields(QStringLiteral("LabelName")).toString();
        const int label = int(r.Fields(QStringLiteral("LabelNumber")).toLong());
        const bool visible = r.Fields(QStringLiteral("DataVisible")).toBool();
        const QString dataName = r.Fields(QStringLiteral("DataName")).toString();
        const int dataNumber = int(r.Fields(QStringLiteral("DataNumber")).toLong());
        if (labelName.compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0 && label >= 0
            && label < int(labelCaptions.size())) {
            if (!visible)
                labelHidden[label] = true;
            if (r.Fields(QStringLiteral("LabelChange")).toBool())
                labelCaptions[label] = r.Fields(QStringLiteral("LabelDescription")).toString();
        }
        // The label beside the named control follows the row too.
        if (labelName.compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0
            && !dataName.isEmpty()) {
            const QString key = dataName.toLower() + QString::number(dataNumber);
            if (!visible)
                fieldLabelHidden.insert(key);
            if (r.Fields(QStringLiteral("LabelChange")).toBool())
                fieldCaptions.insert(key, r.Fields(QStringLiteral("LabelDescription")).toString());
        }
        if (!visible && dataName.compare(QLatin1String("cmbFields"), Qt::CaseInsensitive) == 0
            && dataNumber >= 0 && dataNumber < kCombos)
            cmbFields[dataNumber].visible = false;
        if (!visible && dataName.compare(QLatin1String("txtFields"), Qt::CaseInsensitive) == 0
            && dataNumber >= 0 && dataNumber < kTexts)
            txtVisible[dataNumber] = false;
    }
    m_loaded = true;
}

// ---------------------------------------------------------------------------------- opening

bool OrderLogic::Pop_frmForm()
{
    if (!m_loaded)
        Form_Load();
    QString selected = PassSelected.isNull() || PassSelected.isEmpty()
                           ? QString()
                           : PassSelected.toString().trimmed();
    if (selected.isEmpty()) {
        // Nothing named: the order the form holds, locked again as any order is opened (its
        // lock went when it was closed); a new order on screen is shown as it stands.
        if (editMode == EditMode::AddNew && orderID() == 0) {
            PassSelected = m_openedAs;
            return permission(QStringLiteral("mnuMaintOrders"), true);
        }
        if (orderID() == 0)
            return false;
        selected = QString::number(orderID());
        PassSelected = Variant(qint64(orderID()));
    }
    bool shown = false;
    try {
        shown = openOrder(selected);
    } catch (...) {
        // The form holds what it held; the failure is told by the command's guard.
        PassSelected = orderID() != 0 ? Variant(qint64(orderID())) : m_openedAs;
        throw;
    }
    if (shown)
        m_openedAs = PassSelected;
    else
        PassSelected = orderID() != 0 ? Variant(qint64(orderID())) : m_openedAs;
    return shown;
}

void OrderLogic::forgetRecord()
{
    rstOrder = Recordset();
    rstAgency = Recordset();
    rstAgencyStats = Recordset();
    lngAgencyID = 0;
}

void OrderLogic::dropOrder()
{
    if (m_lockedOrder != 0) {
        try {
            data().RecordLockRemove(kTable, m_s.common.userName, QString::number(m_lockedOrder));
        } catch (const DataServerError &) {
            // A lock whose release failed is stale once this session has gone.
        }
        m_lockedOrder = 0;
    }
    editMode = EditMode::None;
    forgetRecord();
    clearFields();
    booChanged = false;
    PassSelected = Variant();
    m_openedAs = Variant();
}

bool OrderLogic::openOrder(const QString &selected)
{
    if (!permission(QStringLiteral("mnuMaintOrders"), true))
        return false;
    rstFoodBank = Q::settings(conn());
    const long previous = m_lockedOrder;
    auto releasePrevious = [&](long keep) {
        if (previous != 0 && previous != keep) {
            try {
                data().RecordLockRemove(kTable, m_s.common.userName, QString::number(previous));
            } catch (const DataServerError &) {}
            if (m_lockedOrder == previous)
                m_lockedOrder = 0;
        }
    };
    if (selected == kNewOrder || selected == kNewCreditMemo) {
        releasePrevious(0);
        AddNewOrder();
        return true;
    }
    if (!selected.isEmpty()) {
        bool ok = false;
        const long key = selected.toLong(&ok);
        // The order on screen keeps its lock; another order's lock is taken before the old one
        // is given back, so a refusal leaves the user holding what they held.
        if (!ok || key != previous) {
            QString holder = m_s.common.userName;
            if (!data().RecordLockAdd(kTable, holder, selected).toBool()) {
                const long agency = ok ? Q::lockingAgency(conn(), key, holder) : 0;
                if (agency == 0) {
                    setPointer(false);
                    dlg().inform(QStringLiteral("Record locked by ") + holder + QLatin1Char('.'),
                                 {}, Dialogs::Icon::None);
                    return false;
                }
                if (!dlg().askYesNoDefaultNo(
                        QStringLiteral("The Agency for this Order is possibly entering products "
                                       "at this time. Do you want to remove the record lock they "
                                       "have on this order?"))) {
                    setPointer(false);
                    dlg().inform(QStringLiteral("Record locked by AgencyRef ") + holder
                                     + QLatin1Char('.'),
                                 {}, Dialogs::Icon::None);
                    return false;
                }
                const bool taken = perform(conn(), [&] {
                    if (!Q::takeOverLock(conn(), key, holder, m_s.common.userName, now()))
                        return false;
                    Q::attachBookings(conn(), key, agency, now());
                    Q::completeEntry(conn(), key);
                    return true;
                });
                if (!taken) {
                    // The lock moved on meanwhile: whoever holds it now is named; when nobody
                    // does, it was just given back and the order may be opened after all.
                    setPointer(false);
                    const QString now = data().liveLockHolder(kTable, QString::number(key));
                    if (!now.isEmpty()) {
                        dlg().inform(QStringLiteral("Record locked by ") + now + QLatin1Char('.'),
                                     {}, Dialogs::Icon::None);
                        return false;
                    }
                    if (!dlg().askYesNo(QStringLiteral("The record lock on this order was just "
                                                       "released. Do you want to open the order "
                                                       "now?")))
                        return false;
                    return openOrder(selected);
                }
            }
        }
        releasePrevious(key);
        m_lockedOrder = key;
        rstOrder = Q::order(conn(), key);
        editMode = EditMode::Update;
    }
    ShowOrder();
    tabRequest = 0;
    m_tab = 0;
    m_gridShown = false;
    return true;
}

void OrderLogic::AddNewOrder()
{
    setPointer(true);
    if (m_tab != 0) {
        m_tab = 0;
        tabRequest = 0;
        m_gridShown = false;
    }
    editMode = EditMode::AddNew;
    forgetRecord();
    ShowOrder();
    focusRequest = QStringLiteral("cmbFields(1)");
}

void OrderLogic::reload()
{
    const long id = orderID();
    if (id == 0)
        return;
    rstOrder = Q::order(conn(), id);
    ShowOrder();
}

// ---------------------------------------------------------------------------------- display

void OrderLogic::clearFields()
{
    for (QString &t : txtFields)
        t.clear();
    for (Combo &c : cmbFields) {
        c.bound = Variant();
        c.text.clear();
    }
    chkFields.fill(false);
}

void OrderLogic::setCombo(int index, const Variant &key)
{
    Combo &c = cmbFields[index];
    c.bound = key;
    c.text.clear();
    if (key.isNull() || key.isEmpty())
        return;
    for (const auto &item : m_lists[index])
        if (item.key.toString().compare(key.toString(), Qt::CaseInsensitive) == 0) {
            c.text = item.text;
            c.bound = item.key;
            return;
        }
    // Not in the list (an agency added since the list was read): the box shows no choice.
    c.bound = Variant();
}

void OrderLogic::defaultShipVia()
{
    if (!cmbFields[kShipVia].text.isEmpty() || m_lists[kShipVia].isEmpty())
        return;
    setCombo(kShipVia, m_lists[kShipVia].first().key);
    for (const auto &item : m_lists[kShipVia])
        if (item.key.toString().compare(QLatin1String("Agency's Vehicle"), Qt::CaseInsensitive)
            == 0) {
            setCombo(kShipVia, item.key);
            break;
        }
}

void OrderLogic::ShowOrder()
{
    if (!m_loaded)
        Form_Load();
    if (!rstFoodBank.isOpen())
        rstFoodBank = Q::settings(conn());
    const bool usePicking = on(QStringLiteral("UsePickingOrders"));
    const bool useRelease = on(QStringLiteral("UseReleaseOrders"));
    const bool usePickLocations = on(QStringLiteral("UsePickLocations"));
    if (!usePicking)
        cmdEnabled[17] = false;
    clearFields();
    if (usePickLocations) {
        chkVisible[kHandBill] = true;
        chkEnabled[kHandBill] = true;
    }
    if (usePicking && !useRelease)
        cmdCaption[16] = QStringLiteral("Commit/Pick");
    cashAndCarryShown = false;
    txtVisible[kCreditLimit] = true;

    cmdEnabled[7] = permission(QStringLiteral("mnuActionsOPConfirm"), false);
    cmdEnabled[8] = true;
    dtpEnabled[kDeliverPickup] = true;
    cmbFields[kWarehouse].enabled = true;
    cmbFields[kAgency].enabled = true;
    cmdEnabled[11] = permission(QStringLiteral("mnuActionsOPReviewINet"), false);
    cmdEnabled[13] = useRelease && permission(QStringLiteral("mnuActionsOPRelease"), false);
    cmdEnabled[16] = usePicking && permission(QStringLiteral("mnuActionsOPPick"), false);

    if (editMode != EditMode::AddNew && rstOrder.isOpen() && !rstOrder.eof()) {
        const Recordset &o = rstOrder;
        auto f = [&](const char *name) { return o.Fields(QString::fromUtf8(name)); };
        caption = QStringLiteral("Order Entry ") + f("OrderType").toString() + QLatin1Char(' ')
                  + f("OrderRef").toString();
        txtFields[kInvoice] = f("OrderRef").toString();
        txtFields[kClerk] = f("EnteredBy").toString();
        txtFields[kContact] = f("ContactName").toString();
        dtpFields[kOrderDate] = f("EnteredDate").isNull() ? QDateTime() : f("EnteredDate").toDate();
        dtpFields[kDeliverPickup] =
            f("PickUpDate").isNull() ? QDateTime() : f("PickUpDate").toDate();
        dtpFields[kPostGlDate] =
            f("PostToGLDate").isNull() ? QDateTime() : f("PostToGLDate").toDate();
        varConfirmedDate = f("ConfirmedDate");
        setCombo(kWarehouse, f("WarehouseID"));
        if (keyOf(f("WarehouseID")) != m_s.common.warehouseID)
            dlg().inform(QStringLiteral("Warning: This order's warehouse is not the same as the "
                                        "one you logged into. This is just a warning."),
                         {}, Dialogs::Icon::Information);
        setCombo(kShipVia, f("ShipViaID"));
        cmbFields[kPickUpBy].text = f("PickedUpBy").toString();
        if (keyOf(f("PUWarehouseID")) != 0)
            setCombo(kPickupWarehouse, f("PUWarehouseID"));
        if (keyOf(f("ProjectID")) != 0)
            setCombo(kProject, f("ProjectID"));
        setCombo(kAgency, f("AgencyID"));
        if (cmbFields[kAgency].text.isEmpty()) {
            // An agency outside the list (inactive since): its own reference and key.
            const Recordset a = Q::agencyRef(conn(), keyOf(f("AgencyID")));
            if (!a.eof()) {
                cmbFields[kAgency].bound = Variant(keyOf(f("AgencyID")));
                cmbFields[kAgency].text = a.Fields(0).toString();
            }
        }
        txtFields[kNotes] = f("Notes").toString();
        ShowOrderStatus();
        const long id = orderID();
        const long lines = Q::lineCount(conn(), id);
        ShowAgencyInfo(long(keyOf(f("AgencyID"))));
        if (f("PickedUp").toBool() || f("Void").toBool() || lines > 0
            || std::abs(f("Balance").toDouble()) > 0.00001) {
            cmbFields[kWarehouse].enabled = false;
            cmbFields[kAgency].enabled = false;
        }
        txtFields[kLastPayment] =
            f("LastPayment").isNull() ? QString() : dateText(f("LastPayment"));
        cmbFields[kAgency].tag = f("EntryOrigin").toString();
        strOrderRef = f("OrderRef").toString();

        // A web-portal order is reviewed when it is shown, by a user who may review.
        if (on(QStringLiteral("AutoReviewOOLO"))
            && f("EnteredBy").toString() == QLatin1String("OOL ORDER") && m_s.reviewOnline
            && permission(QStringLiteral("mnuActionsOPReviewINet"), false)) {
            bool passed = false;
            if (usePickLocations) {
                txtFields[kClerk] = m_s.common.userName + QStringLiteral("-OOLO");
                passed = m_s.reviewOnline(id, false);
            } else {
                passed = m_s.reviewOnline(id, true);
                if (passed) {
                    txtFields[kClerk] = m_s.common.userName + QStringLiteral("-OOLO");
                    ShowOrderTotals();
                }
            }
            if (passed) {
                Label2 = useRelease ? QStringLiteral("Waiting to be Released")
                                    : QStringLiteral("Waiting to be Picked");
                if (m_s.sendOnlineEmail)
                    m_s.sendOnlineEmail(id);
            }
        }
        if (!f("ReviewedDate").isNull())
            cmdEnabled[11] = false;
        chkFields[kRetailPickup] = f("RetailPUD").toBool();
        chkFields[kMobilePantryDrop] = f("MobilePantryDrop").toBool();
        chkFields[kHandBill] = f("HandBill").toBool();
        if (chkFields[kHandBill])
            chkEnabled[kHandBill] = false;
        if (f("OrderType").toString() == QLatin1String("CreditMemo") || f("ReviewedDate").isNull()
            || std::abs(f("SumWeight").toDouble()) > 0.00001)
            chkEnabled[kHandBill] = false;
        txtFields[kPallets] = QString::number(f("NumPalletTags").toLong());
    } else {
        caption = QStringLiteral("Order Entry ");
        txtFields[kClerk] = m_s.common.userName;
        const QDateTime t = now();
        dtpFields[kOrderDate] = t;
        dtpFields[kDeliverPickup] = naiveDateTime(t.date());
        dtpFields[kPostGlDate] = naiveDateTime(t.date());
        const QString pickupDefault =
            rstFoodBank.eof() ? QString()
                              : rstFoodBank.Fields(QStringLiteral("PickupTimeDefault")).toString();
        if (pickupDefault.trimmed() == QLatin1String("2"))
            dtpFields[kDeliverPickup] = naiveDateTime(t.date().addDays(1));
        if (!on(QStringLiteral("UseARConfirmedDate")))
            dtpFields[kPostGlDate] = dtpFields[kDeliverPickup];
        setCombo(kWarehouse, Variant(m_s.common.warehouseID));
        Label2 = QStringLiteral("New Order");
        if (PassSelected.toString() == kNewCreditMemo) {
            Label2 = QStringLiteral("Credit Memo");
            Variant ref;
            data().Get_NewRef(QStringLiteral("ORDER"), ref);
            strOrderRef = ref.toString();
            txtFields[kInvoice] = on(QStringLiteral("CRDMAsSuffix"))
                                      ? strOrderRef + QStringLiteral("CR")
                                      : QStringLiteral("CR") + strOrderRef;
            chkEnabled[kHandBill] = false;
        } else {
            strOrderRef.clear();
        }
        txtFields[kPallets] = QStringLiteral("0");
        cmbFields[kAgency].tag = QStringLiteral("Orvindale");
        varConfirmedDate = Variant::null();
        m_lists[kPickUpBy].clear();
    }
    defaultShipVia();
    warehouseChanged();
    lngWindowLocked = 0;
    m_tab = 0;
    tabRequest = 0;
    m_gridShown = false;
    focusRequest = editMode != EditMode::AddNew ? QStringLiteral("txtFields(1)")
                                                : QStringLiteral("cmbFields(1)");
    booChanged = false;
    booPickUpDateChanged = false;
    setPointer(false);
}

// ---------------------------------------------------------------------------------- status

void OrderLogic::ShowOrderStatus()
{
    const Recordset s = Q::status(conn(), orderID());
    if (s.eof())
        return;
    auto f = [&](const char *name) { return s.Fields(QString::fromUtf8(name)); };
    auto done = [&](const char *name) { return !f(name).isNull(); };
    cmdEnabled[13] = true;
    if (done("ConfirmedDate")) {
        cmdEnabled[7] = false;
        cmdEnabled[8] = false;
        dtpEnabled[kDeliverPickup] = false;
        cmbFields[kPickupWarehouse].enabled = false;
    }
    if (f("OrderType").toString() == QLatin1String("CreditMemo")) {
        Label2 = kCreditMemoFor + f("InternalOrderRef").toString();
        cmdEnabled[16] = false;
        cmdEnabled[13] = false;
        cmdEnabled[11] = false;
        return;
    }
    if (on(QStringLiteral("UseEntryComplete")) && !f("EntryComplete").toBool()) {
        Label2 = QStringLiteral("Entry in Progress since: \r\n") + dateText(f("EnteredDate"));
        return;
    }
    QString text = done("ConfirmedDate")
                       ? QStringLiteral("Confirmed ") + dateText(f("ConfirmedDate"))
                       : QStringLiteral("Waiting to be Confirmed");
    if (done("ConfirmedDate"))
        cmdEnabled[7] = false;
    if (!done("DeliveredPUDate") && on(QStringLiteral("UseDeliverOrders")))
        text = QStringLiteral("Waiting for Delivery/Pick up");
    if (!done("PickedCompleteDate") && on(QStringLiteral("UsePickingOrders")))
        text = QStringLiteral("Waiting to be Picked");
    else
        cmdEnabled[16] = false;
    if (!done("ReleasedDate"))
        text = QStringLiteral("Waiting to be Released");
    else
        cmdEnabled[13] = false;
    if (!done("ReviewedDate"))
        text = QStringLiteral("Waiting to be Reviewed");
    else
        cmdEnabled[11] = false;
    if (on(QStringLiteral("UseAgencyPinCode")) && done("SignedForDate"))
        text += QStringLiteral(", Signed For On \r\n") + dateText(f("SignedForDate"))
                + QStringLiteral(" By ") + f("SignedForUserName").toString();
    Label2 = text;
    if (f("PickedUp").toBool() || f("Void").toBool()) {
        // The posted flag belongs to the action that changes what was posted; a display only
        // shows.
        if (f("Void").toBool())
            Label2 = QStringLiteral("ORDER IS VOID!");
        cmdEnabled[7] = false;
        if (on(QStringLiteral("ZARNGLInuse"))) {
            cmdEnabled[8] = false;
            dtpEnabled[kDeliverPickup] = false;
        }
    } else {
        dtpEnabled[kDeliverPickup] = !Q::hasSchedule(conn(), orderID());
    }
}

// ---------------------------------------------------------------------------------- totals

void OrderLogic::ShowOrderTotals()
{
    const QString selected = PassSelected.toString();
    if (selected == kNewOrder || selected == kNewCreditMemo || orderID() == 0)
        return;
    try {
        const long id = orderID();
        const Recordset s = Q::sums(conn(), id);
        if (!s.eof()) {
            auto v = [&](const char *name) { return s.Fields(QString::fromUtf8(name)).toDouble(); };
            const double items = v("SumSFee") + v("SumPCost");
            const double grants = v("SumPCostGrant") + v("SumSFeeGrant");
            txtFields[kPriceAndFee] = currency(items);
            txtFields[kMiscCost] = currency(v("SumMiscCost"));
            txtFields[kGrantsProduct] = currency(grants);
            txtFields[kGrantsMisc] = currency(v("SumMiscCostGrant"));
            txtFields[kPayments] = currency(v("SumPayments"));
            txtFields[kBalance] = currency(items + v("SumMiscCost")
                                           - (grants + v("SumMiscCostGrant") + v("SumPayments")));
            txtFields[kWeight] = wholeNumber(v("SumWeight"));
            const Variant cases = s.Fields(QStringLiteral("CaseCount"));
            txtFields[kCaseCount] =
                cases.isNull() ? QStringLiteral("0") : wholeNumber(cases.toDouble());
            if (grants > 0 && grants > items + 0.00001)
                dlg().inform(QStringLiteral("Grants applied to Items are greater than the value of "
                                            "the items!"),
                             {}, Dialogs::Icon::Information);
            if (v("SumMiscCostGrant") > 0 && v("SumMiscCostGrant") > v("SumMiscCost") + 0.00001)
                dlg().inform(QStringLiteral("Grants applied to Misc Costs are greater than Misc "
                                            "Cost!"),
                             {}, Dialogs::Icon::Information);
        }
        cmbFields[kWarehouse].enabled = Q::lineCount(conn(), id) == 0;
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
}

void OrderLogic::Grant_Date(long orderID, const QDateTime &date)
{
    perform(conn(), [&] { Q::grantDate(conn(), orderID, date.date()); });
}

void OrderLogic::DisableActions()
{
    static const int set[] = {0, 1, 2, 3, 4, 5, 11, 13, 14, 15, 16, 9, 6, 7, 12, 10, 8};
    for (int i : set) {
        m_savedEnabled[i] = cmdEnabled[i];
        cmdEnabled[i] = false;
    }
    tabsEnabled = false;
}

void OrderLogic::EnableActions()
{
    static const int set[] = {0, 1, 2, 3, 4, 5, 11, 13, 14, 15, 16, 9, 6, 7, 12, 10, 8};
    for (int i : set)
        cmdEnabled[i] = true;
    tabsEnabled = true;
}

// ---------------------------------------------------------------------------------- agency

void OrderLogic::closeForm()
{
    booChanged = false;
    closeRequested = true;
}

void OrderLogic::showAgencyFigures(long agencyID, const Recordset &agency)
{
    const Variant balance = agency.Fields(QStringLiteral("Balance"));
    txtFields[kArBalance] = balance.isNull() ? QString() : twoDecimals(balance.toDouble());
    const QDateTime day = now();
    txtFields[kTotalGrants] = twoDecimals(Q::grantTotal(conn(), agencyID, day));
    txtFields[kGrantsUsed] = twoDecimals(Q::grantUsed(conn(), agencyID, day));
    txtFields[kGrantBalance] = twoDecimals(Q::grantBalance(conn(), agencyID, day));
}

void OrderLogic::ShowAgencyTotals()
{
    // The agency of the stored order, else the one chosen.
    const Variant key = rstOrder.isOpen() && !rstOrder.eof()
                            ? rstOrder.Fields(QStringLiteral("AgencyID"))
                            : cmbFields[kAgency].bound;
    const long agencyID = key.isNull() || key.isEmpty() ? 0 : long(key.toLong());
    if (agencyID == 0)
        return;
    try {
        const Recordset agency = Q::agencyInfo(conn(), agencyID);
        if (!agency.eof())
            showAgencyFigures(agencyID, agency);
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
}

void OrderLogic::ShowAgencyInfo(long agencyID)
{
    if (editMode == EditMode::AddNew && on(QStringLiteral("VerifyAtOrder"))) {
        const QDateTime midnight = naiveDateTime(now().date());
        if (!Q::signedInSince(conn(), agencyID, midnight)
            && !dlg().askYesNo(QStringLiteral("Agency not signed in. Do you want to continue?"))) {
            closeForm();
            return;
        }
    }
    for (int i = 3; i <= 21; ++i)
        if (i != 5 && i != 11)
            txtFields[i].clear();
    try {
        rstAgencyStats = Q::latestStats(conn(), agencyID);
        rstAgency = Q::agencyInfo(conn(), agencyID);
    } catch (const DataServerError &) {
        rstAgency = Recordset();
    }
    if (!rstAgency.isOpen() || rstAgency.eof()) {
        dlg().inform(QStringLiteral("This Agency is not setup correctly! Check the Size Codes in "
                                    "Agency Maintenance."),
                     {}, Dialogs::Icon::Critical);
        focusRequest = QStringLiteral("cmbFields(1)");
        return;
    }
    const Recordset &a = rstAgency;
    auto f = [&](const char *name) { return a.Fields(QString::fromUtf8(name)); };
    if (editMode == EditMode::AddNew) {
        const Variant ship = f("DefShipViaID");
        if (!ship.isNull() && !ship.toString().isEmpty())
            setCombo(kShipVia, ship);
    }
    if (cmbFields[kAgency].text.isEmpty() || cmbFields[kAgency].text == QLatin1String("?")) {
        cmbFields[kAgency].text = f("AgencyRef").toString();
        cmbFields[kAgency].bound = Variant(agencyID);
    }
    if (f("Suspended").toBool())
        dlg().inform(QStringLiteral("Agency is Suspended!"), {}, Dialogs::Icon::Information);
    if (f("Inactive").toBool())
        dlg().inform(QStringLiteral("Agency is Inactive!"), {}, Dialogs::Icon::Information);
    txtFields[kAgencyName] = f("AgencyName").toString();
    txtFields[kAgencySize] = f("Agency Size").toString();
    txtFields[kPantrySize] = f("Pantry Size").toString();
    txtFields[kSiteSize] = f("On Site Size").toString();
    if (!f("CreditLimit").isNull())
        txtFields[kCreditLimit] = twoDecimals(f("CreditLimit").toDouble());
    try {
        showAgencyFigures(agencyID, a);
        m_lists[kPickUpBy] =
            Q::contacts(conn(), agencyID, on(QStringLiteral("VerifyPickupPerson")));
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
    if (editMode == EditMode::AddNew) {
        const QString pickupDefault =
            rstFoodBank.eof() ? QString()
                              : rstFoodBank.Fields(QStringLiteral("PickupTimeDefault")).toString();
        const int day = int(f("PickupDay").toLong());
        if (pickupDefault.trimmed() == QLatin1String("1") && day != 0) {
            const QDateTime next = nextPickupDay(
                now(), day, f("PickupTime").isNull() ? QTime() : f("PickupTime").toDate().time());
            if (next.isValid()) {
                dtpFields[kDeliverPickup] = next;
                if (!on(QStringLiteral("UseARConfirmedDate")))
                    dtpFields[kPostGlDate] = next;
            }
        }
        chkFields[kRetailPickup] = f("DefaultRetailPUD").toBool();
        chkFields[kMobilePantryDrop] = f("DefaultMobilePantryDrop").toBool();
    } else {
        ShowOrderTotals();
        if (rstOrder.isOpen() && !rstOrder.eof())
            cmbFields[kPickUpBy].text = rstOrder.Fields(QStringLiteral("PickedUpBy")).toString();
    }
    if (f("CashAndCarry").toBool()) {
        cashAndCarryShown = true;
        txtVisible[kCreditLimit] = false;
        dlg().inform(QStringLiteral("This is a cash and carry Agency!"), {}, Dialogs::Icon::None);
    }
    const double limit = f("CreditLimit").toDouble();
    if (!f("CreditLimit").isNull() && !f("Balance").isNull() && limit > 0
        && f("Balance").toDouble() > limit)
        dlg().inform(QStringLiteral("This Agency is over their Credit Limit!\r\n(This is only a "
                                    "warning!"),
                     QStringLiteral("Over Credit Limit Warning"), Dialogs::Icon::Critical);
}

// ---------------------------------------------------------------------------------- commands

bool OrderLogic::commandAvailable(int index) const
{
    if (index < 0 || index >= kCommands || !cmdEnabled[index])
        return false;
    if (index == 0 || index == 2 || index == 3)
        return true;
    return m_s.runCommand && (!m_s.commandOffered || m_s.commandOffered(index));
}

QString OrderLogic::whyUnavailable(int index) const
{
    if (index < 0 || index >= kCommands || commandAvailable(index))
        return {};
    const auto notUsed = [](const char *what, const char *box) {
        return QStringLiteral("The site does not use %1: Setup › Foodbank, \"%2\".")
            .arg(QLatin1String(what), QLatin1String(box));
    };
    const auto noRight = [this](const char *key) -> QString {
        if (permission(QString::fromLatin1(key), false))
            return {};
        return QStringLiteral("Your menu group does not include this command: an administrator "
                              "adds it in quivconsole, Users › Menu Groups.");
    };
    QString why;
    switch (index) {
    case 11: // Review
        why = noRight("mnuActionsOPReviewINet");
        break;
    case 13: // Release
        why = !on(QStringLiteral("UseReleaseOrders"))
                  ? notUsed("the release of orders", "Use Release Orders Process")
                  : noRight("mnuActionsOPRelease");
        break;
    case 16: // Pick
        why = !on(QStringLiteral("UsePickingOrders"))
                  ? notUsed("the pick process", "Use Pick Orders Process")
                  : noRight("mnuActionsOPPick");
        break;
    case 7: // Confirm
        why = noRight("mnuActionsOPConfirm");
        break;
    case 18: // Print Tags
    case 19: // View Pallets
        if (!txtEnabled[kPallets])
            return QStringLiteral("The warehouse does not use outbound pallet tags: quivconsole, "
                                  "Setup › Warehouse-Locations.");
        break;
    default:
        break;
    }
    if (!why.isEmpty() || Label2.isEmpty())
        return why;
    // Available in another state of the order.
    return QStringLiteral("Not for this order now: ") + QString(Label2).simplified()
           + QLatin1Char('.');
}

void OrderLogic::newOrder()
{
    if (m_lockedOrder != 0) {
        try {
            data().RecordLockRemove(kTable, m_s.common.userName, QString::number(m_lockedOrder));
        } catch (const DataServerError &) {}
        m_lockedOrder = 0;
    }
    PassSelected = Variant(kNewOrder);
    AddNewOrder();
}

bool OrderLogic::cmdAction_Click(int index)
{
    if (lngWindowLocked != 0 || !commandAvailable(index))
        return false;
    switch (index) {
    case 0: // Save and Close
        if (!SaveOrder())
            return false;
        return true;
    case 2: // New Order
        if (editMode == EditMode::Update && booChanged && !SaveOrder())
            return false;
        newOrder();
        return false;
    case 3: // UnDo
        if (editMode != EditMode::AddNew && orderID() != 0)
            ShowOrder();
        return false;
    default: {
        // A workflow step, a void or a delete: the lists showing the order read it again.
        const long id = orderID();
        if (m_s.runCommand && m_s.runCommand(index))
            reload();
        if (id != 0)
            common::recordChanged(kTable, id);
        return false;
    }
    }
}

// ---------------------------------------------------------------------------------- window

bool OrderLogic::Form_Unload()
{
    if (lngWindowLocked != 0)
        return false;
    if (editMode == EditMode::AddNew || orderID() == 0) {
        // A new order skips the credits check; what was typed into it is still asked about.
        if (booChanged.unsaved())
            return unloadEntry();
        setPointer(false);
        booChanged = false;
        return true;
    }
    const long id = orderID();
    try {
        if (Q::creditsWithoutAccount(conn(), id) > 0) {
            if (on(QStringLiteral("ZARNGLInuse"))) {
                dlg().inform(QStringLiteral("Please enter an account in the credit!"), {},
                             Dialogs::Icon::Warning);
                return false;
            }
            dlg().inform(QStringLiteral("Warning: Account number in Credits is blank."), {},
                         Dialogs::Icon::Information);
        }
    } catch (const DataServerError &e) {
        // The credits could not be checked: the user is told so, and may still close.
        showError(dlg(), e);
    }
    if (!unloadEntry())
        return false;
    booChanged = false;
    return true;
}

void OrderLogic::releaseEntryLock()
{
    if (orderID() == 0)
        return;
    try {
        data().RecordLockRemove(kTable, m_s.common.userName, QString::number(orderID()));
    } catch (const DataServerError &) {}
    m_lockedOrder = 0;
}

void OrderLogic::Form_Activate()
{
    lngWindowLocked = 0;
    try {
        m_lists[kAgency] = Q::agencies(conn());
    } catch (const DataServerError &) {}
    if (editMode == EditMode::Update && rstAgency.isOpen() && !rstAgency.eof()) {
        const QString text = cmbFields[kAgency].text;
        setCombo(kAgency, rstAgency.Fields(QStringLiteral("AgencyID")));
        if (cmbFields[kAgency].text.isEmpty()) {
            cmbFields[kAgency].bound = rstAgency.Fields(QStringLiteral("AgencyID"));
            cmbFields[kAgency].text = text;
        }
    }
}

void OrderLogic::Form_Deactivate()
{
    if (editMode != EditMode::None)
        askOnLeaving(QStringLiteral("Do you want to save changes to Order No= ")
                     + txtFields[kInvoice] + QLatin1Char('?'));
}

void OrderLogic::Form_RightClick()
{
    if (!SaveOrder())
        return;
    if (m_s.popUpMenu)
        m_s.popUpMenu(QStringLiteral("Order1"), orderID(), 0);
}

// ---------------------------------------------------------------------------------- fields

void OrderLogic::txtFields_Change(int index, const QString &text)
{
    if (index < 0 || index >= kTexts)
        return;
    txtFields[index] = text;
    if (index <= kGrantBalance)
        booChanged = true;
}

void OrderLogic::dtpFields_Change(int index, const QDateTime &value)
{
    if (index < 0 || index >= kDates)
        return;
    dtpFields[index] = value;
    booChanged = true;
    if (index == kDeliverPickup && !on(QStringLiteral("UseARConfirmedDate")))
        dtpFields[kPostGlDate] = value;
}

void OrderLogic::cmbFields_Click(int index, const Variant &key, const QString &text)
{
    if (index < 0 || index >= kCombos)
        return;
    cmbFields[index].bound = key;
    cmbFields[index].text = text;
    booChanged = true;
    if (index == kWarehouse || index == kPickupWarehouse)
        warehouseChanged();
    if (index == kAgency)
        txtFields[kNotes].clear();
}

void OrderLogic::cmbFields_Change(int index, const QString &text)
{
    if (index < 0 || index >= kCombos)
        return;
    Combo &c = cmbFields[index];
    c.text = text;
    // A typed text picks the list row of that text; otherwise the box holds no choice.
    c.bound = Variant();
    for (const auto &item : m_lists[index])
        if (item.text.compare(text, Qt::CaseInsensitive) == 0) {
            c.bound = item.key;
            break;
        }
    if (index == kWarehouse && !text.isEmpty())
        warehouseChanged();
    if (index == kAgency)
        txtFields[kNotes].clear();
    booChanged = true;
}

void OrderLogic::warehouseChanged()
{
    long id = long(keyOf(cmbFields[kWarehouse].bound));
    if (keyOf(cmbFields[kPickupWarehouse].bound) != 0
        && !cmbFields[kPickupWarehouse].text.isEmpty())
        id = long(keyOf(cmbFields[kPickupWarehouse].bound));
    try {
        const Recordset w = Q::warehouse(conn(), id);
        if (w.eof())
            return;
        cmbFields[kWarehouse].tag = w.Fields(QStringLiteral("GLCashAcct")).toString();
        strGLARAcct = w.Fields(QStringLiteral("GLARAcct")).toString();
        const bool pallets = w.Fields(QStringLiteral("UseOutboundPalletTags")).toBool();
        txtEnabled[kPallets] = pallets;
        cmdEnabled[18] = pallets;
        cmdEnabled[19] = pallets;
    } catch (const DataServerError &) {}
}

void OrderLogic::cmbFields_PickList(int index)
{
    QString name;
    QString sql;
    if (index == kShipVia) {
        name = QStringLiteral("Order Ship Via");
        sql = Q::shipViaPickSql();
    } else if (index == kPickupWarehouse || index == kProject) {
        name = index == kPickupWarehouse ? QStringLiteral("Pickup Warehouse")
                                         : QStringLiteral("Order Project");
        sql = Q::warehousePickSql();
    } else {
        return;
    }
    if (!m_s.pickList)
        return;
    // The list writes its choice back through pickListWrite; a key handed back is taken the
    // same way.
    const Variant chosen = m_s.pickList(name, sql);
    if (!chosen.isEmpty() && !chosen.isNull())
        pickListWrite(index, chosen);
}

bool OrderLogic::pickListWrite(int index, const Variant &value)
{
    if ((index != kShipVia && index != kPickupWarehouse && index != kProject) || value.isNull()
        || value.isEmpty())
        return false;
    setCombo(index, value);
    if (cmbFields[index].text.isEmpty())
        return false;
    booChanged = true;
    if (index == kPickupWarehouse)
        warehouseChanged();
    return true;
}

// ---------------------------------------------------------------------------------- agency choice

void OrderLogic::cmbFields_LostFocus(int index)
{
    if (index != kAgency)
        return;
    Combo &box = cmbFields[kAgency];
    if (box.text.isEmpty()) {
        focusRequest = QStringLiteral("cmbFields(1)");
        return;
    }
    try {
        if (box.text.startsWith(QLatin1Char('?'))) {
            Variant chosen;
            if (m_s.pickList)
                chosen = m_s.pickList(QStringLiteral("AgencyOrder"), Q::agencyPickSql());
            box.text.clear();
            const long key = long(keyOf(chosen));
            if (key != 0) {
                ShowAgencyInfo(key);
                if (closeRequested)
                    return;
            }
            if (box.text.isEmpty()) {
                focusRequest = QStringLiteral("cmbFields(1)");
                return;
            }
        }
        long found = 0;
        if (!common::Find_Agency(m_s.common, box.text, found)) {
            focusRequest = QStringLiteral("cmbFields(1)");
            return;
        }
        lngAgencyID = found;
        if (PassSelected.toString() != kNewCreditMemo) {
            const QString other = Q::orderInProcess(conn(), found, orderID());
            if (!other.isEmpty() && on(QStringLiteral("PromptForOrderInProcess"))
                && !dlg().askYesNo(QStringLiteral("There is another order in process for this "
                                                  "agency. Do you want to continue?"))) {
                focusRequest = QStringLiteral("cmbFields(1)");
                return;
            }
        }
        setCombo(kAgency, Variant(found));
        if (box.text.isEmpty()) {
            m_lists[kAgency] = Q::agencies(conn());
            setCombo(kAgency, Variant(found));
        }
        if (box.text.isEmpty()) {
            // Not among the active agencies of the list: its own reference.
            const Recordset a = Q::agencyRef(conn(), found);
            box.bound = Variant(found);
            box.text = a.eof() ? QString() : a.Fields(0).toString();
        }
        ShowAgencyInfo(found);
        if (closeRequested || !rstAgency.isOpen() || rstAgency.eof())
            return;
        agencyChosen();
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
}

void OrderLogic::agencyChosen()
{
    const Recordset &a = rstAgency;
    auto f = [&](const char *name) { return a.Fields(QString::fromUtf8(name)); };
    const bool addNew = editMode == EditMode::AddNew;
    if (txtFields[kNotes].isEmpty())
        txtFields[kNotes] = f("OrderComments").toString();
    if (on(QStringLiteral("DisplayOrderNotes")) && addNew
        && !f("OrderComments").toString().trimmed().isEmpty())
        dlg().inform(f("OrderComments").toString(), QStringLiteral("Agency/Order Notes"),
                     Dialogs::Icon::Information);
    txtFields[kContact] = f("Contact").toString();
    if (addNew) {
        if (keyOf(f("DefPUWarehouseID")) != 0)
            setCombo(kPickupWarehouse, f("DefPUWarehouseID"));
        if (keyOf(f("DefProjectID")) != 0)
            setCombo(kProject, f("DefProjectID"));
        const int day = int(f("PickupDay").toLong());
        if (day > 0) {
            const QDateTime next = nextPickupDay(
                now(), day, f("PickupTime").isNull() ? QTime() : f("PickupTime").toDate().time());
            if (next.isValid()) {
                dtpFields[kDeliverPickup] = next;
                if (!on(QStringLiteral("UseARConfirmedDate")))
                    dtpFields[kPostGlDate] = next;
            }
        }
    }
    if (m_tab != 0)
        tabRequest = 0;
    if (addNew) {
        if (PassSelected.toString() == kNewCreditMemo) {
            if (!creditMemoReference())
                return;
        } else {
            statisticsReminder();
        }
    }
    booChanged = true;
    focusRequest = QStringLiteral("txtFields(1)");
}

bool OrderLogic::creditMemoReference()
{
    for (;;) {
        const QString ref =
            dlg().input(QStringLiteral("Please enter the order reference that is being credited."));
        if (ref.isEmpty()) {
            closeForm();
            return false;
        }
        const Recordset o = Q::creditedOrder(conn(), ref);
        if (o.eof()
            || o.Fields(QStringLiteral("AgencyRef"))
                       .toString()
                       .compare(cmbFields[kAgency].text, Qt::CaseInsensitive)
                   != 0) {
            dlg().inform(QStringLiteral("This order is not for this agency!"), {},
                         Dialogs::Icon::None);
            continue;
        }
        if (!o.Fields(QStringLiteral("PickedUp")).toBool()) {
            dlg().inform(QStringLiteral("This order has not been confirmed!"), {},
                         Dialogs::Icon::None);
            continue;
        }
        if (o.Fields(QStringLiteral("OrderType")).toString() == QLatin1String("CreditMemo")) {
            dlg().inform(QStringLiteral("You cannot make a credit memo against a credit memo!"), {},
                         Dialogs::Icon::None);
            continue;
        }
        if (keyOf(cmbFields[kWarehouse].bound) != keyOf(o.Fields(QStringLiteral("WarehouseID"))))
            setCombo(kWarehouse, o.Fields(QStringLiteral("WarehouseID")));
        Label2 = kCreditMemoFor + ref;
        cmbFields[kWarehouse].enabled = false;
        return true;
    }
}

void OrderLogic::statisticsReminder()
{
    const long days = rstFoodBank.eof()
                          ? 0
                          : long(rstFoodBank.Fields(QStringLiteral("DaysBetweenStats")).toLong());
    if (days <= 0)
        return;
    if (!on(QStringLiteral("StatisticsRequired"))
        && !rstAgency.Fields(QStringLiteral("StatisticsRequired")).toBool())
        return;
    const QDateTime t = now();
    const Variant opened = rstAgency.Fields(QStringLiteral("Opened"));
    const Variant stat = rstAgencyStats.isOpen() && !rstAgencyStats.eof()
                             ? rstAgencyStats.Fields(QStringLiteral("StatDate"))
                             : Variant::null();
    const double secsPerDay = 86400.0;
    bool due = false;
    if (stat.isNull() && !opened.isNull() && opened.toDate().secsTo(t) / secsPerDay > 60)
        due = true;
    if (!stat.isNull() && stat.toDate().secsTo(t) / secsPerDay > double(days))
        due = true;
    if (due)
        dlg().inform(QStringLiteral("Please Enter Current Stats!"), {}, Dialogs::Icon::None);
}

} // namespace quiv::desk::orders
