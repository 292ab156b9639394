/*
 * Checks how one order row and the site's settings turn into a caption and a set of greyed
 * controls, with no database or form involved. A Row of flags becomes a one-row Recordset,
 * orderState judges it together with a StatusSettings, and the resulting OrderState is flattened
 * into one line of text. Each case compares that line as a whole, so a control that is greyed or
 * freed unexpectedly fails the test just as a wrong caption does.
 */
#include "desk/orders/order/OrderStatus.h"

#include <gtest/gtest.h>

using namespace quiv;
using desk::orders::orderState;
using desk::orders::OrderState;
using desk::orders::StatusSettings;

namespace {

// One status row: its type and, for each step, whether it is done (on 5 March 2025, 9:00).
struct Row
{
    // The defaults describe an ordinary order whose entry is complete and for which no later step
    // is done. The cases use designated initializers, which must follow the order of declaration,
    // so a new flag has to be placed with that in mind.
    const char *type = "Order";
    bool entryComplete = true, confirmed = false, delivered = false, picked = false,
         released = false, reviewed = false, signedFor = false, pickedUp = false, isVoid = false;
};

// The reference 5001, the entry date and the signer pat are filled in for each row, whatever its
// flags. A caption that shows one of them therefore does so because of the type, the dates or the
// settings, not because the column happens to have a value.
Recordset statusRow(const Row &r)
{
    const Variant day(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    // A step that is not done is a null date, which is how the row tells an open step from a
    // finished one.
    const auto when = [&](bool done) { return done ? day : Variant::null(); };
    // The values below are matched to these names by position, so both lists have to change
    // together.
    return Recordset::fromRows(
        {QStringLiteral("OrderType"), QStringLiteral("InternalOrderRef"),
         QStringLiteral("EntryComplete"), QStringLiteral("EnteredDate"),
         QStringLiteral("ConfirmedDate"), QStringLiteral("DeliveredPUDate"),
         QStringLiteral("PickedCompleteDate"), QStringLiteral("ReleasedDate"),
         QStringLiteral("ReviewedDate"), QStringLiteral("SignedForDate"),
         QStringLiteral("SignedForUserName"), QStringLiteral("PickedUp"), QStringLiteral("Void")},
        {{Variant(QString::fromLatin1(r.type)), Variant(QStringLiteral("5001")),
          Variant(r.entryComplete), day, when(r.confirmed), when(r.delivered), when(r.picked),
          when(r.released), when(r.reviewed), when(r.signedFor), Variant(QStringLiteral("pat")),
          Variant(r.pickedUp), Variant(r.isVoid)}});
}

// The state as one line: the caption, then each button or box the state decides.
QString shown(const OrderState &s)
{
    QStringList parts{s.caption};
    // The release flag is inverted because it says what is offered while its neighbours say what
    // is greyed. The order of this list fixes the order of the words in the expected texts.
    const std::pair<bool, const char *> flags[] = {
        {!s.releaseOffered, "no release"},   {s.greyConfirm, "no confirm"},
        {s.greySchedule, "no schedule"},     {s.greyReview, "no review"},
        {s.greyPick, "no pick"},             {s.fixPickupDate, "date fixed"},
        {s.fixPickupWarehouse, "pickup warehouse fixed"},
        {s.scheduleDecidesPickupDate, "date by schedule"}};
    for (const auto &[on, name] : flags)
        if (on)
            parts << QString::fromLatin1(name);
    return parts.join(QStringLiteral(" | "));
}

TEST(OrderStatus, TheRowAndTheSettingsDecideTheCaptionAndWhatIsGreyed)
{
    // Each settings object switches on a single option and leaves the others at their defaults, so
    // a difference between two cases can be traced to one option.
    StatusSettings picking;
    picking.usePickingOrders = true;
    StatusSettings entry;
    entry.useEntryComplete = true;
    StatusSettings delivering;
    delivering.useDeliverOrders = true;
    StatusSettings ledger;
    ledger.glInUse = true;
    StatusSettings pin;
    pin.useAgencyPinCode = true;
    const QString at = QStringLiteral("3/5/2025 9:00:00 AM");
    // Some cases differ in one respect only. Released and reviewed, an order waits to be picked at
    // a site that picks, but to be confirmed at a site without that step, where the pick command
    // is greyed too. A row picked up has its date left to the schedule no longer, and the ledger
    // setting goes with a date that is fixed. In the entry case the unfinished entry wins the
    // caption although the row is confirmed, while the confirm command is greyed all the same.
    const struct
    {
        const char *what;
        Row row;
        StatusSettings site;
        QString expected;
    } cases[] = {
        {"a new order: the earliest step missing wins", Row{}, picking,
         "Waiting to be Reviewed | date by schedule"},
        {"reviewed, waiting for its release", Row{.reviewed = true}, picking,
         "Waiting to be Released | no review | date by schedule"},
        {"released, waiting to be picked", Row{.released = true, .reviewed = true}, picking,
         "Waiting to be Picked | no release | no review | date by schedule"},
        {"a site that does not pick", Row{.released = true, .reviewed = true}, {},
         "Waiting to be Confirmed | no release | no review | no pick | date by schedule"},
        {"waiting for its delivery",
         Row{.picked = true, .released = true, .reviewed = true}, delivering,
         "Waiting for Delivery/Pick up | no release | no review | no pick | date by schedule"},
        {"confirmed and not yet picked up",
         Row{.confirmed = true, .delivered = true, .picked = true, .released = true,
             .reviewed = true},
         {},
         "Confirmed " + at
             + " | no release | no confirm | no schedule | no review | no pick | date fixed | "
               "pickup warehouse fixed | date by schedule"},
        {"picked up, the ledger keeps its dates",
         Row{.confirmed = true, .delivered = true, .picked = true, .released = true,
             .reviewed = true, .pickedUp = true},
         ledger,
         "Confirmed " + at
             + " | no release | no confirm | no schedule | no review | no pick | date fixed | "
               "pickup warehouse fixed"},
        {"picked up without the ledger", Row{.released = true, .reviewed = true, .pickedUp = true},
         {}, "Waiting to be Confirmed | no release | no confirm | no review | no pick"},
        {"void", Row{.released = true, .reviewed = true, .isVoid = true}, ledger,
         "ORDER IS VOID! | no release | no confirm | no schedule | no review | no pick | date "
         "fixed"},
        {"signed for with the agency's pin",
         Row{.released = true, .reviewed = true, .signedFor = true}, pin,
         "Waiting to be Confirmed, Signed For On \r\n" + at
             + " By pat | no release | no review | no pick | date by schedule"},
        {"entry in progress", Row{.entryComplete = false, .confirmed = true}, entry,
         "Entry in Progress since: \r\n" + at
             + " | no confirm | no schedule | date fixed | pickup warehouse fixed"},
        {"a credit memo", Row{.type = "CreditMemo", .entryComplete = false}, entry,
         "Credit Memo for 5001 | no release | no review | no pick"},
    };
    // The description is printed on failure, since the expected line alone does not tell which
    // situation was meant.
    for (const auto &c : cases)
        EXPECT_EQ(shown(orderState(statusRow(c.row), c.site)), c.expected) << c.what;
}

} // namespace
