#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/SaveSettings.h"
#include "desk/common/Services.h"
#include "desk/orders/order/OrderHeader.h"
#include "desk/orders/order/OrderLock.h"
#include "desk/orders/order/OrderQueries.h"
#include "desk/shell/FormRegistry.h"
#include "platform/dialogs/Dialogs.h"

#include <QDateTime>
#include <QModelIndex>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <utility>

namespace quiv {
class clsDataServer;
class PgConnection;
namespace grid {
class EditableTreeModel;
}
} // namespace quiv

namespace quiv::desk::orders {

// "Order Entry" without its widgets: one agency order or credit memo at a time under its record
// lock: display, workflow status, checks and save, agency information, totals, and the tabs with
// the lines and the payments grids. What it holds of the order is its OrderHeader, shown through
// header() and changed only by the events and commands below.
class OrderLogic : public common::EntryLogic
{
public:
    static constexpr int kTexts = kOrderTexts;
    static constexpr int kCombos = kOrderCombos;
    static constexpr int kChecks = kOrderChecks;
    static constexpr int kDates = kOrderDates;
    static constexpr int kCommands = OrderHeader::kCommands;
    static constexpr int kTabs = 8;
    static const std::array<const char *, kCommands> kCommandCaptions;
    static const std::array<const char *, kTabs> kTabCaptions;

    struct Services
    {
        common::Services common;
        // gTransDatesOverride: the user may work outside the transaction period.
        bool transDatesOverride = false;
        // The clock; empty: the workstation's.
        std::function<QDateTime()> now;
        // Opens an entry window modally by name (frmOrderDet, frmOrderMisc, frmOrderGrant); true
        // when it was shown. Empty: nothing opens.
        std::function<bool(const QString &name, const OpenRequest &request)> openModal;
        // Whether a window is registered under the name. Empty: the form registry says.
        std::function<bool(const QString &name)> hasForm;
        // The shared pick list (PassName, PassSQL0): the chosen ReturnID, Empty when none.
        std::function<Variant(const QString &name, const QString &sql)> pickList;
        // The main window's context menu of a context for a record key and a detail key.
        std::function<void(const QString &context, long key, long detailKey)> popUpMenu;
        // The order workflow's command buttons 1 and 4 to 20: true when the order changed and
        // must be shown again. Empty while the workflow is not there (the buttons are greyed).
        std::function<bool(int index)> runCommand;
        // Whether the workflow offers a button at all (a button whose own window is missing);
        // empty: every button runCommand takes.
        std::function<bool(int index)> commandOffered;
        // Review of a web-portal order (ReviewOOLO): true when it passed. Empty: no automatic
        // review.
        std::function<bool(long orderID, bool commitProduct)> reviewOnline;
        // The order confirmation to the agency (SendOOLEmail).
        std::function<void(long orderID)> sendOnlineEmail;
        // The agency's credits applied to the order (ApplyCredits): true when the credit step
        // dealt with the balance. Empty: credits are not offered.
        std::function<bool(long orderID)> applyCredits;
    };

    using Combo = OrderHeader::Combo;

    explicit OrderLogic(Services services);
    ~OrderLogic();

    // ---- Entry-form protocol
    // The opener's request taken and the opening run: true when the form may be shown.
    bool open(const Variant &selected, int interopIndex = -1, int interopBand = -1);
    // What the last opening named, or the order a new one became when it was saved.
    const Variant &passSelected() const { return m_h.PassSelected; }
    // Form set-up: the combo lists, the reference lock, the relabelling.
    void Form_Load();
    // Opening: true when the form may be shown. A refused opening changes nothing of what the
    // form holds (the order on screen keeps its lock and its edits, PassSelected names it
    // again); an opening that names no order opens again the one the form holds, under its lock
    // as any order, and is refused when it holds none.
    bool Pop_frmForm();
    // The form is put away after a refused opening: it gives back the lock it holds and holds
    // no order any more, so nothing of it comes back blank or unlocked.
    void dropOrder();
    void AddNewOrder();
    // The New Order button's work without its save: the held lock given back, an empty order.
    void newOrder();
    void ShowOrder();
    void ShowOrderStatus();
    bool SaveOrder();
    void ShowOrderTotals();
    void ShowAgencyInfo(long agencyID);
    // The agency's AR balance and grant totals as they stand now (after grants were applied or
    // taken back), without the questions and warnings of choosing the agency.
    void ShowAgencyTotals();
    void Grant_Date(long orderID, const QDateTime &date);
    void DisableActions();
    void EnableActions();
    // Commands of the bar. True when the form is to be closed.
    bool cmdAction_Click(int index);
    bool commandAvailable(int index) const;
    // Why a greyed command is greyed, for its tooltip: the site's setting that leaves it out
    // and where it is set, a right the user lacks, or the order's state; empty when it is not
    // greyed or no reason is known.
    QString whyUnavailable(int index) const;

