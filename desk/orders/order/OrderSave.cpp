/*
 * Takes the order form from its boxes to the database and back. SaveOrder checks the header and
 * asks its questions first, gathering the answers in locals, then writes everything inside one
 * perform call, where the settings and the reference are checked again because another workstation
 * may have changed them meanwhile. Failures in there leave as exceptions and are shown by the
 * handlers at the end. The form's own state (keys, edit mode, changed flag) moves on only after
 * the write has succeeded. The hand bill works on a stored order, so it goes through SaveOrder for
 * a new order and again when the tick is taken back.
 */
#include "desk/orders/order/OrderLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/FieldList.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/BoxArrays.h"
#include "desk/common/Lookups.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/SaveLock.h"
#include "desk/common/SaveSettings.h"
#include "desk/orders/order/OrderFields.h"
#include "desk/orders/order/OrderRow.h"
#include "desk/orders/order/OrderShared.h"
#include "platform/text/TextFormats.h"

#include <cmath>

// The save of an order header: its checks, then the order, its audit and the steps a new order
// takes in one transaction; and the hand bill.
namespace quiv::desk::orders {

namespace Q = OrderQueries;
using common::EditMode;
using namespace orderform;

namespace {

// A refusal inside the save's transaction: its message, and the control to focus.
struct Refusal
{
    QString message;
    // Empty when no control is to take the focus, as for a lost edit lock.
    QString focus;
};

} // namespace

// Shows the message and returns false, so that a check can end the save with a single return
// statement. The pointer is reset before the dialog opens. An empty focus leaves any earlier focus
// request as it stands.
bool OrderLogic::refuse(const QString &text, const QString &focus, Dialogs::Icon icon)
{
    setPointer(false);
    dlg().inform(text, {}, icon);
    if (!focus.isEmpty())
        m_h.focusRequest = focus;
    // The ship via box lies on the General tab: a refusal made on another tab brings it forward,
    // so that the box can take the focus.
    if (focus == QLatin1String("cmbFields(2)") && m_tab != kGeneralTab) {
        m_tab = kGeneralTab;
        m_h.tabRequest = kGeneralTab;
        m_gridShown = false;
    }
    return false;
}

namespace {

// The columns of the settings row the save decides on.
const QStringList kSaveSettings{
    QStringLiteral("TransCloseDate"),     QStringLiteral("TransEndDate"),
    QStringLiteral("OrderRefBegin"),      QStringLiteral("UseEntryComplete"),
    QStringLiteral("UseARConfirmedDate"), QStringLiteral("UseReleaseOrders"),
    QStringLiteral("UsePickingOrders"),   QStringLiteral("UsePickLocations"),
    QStringLiteral("GrantPostDate")};

// Tells whether a date falls outside the open period. A value equal to the close date is already
// outside, and a limit that is not set does not restrict. With an end date of 1 March, 28 February
// 23:59 passes the end test and 1 March 00:00 fails it.
bool outsidePeriod(const common::SaveSettings &settings, const QDateTime &value)
{
    // A box without a date passes; this check does not make a date mandatory.
    if (!value.isValid())
        return false;
    const QDateTime close = settings.date(QStringLiteral("TransCloseDate"));
    const QDateTime end = settings.date(QStringLiteral("TransEndDate"));
    if (close.isValid() && value <= close)
        return true;
    // The end date is a day: any time on it is outside.
    return end.isValid() && value >= naiveDateTime(end.date());
}

} // namespace

// True lets the save go on. An override is only noted in the list here: its row needs the order's
// key, which a new order does not have until it is written.
bool OrderLogic::periodCheck(const common::SaveSettings &settings, int date, const QString &what,
                             const Variant &stored, QStringList &overrides)
{
    const QDateTime value = m_h.dtpFields[date];
    // An existing order whose date was not touched stays editable after its period has closed;
    // only a changed date is tested.
    if (editMode != EditMode::AddNew && !stored.isNull() && stored.toDate() == value)
        return true;
    if (!outsidePeriod(settings, value))
        return true;
    const QString period = text::usDate(settings.date(QStringLiteral("TransCloseDate")))
                           + QStringLiteral(" to ")
                           + text::usDate(settings.date(QStringLiteral("TransEndDate")));
    dlg().inform(QStringLiteral("The ") + what + QStringLiteral(" is outside the period ") + period
                     + QLatin1Char('.'),
                 {}, Dialogs::Icon::None);
    // The question is put only to users with the override right, and its default answer is No.
    // Everyone else gets the message and the save stops.
    if (m_s.transDatesOverride
        && dlg().askYesNoDefaultNo(QStringLiteral("Do you want to override the close/end date?"))) {
        overrides << what + QLatin1Char(' ') + text::usDate(value)
                         + QStringLiteral(" outside the period ") + period;
        return true;
    }
    setPointer(false);
    return false;
}

bool OrderLogic::SaveOrder()
{
    if (editMode == EditMode::None)
        return false; // nothing on the form
    commitGrid();
    // Fixed here for the whole save, since editMode itself turns to Update near the end.
    const bool addNew = editMode == EditMode::AddNew;
    const long id = orderID();
    // The settings as they stand now, not as the window found them when it opened; held again
    // in the write's transaction.
    common::SaveSettings fb(kSaveSettings);
    try {
        fb.read(conn());
        // Warehouse
        const long warehouseID = long(keyOf(m_h.cmbFields[kWarehouse].bound));
        const Recordset wh = Q::warehouse(conn(), warehouseID);
        if (wh.eof())
            return refuse(QStringLiteral("You must enter a Warehouse!"),
                          QStringLiteral("cmbFields(0)"), Dialogs::Icon::Warning);
        // This does not refuse the save: the box is set back to 0 and the corrected value is what
        // gets written.
        if (!wh.Fields(QStringLiteral("UseOutboundPalletTags")).toBool()
            && m_h.txtFields[kPallets] != QLatin1String("0")) {
            dlg().inform(QStringLiteral("You are not configured to use outbound pallets tags!"), {},
                         Dialogs::Icon::Information);
            m_h.txtFields[kPallets] = QStringLiteral("0");
        }
        if (wh.Fields(QStringLiteral("Inactive")).toBool())
            return refuse(QStringLiteral("This warehouse is inactive!"), {}, Dialogs::Icon::None);
        // Agency
        if (keyOf(m_h.cmbFields[kAgency].bound) == 0 || m_h.cmbFields[kAgency].text.isEmpty())
            return refuse(QStringLiteral("You must enter an Agency!"),
                          QStringLiteral("cmbFields(1)"), Dialogs::Icon::Warning);
        // No agency row is loaded, so the text in the box is looked up and the agency shown as if
        // it had been picked. The state is tested again afterwards because ShowAgencyInfo can end
        // with a close request or without a row, and the checks below read that row.
        if (!m_h.rstAgency.isOpen() || m_h.rstAgency.eof()) {
            long found = 0;
            if (!common::Find_Agency(m_s.common, m_h.cmbFields[kAgency].text, found))
                return refuse(QStringLiteral("Invalid Agency!"), QStringLiteral("cmbFields(1)"),
                              Dialogs::Icon::Warning);
            m_h.lngAgencyID = found;
            m_h.cmbFields[kAgency].bound = Variant(found);
            ShowAgencyInfo(found);
            if (m_h.closeRequested || !m_h.rstAgency.isOpen() || m_h.rstAgency.eof())
                return false;
        }
        // An inactive agency stops the save, while a suspended one only brings a warning. The
        // focus goes to the agency box just for a new order.
        if (m_h.rstAgency.Fields(QStringLiteral("Inactive")).toBool())
            return refuse(QStringLiteral("Agency is Inactive!"),
                          addNew ? QStringLiteral("cmbFields(1)") : QString(),
                          Dialogs::Icon::Warning);
        if (m_h.rstAgency.Fields(QStringLiteral("Suspended")).toBool())
            dlg().inform(QStringLiteral("Warning : Agency is Suspended!"), {},
                         Dialogs::Icon::Information);
        // Ship via
        if (m_h.cmbFields[kShipVia].bound.isEmpty() || m_h.cmbFields[kShipVia].bound.isNull()
            || m_h.cmbFields[kShipVia].bound.toString().isEmpty())
            return refuse(QStringLiteral("You must enter a Ship Via!"),
                          QStringLiteral("cmbFields(2)"), Dialogs::Icon::Warning);
        // Reference: typed, or drawn by the write below.
        const bool manualRefs = fb.value(QStringLiteral("OrderRefBegin")).toLong() == -1;
        const QString typed = m_h.txtFields[kInvoice].trimmed();
        if (typed.isEmpty() && manualRefs)
            return refuse(QStringLiteral("You must enter an Order Ref!"),
                          QStringLiteral("txtFields(0)"), Dialogs::Icon::Warning);
        // An early answer for the user, before any question is asked. It does not settle the
        // matter: the same test runs again under the reference lock. The box gets back the
        // reference it had before.
        if (!typed.isEmpty() && Q::referenceTaken(conn(), typed, id)) {
            m_h.txtFields[kInvoice] = m_h.strOrderRef;
            return refuse(
                QStringLiteral("This Order Ref is already in use. Please select another!"),
                QStringLiteral("txtFields(0)"), Dialogs::Icon::Warning);
        }
        // Entry completion, asked before anything is written.
        bool completeEntry = false;
        if (!addNew) {
            // With the setting on, completion needs at least one line, an entry not yet complete
            // and a Yes from the user. With it off, the first save of an existing order completes
            // the entry without asking.
            if (fb.on(QStringLiteral("UseEntryComplete"))) {
                if (Q::lineCount(conn(), id) > 0
                    && !m_h.rstOrder.Fields(QStringLiteral("EntryComplete")).toBool()
                    && dlg().askYesNo(
                        QStringLiteral("Have you finished entering products on this order?")))
                    completeEntry = true;
            } else {
                completeEntry = !m_h.rstOrder.Fields(QStringLiteral("EntryComplete")).toBool();
            }
        }
        // Saving from the payment or credit tab also refreshes the stored payment sums, even if
        // the header itself is unchanged.
        const bool paymentSums = !addNew && (m_tab == kPaymentTab || m_tab == kCreditTab);
        // With an unchanged header the order row is not rewritten, so the period checks, the audit
        // row and the edit lock test are passed over. Only the sums and the completion are stored,
        // and the order is read again to show them.
        if (!booChanged) {
            if (completeEntry || paymentSums) {
                perform(conn(), [&] {
                    fb.hold(conn());
                    if (paymentSums)
                        data().Update_Sum_Payment(id);
                    if (completeEntry)
                        Q::completeEntry(conn(), id);
                });
                m_h.rstOrder = Q::order(conn(), id);
            }
            return true;
        }
        // Period
        const Variant storedEntered =
            addNew ? Variant::null() : m_h.rstOrder.Fields(QStringLiteral("EnteredDate"));
        const Variant storedPickup =
            addNew ? Variant::null() : m_h.rstOrder.Fields(QStringLiteral("PickUpDate"));
        QStringList overrides;
        if (!periodCheck(fb, kOrderDate, QStringLiteral("Order Date"), storedEntered, overrides))
            return false;
        if (!periodCheck(fb, kDeliverPickup, QStringLiteral("Pickup Date"), storedPickup,
                         overrides))
            return false;

        const long agencyID = long(keyOf(m_h.cmbFields[kAgency].bound));
        if (warehouseID == 0 || agencyID == 0) {
            setPointer(false);
            return false;
        }
        setPointer(true);
        // A missing stored date counts as changed, so this is true for each new order. It must be
        // worked out before the order is read again, as the old date is gone then.
        m_h.booPickUpDateChanged =
            storedPickup.isNull() || storedPickup.toDate() != m_h.dtpFields[kDeliverPickup];
        // A new order has no stored type, so the label tells a credit memo from an order. An
        // existing order keeps the type it was stored with, whatever the label shows.
        const QString orderType = addNew
                                      ? (m_h.Label2.startsWith(QLatin1String("Credit Memo"))
                                             ? QStringLiteral("CreditMemo")
                                             : QStringLiteral("Order"))
                                      : m_h.rstOrder.Fields(QStringLiteral("OrderType")).toString();
        // The credited order's reference is what follows the prefix in the label. A new order
        // whose label lacks that prefix gets an empty one.
        const QString internalRef =
            addNew ? (m_h.Label2.startsWith(kCreditMemoFor) ? m_h.Label2.mid(kCreditMemoFor.size())
                                                            : QString())
                   : m_h.rstOrder.Fields(QStringLiteral("InternalOrderRef")).toString();
        // An existing order keeps the date in the box. A new one takes the pickup date when
        // UseARConfirmedDate is off; when it is on, the confirmed date if there is one, else the
        // box.
        QDateTime postGL = m_h.dtpFields[kPostGlDate];
        if (addNew && !fb.on(QStringLiteral("UseARConfirmedDate")))
            postGL = m_h.dtpFields[kDeliverPickup];
        else if (addNew && !m_h.varConfirmedDate.isNull() && !m_h.varConfirmedDate.isEmpty())
            postGL = m_h.varConfirmedDate.toDate();
        const QString user = m_s.common.userName;
        // One moment for the whole save, so the audit row, override rows and step dates agree.
        const QDateTime stamp = now();
        const bool grantDates = fb.value(QStringLiteral("GrantPostDate"))
                                        .toString()
                                        .compare(QLatin1String("PickupDate"), Qt::CaseInsensitive)
                                    == 0
                                && m_h.booPickUpDateChanged;

        // Filled inside the lambda and read after it: a new order's key and a drawn reference are
        // not known before the write.
        long written = id;
        QString writtenRef;
        perform(conn(), [&] {
            // What the checks and questions went by still stands, and stays so until the
            // commit.
            fb.hold(conn());
            // The typed reference is trimmed and put in upper case, so " ab12 " is stored as
            // "AB12". Drawing comes this late so that a save refused by the checks above uses up
            // no reference.
            QString ref = typed.toUpper();
            if (ref.isEmpty()) {
                Variant drawn;
                data().Get_NewRef(QStringLiteral("ORDER"), drawn);
                ref = drawn.toString().toUpper();
            }
            // One reference at a time: the check and the write cannot interleave with another.
            Q::lockReferences(conn());
            // Thrown, not returned: a return would end only the lambda, and the code after it
            // would treat the order as written. An existing order leaves itself out of the search,
            // or it would collide with its own reference.
            if (Q::referenceTaken(conn(), ref, addNew ? 0 : id))
                throw Refusal{QStringLiteral("This Order Ref is already in use. Please select "
                                             "another!"),
                              QStringLiteral("txtFields(0)")};
            if (!addNew) {
                // The edit lock must still be the user's before the row is touched; a text in
                // return is the reason to refuse. The audit follows at once because it copies the
                // stored row, which the write below replaces.
                const QString lost = common::keepEditLock(data(), kTable, id, user);
                if (!lost.isEmpty())
                    throw Refusal{lost, {}};
                Q::writeAudit(conn(), id, user, stamp);
            }
            // An order moved to another agency takes its grant money from that agency's
            // allotments, and gives it back to the ones it leaves.
            const bool agencyMoved = !addNew && Q::storedAgency(conn(), id) != agencyID;
            if (agencyMoved)
                moveOrderGrantTotals(conn(), id, -1);
            // The keys are filled by position, so this list must follow the member order of
            // OrderRowKeys. Swapping the warehouse and the agency would still compile.
            const FieldList fields =
                orderRow(m_h, {ref, warehouseID, agencyID, postGL, orderType, internalRef});
            QList<Variant> keys;
            data().PutRst(Q::orderSql(addNew ? 0 : id), fields, fields.count(),
                          common::editModeName(editMode), {QStringLiteral("OrderID")}, 1, &keys);
            written = addNew ? long(keys.value(0).toLong()) : id;
            // An override of the closed period leaves its row with the write it allowed.
            for (const QString &note : std::as_const(overrides))
                Q::writePeriodOverride(conn(), written, user, stamp, note);
            if (agencyMoved)
                moveOrderGrantTotals(conn(), id, 1);
            if (addNew) {
                QString me = user;
                // The lock row goes in with the order itself, in the same transaction.
                data().RecordLockAdd(kTable, me, QString::number(written));
                // Parameters passed here start at $2 in the assignment list, because $1 is the
                // order's key.
                auto run = [&](const QString &set, const QList<Variant> &params) {
                    Q::setColumns(conn(), written, set, params);
                };
                run(QStringLiteral("OrderIDBC = ''"), {});
                run(QStringLiteral("ReviewedDate = $2, ReviewedBy = 'NOT OOL'"), {stamp});
                // A step the settings leave out is stamped as done by System, so that the order
                // does not wait for it. Entry completion through UsePickLocations applies only
                // when picking orders are off as well.
                if (!fb.on(QStringLiteral("UseReleaseOrders")))
                    run(QStringLiteral("ReleasedDate = $2, ReleasedBy = 'System'"), {stamp});
                if (!fb.on(QStringLiteral("UsePickingOrders"))) {
                    run(QStringLiteral("PickedCompleteDate = $2, PickedCompleteBy = 'System'"),
                        {stamp});
                    if (fb.on(QStringLiteral("UsePickLocations")))
                        run(QStringLiteral("EntryComplete = 1"), {});
                }
                // Must come after the stamps above, as it overwrites them: each step of a credit
                // memo is put down to the user, at midnight of the day. A credit memo also leaves
                // the agency's last sold date alone.
                if (orderType == QLatin1String("CreditMemo"))
                    run(QStringLiteral("ReviewedBy = $2, SelectedBy = $2, ReleasedBy = $2, "
                                       "PickedCompleteBy = $2, ReviewedDate = $3, "
                                       "SelectedDate = $3, ReleasedDate = $3, "
                                       "PickedCompleteDate = $3, EntryComplete = 1"),
                        {user, naiveDateTime(stamp.date())});
                else
                    Q::setLastSold(conn(), agencyID,
                                   dateValue(m_h.dtpFields[kOrderDate]).isEmpty()
                                       ? Variant::null()
                                       : Variant(m_h.dtpFields[kOrderDate].date()));
            } else {
                if (paymentSums)
                    data().Update_Sum_Payment(id);
                if (completeEntry)
                    Q::completeEntry(conn(), id);
            }
            // Uses the written key, so it serves new and existing orders, and is skipped when the
            // pickup box holds no date.
            if (grantDates && m_h.dtpFields[kDeliverPickup].isValid())
                Q::grantDate(conn(), written, m_h.dtpFields[kDeliverPickup].date());
            writtenRef = ref;
        });
        if (addNew) {
            // The form takes on the new key only now. Had the write failed, it would still stand
            // in AddNew mode and the user could try again.
            m_lock.hold(written);
            m_h.PassSelected = Variant(qint64(written));
        }
        m_h.strOrderRef = writtenRef;
        m_h.txtFields[kInvoice] = writtenRef;
        // Read again before the status is shown, so that the stamps and completion just written
        // are in the row the form holds.
        m_h.rstOrder = Q::order(conn(), written);
        editMode = EditMode::Update;
        ShowOrderStatus();
        m_h.booPickUpDateChanged = false;
        booChanged = false;
        m_h.lngWindowLocked = 0;
        setPointer(false);
        common::recordChanged(kTable, written);
        showNow();
        return true;
    } catch (const Refusal &r) {
        // The handlers leave booChanged set, so the next save attempts the full write again
        // instead of taking the short path for an unchanged header.
        m_h.lngWindowLocked = 0;
        return refuse(r.message, r.focus, Dialogs::Icon::Warning);
    } catch (const common::SettingsChanged &changed) {
        m_h.lngWindowLocked = 0;
        return refuse(changed.text, {}, Dialogs::Icon::Warning);
    } catch (const DataServerError &e) {
        m_h.lngWindowLocked = 0;
        setPointer(false);
        showError(dlg(), e, Joiner::Quote);
        return false;
    }
}

// ---------------------------------------------------------------------------------- hand bill

void OrderLogic::chkFields_Click(int index, bool checked)
{
    if (!common::storeInBox(m_h.chkFields, index, checked))
        return;
    // Other boxes, and clearing the hand bill box, only mark the header as changed and wait for
    // the next save. Ticking hand bill acts at once.
    if (index != kHandBill || !checked) {
        booChanged = true;
        return;
    }
    handBill();
}

// Returns true only when the steps were stamped. The tests run from the stored state to the rights
// to the user's consent, and a failed test takes the tick back.
bool OrderLogic::handBill()
{
    if (editMode == EditMode::AddNew) {
        // The statements below need a stored order, so a new one is saved first, with its tick
        // already in the row.
        booChanged = true;
        if (!SaveOrder())
            return false;
    } else if (m_h.rstOrder.isOpen() && !m_h.rstOrder.eof()
               && m_h.rstOrder.Fields(QStringLiteral("HandBill")).toBool()) {
        // An order stored as a hand bill is not stamped a second time; its box is just locked.
        m_h.chkEnabled[kHandBill] = false;
        return false;
    }
    // Read after the save, when a new order has its key.
    const long id = orderID();
    // Clearing the box is not enough, since the tick may already be stored. Marking the header as
    // changed forces SaveOrder past its short path, so that HandBill is written back as 0.
    auto untick = [&] {
        m_h.chkFields[kHandBill] = false;
        booChanged = true;
        SaveOrder();
    };
    try {
        if (Q::physicalInventory(conn(), id)) {
            dlg().inform(QStringLiteral("There is a physical inventory in process."), {},
                         Dialogs::Icon::Critical);
            untick();
            return false;
        }
        // A hand bill stamps review, release and picking at once: it needs all three rights.
        if (!permission(QStringLiteral("mnuActionsOPReviewINet"), true)
            || !permission(QStringLiteral("mnuActionsOPRelease"), true)
            || !permission(QStringLiteral("mnuActionsOPPick"), true)) {
            untick();
            return false;
        }
        if (!dlg().askYesNo(QStringLiteral("Do you want to make this a hand bill order?"))) {
            untick();
            return false;
        }
        const QString user = m_s.common.userName;
        // The steps carry the day at midnight, without the time.
        const QDateTime day = naiveDateTime(now().date());
        perform(conn(), [&] { Q::handBill(conn(), id, user, day); });
        m_h.rstOrder = Q::order(conn(), id);
        ShowOrderStatus();
        m_h.chkEnabled[kHandBill] = false;
        booChanged = true;
        return true;
    } catch (const DataServerError &e) {
        showError(dlg(), e);
        return false;
    }
}

} // namespace quiv::desk::orders
