/*
 * Decides from a freshly read order row whether a line may still be written, and answers with the
 * text to show or an empty string. Neither function reads the database or changes anything.
 * orderChangedRefusal compares the row with what the window opened on, closedOrderRefusal compares
 * it with the settings; the second lets a missing order pass, so the first must be asked as well.
 */
#include "desk/orders/line/OrderRecheck.h"

namespace quiv::desk::orders::line {

QString orderChangedRefusal(const Recordset &order, long orderID, long agencyID,
                            bool pickedUpWhenOpened, bool deleting, const QString &what,
                            const QString &notDone)
{
    if (order.eof())
        return QStringLiteral("Order %1 is no longer on file.").arg(orderID);
    if (order["Void"].toLong() != 0)
        return QStringLiteral("This order was voided on another workstation; the %1 was not %2.")
            .arg(what, notDone);
    if (long(order["AgencyID"].toLong()) != agencyID)
        return QStringLiteral("This order was moved to another agency on another workstation; "
                              "the %1 was not %2. Close the order and open it again.")
            .arg(what, notDone);
    // A save on an order that was already confirmed when the window opened passes here; whether
    // confirmed orders may be changed is then up to closedOrderRefusal.
    if (order["PickedUp"].toLong() != 0 && (deleting || !pickedUpWhenOpened))
        return deleting ? QStringLiteral("You cannot delete because the Order has been "
                                         "Confirmed/Picked Up!")
                        : QStringLiteral("This order was confirmed on another workstation; the "
                                         "%1 was not %2. Close the order and open it again to "
                                         "change it.")
                              .arg(what, notDone);
    return {};
}

QString closedOrderRefusal(const Recordset &order, const common::SaveSettings &settings,
                           bool transDatesOverride, bool adding)
{
    if (order.eof())
        return {};
    if (order["PickedUp"].toLong() != 0
        && !settings.on(QStringLiteral("AllowPostConfirmOrderChange")))
        return QStringLiteral("You cannot make changes to a confirmed order!");
    const QDateTime close = settings.date(QStringLiteral("TransCloseDate"));
    const Variant pickup = order["PickUpDate"];
    // A pickup equal to the close date counts as closed. Without a close date or a pickup date
    // there is nothing to compare, and the override lifts this check but not the one on confirmed
    // orders.
    if (!transDatesOverride && close.isValid() && !pickup.isNull() && pickup.toDate() <= close)
        return adding ? QStringLiteral("Pickup date is less than Close date. You cannot make "
                                       "changes!")
                      : QStringLiteral("Pickup date is less than Transaction Close Date. You "
                                       "cannot make changes!");
    return {};
}

} // namespace quiv::desk::orders::line
