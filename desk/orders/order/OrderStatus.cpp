#include "desk/orders/order/OrderStatus.h"

#include "desk/orders/order/OrderShared.h"

namespace quiv::desk::orders {

using namespace orderform;

OrderState orderState(const Recordset &status, const StatusSettings &site)
{
    auto f = [&](const char *name) { return status.Fields(QString::fromUtf8(name)); };
    auto done = [&](const char *name) { return !f(name).isNull(); };
    OrderState state;
    if (done("ConfirmedDate")) {
        state.greyConfirm = true;
        state.greySchedule = true;
        state.fixPickupDate = true;
        state.fixPickupWarehouse = true;
    }
    if (f("OrderType").toString() == QLatin1String("CreditMemo")) {
        state.caption = kCreditMemoFor + f("InternalOrderRef").toString();
        state.greyPick = true;
        state.releaseOffered = false;
        state.greyReview = true;
        return state;
    }
    if (site.useEntryComplete && !f("EntryComplete").toBool()) {
        state.caption = QStringLiteral("Entry in Progress since: \r\n") + dateText(f("EnteredDate"));
        return state;
    }
    QString text = done("ConfirmedDate")
                       ? QStringLiteral("Confirmed ") + dateText(f("ConfirmedDate"))
                       : QStringLiteral("Waiting to be Confirmed");
    if (!done("DeliveredPUDate") && site.useDeliverOrders)
        text = QStringLiteral("Waiting for Delivery/Pick up");
    if (!done("PickedCompleteDate") && site.usePickingOrders)
        text = QStringLiteral("Waiting to be Picked");
    else
        state.greyPick = true;
    if (!done("ReleasedDate"))
        text = QStringLiteral("Waiting to be Released");
    else
        state.releaseOffered = false;
    if (!done("ReviewedDate"))
        text = QStringLiteral("Waiting to be Reviewed");
    else
        state.greyReview = true;
    if (site.useAgencyPinCode && done("SignedForDate"))
        text += QStringLiteral(", Signed For On \r\n") + dateText(f("SignedForDate"))
                + QStringLiteral(" By ") + f("SignedForUserName").toString();
    state.caption = text;
    if (f("PickedUp").toBool() || f("Void").toBool()) {
        // The posted flag belongs to the action that changes what was posted; a display only
        // shows.
        if (f("Void").toBool())
            state.caption = QStringLiteral("ORDER IS VOID!");
        state.greyConfirm = true;
        if (site.glInUse) {
            state.greySchedule = true;
            state.fixPickupDate = true;
        }
    } else {
        state.scheduleDecidesPickupDate = true;
    }
    return state;
}

} // namespace quiv::desk::orders
