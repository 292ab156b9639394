/*
 * Runs the order form: it fills the header that the window shows, reacts to the window's events
 * and hands workflow steps to callbacks in the services. An opening goes from open through
 * Pop_frmForm and openOrder, which takes the record lock and reads the row, to ShowOrder, which
 * fills the controls from that row or from new-order defaults. An agency choice goes from
 * cmbFields_LostFocus through ShowAgencyInfo to agencyChosen. These paths share the edit mode, the
 * change flag and the held lock. Wishes such as focus, tab or closing are left in the header for
 * the window to carry out.
 */
#include "desk/orders/order/OrderLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/BoxArrays.h"
#include "desk/common/FieldLayout.h"
#include "desk/common/Lookups.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/orders/order/OrderFields.h"
#include "desk/orders/order/OrderFigures.h"
#include "desk/orders/order/OrderLabels.h"
#include "desk/orders/order/OrderLock.h"
#include "desk/orders/order/OrderShared.h"
#include "desk/orders/order/OrderStatus.h"
#include "desk/orders/workflow/OrderCommands.h"
#include "grid/EditableTreeModel.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"

#include <cmath>

namespace quiv::desk::orders {

namespace Q = OrderQueries;
using common::EditMode;
using namespace orderform;
using Cmd = OrderCommands;

// The position is the command's index, shared with cmdEnabled, cmdCaption and commandAvailable, so
// moving a caption here would put it on another command.
const std::array<const char *, OrderLogic::kCommands> OrderLogic::kCommandCaptions = {
    "&Save and Close", "&Delete",      "&New Order",
    "&UnDo",           "Search &Grid", "Pick &List",
    "In&voice",        "Con&firm",     "      S&chedule",
    "A&pply Grants",   "View Grants",  "Review",
    "E-Mail Order",    "Release",      "Ship Labels",
    "Packing Slip",    "Pick",         "Combine to an Order",
    "Print Tags",      "View Pallets", "Staging Tags"};

const std::array<const char *, OrderLogic::kTabs> OrderLogic::kTabCaptions = {
    "General &1",      "Not&es",       "Pr&oduct", "&Misc Charge",
    "Gran&ts Product", "G&rants Misc", "Pa&yment", "Credit"};

OrderLogic::OrderLogic(Services services) : m_s(std::move(services))
{
    // The header struct gives these arrays no initial value, so they start as enabled and visible
    // here, before relabel and ShowOrder switch single items off.
    m_h.txtEnabled.fill(true);
    m_h.txtVisible.fill(true);
    m_h.chkEnabled.fill(true);
    m_h.chkVisible.fill(true);
    m_h.chkVisible[kHandBill] = false; // Hand Bill shows only with pick locations
    m_h.dtpEnabled.fill(true);
    m_h.cmdEnabled.fill(true);
    for (int i = 0; i < kCommands; ++i)
        m_h.cmdCaption[i] = QString::fromUtf8(kCommandCaptions[i]);
    m_grid = std::make_unique<grid::EditableTreeModel>();
}

// Defined here, where grid::EditableTreeModel is a complete type, as deleting m_grid through its
// unique_ptr requires.
OrderLogic::~OrderLogic() = default;

Dialogs &OrderLogic::dlg() const { return m_s.common.dlg(); }
clsDataServer &OrderLogic::data() const { return m_s.common.dataServer(); }
PgConnection &OrderLogic::conn() const { return data().connection(); }

// A clock supplied by the services takes the place of local time, so the default dates, pickup
// days and reminders worked out below all follow it.
QDateTime OrderLogic::now() const { return m_s.now ? m_s.now() : nowLocal(); }

bool OrderLogic::permission(const QString &key, bool message) const
{
    // A permission that cannot be read counts as refused: the error is swallowed, and the command
    // or opening that asked is denied.
    try {
        return common::Check_Permission(m_s.common, key, message);
    } catch (const DataServerError &) {
        return false;
    }
}

bool OrderLogic::hasForm(const QString &name) const
{
    // The callback decides alone when there is one. Otherwise the shared form registry is asked,
    // and with neither the answer is false.
    if (m_s.hasForm)
        return m_s.hasForm(name);
    return m_s.common.forms && m_s.common.forms->has(name);
}

bool OrderLogic::openModal(const QString &name, const OpenRequest &request) const
{
    return m_s.openModal ? m_s.openModal(name, request) : false;
}

bool OrderLogic::open(const Variant &selected, int interopIndex, int interopBand)
{
    // The request is stored before anything is opened, because Pop_frmForm, ShowOrder and
    // agencyChosen read PassSelected from the header and take no argument for it.
    m_h.PassSelected = selected;
    m_h.PassInteropIndex = interopIndex;
    m_h.PassInteropBand = interopBand;
    return Pop_frmForm();
}

void OrderLogic::setCommandEnabled(int index, bool enabled)
{
    common::storeInBox(m_h.cmdEnabled, index, enabled);
}

void OrderLogic::setPickupDate(const QDateTime &value) { m_h.dtpFields[kDeliverPickup] = value; }

void OrderLogic::setPickupDateEnabled(bool enabled) { m_h.dtpEnabled[kDeliverPickup] = enabled; }

void OrderLogic::setClerk(const QString &text) { m_h.txtFields[kClerk] = text; }

long OrderLogic::orderID() const
{
    // Both tests are needed before a field is read. The 0 returned here is what the other methods
    // take to mean that no stored order is on screen.
    if (!m_h.rstOrder.isOpen() || m_h.rstOrder.eof())
        return 0;
    return long(m_h.rstOrder.Fields(QStringLiteral("OrderID")).toLong());
}

QDateTime OrderLogic::nextPickupDay(const QDateTime &today, int pickupDay, const QTime &time)
{
    // Today never counts; a day outside 1 to 7 gives nothing.
    if (pickupDay < 1 || pickupDay > 7)
        return {};
    // Starting from tomorrow means that asking on the pickup day itself gives the same weekday a
    // week later.
    QDate d = today.date().addDays(1);
    // Days count from Sunday as 1 to Saturday as 7, while Qt counts Monday as 1 to Sunday as 7.
    // Sunday gives 7 % 7 + 1 = 1 and Wednesday 3 % 7 + 1 = 4, so with pickupDay 4 on a Monday the
    // loop stops two days later. The range check above guarantees that it ends.
    while (d.dayOfWeek() % 7 + 1 != pickupDay)
        d = d.addDays(1);
    // Seconds are dropped, and a missing time becomes midnight.
    return naiveDateTime(d, time.isValid() ? QTime(time.hour(), time.minute()) : QTime(0, 0));
}

// ---------------------------------------------------------------------------------- load

void OrderLogic::Form_Load()
{
    booChanged = false;
    m_h.rstFoodBank = Q::settings(conn());
    m_lists[kWarehouse] = Q::warehouses(conn(), false);
    m_lists[kAgency] = Q::agencies(conn());
    m_lists[kShipVia] = Q::shipVias(conn());
    m_lists[kPickupWarehouse] = Q::warehouses(conn(), true);
    // The project box offers the pickup-warehouse list, copied after that list was read, and only
    // with this setting on. Otherwise the box is switched off.
    if (on(QStringLiteral("ZARNGLInuse")))
        m_lists[kProject] = m_lists[kPickupWarehouse];
    else
        m_h.cmbFields[kProject].enabled = false;
    // The reference box is locked only when LockReferences is on and OrderRefBegin is not -1. With
    // -1 the user can still type a reference, whatever the setting says.
    m_referenceLocked = on(QStringLiteral("LockReferences"))
                        && m_h.rstFoodBank.Fields(QStringLiteral("OrderRefBegin")).toLong() != -1;
    m_h.txtEnabled[kInvoice] = !m_referenceLocked;
    // Runs after the constructor has made the boxes visible, so what the site hides stays hidden
    // until some later step shows it.
    relabel(m_h, common::readFieldRows(conn(), QStringLiteral("frmOrder")));
    // Set last: when one of the reads above throws, the next opening runs the whole load again.
    m_loaded = true;
}

// ---------------------------------------------------------------------------------- opening

bool OrderLogic::Pop_frmForm()
{
    // The lists are read at the first opening only, and later openings reuse them.
    if (!m_loaded)
        Form_Load();
    QString selected = m_h.PassSelected.isNull() || m_h.PassSelected.isEmpty()
                           ? QString()
                           : m_h.PassSelected.toString().trimmed();
    if (selected.isEmpty()) {
        // Nothing named: the order the form holds, locked again as any order is opened (its
        // lock went when it was closed); a new order on screen is shown as it stands.
        if (editMode == EditMode::AddNew && orderID() == 0) {
            // An open call that names nothing has just emptied PassSelected. Putting back the verb
            // the entry was opened under keeps a credit memo a credit memo for the methods that
            // compare PassSelected.
            m_h.PassSelected = m_openedAs;
            return permission(QStringLiteral("mnuMaintOrders"), true);
        }
        // No order on screen and none named: there is nothing to show.
        if (orderID() == 0)
            return false;
        selected = QString::number(orderID());
        m_h.PassSelected = Variant(qint64(orderID()));
    }
    bool shown = false;
    try {
        shown = openOrder(selected);
    } catch (...) {
        // The form holds what it held; the failure is told by the command's guard.
        m_h.PassSelected = orderID() != 0 ? Variant(qint64(orderID())) : m_openedAs;
        throw;
    }
    // m_openedAs moves only when an opening succeeds. After a refusal PassSelected returns to the
    // key of the order still on screen, or to the remembered verb when that entry has no key yet.
    if (shown)
        m_openedAs = m_h.PassSelected;
    else
        m_h.PassSelected = orderID() != 0 ? Variant(qint64(orderID())) : m_openedAs;
    return shown;
}

void OrderLogic::forgetRecord()
{
    // With the recordsets emptied orderID returns 0 and no row of the former agency can feed the
    // next entry. The lock, the edit mode and the controls are left to the caller.
    m_h.rstOrder = Recordset();
    m_h.rstAgency = Recordset();
    m_h.rstAgencyStats = Recordset();
    m_h.lngAgencyID = 0;
}

void OrderLogic::dropOrder()
{
    m_lock.release(data(), m_s.common.userName);
    // Mode None stops Form_Deactivate from asking about changes, and together with an order key of
    // 0 it makes a later opening that names nothing return false.
    editMode = EditMode::None;
    forgetRecord();
    clearFields();
    booChanged = false;
    m_h.PassSelected = Variant();
    m_openedAs = Variant();
}

bool OrderLogic::openOrder(const QString &selected)
{
    // Each refusal in this method returns before rstOrder, the edit mode and the held lock are
    // replaced, so the form goes on showing what it had.
    if (!permission(QStringLiteral("mnuMaintOrders"), true))
        return false;
    m_h.rstFoodBank = Q::settings(conn());
    // Remembered before any lock moves, so that the order being left can still be named once the
    // new one is secured.
    const long previous = m_lock.held();
    auto releasePrevious = [&](long keep) {
        m_lock.releaseUnless(data(), m_s.common.userName, previous, keep);
    };
    if (selected == kNewOrder || selected == kNewCreditMemo) {
        // A new entry has no key to lock, and 0 equals no held order, so whatever lock the form
        // had is given back.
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
            // Goes in as the user's name. After a refusal it is read as the name of whoever holds
            // the lock, in the messages and in the takeover below.
            QString holder = m_s.common.userName;
            if (!data().RecordLockAdd(kTable, holder, selected).toBool()) {
                // With 0, which a selection that is not a number also gives, the opening ends in a
                // plain refusal. Only a holder found to be an agency leads to the offer to take
                // the lock over.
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
                    // The takeover names the holder seen above and comes first: when it fails, the
                    // bookings and the entry state of the order are left as they were.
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
                    // Starts again from the permission check, because nobody has locked the order
                    // for this user yet and RecordLockAdd may be refused once more.
                    return openOrder(selected);
                }
            }
        }
        // With order 7 held and 12 opened, the lock on 7 goes back only now that 12 is secured.
        // With 7 opened again the keys are equal and nothing is given back.
        releasePrevious(key);
        m_lock.hold(key);
        // Read after the lock was obtained, so editing starts from the values that are current
        // while the user holds the order.
        m_h.rstOrder = Q::order(conn(), key);
        editMode = EditMode::Update;
    }
    // Needs the edit mode and rstOrder set first, since they decide whether it shows a stored
    // order or new-order defaults.
    ShowOrder();
    m_h.tabRequest = kGeneralTab;
    m_tab = kGeneralTab;
    m_gridShown = false;
    return true;
}