    // ---- What the workflow's frame calls
    long orderID() const;
    // Reads the order row again and shows it (after a command changed the order).
    void reload();
    // Closing the form: true when it may close (its lock given back).
    bool Form_Unload();
    void Form_Deactivate() override;
    bool saveEntry() override { return SaveOrder(); }
    const common::Services &entryServices() const override { return m_s.common; }

    // ---- What the form holds, and the commands of the workflow's frame
    const OrderHeader &header() const { return m_h; }
    // A new order not yet saved is on the form (or none at all).
    bool holdsNewOrder() const { return editMode == common::EditMode::AddNew || orderID() == 0; }
    bool addingOrder() const { return editMode == common::EditMode::AddNew; }
    // The window asks to be closed when the command has returned.
    void requestClose() { m_h.closeRequested = true; }
    // The close asked for, taken: true once for each request.
    bool takeCloseRequest() { return std::exchange(m_h.closeRequested, false); }
    // The control that wants the focus, taken: empty when none.
    QString takeFocusRequest() { return std::exchange(m_h.focusRequest, QString()); }
    // The tab the form asks for, taken: -1 when none.
    int takeTabRequest() { return std::exchange(m_h.tabRequest, -1); }
    void setChanged(bool changed) { booChanged = changed; }
    bool windowBusy() const { return m_h.lngWindowLocked != 0; }
    void clearBusy() { m_h.lngWindowLocked = 0; }
    void setCommandEnabled(int index, bool enabled);
    // The pickup date as a command sets it, without the edits a typed date makes.
    void setPickupDate(const QDateTime &value);
    void setPickupDateEnabled(bool enabled);
    void setStatusCaption(const QString &text) { m_h.Label2 = text; }
    void setClerk(const QString &text);

    // ---- Window and field events
    void Form_RightClick();
    void txtFields_Change(int index, const QString &text);
    void cmbFields_Click(int index, const Variant &key, const QString &text);
    void cmbFields_Change(int index, const QString &text);
    void cmbFields_LostFocus(int index);
    void cmbFields_PickList(int index);
    // The shared pick list's choice written back into a combo (ship via, pickup warehouse,
    // project) as its bound value; false when refused.
    bool pickListWrite(int index, const Variant &value);
    void dtpFields_Change(int index, const QDateTime &value);
    void chkFields_Click(int index, bool checked);

    // ---- Tabs and grids
    void SSTab1_Click(int previous, int tab);
    int currentTab() const { return m_tab; }
    // The grid of the tab shown; nullptr on the first two tabs.
    grid::EditableTreeModel *grid() { return m_gridShown ? m_grid.get() : nullptr; }
    grid::EditableTreeModel &gridModel() { return *m_grid; }
    bool gridIsPayments() const { return m_tab == kPaymentTab || m_tab == kCreditTab; }
    QString addCaption() const;
    bool addAvailable() const;
    // The add button under the grid.
    void gridAdd();
    // Double click or Enter on a row of the lines grid.
    void gridOpenRow(const QModelIndex &row);
    // The tab's line window, modal, on the grid's `row` or, for an invalid one, on a new line;
    // true when the order line window was shown.
    bool openLineWindow(const QModelIndex &row);
    // Right button released over the grid.
    void gridRightClick();
    // D in the discount cell of a payment.
    void paymentDiscountKey();
    // The open cell editor of the view is written (before rows are written).
    void setEditCommitter(std::function<void()> commit) { m_commitEdit = std::move(commit); }
    // The view shows the order's state as soon as a save, the status or the totals change it, so
    // that a command going on after them asks the clerk nothing about a form that is behind.
    void setShower(std::function<void()> show) { m_show = std::move(show); }
    void showNow()
    {
        if (m_show)
            m_show();
    }
    void commitGrid();
    QString layoutFile(int tab) const;
    // The user's layout of the grid of the tab shown (column widths and hidden columns).
    void saveLayout();
    // The form became the active window: the agency list is read again.
    void Form_Activate();

