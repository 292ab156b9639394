/*
 * Turns an order's status row into the caption and greyed controls of the order form, and words
 * the tooltip of a greyed button. orderState derives both from the step dates of the row and the
 * site's settings. greyedReason takes the status line back as one of its facts and falls on it
 * when neither a setting nor a right explains the grey. Nothing is kept between calls.
 */
#include "desk/orders/order/OrderStatus.h"

#include "desk/orders/order/OrderShared.h"
#include "desk/orders/workflow/OrderCommands.h"
#include "platform/text/TextFormats.h"

namespace quiv::desk::orders {

using namespace orderform;

OrderState orderState(const Recordset &status, const StatusSettings &site)
{
    auto f = [&](const char *name) { return status.Fields(QString::fromUtf8(name)); };
    // A step counts as done once its date is not null; the date's value is not looked at.
    auto done = [&](const char *name) { return !f(name).isNull(); };
    OrderState state;
    if (done("ConfirmedDate")) {
        state.greyConfirm = true;
        state.greySchedule = true;
        state.fixPickupDate = true;
        state.fixPickupWarehouse = true;
    }
    // A credit memo leaves before the step captions are worked out; what a confirmed date greyed
    // above stays greyed.
    if (f("OrderType").toString() == QLatin1String("CreditMemo")) {
        state.caption = kCreditMemoFor + f("InternalOrderRef").toString();
        state.greyPick = true;
        state.releaseOffered = false;
        state.greyReview = true;
        return state;
    }
    if (site.useEntryComplete && !f("EntryComplete").toBool()) {
        state.caption = QStringLiteral("Entry in Progress since: \r\n")
                        + text::usDateAndTime(f("EnteredDate").toDate());
        return state;
    }
    QString text = done("ConfirmedDate") ? QStringLiteral("Confirmed ")
                                               + text::usDateAndTime(f("ConfirmedDate").toDate())
                                         : QStringLiteral("Waiting to be Confirmed");
    // From here on each open step overwrites the caption, and the tests run from the last step
    // back to the first, so the earliest open step is the one shown. With ReviewedDate set,
    // ReleasedDate and PickedCompleteDate null and picking in use, the text becomes "Waiting to be
    // Picked" and then "Waiting to be Released". Reordering the tests changes the caption.
    if (!done("DeliveredPUDate") && site.useDeliverOrders)
        text = QStringLiteral("Waiting for Delivery/Pick up");
    // The else branch also greys Pick on a site without the pick process, whatever the date holds.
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
        text += QStringLiteral(", Signed For On \r\n")
                + text::usDateAndTime(f("SignedForDate").toDate()) + QStringLiteral(" By ")
                + f("SignedForUserName").toString();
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

QString greyedReason(int button, const GreyedFacts &facts,
                     const std::function<bool(const QString &menuKey)> &mayUse)
{
    using Cmd = OrderCommands;
    const auto notUsed = [](const char *what, const char *box) {
        return QStringLiteral("The site does not use %1: Setup › Foodbank, \"%2\".")
            .arg(QLatin1String(what), QLatin1String(box));
    };
    const auto noRight = [&](const char *key) -> QString {
        if (mayUse(QString::fromLatin1(key)))
            return {};
        return QStringLiteral("Your menu group does not include this command: an administrator "
                              "adds it in quivconsole, Users › Menu Groups.");
    };
    QString why;
    switch (button) {
    case Cmd::Review:
        why = noRight("mnuActionsOPReviewINet");
        break;
    case Cmd::Release:
        // The site's setting is tested before the right, so mayUse is not asked about a step the
        // site leaves out.
        why = !facts.useReleaseOrders
                  ? notUsed("the release of orders", "Use Release Orders Process")
                  : noRight("mnuActionsOPRelease");
        break;
    case Cmd::Pick:
        why = !facts.usePickingOrders ? notUsed("the pick process", "Use Pick Orders Process")
                                      : noRight("mnuActionsOPPick");
        break;
    case Cmd::Confirm:
        why = noRight("mnuActionsOPConfirm");
        break;
    case Cmd::PrintTags:
    case Cmd::ViewPallets:
        if (!facts.palletTags)
            return QStringLiteral("The warehouse does not use outbound pallet tags: quivconsole, "
                                  "Setup › Warehouse-Locations.");
        break;
    default:
        break;
    }
    // A setting or a missing right goes before the order's state. In the text below, simplified()
    // turns the line break inside a caption such as "Entry in Progress since:" into a single
    // space.
    if (!why.isEmpty() || facts.status.isEmpty())
        return why;
    // Available in another state of the order.
    return QStringLiteral("Not for this order now: ") + QString(facts.status).simplified()
           + QLatin1Char('.');
}

} // namespace quiv::desk::orders