void OrderLogic::AddNewOrder()
{
    setPointer(true);
    if (m_tab != kGeneralTab) {
        m_tab = kGeneralTab;
        m_h.tabRequest = kGeneralTab;
        m_gridShown = false;
    }
    // Mode AddNew sends ShowOrder to its new-order defaults. Without forgetRecord, orderID would
    // still return the former order's key, and the new entry would pass for a stored one.
    editMode = EditMode::AddNew;
    forgetRecord();
    ShowOrder();
    m_h.focusRequest = QStringLiteral("cmbFields(1)");
}

void OrderLogic::reload()
{
    const long id = orderID();
    if (id == 0)
        return;
    // Reads the row again under the same key. ShowOrder then rewrites the controls, so text typed
    // but not saved is lost.
    m_h.rstOrder = Q::order(conn(), id);
    ShowOrder();
}

// ---------------------------------------------------------------------------------- display

void OrderLogic::clearFields()
{
    for (QString &t : m_h.txtFields)
        t.clear();
    // A combo loses its key and text but keeps its tag and its enabled and visible states. Dates
    // are not cleared here either, so ShowOrder has to write all three of them in both of its
    // branches.
    for (Combo &c : m_h.cmbFields) {
        c.bound = Variant();
        c.text.clear();
    }
    m_h.chkFields.fill(false);
}

