/*
 * Runs the entry of one misc charge on an order: it fills the boxes from a stored line or a blank
 * draft, prices the charge, and stores or deletes it. The caller hands in the selection and the
 * order header first, then Pop_frmForm records the order's state and loads the line. Choosing a
 * charge sets its rate and method, from which CalcMiscCost works out the total; a save repeats
 * that calculation before it writes. Saves and deletes each run in one transaction that locks the
 * order, compares it with the state recorded at opening, writes, and renews the order's sums last.
 * A refusal comes back as text and is shown only after the transaction has ended.
 */
#include "desk/orders/line/OrderMiscLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/RecordCommands.h"
#include "desk/orders/line/OrderDetPricing.h"
#include "desk/orders/line/OrderMiscQueries.h"
#include "desk/orders/line/OrderRecheck.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/TextFormats.h"
#include "platform/ui/CommandGuard.h"

#include <cmath>
#include <optional>

namespace quiv::desk::orders::line {

namespace Q = OrderMiscQueries;
using common::EditMode;

namespace {

// The boxes as every step reads them, the check and the save alike. A credit memo's quantity is
// below 0, and so may a rate be.
std::optional<double> quantityOf(const QString &text)
{
    return numbers::quantity(text, numbers::Sign::Any);
}
std::optional<double> rateOf(const QString &text)
{
    return numbers::rate(text, numbers::Sign::Any);
}

// A save that the order as it now stands refuses: its message, shown once the transaction is over.
struct Refused
{
    QString text;
};

// Rounds by the current floating-point mode, by default halves to the even neighbour: 2.5 gives 2,
// 3.5 gives 4 and -2.5 gives -2. Pricing, storing and the audit all use it, so they agree on the
// same whole quantity.
long whole(double v) { return long(std::nearbyint(v)); }

} // namespace

OrderMiscLogic::OrderMiscLogic(Services services) : s(std::move(services))
{
    editMode = EditMode::AddNew;
}

// 0 stands for no stored line, whether nothing was loaded or the query found no row. Save then
// inserts instead of updating, and delete has nothing to do.
long OrderMiscLogic::key() const
{
    return m_draft.rstOrderMisc.isOpen() && !m_draft.rstOrderMisc.eof()
               ? long(m_draft.rstOrderMisc["OrderMiscID"].toLong())
               : 0;
}

// Goes before Pop_frmForm, which reads `selected` either as the text NewOrderMisc or as the key of
// a stored line.
void OrderMiscLogic::setPass(const Variant &selected, const Variant &order)
{
    PassSelected = selected;
    PassSelectedOrder = order;
}

// The three header texts live in the boxes and are carried over by ShowOrderMisc when it resets
// them. The status is kept outside the boxes, and its opening words decide whether a charge is
// treated as a credit.
void OrderMiscLogic::setOrder(const QString &agencyRef, const QString &agencyName,
                              const QString &orderRef, const QString &orderStatus)
{
    m_draft.box.agencyRef = agencyRef;
    m_draft.box.agencyName = agencyName;
    m_draft.box.orderRef = orderRef;
    m_draft.orderStatus = orderStatus;
}

Recordset OrderMiscLogic::charges() { return Q::chargeList(s.common.dataServer().connection()); }

bool OrderMiscLogic::Pop_frmForm()
{
    // The order as the window opened on it: what its saves depend on.
    const Recordset o = Q::orderState(s.common.dataServer().connection(), orderID());
    // lockAndRecheck compares the locked order with this picked-up flag and agency. An order that
    // is not found is recorded as not picked up, with agency 0.
    m_opened = {!o.eof(), !o.eof() && o["PickedUp"].toLong() != 0,
                o.eof() ? 0 : long(o["AgencyID"].toLong())};
    if (PassSelected.toString() == QStringLiteral("NewOrderMisc")) {
        AddNewOrderMisc();
        return true;
    }
    m_draft.rstOrderMisc = Q::line(s.common.dataServer().connection(), long(PassSelected.toLong()));
    editMode = EditMode::Update;
    ShowOrderMisc();
    return true;
}

void OrderMiscLogic::AddNewOrderMisc()
{
    m_draft.rstOrderMisc = Recordset();
    editMode = EditMode::AddNew;
    ShowOrderMisc();
}

// Rebuilds the boxes from the draft's line, or blank for a new one. Everything but the order
// header is reset first, so nothing of the line shown before remains.
void OrderMiscLogic::ShowOrderMisc()
{
    const OrderMiscDraft::Boxes header = m_draft.box;
    m_draft.box = OrderMiscDraft::Boxes();
    m_draft.box.agencyRef = header.agencyRef;
    m_draft.box.agencyName = header.agencyName;
    m_draft.box.orderRef = header.orderRef;
    m_shown = Recordset();
    if (editMode != EditMode::AddNew && key() != 0) {
        const Recordset &m = m_draft.rstOrderMisc;
        m_draft.box.chargeID = long(m["MiscChargeID"].toLong());
        // Must run before the stored figures are filled in: it sets the method and the rate
        // caption, but also puts the charge's present rate in the box. The lines below then put
        // back the quantity, rate and total the line was saved with.
        SelectMiscCharge();
        m_draft.box.quantity = text::plainNumber(m["Quantity"].toDouble());
        m_draft.box.rate = text::fixedNumber(m["MiscRate"].toDouble(), 2);
        m_draft.box.total = m["MiscCost"].toMoney().boxText(Money::Rounding::HalfAwayFromZero);
        // Kept with its time as the "before" values that the audit row of the next update records.
        m_shown = m_draft.rstOrderMisc;
        m_shownAt = QDateTime::currentDateTime();
        const Recordset o = Q::orderState(s.common.dataServer().connection(), orderID());
        if (!o.eof() && o.Fields(0).toLong() != 0)
            m_draft.box.deleteEnabled = false;
    }
    // Cleared last, so that filling the boxes does not count as a change by the user.
    booChanged = false;
}

// Serves both a new choice of charge and the display of a stored line. It ends by pricing the
// charge, so the method and rate have to be in the boxes by then. A charge that is not found
// leaves rate, method and total as they were.
void OrderMiscLogic::SelectMiscCharge()
{
    PgConnection &c = s.common.dataServer().connection();
    try {
        if (m_draft.orderStatus.startsWith(QStringLiteral("Credit Memo"))) {
            const Recordset r =
                Q::creditedQuantity(c, m_draft.orderStatus.mid(16), m_draft.box.chargeID);
            if (r.eof()) {
                s.common.dlg().inform(
                    QStringLiteral("This charge is not on the order you are trying to credit!"));
                m_focusRequest = QStringLiteral("cmbFields(0)");
                return;
            }
            // A credit takes back what was charged, so the sign is turned: a quantity of 3 on the
            // credited order becomes -3 here.
            m_draft.box.quantity = text::plainNumber(-r.Fields(0).toDouble());
        }
        const Recordset ch = Q::charge(c, m_draft.box.chargeID);
        if (ch.eof())
            return;
        m_draft.box.rate = text::fixedNumber(ch["Rate"].toDouble(), 2);
        m_draft.box.method = ch["CalcMethod"].toString();
        m_draft.box.rateCaption = m_draft.box.method.toUpper() == QStringLiteral("PERCENT")
                                      ? QStringLiteral("Percent")
                                      : QStringLiteral("Rate");
        CalcMiscCost();
    } catch (const DataServerError &e) {
        // The choice ends without a message, the boxes keeping what was filled so far; the
        // journal keeps the cause.
        ui::journal(QStringLiteral("Misc charge %1: ").arg(m_draft.box.chargeID) + e.display());
    }
}

// Prices by the charge's method. WEIGHT replaces the quantity with the order's rounded weight, 0
// when the order is not found; FIXED and PERCENT use the quantity typed. With another method, or a
// box that is not numeric, the total stays as it is.
void OrderMiscLogic::CalcMiscCost()
{
    const QString method = m_draft.box.method.toUpper();
    const auto rate = rateOf(m_draft.box.rate);
    if (method == QStringLiteral("WEIGHT")) {
        if (!rate)
            return;
        const Recordset o = Q::orderWeight(s.common.dataServer().connection(), orderID());
        const long weight = o.eof() ? 0 : whole(o.Fields(0).toDouble());
        m_draft.box.quantity = QString::number(weight);
        m_draft.box.total = miscCost(m_draft.box.method, double(weight), *rate).boxText();
        return;
    }
    if (method != QStringLiteral("FIXED") && method != QStringLiteral("PERCENT"))
        return;
    const auto quantity = quantityOf(m_draft.box.quantity);
    if (!quantity || !rate)
        return;
    // Priced on the rounded quantity because that is what the save stores; a total taken from the
    // raw box could disagree with its own line.
    m_draft.box.total = miscCost(m_draft.box.method, double(whole(*quantity)), *rate).boxText();
}

// On a failed value the box is reset and the focus requested there, so the user can go on from a
// valid entry. The caller joins two calls with ||, so only the first bad box is reported and
// reset.
bool OrderMiscLogic::numericBox(const std::optional<double> &value, QString &box, const char *name,
                                const char *reset, const char *focus)
{
    if (value)
        return true;
    s.common.dlg().inform(QLatin1String(name) + QStringLiteral(" must be numeric!"));
    box = QLatin1String(reset);
    m_focusRequest = QLatin1String(focus);
    return false;
}

bool OrderMiscLogic::SaveOrderMisc()
{
    Dialogs &dlg = s.common.dlg();
    const auto rate = rateOf(m_draft.box.rate);
    if (!numericBox(quantityOf(m_draft.box.quantity), m_draft.box.quantity, "Quantity", "0",
                    "txtFields(1)")
        || !numericBox(rate, m_draft.box.rate, "Rate", "0.00", "txtFields(2)"))
        return false;
    // A line without a charge would have no method and no total.
    if (m_draft.box.chargeID == 0) {
        dlg.inform(QStringLiteral("Select a Misc Charge first!"));
        m_focusRequest = QStringLiteral("cmbFields(0)");
        return false;
    }
    // The total may be older than the quantity or rate now in the boxes. For a weight charge this
    // also rewrites the quantity box, which is why the stored quantity is read from the box only
    // afterwards.
    CalcMiscCost();
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    const bool addNew = editMode == EditMode::AddNew || key() == 0;
    if (!addNew) {
        // A null sum means no grants and lets the save go on. A new line has no key to look up and
        // skips the test.
        const Variant applied = Q::grantsApplied(c, key());
        if (!applied.isNull() && applied.toDouble() > 0) {
            dlg.inform(QStringLiteral("This Misc Charge has Grants allocated. Delete the Grants "
                                      "first!"));
            return false;
        }
    }
    s.common.setPointer(true);
    // What is stored is what the total was computed from: a weight charge takes the order's
    // weight, whatever was typed, and its total is not rounded to cents.
    const long storedQuantity = whole(quantityOf(m_draft.box.quantity).value_or(0.0));
    const double total = m_draft.box.method.toUpper() == QStringLiteral("WEIGHT")
                             ? double(storedQuantity) * *rate
                             : numbers::money(m_draft.box.total, numbers::Sign::Any).value_or(0.0);
    long newKey = key();
    const QString refusal = perform(c, [&]() -> QString {
        // Saves of one order's lines queue on its agency and order rows: numbering and sums stay
        // whole, and the order is read again as it now stands.
        if (QString refused = lockAndRecheck(false, addNew); !refused.isEmpty())
            return refused;
        if (addNew) {
            newKey = Q::insertCharge(c, {qint64(orderID()), qint64(m_draft.box.chargeID),
                                         qint64(storedQuantity), *rate, total});
        } else {
            // Any count but one means the row is gone, and the throw leaves the block before an
            // audit row or a new sum is written.
            if (Q::updateCharge(c, {qint64(newKey), qint64(m_draft.box.chargeID),
                                    qint64(storedQuantity), *rate, total})
                != 1)
                throw DataServerError(0, QStringLiteral("frmOrderMisc"),
                                      QStringLiteral("The misc charge is no longer on file."));
            if (m_shown.isOpen() && !m_shown.eof()) {
                const Recordset &m = m_shown;
                // Logs the line as it was shown before this save, not the new values. Rate and
                // cost are rounded to cents, halves away from zero, so 154.376 is logged as
                // 154.38; a null reference is logged as an empty text.
                Q::writeAudit(
                    c, {s.common.userName, m_shownAt, m["OrderMiscID"], m["OrderID"], m["LineID"],
                        m["MiscChargeID"], qint64(whole(m["Quantity"].toDouble())),
                        std::round(m["MiscRate"].toDouble() * 100) / 100,
                        std::round(m["MiscCost"].toDouble() * 100) / 100,
                        m["OrderMiscRef"].isNull() ? Variant(QString()) : m["OrderMiscRef"],
                        m["PostedMiscCost"], m["NetForFC"]});
            }
        }
        // Runs after the insert or update and in the same transaction, so the order's sum includes
        // this line and is stored or rolled back with it.
        ds.Update_Sum_OrderMisc(orderID());
        return {};
    });
    if (!refusal.isEmpty()) {
        s.common.setPointer(false);
        dlg.inform(refusal, {}, Dialogs::Icon::Warning);
        return false;
    }
    // Read back after the write, so the draft has a key and the next save updates this line
    // instead of inserting a second one. The same row becomes the "before" of that save's audit.
    m_draft.rstOrderMisc = Q::line(c, newKey);
    PassSelected = Variant(qint64(newKey));
    m_shown = m_draft.rstOrderMisc;
    m_shownAt = QDateTime::currentDateTime();
    booChanged = false;
    editMode = EditMode::Update;
    s.common.setPointer(false);
    return true;
}

bool OrderMiscLogic::DeleteOrderMisc()
{
    Dialogs &dlg = s.common.dlg();
    // An entry that was never stored counts as deleted at once, with no question and no write.
    if (editMode == EditMode::AddNew || key() == 0) {
        booChanged = false;
        return true;
    }
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    // Read afresh, as the order may have been picked up since the window opened. This spares the
    // user a pointless question; the test that counts is repeated under the lock.
    const Recordset o = Q::orderState(c, orderID());
    if (!o.eof() && o["PickedUp"].toLong() != 0) {
        dlg.inform(QStringLiteral("You cannot delete because the Order has been Confirmed/Picked "
                                  "Up!"));
        return false;
    }
    if (!dlg.askYesNo(QStringLiteral("Do you want to delete this Misc Charge?")))
        return false;
    s.common.setPointer(true);
    const long miscID = key();
    try {
        perform(c, [&] {
            // Thrown before the first write, it leaves the transaction and is caught below, where
            // the pointer is restored before the message appears.
            if (const QString refusal = lockAndRecheck(true, false); !refusal.isEmpty())
                throw Refused{refusal};
            // One reversal row per grant, dated for the ledger by the settings' rule; the
            // grants' and allotments' totals move by them.
            moveGrantTotals(c, Q::reverseGrants(c, miscID, s.common.userName));
            ds.Update_Sum_OrderGrant(orderID());
            // The grants are reversed while the charge's row is still there, and the misc sum is
            // taken only once it is gone, so the sum no longer counts it.
            Q::deleteCharge(c, miscID);
            ds.Update_Sum_OrderMisc(orderID());
        });
    } catch (const Refused &r) {
        s.common.setPointer(false);
        dlg.inform(r.text, {}, Dialogs::Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        s.common.setPointer(false);
        showError(dlg, e, Joiner::Comma);
        return false;
    }
    s.common.setPointer(false);
    booChanged = false;
    return true;
}

// Belongs inside the caller's transaction and before its first write, since what it reads must
// still hold when the write happens. Returns an empty text when the write may go on, otherwise the
// message for the user. Changes since opening are tested first, then whether the order is closed
// to changes under the held settings.
QString OrderMiscLogic::lockAndRecheck(bool deleting, bool adding)
{
    // The settings as they stand now, read and held with the order.
    common::SaveSettings fb(
        {QStringLiteral("AllowPostConfirmOrderChange"), QStringLiteral("TransCloseDate")});
    const Recordset o = s.common.dataServer().LockOrderForWrite(orderID());
    fb.hold(s.common.dataServer().connection());
    const QString changed = orderChangedRefusal(
        o, orderID(), m_opened.agencyID, m_opened.pickedUp, deleting, QStringLiteral("misc charge"),
        deleting ? QStringLiteral("deleted") : QStringLiteral("saved"));
    if (!changed.isEmpty())
        return changed;
    return closedOrderRefusal(o, fb, s.transDatesOverride, adding);
}

bool OrderMiscLogic::cmdAction_Click(int index)
{
    switch (index) {
    case common::kSaveAndClose:
        return SaveOrderMisc();
    case common::kDelete:
        return DeleteOrderMisc();
    case common::kNewRecord:
        // A refused save keeps the boxes for correction; only a stored line is followed by a blank
        // entry. The result is false in both cases.
        if (SaveOrderMisc()) {
            AddNewOrderMisc();
            m_focusRequest = QStringLiteral("cmbFields(0)");
        }
        return false;
    case common::kUnDo:
        return true;
    default:
        return false;
    }
}

bool OrderMiscLogic::Form_Unload() { return unloadEntry(); }

} // namespace quiv::desk::orders::line
