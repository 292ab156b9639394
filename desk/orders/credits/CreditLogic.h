#pragma once

#include "desk/common/Services.h"

#include <QString>

namespace quiv::desk::orders {

// Credits of an agency (its orders with a balance below zero) applied to an order's balance
// due, and the payment discount of an order.
class CreditLogic
{
public:
    explicit CreditLogic(common::Services services);

    // Applies the agency's credits to the order: automatically when the settings row's
    // CreditApplyPrompt is "Auto", else credit by credit as the user chooses. True when there
    // is no balance due any more or (automatically) the credits are used up; false when the
    // user declined, there is no credit to offer, or after an error was shown.
    bool ApplyCredits(long orderID);

    // One application: a payment of minus the amount on the credit order and of the amount on
    // the receiving order, and both orders' payment sums, in one transaction. Both orders are
    // locked and read again first, so the amount is cut to what the credit and the balance due
    // still hold then: two users applying one credit at once apply it once. Found then of two
    // agencies (one moved on another workstation), or the credit found void, they get nothing,
    // and ApplyCredits ends with a message. Returns the amount applied (0: nothing was written).
    double AddCreditPayment(long creditOrderID, const QString &creditOrderRef, long orderID,
                            const QString &orderRef, double amount);

    // The discount of an order: a discount already on one of its payments, else the settings
    // row's percentage of the charges it names, rounded to cents (a tie to the even cent).
    double CalcDiscount(long orderID);

    // The statement of an agency's credits: its orders with a balance below zero that are not
    // void; a credit memo counts only once confirmed.
    static QString creditsSQL(long agencyID);

private:
    bool applyAuto(long orderID, double balanceDue, long agencyID, const QString &orderRef);
    bool applyPrompt(long orderID);

    common::Services m_s;
};

} // namespace quiv::desk::orders