void OrderLogic::setCombo(int index, const Variant &key)
{
    Combo &c = m_h.cmbFields[index];
    c.bound = key;
    c.text.clear();
    if (key.isNull() || key.isEmpty())
        return;
    // Keys are compared as text and without case, so a number 12 finds a row whose key is the
    // string "12". The box then takes the row's own key, which keeps the list's type.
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
    if (!m_h.cmbFields[kShipVia].text.isEmpty() || m_lists[kShipVia].isEmpty())
        return;
    // The first row is only a fallback, replaced when the list has the key "Agency's Vehicle". A
    // box that already shows a text never gets this far, so the order's or the agency's own choice
    // stands.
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
    // Rewrites the controls from rstOrder as last read, which is also how cmdAction_Click undoes
    // typing. It can be called before any opening, so it loads the lists itself when needed.
    if (!m_loaded)
        Form_Load();
    if (!m_h.rstFoodBank.isOpen())
        m_h.rstFoodBank = Q::settings(conn());
    const bool usePicking = on(QStringLiteral("UsePickingOrders"));
    const bool useRelease = on(QStringLiteral("UseReleaseOrders"));
    const bool usePickLocations = on(QStringLiteral("UsePickLocations"));
    if (!usePicking)
        m_h.cmdEnabled[Cmd::Combine] = false;
    clearFields();
    if (usePickLocations) {
        m_h.chkVisible[kHandBill] = true;
        m_h.chkEnabled[kHandBill] = true;
    }
    // Where orders are picked without a release step, the Pick command gets a caption that says it
    // commits as well.
    if (usePicking && !useRelease)
        m_h.cmdCaption[Cmd::Pick] = QStringLiteral("Commit/Pick");
    m_h.cashAndCarryShown = false;
    m_h.txtVisible[kCreditLimit] = true;

    // Settings and permissions decide first. ShowOrderStatus, called further down for a stored
    // order, then greys what the order's state forbids, so these lines must not move below it.
    m_h.cmdEnabled[Cmd::Confirm] = permission(QStringLiteral("mnuActionsOPConfirm"), false);
    m_h.cmdEnabled[Cmd::Schedule] = true;
    m_h.dtpEnabled[kDeliverPickup] = true;
    m_h.cmbFields[kWarehouse].enabled = true;
    m_h.cmbFields[kAgency].enabled = true;
    m_h.cmdEnabled[Cmd::Review] = permission(QStringLiteral("mnuActionsOPReviewINet"), false);
    m_h.cmdEnabled[Cmd::Release] =
        useRelease && permission(QStringLiteral("mnuActionsOPRelease"), false);
    m_h.cmdEnabled[Cmd::Pick] = usePicking && permission(QStringLiteral("mnuActionsOPPick"), false);

    // Mode AddNew wins even when a row is open, and a recordset without a row also gets the
    // new-order defaults.
    if (editMode != EditMode::AddNew && m_h.rstOrder.isOpen() && !m_h.rstOrder.eof()) {
        const Recordset &o = m_h.rstOrder;
        auto f = [&](const char *name) { return o.Fields(QString::fromUtf8(name)); };
        m_h.caption = QStringLiteral("Order Entry ") + f("OrderType").toString() + QLatin1Char(' ')
                      + f("OrderRef").toString();
        m_h.txtFields[kInvoice] = f("OrderRef").toString();
        m_h.txtFields[kClerk] = f("EnteredBy").toString();
        m_h.txtFields[kContact] = f("ContactName").toString();
        m_h.dtpFields[kOrderDate] =
            f("EnteredDate").isNull() ? QDateTime() : f("EnteredDate").toDate();
        m_h.dtpFields[kDeliverPickup] =
            f("PickUpDate").isNull() ? QDateTime() : f("PickUpDate").toDate();
        m_h.dtpFields[kPostGlDate] =
            f("PostToGLDate").isNull() ? QDateTime() : f("PostToGLDate").toDate();
        m_h.varConfirmedDate = f("ConfirmedDate");
        setCombo(kWarehouse, f("WarehouseID"));
        // The order keeps its own warehouse. The user is only told that it differs from the one of
        // the login.
        if (keyOf(f("WarehouseID")) != m_s.common.warehouseID)
            dlg().inform(QStringLiteral("Warning: This order's warehouse is not the same as the "
                                        "one you logged into. This is just a warning."),
                         {}, Dialogs::Icon::Information);
        setCombo(kShipVia, f("ShipViaID"));
        m_h.cmbFields[kPickUpBy].text = f("PickedUpBy").toString();
        // Key 0 leaves the box blank, and warehouseChanged then falls back on the order's own
        // warehouse.
        if (keyOf(f("PUWarehouseID")) != 0)
            setCombo(kPickupWarehouse, f("PUWarehouseID"));
        if (keyOf(f("ProjectID")) != 0)
            setCombo(kProject, f("ProjectID"));
        setCombo(kAgency, f("AgencyID"));
        if (m_h.cmbFields[kAgency].text.isEmpty()) {
            // An agency outside the list (inactive since): its own reference and key.
            const Recordset a = Q::agencyRef(conn(), keyOf(f("AgencyID")));
            if (!a.eof()) {
                m_h.cmbFields[kAgency].bound = Variant(keyOf(f("AgencyID")));
                m_h.cmbFields[kAgency].text = a.Fields(0).toString();
            }
        }
        m_h.txtFields[kNotes] = f("Notes").toString();
        ShowOrderStatus();
        const long id = orderID();
        const long lines = Q::lineCount(conn(), id);
        ShowAgencyInfo(long(keyOf(f("AgencyID"))));
        // The agency and warehouse are fixed once the order is picked up, void, has lines or
        // carries a balance. The small margin absorbs rounding in the double, while a balance of
        // 0.01 still counts. This must follow ShowAgencyInfo, because ShowOrderTotals, called from
        // there, sets the warehouse box by the line count alone.
        if (f("PickedUp").toBool() || f("Void").toBool() || lines > 0
            || std::abs(f("Balance").toDouble()) > 0.00001) {
            m_h.cmbFields[kWarehouse].enabled = false;
            m_h.cmbFields[kAgency].enabled = false;
        }
        m_h.txtFields[kLastPayment] = text::usDateAndTime(f("LastPayment").toDate());
        m_h.cmbFields[kAgency].tag = f("EntryOrigin").toString();
        m_h.strOrderRef = f("OrderRef").toString();

        // A web-portal order is reviewed when it is shown, by a user who may review.
        if (on(QStringLiteral("AutoReviewOOLO"))
            && f("EnteredBy").toString() == QLatin1String("OOL ORDER") && m_s.reviewOnline
            && permission(QStringLiteral("mnuActionsOPReviewINet"), false)) {
            bool passed = false;
            // With pick locations the clerk's name is set before the review and stays whatever the
            // outcome. Without them the name and the refreshed totals wait until the review has
            // passed.
            if (usePickLocations) {
                m_h.txtFields[kClerk] = m_s.common.userName + QStringLiteral("-OOLO");
                passed = m_s.reviewOnline(id, false);
            } else {
                passed = m_s.reviewOnline(id, true);
                if (passed) {
                    m_h.txtFields[kClerk] = m_s.common.userName + QStringLiteral("-OOLO");
                    ShowOrderTotals();
                }
            }
            if (passed) {
                m_h.Label2 = useRelease ? QStringLiteral("Waiting to be Released")
                                        : QStringLiteral("Waiting to be Picked");
                if (m_s.sendOnlineEmail)
                    m_s.sendOnlineEmail(id);
            }
        }
        if (!f("ReviewedDate").isNull())
            m_h.cmdEnabled[Cmd::Review] = false;
        m_h.chkFields[kRetailPickup] = f("RetailPUD").toBool();
        m_h.chkFields[kMobilePantryDrop] = f("MobilePantryDrop").toBool();
        m_h.chkFields[kHandBill] = f("HandBill").toBool();
        if (m_h.chkFields[kHandBill])
            m_h.chkEnabled[kHandBill] = false;
        // Hand Bill stays open only on a reviewed order that is no credit memo, has no weight yet
        // and is not ticked already. One failed condition closes the box.
        if (f("OrderType").toString() == QLatin1String("CreditMemo") || f("ReviewedDate").isNull()
            || std::abs(f("SumWeight").toDouble()) > 0.00001)
            m_h.chkEnabled[kHandBill] = false;
        m_h.txtFields[kPallets] = QString::number(f("NumPalletTags").toLong());
    } else {
        m_h.caption = QStringLiteral("Order Entry ");
        m_h.txtFields[kClerk] = m_s.common.userName;
        // The clock is read once, so the three dates agree even when the entry is opened around
        // midnight.
        const QDateTime t = now();
        m_h.dtpFields[kOrderDate] = t;
        m_h.dtpFields[kDeliverPickup] = naiveDateTime(t.date());
        m_h.dtpFields[kPostGlDate] = naiveDateTime(t.date());
        const QString pickupDefault =
            m_h.rstFoodBank.eof()
                ? QString()
                : m_h.rstFoodBank.Fields(QStringLiteral("PickupTimeDefault")).toString();
        // An entry opened on the 14th gets the 15th as its pickup date under this setting, and the
        // 14th otherwise.
        if (pickupDefault.trimmed() == QLatin1String("2"))
            m_h.dtpFields[kDeliverPickup] = naiveDateTime(t.date().addDays(1));
        // The posting date copies the pickup date, so this has to come after the pickup date is
        // settled: with pickup moved to the 15th, posting is the 15th too.
        if (!on(QStringLiteral("UseARConfirmedDate")))
            m_h.dtpFields[kPostGlDate] = m_h.dtpFields[kDeliverPickup];
        setCombo(kWarehouse, Variant(m_s.common.warehouseID));
        m_h.Label2 = QStringLiteral("New Order");
        if (m_h.PassSelected.toString() == kNewCreditMemo) {
            m_h.Label2 = QStringLiteral("Credit Memo");
            Variant ref;
            // The new reference comes back through ref. With 1005 the box shows "1005CR" when
            // CRDMAsSuffix is on and "CR1005" when it is off, while strOrderRef keeps the bare
            // 1005.
            data().Get_NewRef(QStringLiteral("ORDER"), ref);
            m_h.strOrderRef = ref.toString();
            m_h.txtFields[kInvoice] = on(QStringLiteral("CRDMAsSuffix"))
                                          ? m_h.strOrderRef + QStringLiteral("CR")
                                          : QStringLiteral("CR") + m_h.strOrderRef;
            m_h.chkEnabled[kHandBill] = false;
        } else {
            m_h.strOrderRef.clear();
        }
        m_h.txtFields[kPallets] = QStringLiteral("0");
        m_h.cmbFields[kAgency].tag = QStringLiteral("Orvindale");
        m_h.varConfirmedDate = Variant::null();
        // The contacts belong to an agency, so the names of the former order's agency go, and
        // ShowAgencyInfo fills the list once an agency is chosen.
        m_lists[kPickUpBy].clear();
    }
    // Both branches end here. The default ship-via fills only a box that is still blank, and
    // warehouseChanged needs both warehouse boxes in their final state.
    defaultShipVia();
    warehouseChanged();
    m_h.lngWindowLocked = 0;
    m_tab = kGeneralTab;
    m_h.tabRequest = kGeneralTab;
    m_gridShown = false;
    m_h.focusRequest = editMode != EditMode::AddNew ? QStringLiteral("txtFields(1)")
                                                    : QStringLiteral("cmbFields(1)");
    // Reset after all the filling above, so that only what the user does from now on counts as a
    // change.
    booChanged = false;
    m_h.booPickUpDateChanged = false;
    setPointer(false);
}

