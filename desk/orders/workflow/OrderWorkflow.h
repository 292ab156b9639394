#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/Services.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace quiv {
class PgConnection;
}

namespace quiv::desk::orders {

// The order routines behind the order form's command buttons: the stock guards, confirming,
// voiding, picking, combining and the shipping case labels. Each refuses with a notice before it
// writes anything; what it writes is one transaction, so a failure leaves nothing half done.
// Questions are asked before the transaction starts, never while it is open.
class OrderWorkflow
{
public:
    struct Services
    {
        common::Services common;
        // The signed-in user's right to work in a closed period (gTransDatesOverride).
        bool transDatesOverride = false;
        // Right check with its refusal message; empty: the permission catalogue.
        std::function<bool(const QString &key)> checkPermission;
        // Runs an order report "Print with Dialog"; empty: the report component.
        std::function<bool(const QString &reportFile, const QString &formula, int copies)>
            runReport;
        // The review of an order against limits and stock (commit stock, skip limits, storage
        // type); empty while that review is not there: the Review button is greyed and a pick
        // that commits stock at pick time is refused.
        std::function<bool(long orderID, bool commitProduct, bool skipLimits,
                           const QString &storage)>
            reviewOrder;
        // Gives back what one order line holds of the agency's limits (Alloc_Limit_Remove and
        // more, of the order line form); empty: the stored procedure alone.
        std::function<void(long orderDetID)> releaseLineLimits;
        // The shared pick list over a statement whose first column is ReturnID; returns the key
        // chosen, 0 for none. Empty: a single candidate only.
        std::function<long(const QString &name, const QString &sql)> pickList;
        // The clock; empty: the workstation's.
        std::function<QDateTime()> now;
        // The settings row of a run over many orders, read once at its start; empty: each
        // routine reads it afresh.
        std::optional<Recordset> settingsRow;
    };

    explicit OrderWorkflow(Services services);

    // ---- Stock guards
    // True when a physical count is in progress in the order's warehouse and the settings do
    // not allow picking and confirming during it. Raises when the order does not exist.
    bool CheckPhysicalInventory(long orderID);
    // True when the pick locations hold enough free stock for every checked line (positive
    // quantity, no committed stock, not a food box; only the storage type when one is given).
    bool Check_For_Bulk(long orderID, const QString &action, const QString &storage);

    // ---- Confirming
    // Confirms an order (picked up or delivered). True when this call confirmed it; an order
    // confirmed meanwhile by someone else is refused, so an order is confirmed once.
    bool ConfirmAnOrder(long agencyID, long orderID, const QDate &pickupDay);

    // ---- Confirming many orders (a batch run), as ConfirmAnOrder confirms each
    // ConfirmAnOrder's checks of many orders in one round trip: a row each, in the order given,
    // with also the order's AgencyID, PickUpDate, PickedUp, Confirmed (picked up and given a
    // confirmation date) and OnItsOwn (to go through ConfirmAnOrder alone: a credit memo, or
    // lines without a pickup date). An unknown order's row has a null OrderID.
    Recordset confirmationChecks(const QList<qint64> &orderIDs);
    // An order of many, checked and ready to be written.
    struct PreparedConfirm
    {
        long orderID = 0;
        long agencyID = 0;
        QDate pickupDay;
        QDateTime confirmDate;
        bool overridden = false; // confirmed in the closed period by the override right
        Recordset settings;      // the settings row the confirmation was decided on
    };
    // ConfirmAnOrder's refusals and questions for the order on the current row of `checks`,
    // with its notices, before anything is written: false when it is refused.
    bool prepareConfirmation(const Recordset &checks, const QDate &pickupDay,
                             PreparedConfirm &order);
    // Writes the prepared orders as ConfirmAnOrder writes each, in one transaction of three
    // round trips, and gives the keys of those this call confirmed, in the order given (one
    // another workstation confirmed meanwhile is left as it is). Empty (after the notice) when a
    // posting holds the ledger; nothing is written then. Raises on failure: nothing is written.
    std::optional<QList<long>> confirmMany(const QList<PreparedConfirm> &orders);

    // ---- Voiding
    enum class VoidResult { Refused, Voided };
    // Voids a saved order (the checks, the question and the work); a failure raises and then
    // nothing has changed.
    VoidResult VoidOrder(long orderID);

    // ---- Picking
    bool PickOrder(long orderID, const QString &storage);

    // ---- Combining
    bool Combine_Orders(long sourceOrderID);

    // ---- Shipping case labels
    bool PrintShippingLabels(long orderID, bool askReprint);
    bool PrintShippingLabelsBatch(const QString &condition);

    // ---- Shared pieces the buttons use
    // The settings row: the run's (Services::settingsRow), else read afresh.
    Recordset settings();
    // The staging-tag rows of an order (tag type "OrderStorageTag").
    static QString stagingTagSql(long orderID);
    // Asks for a new pickup date until a valid one (an empty answer or Cancel asks again); a
    // date in the closed period needs the override right. Writes it (and the posting date when
    // UseARConfirmedDate is 0) with the grants' ledger date. Null when refused.
    QDate PromptPickupDate(long orderID);

    QDateTime now() const;
    const Services &services() const { return m_s; }
    PgConnection &c() const;
    Dialogs &dlg() const { return m_s.common.dlg(); }
    bool permitted(const QString &key) const;
    bool runReport(const QString &reportFile, const QString &formula, int copies = 1) const;

private:
    // What a confirmation goes on with once its checks pass.
    struct ConfirmFacts
    {
        Recordset settings;
        QString orderType;
        bool agencyPickup = false; // made from an agency's pickup on the web window
    };
    bool confirmChecks(long orderID, ConfirmFacts &facts);
    // "The Period is closed" when today is in the closed period.
    bool periodOpen(const Recordset &settings);
    // The refusals of the checks' current row, each with its notice.
    bool judgeChecks(const Recordset &checks, ConfirmFacts &facts);
    // The confirmation date (the closed period's override asks for it): false when refused.
    bool confirmDateFor(const ConfirmFacts &facts, const QDate &pickupDay, QDateTime &confirmDate,
                        bool &overridden);
    void returnCreditMemoStock(long orderID, bool useBarcode, QList<long> &pallets);

    Services m_s;
};

} // namespace quiv::desk::orders
