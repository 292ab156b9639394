#pragma once

#include "desk/orders/workflow/OrderWorkflow.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace quiv::desk::orders {

// The order form's 21 command buttons (cmdAction 0 to 20) behind one click routine: the entry
// guard, the dispatch by index, the common error report and each button's work. The index
// numbers are an interface (context commands and picture buttons run buttons by index).
//
// The form is reached only through the hooks below; a button whose hook into another window is
// empty is not available() and does nothing.
class OrderCommands
{
public:
    // After the bar's shared ones (common::RecordCommand up to Search Grid).
    enum Button {
        PickList = 5,
        Invoice = 6,
        Confirm = 7,
        Schedule = 8,
        ApplyGrants = 9,
        ViewGrants = 10,
        Review = 11,
        EMailOrder = 12,
        Release = 13,
        ShipLabels = 14,
        PackingSlip = 15,
        Pick = 16,
        Combine = 17,
        PrintTags = 18,
        ViewPallets = 19,
        StagingTags = 20,
    };
    static constexpr int kButtons = 21;

    struct Services
    {
        OrderWorkflow::Services workflow;

        // ---- The order form (frmOrder)
        // The order on the form: its key (0 while never saved) and whether it was never saved
        // (edit mode "AddNew") or has no reference.
        std::function<long()> orderID;
        std::function<bool()> isNew;
        // SaveOrder: true when saved or nothing to save; false after the form said why.
        std::function<bool()> saveOrder;
        // ShowOrder: re-reads the order and refills the form (drops unsaved edits).
        std::function<void()> reloadOrder;
        std::function<void()> showStatus;
        std::function<void()> showTotals;
        // Unloads the form (its unload handling runs); hides it after a void.
        std::function<void()> closeForm;
        std::function<void()> hideForm;
        // AddNewOrder: the same form starts a new, unsaved order.
        std::function<void()> newOrder;
        // The changed flag and the busy flag (nonzero while a long action of the form runs;
        // clearing it also releases the main window's update lock).
        std::function<void(bool changed)> setChanged;
        std::function<bool()> busy;
        std::function<void()> clearBusy;
        // DisableActions / EnableActions.
        std::function<void(bool enabled)> enableActions;
        std::function<void(int index, bool enabled)> setButtonEnabled;
        // The pickup-date picker: its value, its day (the time stays), its day and time.
        std::function<QDateTime()> pickupDate;
        std::function<void(const QDate &)> setPickupDate;
        std::function<void(const QDateTime &)> setPickupDateTime;
        std::function<void(bool enabled)> setPickupDateEnabled;
        std::function<bool()> pickupDateEnabled;
        // The status caption ("Credit Memo ..." for a credit memo) and the Clerk box.
        std::function<QString()> statusCaption;
        std::function<void(const QString &)> setStatusCaption;
        std::function<void(const QString &)> setClerk;

        // ---- Other windows and routines (empty while they are not there)
        // The general order lists (list key).
        std::function<void(const QString &listKey)> orderLists;
        // E-mails the order to the agency (it reports its own outcome).
        std::function<void(long orderID)> sendOrderEmail;
        // Applies the agency's grants to the order (line 0: every line); true when done.
        std::function<bool(long orderID, long agencyID, long orderDetID)> allocateGrants;
        // The grants of the agency.
        std::function<void(long agencyID)> showGrantList;
        // The schedule window, modal; returns the pickup date and time it leaves (the one given
        // when nothing was booked).
        std::function<QDateTime(long agencyID, long orderID, const QDateTime &shown)> schedule;
    };

    explicit OrderCommands(Services services);

    // The click routine of the button array.
    void run(int index);
    // False while the button needs a window or routine that is not there: grey it.
    bool available(int index) const;

    OrderWorkflow &workflow() { return m_wf; }

private:
    void dispatch(int index);
    bool save();
    // Saves the order and gives back its record lock; false when the save refused.
    bool saveAndUnlock();
    // Saves the order, then checks the user's right to the command; false when either refused.
    bool savedAndPermitted(const QString &right);
    long key() const;
    Recordset order();

    void voidOrder();
    void pickList();
    void invoice();
    void confirm();
    void schedule();
    void applyGrants();
    void review();
    void release();
    void pick();
    void printTags();
    void viewPallets();
    void stagingTags();
    void shipLabels();

    Services m_s;
    OrderWorkflow m_wf;
};

} // namespace quiv::desk::orders