// ---------------------------------------------------------------------------------- status

void OrderLogic::ShowOrderStatus()
{
    const Recordset s = Q::status(conn(), orderID());
    if (s.eof())
        return;
    const OrderState state = orderState(
        s, {on(QStringLiteral("UseEntryComplete")), on(QStringLiteral("UseDeliverOrders")),
            on(QStringLiteral("UsePickingOrders")), on(QStringLiteral("UseAgencyPinCode")),
            on(QStringLiteral("ZARNGLInuse"))});
    m_h.cmdEnabled[Cmd::Release] = state.releaseOffered;
    // These flags only take away: a command that ShowOrder left disabled for want of permission is
    // not switched back on by a favourable state.
    if (state.greyConfirm)
        m_h.cmdEnabled[Cmd::Confirm] = false;
    if (state.greySchedule)
        m_h.cmdEnabled[Cmd::Schedule] = false;
    if (state.greyReview)
        m_h.cmdEnabled[Cmd::Review] = false;
    if (state.greyPick)
        m_h.cmdEnabled[Cmd::Pick] = false;
    if (state.fixPickupDate)
        m_h.dtpEnabled[kDeliverPickup] = false;
    if (state.fixPickupWarehouse)
        m_h.cmbFields[kPickupWarehouse].enabled = false;
    m_h.Label2 = state.caption;
    // Comes after fixPickupDate and overrides it: when the schedule decides, the date can be
    // edited exactly as long as the order has no schedule.
    if (state.scheduleDecidesPickupDate)
        m_h.dtpEnabled[kDeliverPickup] = !Q::hasSchedule(conn(), orderID());
    showNow();
}

// ---------------------------------------------------------------------------------- totals

