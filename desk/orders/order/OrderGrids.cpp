// The tabs of the order form and its two grids: the order's lists (lines, misc charges, grant
// applications) and its payments and credits.
#include "desk/orders/order/OrderLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/gl/GLLookups.h"
#include "desk/common/Access.h"
#include "desk/common/DetailGrid.h"
#include "desk/common/DetailRowSteps.h"
#include "desk/common/ProductWeight.h"
#include "desk/orders/order/OrderFields.h"
#include "desk/orders/order/OrderFigures.h"
#include "grid/EditableTreeModel.h"
#include "grid/GridLayout.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/TextFormats.h"

#include <QMetaObject>

#include <cmath>

namespace quiv::desk::orders {

namespace Q = OrderQueries;
using common::EditMode;

namespace {

// Indexed by tab number, so the entries must keep the order of OrderTab. SSTab1_Click returns for
// the general and notes tabs before it looks up a right, so their entries are not read.
const char *const kTabRights[OrderLogic::kTabs] = {"",
                                                   "",
                                                   "tabOrderProduct",
                                                   "tabOrderMiscCharge",
                                                   "tabOrderGrantsProduct",
                                                   "tabOrderGrantsMisc",
                                                   "tabOrderPayment",
                                                   "tabOrderCredit"};

// The two settings that bound the open period. The check of a typed cell and the check before a
// row is written both read exactly these.
const QStringList kPeriodColumns{QStringLiteral("TransCloseDate"), QStringLiteral("TransEndDate")};

// The payment tab and the credit tab name their date column differently, the second with a space,
// and both must pass the same period test.
bool isDateColumn(const QString &key)
{
    return key == QLatin1String("PayDate") || key == QLatin1String("Credit Date");
}

} // namespace

// The file depends on the user and the tab, so each tab keeps its own widths and hidden columns.
QString OrderLogic::layoutFile(int tab) const
{
    return common::tabLayoutFile(m_s.common.userName, QStringLiteral("frmOrder"), tab);
}

// Uses m_tab to choose the file, so it must run while the grid still holds that tab's columns.
// Between a tab change and the next successful bind m_gridShown is false, and nothing is saved
// under the wrong tab.
void OrderLogic::saveLayout()
{
    if (!m_gridShown || !m_grid->isBound())
        return;
    // A folder that cannot be written keeps no layout.
    common::captureGridLayout(*m_grid).save(layoutFile(m_tab));
}

QString OrderLogic::addCaption() const
{
    switch (m_tab) {
    case kProductTab:
        return QStringLiteral("&Add Product");
    case kMiscChargeTab:
        return QStringLiteral("&Add Misc Charge");
    case kGrantsProductTab:
    case kGrantsMiscTab:
        return QStringLiteral("&Add Grant");
    case kPaymentTab:
        return QStringLiteral("&Add Payment");
    case kCreditTab:
        return QStringLiteral("&Add Credit");
    default:
        return {};
    }
}

// Lines, charges and grants are added in windows of their own and need those forms to be present.
// Payments and credits need none, because addPayment inserts the row itself.
bool OrderLogic::addAvailable() const
{
    switch (m_tab) {
    case kProductTab:
        return hasForm(QStringLiteral("frmOrderDet"));
    case kMiscChargeTab:
        return hasForm(QStringLiteral("frmOrderMisc"));
    case kGrantsProductTab:
    case kGrantsMiscTab:
        return hasForm(QStringLiteral("frmOrderGrant"));
    case kPaymentTab:
    case kCreditTab:
        return true;
    default:
        return false;
    }
}

// Finishes the row being edited before the grid moves on. It relies on m_gridShown, so
// SSTab1_Click calls it before clearing that flag.
void OrderLogic::commitGrid()
{
    if (!m_gridShown || !m_grid->isBound())
        return;
    common::commitActiveRow(*m_grid, m_commitEdit,
                            [this](const QModelIndex &row) { return m_grid->updateRow(row); });
}

// Leaves one tab and enters another. The order of steps matters: the open payment row is written
// first, then the order is saved, then the payment sums are brought up to date, and only then is
// the new tab checked for rights and bound.
void OrderLogic::SSTab1_Click(int previous, int tab)
{
    if (tab < 0 || tab >= kTabs)
        return;
    // Done while m_tab still names the old tab, because paymentRowWrite uses it to choose between
    // PayDate and Credit Date.
    if (previous == kPaymentTab || previous == kCreditTab)
        commitGrid();
    // From here until bindTab succeeds the grid counts as not shown, so adding a row, saving a
    // layout or committing does nothing on a half-changed tab.
    m_gridShown = false;
    m_tab = tab;
    if (editMode == EditMode::None)
        return;
    // The grids read by order id, so a new order must be stored before one of them can be bound.
    // When the save is refused nothing is bound.
    if (editMode == EditMode::AddNew || booChanged) {
        if (!SaveOrder())
            return;
    }
    try {
        if ((previous == kPaymentTab || previous == kCreditTab) && orderID() != 0) {
            perform(conn(), [&] { data().Update_Sum_Payment(orderID()); });
            ShowOrderTotals();
        }
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
    if (tab == kGeneralTab) {
        if (m_h.rstOrder.isOpen() && !m_h.rstOrder.eof())
            ShowAgencyInfo(long(m_h.rstOrder.Fields(QStringLiteral("AgencyID")).toLong()));
        return;
    }
    if (tab == kNotesTab)
        return;
    // Without the right, tabRequest asks the form to go back to the previous tab. If that tab has
    // a grid it is bound again, because m_gridShown was cleared above and its grid would otherwise
    // stay out of use.
    if (!permission(QString::fromLatin1(kTabRights[tab]), true)) {
        m_h.tabRequest = previous;
        m_tab = previous;
        if (previous >= kProductTab)
            bindTab(previous);
        return;
    }
    // If the bind fails m_gridShown stays false, and the gridAdd below returns without opening a
    // line.
    bindTab(tab);
    // An order without lines starts its first line at once.
    if (tab == kProductTab && m_grid->topRowCount() == 0 && m_h.rstAgency.isOpen()
        && !m_h.rstAgency.eof() && !m_h.rstAgency.Fields(QStringLiteral("Suspended")).toBool()
        && !m_h.rstOrder.Fields(QStringLiteral("PickedUp")).toBool() && addAvailable())
        gridAdd();
}

// Loads the tab's rows into the shared grid and then sets hooks, layout, hidden columns and locks,
// in that order. The fixed rules come after the saved layout so that they win over it. An error
// while binding leaves before m_gridShown is set, with the pointer restored.
void OrderLogic::bindTab(int tab)
{
    setPointer(true);
    grid::EditableTreeModel &g = *m_grid;
    g.setConnection(&conn());
    const QString customerType =
        m_h.rstFoodBank.eof() ? QString()
                              : m_h.rstFoodBank.Fields(QStringLiteral("CustomerType")).toString();
    try {
        g.bind(Q::tabSource(tab, orderID(), customerType));
    } catch (const DataServerError &e) {
        setPointer(false);
        showError(dlg(), e);
        return;
    }
    // Starts empty on every bind, so the payment checks do not stay behind when the same grid goes
    // on to show order lines.
    grid::EditableTreeModel::Hooks hooks;
    if (tab == kProductTab)
        hooks.beforeCellUpdate = [this](const QModelIndex &row, const QString &key,
                                        const Variant &value) {
            return weightEdit(row, key, value);
        };
    // A payment passes four stages: each cell is checked as it is entered, the whole row is
    // checked again before writing, paymentWrite puts the write into a transaction with the order
    // locked, and paymentSums shows the new totals.
    if (tab == kPaymentTab || tab == kCreditTab) {
        hooks.beforeCellUpdate = [this](const QModelIndex &row, const QString &key,
                                        const Variant &value) {
            return paymentCellCheck(row, key, value);
        };
        hooks.beforeRowUpdate = [this](const QModelIndex &row) { paymentRowWrite(row); };
        hooks.rowWrite = [this](const QModelIndex &row, const std::function<bool()> &write) {
            return paymentWrite(row, write);
        };
        hooks.afterRowUpdate = [this](const QModelIndex &) { paymentSums(); };
    }
    // The form's data filter: money in the currency form, dates as mm/dd/yyyy, weights whole.
    hooks.shownText = [](const grid::BandColumn &column, const Variant &value,
                         const QString &text) {
        QString shown = text;
        if (column.currency && value.isNumeric())
            shown = text::dollars(value.toDouble());
        // Flags leave here, before the tests on the column name, so a flag whose name contains
        // DATE or WEIGHT is not turned into a date or a number.
        if (column.flag || column.kind == Recordset::FieldKind::Boolean)
            return shown;
        const QString key = column.key.toUpper();
        // A column counts as a date by its type or by its name. The validity test keeps the
        // original text when a column with such a name holds something that is not a date.
        if (column.kind == Recordset::FieldKind::Date || key.contains(QLatin1String("DATE"))) {
            const QDateTime d = value.toDate();
            if (d.isValid())
                shown = text::paddedDate(d);
        }
        // Only the shown text is rounded: 12.6 reads as 13, while the value in the grid stays
        // 12.6.
        if (key.contains(QLatin1String("WEIGHT")) && value.isNumeric())
            shown = text::groupedNumber(std::round(value.toDouble()), 0);
        return shown;
    };
    g.setHooks(hooks);
    const grid::GridLayout layout = grid::GridLayout::load(layoutFile(tab));
    // A layout may have been saved with other bands or columns. Bands beyond either count and keys
    // the grid does not know are skipped, and a width of 0 leaves the present width alone.
    for (int band = 0; band < layout.bands.size() && band < g.bandCount(); ++band)
        for (const grid::GridLayout::Column &c : layout.bands[band].columns) {
            if (g.columnIndex(band, c.key) < 0)
                continue;
            if (c.width > 0)
                g.setColumnWidth(band, c.key, c.width);
            g.setColumnHidden(band, c.key, c.hidden);
        }
    // Key columns stay hidden whatever a layout says.
    for (int c = 0; c < g.columnCount(0); ++c) {
        const QString key = g.columnKey(0, c);
        // The test looks at the last two letters in either case, so a new column whose name ends
        // that way is hidden as well.
        if (key.right(2).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            g.setColumnHidden(0, key, true);
    }
    // On the line tabs everything is read-only except Weight on the product tab, and weightEdit
    // then decides which rows take a new weight. MixedProduct is hidden but must stay in the
    // source, because that decision reads it.
    if (tab >= kProductTab && tab <= kGrantsMiscTab) {
        for (int c = 0; c < g.columnCount(0); ++c) {
            const QString key = g.columnKey(0, c);
            g.setColumnLocked(0, key, tab != kProductTab || key != QLatin1String("Weight"));
        }
        if (tab == kProductTab)
            g.setColumnHidden(0, QStringLiteral("MixedProduct"), true);
    } else {
        for (const char *hidden : {"GLARAcct", "CreditRecord", "PostedAmount", "DepositRef"})
            g.setColumnHidden(0, QString::fromLatin1(hidden), true);
        // The account column is shown on the credit tab only. This also comes after the layout, so
        // a saved layout cannot bring it back on the payment tab.
        g.setColumnHidden(0, QStringLiteral("GL Account"), tab == kPaymentTab);
        g.setColumnLocked(0, QStringLiteral("PostedAmount"), true);
        // With the ledger in use a credit's account is chosen from the ledger's accounts.
        if (tab == kCreditTab && on(QStringLiteral("ZARNGLInuse"))) {
            QString name;
            grid::ValueList accounts;
            try {
                // The call also fills in the name of the list, so name has no use before it
                // returns.
                for (const auto &[value, text] : gl::ledgerValueList(conn(), name))
                    accounts.items.append({value, text});
                // The old list under this name is dropped first, so opening the tab again replaces
                // the accounts instead of relying on what an earlier bind left.
                g.removeValueList(name);
                g.setValueList(name, accounts);
                g.setColumnValueList(0, QStringLiteral("GL Account"), name);
            } catch (const DataServerError &e) {
                // A failed load is reported but does not stop the bind: the credits still appear,
                // with the account column lacking its list.
                showError(dlg(), e, Dialogs::Icon::Critical, QStringLiteral("Load_GLAccounts"));
            }
        }
    }
    // Set last, once hooks and locks are in place, because this flag opens the grid to the other
    // commands.
    m_gridShown = true;
    setPointer(false);
}

// ---------------------------------------------------------------------------------- lines grid

bool OrderLogic::signedOrder()
{
    // True means the caller may go on: there is no open order, it is unsigned, or the user agreed
    // to continue.
    if (!m_h.rstOrder.isOpen() || m_h.rstOrder.eof()
        || m_h.rstOrder.Fields(QStringLiteral("SignedForDate")).isNull())
        return true;
    if (dlg().askYesNo(
            QStringLiteral("This order has been Signed by the Agency. Do you want to continue?")))
        return true;
    // Declining closes the whole form, so callers must return at once on false and leave the grid
    // alone.
    closeForm();
    return false;
}

// Tells whether lines or misc charges may be changed now, and shows the reason when they may not.
// The grant tabs pass without a test. If the settings cannot be read the change is refused, since
// the period is then unknown.
bool OrderLogic::changeGuard(bool adding)
{
    if (m_tab != kProductTab && m_tab != kMiscChargeTab)
        return true;
    // The settings as they stand, not as they stood when the order was opened.
    common::SaveSettings fb(
        {QStringLiteral("AllowPostConfirmOrderChange"), QStringLiteral("TransCloseDate")});
    try {
        fb.read(conn());
    } catch (const DataServerError &e) {
        showError(dlg(), e);
        return false;
    }
    const bool pickedUp = m_h.rstOrder.Fields(QStringLiteral("PickedUp")).toBool();
    if (!fb.on(QStringLiteral("AllowPostConfirmOrderChange")) && pickedUp)
        return refuse(QStringLiteral("You cannot make changes to a confirmed order!"), {},
                      Dialogs::Icon::Warning);
    const QDateTime close = fb.date(QStringLiteral("TransCloseDate"));
    const Variant pickup = m_h.rstOrder.Fields(QStringLiteral("PickUpDate"));
    // A pickup on the close date itself is refused too, as the comparison includes it. The
    // override lifts this test only; the tests for confirmed orders and credit memos still apply.
    if (!m_s.transDatesOverride && close.isValid() && !pickup.isNull() && pickup.toDate() <= close)
        return refuse(adding ? QStringLiteral("Pickup date is less than Close date. You cannot "
                                              "make changes!")
                             : QStringLiteral("Pickup date is less than Transaction Close Date. "
                                              "You cannot make changes!"),
                      {}, Dialogs::Icon::Warning);
    // Reached with a confirmed order only when changes after confirmation are allowed, and a
    // credit memo is refused even then.
    if (m_h.rstOrder.Fields(QStringLiteral("OrderType")).toString() == QLatin1String("CreditMemo")
        && pickedUp)
        return refuse(QStringLiteral("You cannot make changes to a confirmed Credit Memo!"), {},
                      Dialogs::Icon::Warning);
    return true;
}

// Brings the form in line after a line window closes or a payment is taken. It also ends the
// hourglass that openLineWindow starts and leaves running, so every path that opens such a window
// must end here.
void OrderLogic::afterLinesChanged()
{
    try {
        m_grid->requery();
        const long id = orderID();
        const bool lines = Q::lineCount(conn(), id) > 0;
        const bool misc = Q::miscCount(conn(), id) > 0;
        // Once the order has lines or charges, its warehouse and agency can no longer be switched.
        // Nothing here enables the boxes again when the last line goes.
        if ((m_tab == kProductTab && lines) || (m_tab == kMiscChargeTab && misc)) {
            m_h.cmbFields[kWarehouse].enabled = false;
            m_h.cmbFields[kAgency].enabled = false;
        }
        // The order is read again before the totals are shown, since the line window may have
        // changed it in the database.
        m_h.rstOrder = Q::order(conn(), id);
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
    ShowOrderTotals();
    setPointer(false);
}

// Adds a row of the kind the current tab shows. Payments branch off first and skip the tests for
// lines, because addPayment makes its own under the order's lock.
void OrderLogic::gridAdd()
{
    if (!m_gridShown || !addAvailable())
        return;
    if (m_tab == kPaymentTab || m_tab == kCreditTab) {
        addPayment();
        return;
    }
    if (m_h.rstOrder.Fields(QStringLiteral("Void")).toBool()) {
        refuse(QStringLiteral("Order is VOID!"), {}, Dialogs::Icon::Warning);
        return;
    }
    // Suspension only warns here and the user can still go on, unlike in SSTab1_Click, where a
    // suspended agency keeps the first line from starting by itself.
    if (m_h.rstAgency.isOpen() && !m_h.rstAgency.eof()
        && m_h.rstAgency.Fields(QStringLiteral("Suspended")).toBool())
        dlg().inform(QStringLiteral("Warning : Agency is Suspended!"), {},
                     Dialogs::Icon::Information);
    // The tests run from left to right and stop at the first refusal. The order is saved first
    // because the line window is opened with its id, and signedOrder may close the form, after
    // which nothing else may run.
    if (!SaveOrder() || !signedOrder() || !changeGuard(true))
        return;
    // An order's first product line takes the hand bill box away.
    if (openLineWindow(QModelIndex()) && Q::lineCount(conn(), orderID()) > 0)
        m_h.chkEnabled[kHandBill] = false;
    afterLinesChanged();
}

// Opens the window that belongs to the tab, for the given row or, with an invalid index, for a new
// record. Only the product window's result is passed on; the others return false, so gridAdd takes
// away the hand bill box for product lines alone.
bool OrderLogic::openLineWindow(const QModelIndex &row)
{
    setPointer(true);
    OpenRequest request;
    request.pass.insert(QStringLiteral("PassSelectedOrder"), qlonglong(orderID()));
    if (m_tab == kProductTab) {
        request.selected = row.isValid() ? m_grid->value(row, QStringLiteral("OrderDetID"))
                                         : Variant(QStringLiteral("NewOrderDet"));
        request.pass.insert(QStringLiteral("PassSelectedWarehouse"),
                            m_h.cmbFields[kWarehouse].bound.toString());
        return openModal(QStringLiteral("frmOrderDet"), request);
    }
    // The grant window gets the kind of grant and the order but no row, so it opens the same way
    // from a row as from the add button.
    if (m_tab != kMiscChargeTab) {
        request.pass.insert(QStringLiteral("PassType"), m_tab == kGrantsProductTab
                                                            ? QStringLiteral("OrderDet")
                                                            : QStringLiteral("OrderMisc"));
        openModal(QStringLiteral("frmOrderGrant"), request);
        return false;
    }
    request.selected = row.isValid() ? m_grid->value(row, QStringLiteral("OrderMiscID"))
                                     : Variant(QStringLiteral("NewOrderMisc"));
    // The misc charges window heads itself with the order's agency, reference and status.
    const bool agency = m_h.rstAgency.isOpen() && !m_h.rstAgency.eof();
    request.pass.insert(QStringLiteral("AgencyRef"),
                        agency ? m_h.rstAgency.Fields(QStringLiteral("AgencyRef")).toString()
                               : QString());
    request.pass.insert(QStringLiteral("AgencyName"),
                        agency ? m_h.rstAgency.Fields(QStringLiteral("AgencyName")).toString()
                               : QString());
    request.pass.insert(QStringLiteral("OrderRef"), m_h.strOrderRef);
    request.pass.insert(QStringLiteral("OrderStatus"), m_h.Label2);
    openModal(QStringLiteral("frmOrderMisc"), request);
    return false;
}

// Payments and credits are edited in the grid itself, so only the line, charge and grant tabs open
// a window for a row.
void OrderLogic::gridOpenRow(const QModelIndex &row)
{
    if (!row.isValid() || m_tab < kProductTab || m_tab > kGrantsMiscTab)
        return;
    if (!signedOrder() || !changeGuard(false))
        return;
    openLineWindow(row);
    afterLinesChanged();
}

// Handles a typed weight completely by itself and returns false on every path, so the grid does
// not store the value. A valid change is written here together with its stock and sums, and the
// grid then reads the line again. Only the Weight of a mixed product on an unconfirmed order gets
// that far.
bool OrderLogic::weightEdit(const QModelIndex &row, const QString &key, const Variant &value)
{
    if (key != QLatin1String("Weight"))
        return false;
    const grid::EditableTreeModel &g = *m_grid;
    if (!g.value(row, QStringLiteral("MixedProduct")).toBool())
        return false;
    if (!m_h.varConfirmedDate.isNull() && !m_h.varConfirmedDate.isEmpty())
        return false;
    m_h.booWeightChanged = false;
    // Text that is not a number, or a weight under 1 such as 0.5, is dropped without a message and
    // the line keeps its old weight.
    const std::optional<double> typed = numbers::weight(value.toString(), numbers::Sign::Any);
    if (!typed || *typed < 1)
        return false;
    const double weight = *typed;
    const long id = orderID();
    const long lineID = long(g.value(row, QStringLiteral("OrderDetID")).toLong());
    const long productID = long(g.value(row, QStringLiteral("ProductID")).toLong());
    const long categoryID = long(g.value(row, QStringLiteral("ProductCatID")).toLong());
    const long warehouseID = long(g.value(row, QStringLiteral("WarehouseID")).toLong());
    const long quantity = long(g.value(row, QStringLiteral("Quantity")).toLong());
    // The stored weight, not the typed one, is the base for the comparison below and for the
    // change that is recorded.
    const double before = g.storedValue(row, QStringLiteral("Weight")).toDouble();
    try {
        const double available = common::Get_AvailableWeight(
            m_s.common, warehouseID, productID, categoryID, id, QStringLiteral("Update"));
        if (weight > available + 0.000001) {
            dlg().inform(QStringLiteral("You cannot order more than is available!"), {},
                         Dialogs::Icon::Warning);
            return false;
        }
        // Typing the same weight again writes nothing, and the margin keeps noise in the doubles
        // from passing as a change.
        if (std::abs(weight - before) > 0.000001) {
            const bool pickedComplete =
                !m_h.rstOrder.Fields(QStringLiteral("PickedCompleteDate")).isNull();
            // Stock is committed at once when pick locations are not in use, or when they are and
            // picking is already complete. With pick locations in use and picking still open, only
            // the line's sums are updated.
            const bool commitNow = !on(QStringLiteral("UsePickLocations")) || pickedComplete;
            const QString user = m_s.common.userName;
            // The audit row, the stock and the line's weight go together or not at all.
            const bool done = perform(conn(), [&] {
                Q::changeLineWeight(conn(), {id, productID, categoryID, lineID, user, now(),
                                             quantity, before, weight});
                if (!commitNow) {
                    // Stock follows at picking; the line's sums follow the new weight now.
                    data().Update_Sum_OrderDet(id, lineID);
                } else {
                    // Fresh copies made inside the function, so if perform runs it again the
                    // commit starts from the typed weight and the line's quantity, not from values
                    // an earlier run left behind.
                    long qty = quantity;
                    double w = weight;
                    if (!data().MixedProductCommit(lineID, QStringLiteral("**AOC**"),
                                                   QStringLiteral("Change order weight only"), user,
                                                   qty, w))
                        return false;
                    data().Update_Sum_OrderDet(id, lineID);
                }
                return true;
            });
            if (!done)
                return false;
            // Queued because this code runs inside the grid's own cell update, and a requery now
            // would replace the rows under it. With the grid as context, the call is dropped if
            // the grid is gone by then.
            QMetaObject::invokeMethod(
                m_grid.get(), [this] { afterLinesChanged(); }, Qt::QueuedConnection);
        }
        ShowOrderTotals();
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
    // The line was written here; the grid reads it again.
    return false;
}

void OrderLogic::gridRightClick()
{
    if (!SaveOrder())
        return;
    const QModelIndex row = m_grid->activeRow();
    // The charge menu gets the order and the charge, the receipt menu the payment and 0. The
    // callback is optional, and without it a right click only saves the order.
    if (m_tab == kMiscChargeTab && row.isValid() && m_s.popUpMenu)
        m_s.popUpMenu(QStringLiteral("AOrderMisc"), orderID(),
                      long(m_grid->value(row, QStringLiteral("OrderMiscID")).toLong()));
    if ((m_tab == kPaymentTab || m_tab == kCreditTab) && row.isValid() && m_s.popUpMenu)
        m_s.popUpMenu(QStringLiteral("CashReceiptPrint"),
                      long(m_grid->value(row, QStringLiteral("PaymentID")).toLong()), 0);
}

// ---------------------------------------------------------------------------------- payments

void OrderLogic::addPayment()
{
    // Pays the whole balance with one new row, as cash or as a credit depending on the tab. The
    // balance is tested before any prompt, again after credits were offered, and a last time under
    // the lock, which is the amount written.
    const long id = orderID();
    if (id == 0)
        return;
    try {
        double due = Q::balanceDue(conn(), id, true);
        // Less than half a cent counts as paid, so a balance of 0.003 left over from double
        // arithmetic does not become a payment.
        if (due <= 0.004) {
            // Nothing to pay: no row of nothing.
            refuse(QStringLiteral("WARNING: There is no balance due!"), {},
                   Dialogs::Icon::Information);
            return;
        }
        const QString prompt =
            m_h.rstFoodBank.Fields(QStringLiteral("CreditApplyPrompt")).toString();
        if (prompt != QLatin1String("0") && m_s.applyCredits) {
            // True means the credits step has dealt with the request and no payment is added.
            // Otherwise the balance is read again, since part of it may have been covered
            // meanwhile.
            if (m_s.applyCredits(id)) {
                afterLinesChanged();
                return;
            }
            due = Q::balanceDue(conn(), id, true);
            if (due <= 0.004) {
                afterLinesChanged();
                return;
            }
        }
        const bool credit = m_tab == kCreditTab;
        const QDateTime t = now();
        // A payment's deposit reference is an asterisk, the date as eight digits with the month
        // first, a hyphen and the warehouse reference. Credits carry the fixed word instead.
        const QString deposit = credit
                                    ? QStringLiteral("CREDIT")
                                    : QStringLiteral("*") + t.toString(QStringLiteral("MMddyyyy"))
                                          + QLatin1Char('-') + Q::warehouseRef(conn(), id);
        const QString user = m_s.common.userName;
        // The balance paid is the one under the order's lock: a payment taken meanwhile on
        // another workstation is not paid again.
        const QString refusal = perform(conn(), [&]() -> QString {
            // A returned text means refused, an empty one means done. Both refusals come before
            // the insert, so nothing has been written when they leave.
            if (QString refused = paymentRefusal(data().LockOrderForWrite(id)); !refused.isEmpty())
                return refused;
            const double owed = Q::balanceDue(conn(), id, true);
            if (owed <= 0.004)
                return QStringLiteral("WARNING: There is no balance due!");
            Q::insertPayment(conn(), {id, naiveDateTime(t.date()),
                                      credit ? QStringLiteral("CREDIT") : QStringLiteral("Cash"),
                                      credit ? QString() : m_h.cmbFields[kWarehouse].tag, owed,
                                      deposit, m_h.strGLARAcct, credit ? 1 : 0, user, t});
            // Runs after the insert and in the same transaction, so the sums include the new row
            // and are stored with it or not at all.
            data().Update_Sum_Payment(id);
            return {};
        });
        if (!refusal.isEmpty())
            refuse(refusal, {}, Dialogs::Icon::Warning);
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
    afterLinesChanged();
}

// Compares the locked order with the one this window holds and returns the reason to refuse, or an
// empty text. It needs the row from LockOrderForWrite: an unlocked row could change between this
// test and the write.
QString OrderLogic::paymentRefusal(const Recordset &locked) const
{
    if (locked.eof())
        return QStringLiteral("This order is no longer on file; the payment was not saved.");
    const auto flag = [](const Variant &v) { return !v.isNull() && v.toLong() != 0; };
    if (flag(locked.Fields(QStringLiteral("Void"))))
        return QStringLiteral("This order was voided on another workstation; the payment was not "
                              "saved.");
    if (locked.Fields(QStringLiteral("AgencyID")).toLong()
        != m_h.rstOrder.Fields(QStringLiteral("AgencyID")).toLong())
        return QStringLiteral("This order was moved to another agency on another workstation; "
                              "the payment was not saved. Close the order and open it again.");
    // Only a confirmation made since this window read the order refuses the payment. An order that
    // was already confirmed then still takes payments.
    if (flag(locked.Fields(QStringLiteral("PickedUp")))
        && !flag(m_h.rstOrder.Fields(QStringLiteral("PickedUp"))))
        return QStringLiteral("This order was confirmed on another workstation; the payment was "
                              "not saved. Close the order and open it again to take it.");
    return {};
}

// Wraps the grid's write of a payment row in a transaction: lock and test the order, hold the
// period settings, write the row, then update the sums. False tells the grid that the row was not
// written.
bool OrderLogic::paymentWrite(const QModelIndex &row, const std::function<bool()> &write)
{
    // The grid's own refusal of the row (a value the table does not take): its message stands.
    struct RowRefused
    {
        QString text;
    };
    const long id = orderID();
    QString refusal;
    try {
        refusal = perform(conn(), [&]() -> QString {
            if (QString refused = paymentRefusal(data().LockOrderForWrite(id)); !refused.isEmpty())
                return refused;
            // Uses the settings paymentRowWrite has just read, so the row is written under the
            // same period it was tested against. A change in between arrives as SettingsChanged
            // below.
            m_rowSettings.hold(conn());
            if (!write()) {
                // A retryable error is thrown as 40001, the standard code for a serialization
                // failure, so that perform can treat it as one. Any other refusal of the row
                // leaves as RowRefused, which abandons the transaction and keeps the grid's own
                // message for the user.
                if (m_grid->lastErrorKind() == ErrorKind::Retryable)
                    throw DataServerError(0, QStringLiteral("frmOrder"), m_grid->lastError(),
                                          QStringLiteral("40001"));
                throw RowRefused{m_grid->lastError()};
            }
            data().Update_Sum_Payment(id);
            return {};
        });
    } catch (const RowRefused &r) {
        dlg().inform(r.text, {}, Dialogs::Icon::Warning);
        return false;
    } catch (const common::SettingsChanged &changed) {
        dlg().inform(changed.text, {}, Dialogs::Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        showError(dlg(), e);
        return false;
    }
    if (refusal.isEmpty())
        return true;
    dlg().inform(refusal, {}, Dialogs::Icon::Warning);
    // The typed row goes back to what is stored. The window keeps the order as it opened it, so
    // it goes on refusing until the order is opened again.
    QMetaObject::invokeMethod(
        m_grid.get(),
        [this, r = QPersistentModelIndex(row)] {
            // The call runs later, when the row may be gone. The persistent index follows the row
            // if it moves and turns invalid if it is removed.
            if (r.isValid())
                m_grid->cancelRowUpdate(r);
        },
        Qt::QueuedConnection);
    return false;
}

// Tests a changed date against the open period, both the stored date and the typed one. Both
// bounds are excluded: with a close on day 10 and an end on day 20, days 11 to 19 pass. A bound
// that is not set is not tested, and neither is the stored date of a row that has none yet.
bool OrderLogic::paymentDateAllowed(const common::SaveSettings &fb, const Variant &old,
                                    const QDateTime &typed)
{
    if (m_s.transDatesOverride)
        return true;
    const QDateTime close = fb.date(QStringLiteral("TransCloseDate"));
    const QDateTime end = fb.date(QStringLiteral("TransEndDate"));
    if (!old.isNull() && !old.isEmpty() && close.isValid() && old.toDate() <= close) {
        dlg().inform(QStringLiteral("Date connot be changed on an older record."), {},
                     Dialogs::Icon::None);
        return false;
    }
    if (close.isValid() && typed <= close) {
        dlg().inform(QStringLiteral("Date is less than Close date. Date can not be changed!"), {},
                     Dialogs::Icon::Warning);
        return false;
    }
    if (end.isValid() && typed >= end) {
        dlg().inform(QStringLiteral("Date is greater than Period End date. Date can not be "
                                    "changed!"),
                     {}, Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

// Decides whether the grid takes a typed value; false rejects it. Dates are tested against the
// period, amounts and discounts against zero, and other columns pass untested.
bool OrderLogic::paymentCellCheck(const QModelIndex &row, const QString &key, const Variant &value)
{
    if (isDateColumn(key)) {
        const QDateTime d = value.toDate();
        if (!d.isValid())
            return false;
        // Read for each typed date, so a period closed since the tab was opened already counts. If
        // the read fails the date is rejected.
        common::SaveSettings fb(kPeriodColumns);
        try {
            fb.read(conn());
        } catch (const DataServerError &e) {
            showError(dlg(), e);
            return false;
        }
        return paymentDateAllowed(fb, m_grid->storedValue(row, key), d);
    }
    if (key == QLatin1String("Amount") || key == QLatin1String("Discount")) {
        const std::optional<double> typed =
            numbers::money(value.toString(), numbers::Sign::NotNegative);
        if (!typed)
            return false;
        const double v = *typed;
        // Rounds to whole cents: 12.346 becomes 1234.6, then 1235, then 12.35.
        const double rounded = std::round(v * 100.0) / 100.0;
        const double other =
            m_grid
                ->value(row, key == QLatin1String("Amount") ? QStringLiteral("Discount")
                                                            : QStringLiteral("Amount"))
                .toDouble();
        // Amount and discount are tested together, so an amount of 0 is accepted beside a discount
        // of 5, while 0 beside 0 is not.
        if (rounded + other <= 0) {
            dlg().inform(QStringLiteral("The payment must be greater than 0!"), {},
                         Dialogs::Icon::Warning);
            return false;
        }
        // Rounded to cents: the grid stores the rounded value in place of the typed one.
        if (std::abs(rounded - v) > 0.0000001) {
            // Queued because the grid stores the typed value only after this check returns, and a
            // value set now would be overwritten by it. Should the later set come through this
            // check again, the value is already rounded and no further call follows.
            QMetaObject::invokeMethod(
                m_grid.get(),
                [this, key, rounded, r = QPersistentModelIndex(row)] {
                    if (r.isValid())
                        m_grid->setValue(r, key, Variant::currency(rounded));
                },
                Qt::QueuedConnection);
        }
        return true;
    }
    return true;
}

// Last test before a payment row is written. It repeats the period test because time may have
// passed since the cell was typed, and it keeps the settings in m_rowSettings for paymentWrite to
// hold. Any refusal cancels the row, which puts the stored values back.
void OrderLogic::paymentRowWrite(const QModelIndex &row)
{
    // The period as it stands now; the write holds it.
    m_rowSettings = common::SaveSettings(kPeriodColumns);
    try {
        m_rowSettings.read(conn());
    } catch (const DataServerError &e) {
        showError(dlg(), e);
        m_grid->cancelRowUpdate(row);
        return;
    }
    const QDateTime close = m_rowSettings.date(QStringLiteral("TransCloseDate"));
    const QString dateKey =
        m_tab == kCreditTab ? QStringLiteral("Credit Date") : QStringLiteral("PayDate");
    // The stored date decides whether the row belongs to a closed period. The typed one would let
    // a closed payment be changed by giving it a later date. A new row has no stored date and
    // passes.
    const Variant date = m_grid->storedValue(row, dateKey);
    if (!m_s.transDatesOverride && close.isValid() && !date.isNull() && !date.isEmpty()
        && date.toDate() <= close) {
        dlg().inform(QStringLiteral("You can not change an item prior to closing date!"),
                     QStringLiteral("Item Closed"), Dialogs::Icon::Warning);
        m_grid->cancelRowUpdate(row);
        return;
    }
    // A date typed while the period stood elsewhere is tested again by the period as it is.
    const Variant typed = m_grid->value(row, dateKey);
    // An unchanged date is not tested again, so editing only the amount of a payment does not run
    // into the period's end date.
    if (typed.toDate().isValid() && !(typed == date)
        && !paymentDateAllowed(m_rowSettings, date, typed.toDate())) {
        m_grid->cancelRowUpdate(row);
        return;
    }
    // The user and time are stamped only while the user is empty, so a later edit by somebody else
    // keeps the first name.
    if (m_grid->value(row, QStringLiteral("UserID")).toString().isEmpty()) {
        m_grid->setValue(row, QStringLiteral("UserID"), Variant(m_s.common.userName));
        m_grid->setValue(row, QStringLiteral("SysDateID"), Variant(now()));
    }
}

void OrderLogic::paymentSums()
{
    // The sums were written with the row, under the order's lock.
    try {
        // The fresh row also becomes the one paymentRefusal compares the locked order with at the
        // next write.
        m_h.rstOrder = Q::order(conn(), orderID());
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
    ShowOrderTotals();
}

// Offers a discount when its key is pressed in the Discount cell of the payment tab, and fills in
// both amounts. With 100 due and a discount of 2, the row gets 2.00 as discount and 98.00 as
// amount.
void OrderLogic::paymentDiscountKey()
{
    if (m_tab != kPaymentTab || !m_gridShown)
        return;
    const QModelIndex row = m_grid->activeRow();
    if (!row.isValid() || m_grid->activeColumn() != QLatin1String("Discount"))
        return;
    if (!dlg().askYesNo(QStringLiteral("Do you want to Apply a Discount?")))
        return;
    try {
        const long id = orderID();
        const double due = Q::balanceDue(conn(), id, false);
        // A discount never pays more than is due.
        const double discount = std::min(Q::calcDiscount(conn(), id), std::max(0.0, due));
        m_grid->setValue(row, QStringLiteral("Discount"), Variant::currency(discount));
        m_grid->setValue(row, QStringLiteral("Amount"),
                         Variant::currency(std::round((due - discount) * 100.0) / 100.0));
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
}

} // namespace quiv::desk::orders