    const QList<OrderQueries::ListItem> &comboList(int index) const { return m_lists[index]; }

    // The next day after `today` on a weekday (1 Sunday .. 7 Saturday), at the time of day.
    static QDateTime nextPickupDay(const QDateTime &today, int pickupDay, const QTime &time);

private:
    // The agency's AR balance (from its row as read) and grant totals into their boxes.
    void showAgencyFigures(long agencyID, const Recordset &agency);
    void releaseEntryLock() override;
    Dialogs &dlg() const;
    clsDataServer &data() const;
    PgConnection &conn() const;
    QDateTime now() const;
    bool on(const QString &column) const { return OrderQueries::on(m_h.rstFoodBank, column); }
    bool permission(const QString &key, bool message) const;
    bool openModal(const QString &name, const OpenRequest &request) const;
    bool hasForm(const QString &name) const;
    void setPointer(bool busy) const { m_s.common.setPointer(busy); }
    void clearFields();
    void setCombo(int index, const Variant &key);
    void defaultShipVia();
    // The period test of one date of the save, by the settings as the save read them: true
    // when the save may go on; an override the user answered Yes to adds its note to
    // `overrides`, for the audit row the save writes with the order.
    bool periodCheck(const common::SaveSettings &settings, int date, const QString &what,
                     const Variant &stored, QStringList &overrides);
    bool refuse(const QString &text, const QString &focus, Dialogs::Icon icon);
    void warehouseChanged();
    void agencyChosen();
    // The pickup date, and the posting date unless the A/R posting takes the confirmed date, on
    // the agency's next pickup `day` at its `pickupTime`.
    void takeNextPickupDay(int day, const Variant &pickupTime);
    bool creditMemoReference();
    void statisticsReminder();
    void closeForm();
    bool handBill();
    void bindTab(int tab);
    bool changeGuard(bool adding);
    bool signedOrder();
    bool weightEdit(const QModelIndex &row, const QString &key, const Variant &value);
    bool paymentCellCheck(const QModelIndex &row, const QString &key, const Variant &value);
    // Whether a payment or credit row's date may go from `old` to `typed` by the period of
    // `settings`; false after the refusal was shown.
    bool paymentDateAllowed(const common::SaveSettings &settings, const Variant &old,
                            const QDateTime &typed);
    void paymentRowWrite(const QModelIndex &row);
    // The write of a payment row with the payments' sums, under the locks of the order and its
    // agency and against the order as it now stands; false when refused or failed (said).
    bool paymentWrite(const QModelIndex &row, const std::function<bool()> &write);
    // Why the order as locked takes no payment that the window took for it; empty when it does.
    QString paymentRefusal(const Recordset &locked) const;
    void paymentSums();
    void addPayment();
    void afterLinesChanged();

    Services m_s;
    OrderHeader m_h;
    std::array<QList<OrderQueries::ListItem>, kCombos> m_lists;
    std::unique_ptr<grid::EditableTreeModel> m_grid;
    // The period a payment or credit row was checked by before its write, held by the write.
    common::SaveSettings m_rowSettings;
    std::function<void()> m_commitEdit;
    std::function<void()> m_show;
    int m_tab = kGeneralTab;
    bool m_gridShown = false;
    bool m_loaded = false;
    bool m_referenceLocked = false;
    OrderLock m_lock;
    Variant m_openedAs;     // PassSelected of the last opening that showed something
    bool openOrder(const QString &selected);
    // The order, its agency and their rows are gone from the form.
    void forgetRecord();
    std::array<bool, kCommands> m_savedEnabled{};
};

} // namespace quiv::desk::orders