void OrderLogic::ShowOrderTotals()
{
    const QString selected = m_h.PassSelected.toString();
    // Sums come from stored rows. While PassSelected still holds a new-order verb, or no row is
    // open, the boxes are left as they are.
    if (selected == kNewOrder || selected == kNewCreditMemo || orderID() == 0)
        return;
    try {
        const long id = orderID();
        const Recordset s = Q::sums(conn(), id);
        if (!s.eof()) {
            const OrderTotals t = orderTotals(s);
            m_h.txtFields[kPriceAndFee] = t.priceAndFee;
            m_h.txtFields[kMiscCost] = t.miscCost;
            m_h.txtFields[kGrantsProduct] = t.grantsProduct;
            m_h.txtFields[kGrantsMisc] = t.grantsMisc;
            m_h.txtFields[kPayments] = t.payments;
            m_h.txtFields[kBalance] = t.balance;
            m_h.txtFields[kWeight] = t.weight;
            m_h.txtFields[kCaseCount] = t.caseCount;
            showNow(); // the figures a warning speaks of are on the form with it
            for (const QString &warning : t.warnings)
                dlg().inform(warning, {}, Dialogs::Icon::Information);
        }
        // One line is enough to close the warehouse box. Once the last line is gone, the next call
        // opens it again.
        m_h.cmbFields[kWarehouse].enabled = Q::lineCount(conn(), id) == 0;
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
}

void OrderLogic::Grant_Date(long orderID, const QDateTime &date)
{
    // Only the calendar day is passed on, and the time of day in the argument is dropped.
    perform(conn(), [&] { Q::grantDate(conn(), orderID, date.date()); });
}

void OrderLogic::DisableActions()
{
    // The list covers indexes 0 to 16. The four commands from "Combine to an Order" to "Staging
    // Tags" keep their state.
    static const int set[] = {0, 1, 2, 3, 4, 5, 11, 13, 14, 15, 16, 9, 6, 7, 12, 10, 8};
    for (int i : set) {
        m_savedEnabled[i] = m_h.cmdEnabled[i];
        m_h.cmdEnabled[i] = false;
    }
    m_h.tabsEnabled = false;
}

void OrderLogic::EnableActions()
{
    static const int set[] = {0, 1, 2, 3, 4, 5, 11, 13, 14, 15, 16, 9, 6, 7, 12, 10, 8};
    for (int i : set)
        m_h.cmdEnabled[i] = true;
    m_h.tabsEnabled = true;
}

// ---------------------------------------------------------------------------------- agency

void OrderLogic::closeForm()
{
    // The flag is cleared so that Form_Unload does not ask about an entry the user has just given
    // up. The closing itself is left to the window, and callers have to stop their own work.
    booChanged = false;
    m_h.closeRequested = true;
}

void OrderLogic::showAgencyFigures(long agencyID, const Recordset &agency)
{
    const Variant balance = agency.Fields(QStringLiteral("Balance"));
    // An unknown balance leaves the box blank, where 0.00 would claim that nothing is owed.
    m_h.txtFields[kArBalance] =
        balance.isNull() ? QString() : text::groupedNumber(balance.toDouble(), 2);
    // One reading of the clock serves the three grant queries, so total, used and balance refer to
    // the same moment.
    const QDateTime day = now();
    m_h.txtFields[kTotalGrants] = text::groupedNumber(Q::grantTotal(conn(), agencyID, day), 2);
    m_h.txtFields[kGrantsUsed] = text::groupedNumber(Q::grantUsed(conn(), agencyID, day), 2);
    m_h.txtFields[kGrantBalance] = text::groupedNumber(Q::grantBalance(conn(), agencyID, day), 2);
}

void OrderLogic::ShowAgencyTotals()
{
    // The agency of the stored order, else the one chosen.
    const Variant key = m_h.rstOrder.isOpen() && !m_h.rstOrder.eof()
                            ? m_h.rstOrder.Fields(QStringLiteral("AgencyID"))
                            : m_h.cmbFields[kAgency].bound;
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
        // A sign-in at any time today counts, one from yesterday evening does not.
        const QDateTime midnight = naiveDateTime(now().date());
        if (!Q::signedInSince(conn(), agencyID, midnight)
            && !dlg().askYesNo(QStringLiteral("Agency not signed in. Do you want to continue?"))) {
            // Nothing is returned to say so: a caller must look at closeRequested before it goes
            // on with the agency.
            closeForm();
            return;
        }
    }
    // Empties boxes 3 to 21 except 5 and 11, so that no figure of the former agency stays behind
    // where the new agency's row leaves a box unfilled.
    for (int i = 3; i <= 21; ++i)
        if (i != 5 && i != 11)
            m_h.txtFields[i].clear();
    try {
        m_h.rstAgencyStats = Q::latestStats(conn(), agencyID);
        m_h.rstAgency = Q::agencyInfo(conn(), agencyID);
    } catch (const DataServerError &) {
        // A failed read becomes an empty recordset and so ends in the same message as an agency
        // without a row.
        m_h.rstAgency = Recordset();
    }
    if (!m_h.rstAgency.isOpen() || m_h.rstAgency.eof()) {
        dlg().inform(QStringLiteral("This Agency is not setup correctly! Check the Size Codes in "
                                    "Agency Maintenance."),
                     {}, Dialogs::Icon::Critical);
        // The cleared boxes stay empty. A caller recognises this outcome by rstAgency having no
        // row.
        m_h.focusRequest = QStringLiteral("cmbFields(1)");
        return;
    }
    const Recordset &a = m_h.rstAgency;
    auto f = [&](const char *name) { return a.Fields(QString::fromUtf8(name)); };
    if (editMode == EditMode::AddNew) {
        // The agency's usual ship-via is a suggestion for new orders only. A stored order keeps
        // the one it was saved with.
        const Variant ship = f("DefShipViaID");
        if (!ship.isNull() && !ship.toString().isEmpty())
            setCombo(kShipVia, ship);
    }
    // A box already filled from the list is left alone. After a pick through "?"
    // cmbFields_LostFocus has blanked the box, and the agency's reference reaches it here.
    if (m_h.cmbFields[kAgency].text.isEmpty()
        || m_h.cmbFields[kAgency].text == QLatin1String("?")) {
        m_h.cmbFields[kAgency].text = f("AgencyRef").toString();
        m_h.cmbFields[kAgency].bound = Variant(agencyID);
    }
    if (f("Suspended").toBool())
        dlg().inform(QStringLiteral("Agency is Suspended!"), {}, Dialogs::Icon::Information);
    if (f("Inactive").toBool())
        dlg().inform(QStringLiteral("Agency is Inactive!"), {}, Dialogs::Icon::Information);
    m_h.txtFields[kAgencyName] = f("AgencyName").toString();
    m_h.txtFields[kAgencySize] = f("Agency Size").toString();
    m_h.txtFields[kPantrySize] = f("Pantry Size").toString();
    m_h.txtFields[kSiteSize] = f("On Site Size").toString();
    if (!f("CreditLimit").isNull())
        m_h.txtFields[kCreditLimit] = text::groupedNumber(f("CreditLimit").toDouble(), 2);
    try {
        // A failure here is told and the display goes on, so the agency's name, sizes and warnings
        // still appear without the figures or contacts.
        showAgencyFigures(agencyID, a);
        m_lists[kPickUpBy] =
            Q::contacts(conn(), agencyID, on(QStringLiteral("VerifyPickupPerson")));
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
    if (editMode == EditMode::AddNew) {
        const QString pickupDefault =
            m_h.rstFoodBank.eof()
                ? QString()
                : m_h.rstFoodBank.Fields(QStringLiteral("PickupTimeDefault")).toString();
        const int day = int(f("PickupDay").toLong());
        // Day 0 means that the agency has no pickup day, and the date set by ShowOrder stays.
        if (pickupDefault.trimmed() == QLatin1String("1") && day != 0)
            takeNextPickupDay(day, f("PickupTime"));
        m_h.chkFields[kRetailPickup] = f("DefaultRetailPUD").toBool();
        m_h.chkFields[kMobilePantryDrop] = f("DefaultMobilePantryDrop").toBool();
    } else {
        ShowOrderTotals();
        // The stored name is written as plain text, so it shows even when the contacts just read
        // do not include that person.
        if (m_h.rstOrder.isOpen() && !m_h.rstOrder.eof())
            m_h.cmbFields[kPickUpBy].text =
                m_h.rstOrder.Fields(QStringLiteral("PickedUpBy")).toString();
    }
    if (f("CashAndCarry").toBool()) {
        m_h.cashAndCarryShown = true;
        m_h.txtVisible[kCreditLimit] = false;
        dlg().inform(QStringLiteral("This is a cash and carry Agency!"), {}, Dialogs::Icon::None);
    }
    const double limit = f("CreditLimit").toDouble();
    // Both figures must be known, and a limit of 0 counts as no limit. With a limit of 500 a
    // balance of 500.01 brings the message and 500.00 does not. The order can go on either way.
    if (!f("CreditLimit").isNull() && !f("Balance").isNull() && limit > 0
        && f("Balance").toDouble() > limit)
        dlg().inform(QStringLiteral("This Agency is over their Credit Limit!\r\n(This is only a "
                                    "warning!"),
                     QStringLiteral("Over Credit Limit Warning"), Dialogs::Icon::Critical);
}

// ---------------------------------------------------------------------------------- commands

bool OrderLogic::commandAvailable(int index) const
{
    if (index < 0 || index >= kCommands || !m_h.cmdEnabled[index])
        return false;
    // These three are carried out by cmdAction_Click itself, so they work without a runCommand
    // callback.
    if (index == common::kSaveAndClose || index == common::kNewRecord || index == common::kUnDo)
        return true;
    // The remaining commands need runCommand. A commandOffered callback can still turn one down,
    // and without it each enabled command is offered.
    return m_s.runCommand && (!m_s.commandOffered || m_s.commandOffered(index));
}

QString OrderLogic::whyUnavailable(int index) const
{
    // An empty text means that there is nothing to explain: the command is available or the index
    // names none.
    if (index < 0 || index >= kCommands || commandAvailable(index))
        return {};
    // The reason is worked out from the settings, the pallet box and the status text. Permissions
    // are asked with message false, as this is only a question about a greyed command.
    return greyedReason(index,
                        {on(QStringLiteral("UseReleaseOrders")),
                         on(QStringLiteral("UsePickingOrders")), m_h.txtEnabled[kPallets],
                         m_h.Label2},
                        [this](const QString &key) { return permission(key, false); });
}

void OrderLogic::newOrder()
{
    // AddNewOrder forgets the record but touches no lock, so the lock on the order being left has
    // to be given back here.
    m_lock.release(data(), m_s.common.userName);
    m_h.PassSelected = Variant(kNewOrder);
    AddNewOrder();
}

bool OrderLogic::cmdAction_Click(int index)
{
    // Nothing runs while the window is locked. True comes back only from Save and Close after a
    // successful save. Each other path returns false, a completed workflow step included.
    if (m_h.lngWindowLocked != 0 || !commandAvailable(index))
        return false;
    switch (index) {
    case common::kSaveAndClose:
        if (!SaveOrder())
            return false;
        return true;
    case common::kNewRecord:
        // Changes to a stored order are saved before it leaves the screen, and when that fails the
        // order stays, still locked.
        if (editMode == EditMode::Update && booChanged && !SaveOrder())
            return false;
        newOrder();
        return false;
    case common::kUnDo:
        // Undo shows rstOrder again without a new read. A new entry has no stored row to go back
        // to and is left as typed.
        if (editMode != EditMode::AddNew && orderID() != 0)
            ShowOrder();
        return false;
    default: {
        // A workflow step, a void or a delete: the lists showing the order read it again.
        const long id = orderID();
        // Only a step that reports success makes the form read its order again.
        if (m_s.runCommand && m_s.runCommand(index))
            reload();
        // Uses the key taken before the command ran, because a delete may have left the form
        // without an order. The lists are told whatever runCommand answered.
        if (id != 0)
            common::recordChanged(kTable, id);
        return false;
    }
    }
}

// ---------------------------------------------------------------------------------- window

bool OrderLogic::Form_Unload()
{
    // False refuses the closing, here for as long as the window is locked.
    if (m_h.lngWindowLocked != 0)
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
            // With this setting a credit without an account keeps the form open until one is
            // entered. Without it the user is warned and may close.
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
    // Asked after the credits check, so an order that may not close yet brings no question about
    // saving. A refusal leaves the change flag set, and the question comes again at the next
    // attempt.
    if (!unloadEntry())
        return false;
    booChanged = false;
    return true;
}

void OrderLogic::releaseEntryLock()
{
    if (orderID() == 0)
        return;
    giveBackLock(data(), m_s.common.userName, orderID());
    // The lock was given back just above under the key of the order on screen, so it is only
    // struck off here. A release would ask the data server a second time.
    m_lock.forget();
}

void OrderLogic::Form_Activate()
{
    m_h.lngWindowLocked = 0;
    try {
        m_lists[kAgency] = Q::agencies(conn());
    } catch (const DataServerError &e) {
        // Each activation reads it again: a message here would come back with every one. The
        // agencies read before stay offered.
        ui::journal(QStringLiteral("Order agencies not read again: ") + e.display());
    }
    if (editMode == EditMode::Update && m_h.rstAgency.isOpen() && !m_h.rstAgency.eof()) {
        // setCombo blanks the box when the list just read lacks this agency, for instance an
        // inactive one. The text is kept so that it can be put back together with the agency's
        // key.
        const QString text = m_h.cmbFields[kAgency].text;
        setCombo(kAgency, m_h.rstAgency.Fields(QStringLiteral("AgencyID")));
        if (m_h.cmbFields[kAgency].text.isEmpty()) {
            m_h.cmbFields[kAgency].bound = m_h.rstAgency.Fields(QStringLiteral("AgencyID"));
            m_h.cmbFields[kAgency].text = text;
        }
    }
}

void OrderLogic::Form_Deactivate()
{
    // In mode None the form holds no order, so there is nothing to ask about.
    if (editMode != EditMode::None)
        askOnLeaving(QStringLiteral("Do you want to save changes to Order No= ")
                     + m_h.txtFields[kInvoice] + QLatin1Char('?'));
}

void OrderLogic::Form_RightClick()
{
    // The menu is given the order's key, which a new entry has only after it was saved. When the
    // save fails, no menu appears.
    if (!SaveOrder())
        return;
    if (m_s.popUpMenu)
        m_s.popUpMenu(QStringLiteral("Order1"), orderID(), 0);
}

// ---------------------------------------------------------------------------------- fields

void OrderLogic::txtFields_Change(int index, const QString &text)
{
    // Boxes numbered above kGrantBalance take their text without marking the order as changed.
    if (common::storeInBox(m_h.txtFields, index, text) && index <= kGrantBalance)
        booChanged = true;
}

void OrderLogic::dtpFields_Change(int index, const QDateTime &value)
{
    if (!common::storeInBox(m_h.dtpFields, index, value))
        return;
    booChanged = true;
    // Moving the pickup to the 20th moves the posting date to the 20th as well, unless
    // UseARConfirmedDate keeps the two apart.
    if (index == kDeliverPickup && !on(QStringLiteral("UseARConfirmedDate")))
        m_h.dtpFields[kPostGlDate] = value;
}

void OrderLogic::cmbFields_Click(int index, const Variant &key, const QString &text)
{
    // A window closing takes no more choices: a box that loses the focus as it goes still
    // reports the text it holds.
    if (index < 0 || index >= kCombos || m_h.closeRequested)
        return;
    m_h.cmbFields[index].bound = key;
    m_h.cmbFields[index].text = text;
    booChanged = true;
    // Either box can decide which warehouse supplies the accounts and the pallet commands, so a
    // choice in either one reads them again.
    if (index == kWarehouse || index == kPickupWarehouse)
        warehouseChanged();
    // Notes of the former agency must go, because agencyChosen puts the new agency's order
    // comments only into an empty box.
    if (index == kAgency)
        m_h.txtFields[kNotes].clear();
}

void OrderLogic::cmbFields_Change(int index, const QString &text)
{
    if (index < 0 || index >= kCombos || m_h.closeRequested)
        return;
    Combo &c = m_h.cmbFields[index];
    c.text = text;
    // A typed text picks the list row of that text; otherwise the box holds no choice.
    c.bound = Variant();
    // The comparison ignores case and the first match wins, so typing "main" chooses a row shown
    // as "Main".
    for (const auto &item : m_lists[index])
        if (item.text.compare(text, Qt::CaseInsensitive) == 0) {
            c.bound = item.key;
            break;
        }
    if (index == kWarehouse && !text.isEmpty())
        warehouseChanged();
    if (index == kAgency)
        m_h.txtFields[kNotes].clear();
    booChanged = true;
}

void OrderLogic::warehouseChanged()
{
    long id = long(keyOf(m_h.cmbFields[kWarehouse].bound));
    // The pickup warehouse wins when it has both a key and a text. With order warehouse 3 and
    // pickup warehouse 5 the accounts of 5 are read. If the pickup box holds typed text that
    // matches no row, its key is empty and 3 is used.
    if (keyOf(m_h.cmbFields[kPickupWarehouse].bound) != 0
        && !m_h.cmbFields[kPickupWarehouse].text.isEmpty())
        id = long(keyOf(m_h.cmbFields[kPickupWarehouse].bound));
    try {
        const Recordset w = Q::warehouse(conn(), id);
        if (w.eof())
            return;
        // The cash account is kept in the tag of the order's warehouse box, even when it was read
        // from the pickup warehouse.
        m_h.cmbFields[kWarehouse].tag = w.Fields(QStringLiteral("GLCashAcct")).toString();
        m_h.strGLARAcct = w.Fields(QStringLiteral("GLARAcct")).toString();
        // One flag of the warehouse governs the pallet count and the two tag commands, so they
        // open and close together.
        const bool pallets = w.Fields(QStringLiteral("UseOutboundPalletTags")).toBool();
        m_h.txtEnabled[kPallets] = pallets;
        m_h.cmdEnabled[Cmd::PrintTags] = pallets;
        m_h.cmdEnabled[Cmd::ViewPallets] = pallets;
    } catch (const DataServerError &e) {
        // No payment may take the accounts of the warehouse chosen before.
        m_h.cmbFields[kWarehouse].tag.clear();
        m_h.strGLARAcct.clear();
        dlg().inform(QStringLiteral("The accounts of the chosen warehouse could not be read (%1). "
                                    "Choose the warehouse again before you take a payment.")
                         .arg(e.display()),
                     {}, Dialogs::Icon::Warning);
    }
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
        // The other boxes have no pick list of this kind, and the request is ignored.
        return;
    }
    if (!m_s.pickList)
        return;
    // The list writes its choice back through pickListWrite; a key handed back is taken the
    // same way.
    const Variant chosen = m_s.pickList(name, sql);
    // A key that arrives both ways only selects the same row twice. An empty answer leaves the box
    // as it was.
    if (!chosen.isEmpty() && !chosen.isNull())
        pickListWrite(index, chosen);
}

bool OrderLogic::pickListWrite(int index, const Variant &value)
{
    if ((index != kShipVia && index != kPickupWarehouse && index != kProject) || value.isNull()
        || value.isEmpty())
        return false;
    setCombo(index, value);
    // setCombo leaves no text when the loaded list lacks the key. The write is then reported as
    // refused, and the order does not count as changed.
    if (m_h.cmbFields[index].text.isEmpty())
        return false;
    booChanged = true;
    if (index == kPickupWarehouse)
        warehouseChanged();
    return true;
}

// ---------------------------------------------------------------------------------- agency choice

void OrderLogic::cmbFields_LostFocus(int index)
{
    // Leaving the agency box turns its text into an agency, asks about another open order and
    // loads the agency's data. Each failed or declined step puts the focus back on the box, so the
    // entry does not go on without an agency.
    if (index != kAgency)
        return;
    Combo &box = m_h.cmbFields[kAgency];
    if (box.text.isEmpty()) {
        m_h.focusRequest = QStringLiteral("cmbFields(1)");
        return;
    }
    try {
        if (box.text.startsWith(QLatin1Char('?'))) {
            Variant chosen;
            if (m_s.pickList)
                chosen = m_s.pickList(QStringLiteral("AgencyOrder"), Q::agencyPickSql());
            // Emptied so that ShowAgencyInfo fills in the reference of the agency picked, and so
            // that a cancelled list is recognised by the box still being blank.
            box.text.clear();
            const long key = long(keyOf(chosen));
            if (key != 0) {
                ShowAgencyInfo(key);
                if (m_h.closeRequested)
                    return;
            }
            if (box.text.isEmpty()) {
                m_h.focusRequest = QStringLiteral("cmbFields(1)");
                return;
            }
        }
        long found = 0;
        // A reference picked from the list passes through here like a typed one, so both ways of
        // choosing go through the same checks below.
        if (!common::Find_Agency(m_s.common, box.text, found)) {
            m_h.focusRequest = QStringLiteral("cmbFields(1)");
            return;
        }
        m_h.lngAgencyID = found;
        if (m_h.PassSelected.toString() != kNewCreditMemo) {
            const QString other = Q::orderInProcess(conn(), found, orderID());
            // The question needs PromptForOrderInProcess, and a credit memo skips it altogether.
            // Declining stops before the agency is bound to the box.
            if (!other.isEmpty() && on(QStringLiteral("PromptForOrderInProcess"))
                && !dlg().askYesNo(QStringLiteral("There is another order in process for this "
                                                  "agency. Do you want to continue?"))) {
                m_h.focusRequest = QStringLiteral("cmbFields(1)");
                return;
            }
        }
        setCombo(kAgency, Variant(found));
        // The first miss may only mean that the list is out of date, so it is read again and tried
        // once more.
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
        // ShowAgencyInfo returns no result, so its failures are read from the header: a declined
        // sign-in question has requested closing, and a badly set up agency has no row.
        if (m_h.closeRequested || !m_h.rstAgency.isOpen() || m_h.rstAgency.eof())
            return;
        agencyChosen();
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
}

void OrderLogic::takeNextPickupDay(int day, const Variant &pickupTime)
{
    // A null pickup time passes as an invalid QTime, which nextPickupDay turns into midnight.
    const QDateTime next =
        nextPickupDay(now(), day, pickupTime.isNull() ? QTime() : pickupTime.toDate().time());
    // A day outside 1 to 7 gives no date, and both dates stay as they were.
    if (!next.isValid())
        return;
    m_h.dtpFields[kDeliverPickup] = next;
    if (!on(QStringLiteral("UseARConfirmedDate")))
        m_h.dtpFields[kPostGlDate] = next;
}

void OrderLogic::agencyChosen()
{
    const Recordset &a = m_h.rstAgency;
    auto f = [&](const char *name) { return a.Fields(QString::fromUtf8(name)); };
    const bool addNew = editMode == EditMode::AddNew;
    // Notes already in the box are kept, and the agency's comments only fill an empty one.
    if (m_h.txtFields[kNotes].isEmpty())
        m_h.txtFields[kNotes] = f("OrderComments").toString();
    if (on(QStringLiteral("DisplayOrderNotes")) && addNew
        && !f("OrderComments").toString().trimmed().isEmpty())
        dlg().inform(f("OrderComments").toString(), QStringLiteral("Agency/Order Notes"),
                     Dialogs::Icon::Information);
    m_h.txtFields[kContact] = f("Contact").toString();
    // The agency's default warehouse, project and pickup day are for new orders only. On a stored
    // order they would overwrite what was saved.
    if (addNew) {
        if (keyOf(f("DefPUWarehouseID")) != 0)
            setCombo(kPickupWarehouse, f("DefPUWarehouseID"));
        if (keyOf(f("DefProjectID")) != 0)
            setCombo(kProject, f("DefProjectID"));
        const int day = int(f("PickupDay").toLong());
        if (day > 0)
            takeNextPickupDay(day, f("PickupTime"));
    }
    if (m_tab != kGeneralTab)
        m_h.tabRequest = kGeneralTab;
    if (addNew) {
        if (m_h.PassSelected.toString() == kNewCreditMemo) {
            // False means that the form is closing. Leaving at once matters, because setting
            // booChanged below would undo what closeForm cleared and bring up the question about
            // saving.
            if (!creditMemoReference())
                return;
        } else {
            statisticsReminder();
        }
    }
    booChanged = true;
    m_h.focusRequest = QStringLiteral("txtFields(1)");
}

bool OrderLogic::creditMemoReference()
{
    // Asks again until the reference belongs to this agency, was picked up and is no credit memo
    // itself. The one other way out is an empty answer, which closes the form.
    for (;;) {
        const QString ref =
            dlg().input(QStringLiteral("Please enter the order reference that is being credited."));
        if (ref.isEmpty()) {
            closeForm();
            return false;
        }
        const Recordset o = Q::creditedOrder(conn(), ref);
        // An unknown reference gives no row, so eof has to be tested before a field is read. It
        // gets the same message as an order of another agency.
        if (o.eof()
            || o.Fields(QStringLiteral("AgencyRef"))
                       .toString()
                       .compare(m_h.cmbFields[kAgency].text, Qt::CaseInsensitive)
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
        // The credit memo takes over the warehouse of the credited order. The box is then closed
        // so that the two cannot drift apart.
        if (keyOf(m_h.cmbFields[kWarehouse].bound)
            != keyOf(o.Fields(QStringLiteral("WarehouseID"))))
            setCombo(kWarehouse, o.Fields(QStringLiteral("WarehouseID")));
        m_h.Label2 = kCreditMemoFor + ref;
        m_h.cmbFields[kWarehouse].enabled = false;
        return true;
    }
}

void OrderLogic::statisticsReminder()
{
    const long days =
        m_h.rstFoodBank.eof()
            ? 0
            : long(m_h.rstFoodBank.Fields(QStringLiteral("DaysBetweenStats")).toLong());
    // Without a settings row, or with 0 days, no reminder is given.
    if (days <= 0)
        return;
    // Either the site's setting or the agency's own flag is enough to require statistics.
    if (!on(QStringLiteral("StatisticsRequired"))
        && !m_h.rstAgency.Fields(QStringLiteral("StatisticsRequired")).toBool())
        return;
    const QDateTime t = now();
    const Variant opened = m_h.rstAgency.Fields(QStringLiteral("Opened"));
    const Variant stat = m_h.rstAgencyStats.isOpen() && !m_h.rstAgencyStats.eof()
                             ? m_h.rstAgencyStats.Fields(QStringLiteral("StatDate"))
                             : Variant::null();
    const double secsPerDay = 86400.0;
    bool due = false;
    // An agency that never sent statistics is reminded once it has been open for more than 60
    // days. One with no opening date either is not reminded.
    if (stat.isNull() && !opened.isNull() && opened.toDate().secsTo(t) / secsPerDay > 60)
        due = true;
    // Whole and part days count, measured in seconds. With DaysBetweenStats at 30, statistics from
    // exactly 30 days ago pass, and an hour later 30.04 is over the limit.
    if (!stat.isNull() && stat.toDate().secsTo(t) / secsPerDay > double(days))
        due = true;
    if (due)
        dlg().inform(QStringLiteral("Please Enter Current Stats!"), {}, Dialogs::Icon::None);
}

} // namespace quiv::desk::orders
