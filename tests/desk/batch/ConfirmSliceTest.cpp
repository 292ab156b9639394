// The order confirmation run's slices: what a slice stores against what confirming the same
// orders one after the other stores, and two workstations confirming overlapping orders at once.
#include "dataserver/facade/clsDataServer.h"
#include "desk/batch/BatchQueries.h"
#include "desk/batch/OrderBatches.h"
#include "desk/common/SaveSettings.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/desk/batch/BatchFixture.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace quiv;
using namespace quiv::desk::batch;
using namespace quiv::test;

namespace {

// Two copies of one site in one database, each with its own warehouse, agencies, products and
// receipts, named with the copy's tag so that their stored figures can be compared.
class ConfirmSlices : public BatchDb
{
protected:
    // Pickup and payment dates are counted back from this day, so it has to stay equal to the date
    // of the fixture's clock.
    const QDate today{2024, 6, 30}; // the services' clock

    // The ids of one copy's rows. The child agency has the head as its parent, and the standalone
    // agency belongs to no family.
    struct Copy
    {
        // The tag and a hyphen lead every reference of the copy. stored() selects agencies and
        // products by that prefix and strips it, so two copies in one database need different
        // tags.
        QString tag;
        long wh = 0, loc = 0;
        long standalone = 0, head = 0, child = 0;
        long plain = 0, mixed = 0;
        long receipt = 0, receipt2 = 0;
    };

    // Both products get 20 units on each of the two receipts, 40 of each in all. The orders of a
    // test have to fit into that, because order() takes its committed units from these rows.
    Copy copy(const QString &tag)
    {
        Copy c;
        c.tag = tag;
        c.wh = rows.warehouse(tag + QStringLiteral("-WH"));
        c.loc = rows.location(c.wh, tag + QStringLiteral("-BULK"));
        c.standalone = rows.agency(tag + QStringLiteral("-S"));
        c.head = rows.agency(tag + QStringLiteral("-H"));
        c.child = rows.agency(tag + QStringLiteral("-C"));
        db.data_db().execute(QStringLiteral("UPDATE tblAgency SET ParentAgencyID = $1 "
                                            "WHERE AgencyID = $2"),
                             {Variant(c.head), Variant(c.child)});
        c.plain = rows.product(tag + QStringLiteral("-P"), cat, 2.0);
        // The plain product has a unit weight of 2.0, but this one has 0, so its shipped weight
        // has to come from the order line.
        c.mixed = rows.product(tag + QStringLiteral("-M"), cat, 0, true);
        c.receipt =
            rows.receipt(c.wh, tag + QStringLiteral("-R1"), QStringLiteral("Receipt"), donor);
        c.receipt2 =
            rows.receipt(c.wh, tag + QStringLiteral("-R2"), QStringLiteral("Receipt"), donor);
        for (long log : {c.receipt, c.receipt2})
            for (long p : {c.plain, c.mixed}) {
                rows.line({log, p, cat, 20, 20});
                // The last argument, 0, marks the units as free; order() finds them again by
                // OrderDetID = 0.
                place(c, log, p, 20, 0);
            }
        return c;
    }

    void place(const Copy &c, long log, long productID, int quantity, long line)
    {
        rows.placement({log, productID, cat, c.wh, c.loc, 0, quantity, 2.0, line});
    }

    // An order of the copy, reviewed and released, picked up `daysAgo` days before today, with
    // stored totals to make a balance of; its lines as (product, quantity, committed, weight).
    struct Line
    {
        // `quantity` is what the order asks for and `committed` what is set aside for it. {plain,
        // 5, 3, 6} asks for 5 units with 3 committed, which makes a short line; 0 committed takes
        // no stock at all.
        long product = 0;
        int quantity = 0;
        int committed = 0;
        double weight = 0;
        bool second = false; // its stock from the copy's second receipt
    };
    long order(const Copy &c, const QString &ref, long agencyID, int daysAgo,
               const QList<Line> &lines)
    {
        // The totals leave a balance of 12.5 + 1.25 - 2 = 11.75 on every order, so an agency's
        // balance shows how many of its orders were counted.
        const long o = long(insert(
            QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, OrderType, "
                           "PickUpDate, ReviewedDate, ReleasedDate, PickedUp, EnteredBy, "
                           "SumPCost, SumSFee, SumPayments) VALUES ($1, $2, $3, 'Order', $4, "
                           "'2024-06-01', '2024-06-01', 0, 'ann', 12.5, 1.25, 2) "
                           "RETURNING OrderID"),
            {c.tag + QLatin1Char('-') + ref, Variant(agencyID), Variant(c.wh),
             Variant(today.addDays(-daysAgo).startOfDay())}));
        for (const Line &l : lines) {
            const long line = rows.orderLine(o, l.product, cat, l.quantity, l.weight);
            // Committing moves units and adds none: 2 committed out of 20 free leave one row of 18
            // and one of 2. Adding the second row without reducing the first would give the
            // receipt line more placed units than it received.
            if (l.committed > 0) {
                const long log = l.second ? c.receipt2 : c.receipt;
                // Taken from the free placement row of the receipt line.
                db.data_db().execute(
                    QStringLiteral("UPDATE tblLogDetDet SET Quantity = Quantity - $3 "
                                   "WHERE LogID = $1 AND ProductID = $2 AND OrderDetID = 0"),
                    {Variant(log), Variant(l.product), Variant(l.committed)});
                place(c, log, l.product, l.committed, line);
            }
        }
        // The payment matches the 2 in SumPayments and is dated the day before the pickup: an
        // order picked up on June 29 was paid on June 28.
        db.data_db().execute(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, PayDate, "
                                            "Amount) VALUES ($1, $2, 2)"),
                             {Variant(o), Variant(today.addDays(-daysAgo - 1).startOfDay())});
        return o;
    }

    // The worker keeps the address of `answers`, which therefore has to outlive it. Without a
    // server it works on the fixture's connection; threads running at once each have to pass a
    // server of their own.
    BatchWorker worker(Dialogs &answers, clsDataServer *server = nullptr)
    {
        const BatchServices s = batchServices();
        BatchWorker w{s.common(), s.transDatesOverride, s.now};
        w.common.dialogs = &answers;
        if (server)
            w.common.data = server;
        return w;
    }

    // The keys keep the order of the list, which is the order in which the run takes the orders.
    static QList<TickedRow> ticked(const QList<long> &orders)
    {
        QList<TickedRow> out;
        for (long o : orders) {
            TickedRow r;
            r.key = o;
            r.label = QString::number(o);
            out.append(r);
        }
        return out;
    }

    // The orders one after the other through the order workflow, as the run took them before
    // it had slices: up to the first refusal.
    void oneByOne(const QList<long> &orders, Dialogs &answers)
    {
        BatchWorker w = worker(answers);
        desk::orders::OrderWorkflow::Services s = w.workflow();
        // Read once before the loop, as sliced() does, so both ways work from one reading of the
        // settings for the whole run.
        s.settingsRow = queries::settings(w.c());
        for (long o : orders) {
            const Recordset r = w.c().query(
                QStringLiteral("SELECT AgencyID, PickUpDate FROM tblOrder WHERE OrderID = $1"),
                {Variant(o)});
            // Returning at the first refusal leaves the later orders unconfirmed, which matches
            // the break on Stop in sliced(). Without it the two copies could not end up alike in
            // the cases with a refusal.
            if (!desk::orders::OrderWorkflow(s).ConfirmAnOrder(long(r.Fields(0).toLong()), o,
                                                               r.Fields(1).toDate().date()))
                return;
        }
    }

    // The orders slice by slice, as the run takes them.
    QList<ItemOutcome> sliced(const QList<long> &orders, Dialogs &answers,
                              clsDataServer *server = nullptr)
    {
        // Returns one outcome for each order the slices dealt with. Orders after a Stop have none,
        // so the result can be shorter than the list passed in.
        BatchWorker w = worker(answers, server);
        const Recordset settings = queries::settings(w.c());
        const QList<TickedRow> all = ticked(orders);
        QList<ItemOutcome> out;
        for (qsizetype i = 0; i < all.size();) {
            // Up to three orders are offered at a time, so the cases with four or five orders also
            // cross from one slice to the next.
            const QList<SliceItem> items = confirmSlice(w, settings, false, all.mid(i, 3));
            for (const SliceItem &item : items)
                out.append(item.outcome);
            // Advances by the outcomes returned, not by the three orders offered, so orders that a
            // slice did not reach are offered again in the next one. The minimum of 1 keeps an
            // empty answer from repeating the loop for ever.
            i += std::max<qsizetype>(1, items.size());
            if (!items.isEmpty() && items.last().outcome == ItemOutcome::Stop)
                break;
        }
        return out;
    }

    // Everything a confirmation writes, of the copy's rows, without the copy's tag.
    QString stored(const Copy &c)
    {
        // The parts cover orders, agencies, receipt lines, placement rows, products and the order
        // audit. Rows are named and sorted by reference, not by id, because ids differ between
        // copies. The outer replace turns "A1-S" and "B1-S" both into "S", after which equal texts
        // mean equal stored figures. A column that confirming newly writes has to be added here to
        // be compared.
        return text(
            QStringLiteral(
                "SELECT replace(concat_ws(' | ', "
                "(SELECT string_agg(concat_ws(' ', o.OrderRef, o.PickedUp, o.ConfirmedBy, "
                "o.ConfirmedDate, o.PostToGLDate, o.PostedARTrans, o.PickedCompleteBy, "
                "o.PickedCompleteDate, o.DeliveredPUBy, o.DeliveredPUDate, o.Balance, "
                "o.LastPayment), ', ' ORDER BY o.OrderRef) FROM tblOrder o "
                "WHERE o.WarehouseID = $2), "
                "(SELECT string_agg(concat_ws(' ', a.AgencyRef, a.Balance, a.LastPickup, "
                "a.LastPaid), ', ' ORDER BY a.AgencyRef) FROM tblAgency a "
                "WHERE a.AgencyRef LIKE $1 || '-%'), "
                "(SELECT string_agg(concat_ws(' ', l.LogRef, p.ProductRef, ld.SumOnHand, "
                "ld.SumInBulk, ld.SumCommitted, ld.SumAvailable, ld.SumWeight, ld.ReceivedWeight, "
                "ld.LastShipDate, l.TotalPounds), ', ' ORDER BY l.LogRef, p.ProductRef) "
                "FROM tblLogDet ld JOIN tblLog l ON l.LogID = ld.LogID "
                "JOIN tblProduct p ON p.ProductID = ld.ProductID WHERE l.WarehouseID = $2), "
                "(SELECT string_agg(concat_ws(' ', l.LogRef, p.ProductRef, d.Quantity, "
                "d.PickedUp, d.PickedQty, o.OrderRef), ', ' ORDER BY l.LogRef, p.ProductRef, "
                "o.OrderRef, d.Quantity) FROM tblLogDetDet d JOIN tblLog l ON l.LogID = d.LogID "
                "JOIN tblProduct p ON p.ProductID = d.ProductID LEFT JOIN tblOrderDet od "
                "ON od.OrderDetID = d.OrderDetID LEFT JOIN tblOrder o ON o.OrderID = od.OrderID "
                "WHERE d.WarehouseID = $2), "
                "(SELECT string_agg(concat_ws(' ', p.ProductRef, p.LastShipped, x.OnHand, "
                "x.Committed, x.OnOrderNC, x.QtyAvailable), ', ' ORDER BY p.ProductRef) "
                "FROM tblProduct p LEFT JOIN tblProductXWH2 x ON x.ProductID = p.ProductID "
                "AND x.WarehouseID = $2 WHERE p.ProductRef LIKE $1 || '-%'), "
                "(SELECT string_agg(concat_ws(' ', o.OrderRef, a.EditMode, a.UComments), ', ' "
                "ORDER BY o.OrderRef, a.EditMode) FROM tblOrderAudit a JOIN tblOrder o "
                "ON o.OrderID = a.OrderID WHERE o.WarehouseID = $2)), $1 || '-', '')"),
            {c.tag, Variant(c.wh)});
    }
};

// The period closed or a switch of the confirmation changed on another workstation after the
// run read the settings: its slice confirms nothing and ends the run with the refusal; a run
// begun after the change confirms the orders.
TEST_F(ConfirmSlices, ASliceRefusesSettingsChangedSinceTheRunReadThem)
{
    // Each text is the SET part of an UPDATE, and its first six characters serve as the copy's
    // tag: TransC, UseARC and UseBar. A further entry has to differ from the others within those
    // six.
    for (const char *change :
         {"TransCloseDate = '2024-06-20'", "UseARConfirmedDate = 1", "UseBarcode = 1"}) {
        SCOPED_TRACE(change);
        // Undoes the change of the round before, so that each round tests a single difference in
        // the settings.
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = NULL, "
                                            "UseARConfirmedDate = 0, UseBarcode = 0"));
        const Copy c = copy(QString::fromLatin1(change).left(6));
        // Both orders are fully committed and were picked up on June 29 and 28, after the closing
        // date of June 20 used in one round. Nothing but the outdated settings stands in their
        // way, so the second attempt can confirm them.
        const QList<long> orders{
            order(c, QStringLiteral("1"), c.standalone, 1, {{c.plain, 2, 2, 4}}),
            order(c, QStringLiteral("2"), c.head, 2, {{c.plain, 3, 3, 6}})};
        ScriptedDialogs answers;
        BatchWorker w = worker(answers);
        // Read before the UPDATE below, so this is the outdated record that a run begun earlier
        // would still hold.
        const Recordset settings = queries::settings(w.c());
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ")
                             + QString::fromLatin1(change));
        const QList<SliceItem> items = confirmSlice(w, settings, false, ticked(orders));
        // Two orders go in and one item comes back: the refusal ends the slice before the second
        // order gets an outcome.
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].outcome, ItemOutcome::Stop);
        EXPECT_EQ(answers.texts(), QStringList{desk::common::kSettingsChangedWhileSaving});
        const QString confirmed = QStringLiteral("SELECT count(*) FROM tblOrder WHERE OrderID = "
                                                 "ANY ($1::integer[]) AND PickedUp <> 0");
        const Variant keys(QStringLiteral("{%1,%2}").arg(orders[0]).arg(orders[1]));
        // Checked in the table as well as in the outcomes, since the slice must not have confirmed
        // an order before it refused.
        EXPECT_EQ(number(confirmed, {keys}), 0);

        // The same worker and orders with settings read afresh, which shows that only the outdated
        // record caused the refusal.
        const QList<SliceItem> again =
            confirmSlice(w, queries::settings(w.c()), false, ticked(orders));
        ASSERT_EQ(again.size(), 2);
        EXPECT_EQ(again[0].outcome, ItemOutcome::Done);
        EXPECT_EQ(again[1].outcome, ItemOutcome::Done);
        EXPECT_EQ(number(confirmed, {keys}), 2);
    }
}

// Each case builds the same orders in two fresh copies, confirms one copy through oneByOne() and
// the other through sliced(), then compares messages and stored figures. The expected values thus
// come from the order workflow itself and are not written out by hand.
TEST_F(ConfirmSlices, ASliceStoresWhatConfirmingOneByOneStores)
{
    struct Case
    {
        const char *name;
        // The run's orders of one copy, in the run's order.
        std::function<QList<long>(const Copy &)> orders;
        // Ends with Stop where the run is refused, so it can be shorter than the list of orders.
        QList<ItemOutcome> outcomes;
    };
    using O = ItemOutcome;
    const QList<Case> cases{
        {"plain orders of one agency",
         [this](const Copy &c) {
             // The third order draws on the second receipt, and the fourth has no lines at all and
             // falls into a second slice.
             return QList<long>{
                 order(c, QStringLiteral("1"), c.standalone, 1, {{c.plain, 2, 2, 4}}),
                 order(c, QStringLiteral("2"), c.standalone, 2, {{c.plain, 3, 3, 6}}),
                 order(c, QStringLiteral("3"), c.standalone, 1, {{c.plain, 1, 1, 2, true}}),
                 order(c, QStringLiteral("4"), c.standalone, 3, {})};
         },
         {O::Done, O::Done, O::Done, O::Done}},
        {"stock committed from two receipts, one receipt line shipping to later orders too",
         [this](const Copy &c) {
             // The plain product of the first receipt ships with orders 1, 2 and 4, in two
             // different slices, taking 2 + 2 + 1 = 5 of its 20 units. The order of slice two
             // therefore has to start from the figures the first slice stored.
             return QList<long>{
                 order(c, QStringLiteral("1"), c.standalone, 1,
                       {{c.plain, 2, 2, 4}, {c.mixed, 1, 1, 3.5, true}, {c.plain, 1, 1, 2, true}}),
                 order(c, QStringLiteral("2"), c.head, 3, {{c.plain, 2, 2, 4}}),
                 order(c, QStringLiteral("3"), c.child, 2, {{c.mixed, 2, 2, 5, true}}),
                 order(c, QStringLiteral("4"), c.standalone, 5, {{c.plain, 1, 1, 2}})};
         },
         {O::Done, O::Done, O::Done, O::Done}},
        {"an open order of the same products, not in the run, stays on order",
         [this](const Copy &c) {
             const long first =
                 order(c, QStringLiteral("1"), c.standalone, 1, {{c.plain, 2, 2, 4}});
             // This order has nothing committed and is missing from the returned list, so its 4
             // plain and 3 mixed units must still stand as on order when the other two are
             // confirmed.
             order(c, QStringLiteral("5"), c.child, 1, {{c.plain, 4, 0, 8}, {c.mixed, 3, 0, 6}});
             const long second =
                 order(c, QStringLiteral("2"), c.head, 2, {{c.mixed, 1, 1, 2.5, true}});
             // The products' figures as the line saves left them.
             db.data_db().execute(
                 QStringLiteral("SELECT procUpdateAvailableSet(ARRAY[$1, $1]::integer[], "
                                "ARRAY[$2, $3]::integer[], 0)"),
                 {Variant(c.wh), Variant(c.plain), Variant(c.mixed)});
             return QList<long>{first, second};
         },
         {O::Done, O::Done}},
        {"short stock refused",
         [this](const Copy &c) {
             // The second order has 3 of its 5 units committed and is refused. The first, from the
             // same slice, stays confirmed, and the third is not reached although its stock is
             // complete.
             return QList<long>{
                 order(c, QStringLiteral("1"), c.standalone, 1, {{c.plain, 2, 2, 4}}),
                 order(c, QStringLiteral("2"), c.standalone, 1, {{c.plain, 5, 3, 6}}),
                 order(c, QStringLiteral("3"), c.standalone, 1, {{c.plain, 1, 1, 2}})};
         },
         {O::Done, O::Stop}},
        {"unweighed mixed line refused",
         [this](const Copy &c) {
             // The third order's mixed line has weight 0, and the product has no unit weight to
             // use instead. The stop comes at the end of the first slice, so the fourth order is
             // never offered.
             return QList<long>{order(c, QStringLiteral("1"), c.head, 1, {{c.plain, 2, 2, 4}}),
                                order(c, QStringLiteral("2"), c.child, 1, {{c.plain, 1, 1, 2}}),
                                order(c, QStringLiteral("3"), c.child, 1, {{c.mixed, 2, 2, 0}}),
                                order(c, QStringLiteral("4"), c.child, 1, {{c.plain, 1, 1, 2}})};
         },
         {O::Done, O::Done, O::Stop}},
        {"an order in a warehouse being counted refused",
         [this](const Copy &c) {
             // The row marks stock of this copy's warehouse as being counted, so the very first
             // order is refused and nothing is confirmed. The other copy has its own warehouse and
             // gets its own row when the case runs for it.
             db.data_db().execute(
                 QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, "
                                "WarehouseID, LocationID, PalletID) VALUES ($1, $2, $3, $4, "
                                "$5, 0)"),
                 {Variant(c.receipt), Variant(c.plain), Variant(cat), Variant(c.wh),
                  Variant(c.loc)});
             return QList<long>{
                 order(c, QStringLiteral("1"), c.standalone, 1, {{c.plain, 2, 2, 4}}),
                 order(c, QStringLiteral("2"), c.standalone, 1, {{c.plain, 1, 1, 2}})};
         },
         {O::Stop}},
        {"a family: the head's and the children's orders, a child's twice",
         [this](const Copy &c) {
             // The child has two orders in the first slice and one in the second, with the head's
             // order between them. Its pickups lie 4, 1 and 6 days back, out of date order, so a
             // slice that handled them in another sequence could leave different dates on the
             // agency.
             return QList<long>{
                 order(c, QStringLiteral("1"), c.child, 4, {{c.plain, 2, 2, 4}}),
                 order(c, QStringLiteral("2"), c.head, 2, {{c.plain, 1, 1, 2, true}}),
                 order(c, QStringLiteral("3"), c.child, 1, {{c.mixed, 1, 1, 2.5}}),
                 order(c, QStringLiteral("4"), c.child, 6, {{c.plain, 1, 1, 2}}),
                 order(c, QStringLiteral("5"), c.standalone, 1, {{c.plain, 1, 1, 2}})};
         },
         {O::Done, O::Done, O::Done, O::Done, O::Done}},
    };
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ++n;
        // A new pair of tags for every case, A1 and B1, then A2 and B2, so no case finds stock or
        // balances already used by another.
        const Copy one = copy(QStringLiteral("A%1").arg(n));
        const Copy two = copy(QStringLiteral("B%1").arg(n));
        const QList<long> first = k.orders(one);
        // Both copies are filled before either is confirmed, so they start from the same state.
        const QList<long> second = k.orders(two);
        ScriptedDialogs byOne, bySlice;
        oneByOne(first, byOne);
        EXPECT_EQ(sliced(second, bySlice), k.outcomes);
        // Messages may name references that carry the tag, so it is taken out before the texts are
        // compared.
        EXPECT_EQ(bySlice.texts().join('|').remove(two.tag + QLatin1Char('-')).toStdString(),
                  byOne.texts().join('|').remove(one.tag + QLatin1Char('-')).toStdString());
        EXPECT_EQ(stored(two).toStdString(), stored(one).toStdString());
        // Ties the outcomes to the table: an order reported as Stop, or not reached, must not be
        // picked up.
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder WHERE WarehouseID = $1 "
                                        "AND PickedUp <> 0"),
                         {Variant(two.wh)}),
                  k.outcomes.count(O::Done));
    }
}

// The trigger adds a row each time an update sets ConfirmedDate, even to the value it already had.
// A second confirmation would leave the order looking the same but show up in test_confirmations.
TEST_F(ConfirmSlices, TwoWorkstationsConfirmingOverlappingOrdersConfirmEachOnceAndKeepTheStock)
{
    // Every write of a confirmation date, by order.
    db.data_db().execute(QStringLiteral(
        "CREATE TABLE test_confirmations (OrderID integer); "
        "CREATE FUNCTION test_confirmed() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "INSERT INTO test_confirmations VALUES (NEW.OrderID); RETURN NEW; END $$; "
        "CREATE TRIGGER test_confirmed AFTER UPDATE OF ConfirmedDate ON tblOrder "
        "FOR EACH ROW EXECUTE FUNCTION test_confirmed()"));
    const Copy c = copy(QStringLiteral("X"));
    QList<long> all;
    // Every order takes one unit of each product, and the receipts alternate between even and odd
    // orders. Each of the four receipt lines thus gives up exactly its 20 units. The standalone
    // agency gets 14 orders, the head and the child 13 each, which at 11.75 an order makes 164.50
    // and 152.75; the head's 305.50 includes the child's.
    for (int i = 0; i < 40; ++i)
        all.append(order(c, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')),
                         i % 3 == 0 ? c.standalone : (i % 3 == 1 ? c.head : c.child), 1,
                         {{c.plain, 1, 1, 2, i % 2 == 0}, {c.mixed, 1, 1, 3, i % 2 == 1}}));
    // Taken before the threads start, for the comparison after both have finished.
    const long units = number(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet"));
    // Ann takes the first 30 in order, Bob the last 30 the other way round, each on a
    // connection of its own, both at once.
    const QList<long> ann = all.mid(0, 30);
    // Bob's list runs from order 39 down to 10, so orders 10 to 29 are in both lists. Going in
    // opposite directions, the two meet on shared orders, agencies and receipt lines having locked
    // other rows first, which is where a deadlock would show.
    QList<long> bob = all.mid(10);
    std::reverse(bob.begin(), bob.end());
    struct Clerk
    {
        // Declared before `data`, so it is destroyed after the connection that was opened with it.
        ScriptedDialogs dialogs;
        std::unique_ptr<clsDataServer> data;
        QList<ItemOutcome> outcomes;
    };
    Clerk clerks[2];
    // Both connections are opened on this thread before the second one starts, so only the
    // confirming itself runs in parallel.
    for (Clerk &k : clerks)
        k.data = batchServices().common().dataServer().openWorker(k.dialogs);
    std::atomic<int> ready{0};
    // Each side raises `ready` and waits for the other, so that neither gets through its list
    // before the other has begun.
    std::thread other([&] {
        ++ready;
        while (ready.load() < 2) {}
        clerks[1].outcomes = sliced(bob, clerks[1].dialogs, clerks[1].data.get());
    });
    ++ready;
    while (ready.load() < 2) {}
    clerks[0].outcomes = sliced(ann, clerks[0].dialogs, clerks[0].data.get());
    // Bob's outcomes and dialogs may be read only after the join, because his thread writes them
    // without a lock.
    other.join();

    for (const Clerk &k : clerks) {
        // Losing an order to the other workstation is no refusal: it must come back as LeftAlone
        // without a message, and the run goes on.
        EXPECT_TRUE(k.dialogs.texts().isEmpty()) << k.dialogs.texts().join('|').toStdString();
        for (ItemOutcome o : k.outcomes)
            EXPECT_TRUE(o == ItemOutcome::Done || o == ItemOutcome::LeftAlone);
    }
    // The two lists hold 60 entries for 40 orders, so 20 entries must have been left alone by one
    // clerk or the other.
    EXPECT_EQ(clerks[0].outcomes.count(ItemOutcome::Done)
                  + clerks[1].outcomes.count(ItemOutcome::Done),
              40);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM test_confirmations")), 40);
    // 40 writes in all and 40 different orders together mean one write for each; either count
    // alone would miss an order written twice while another was left out.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(DISTINCT OrderID) FROM test_confirmations")), 40);
    // No unit lost or shipped twice: every committed unit stamped once, the receipt lines'
    // figures those of their placement rows.
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet")), units);
    // 40 orders with one plain and one mixed unit each make 80 shipped units.
    EXPECT_EQ(number(QStringLiteral("SELECT COALESCE(SUM(PickedQty), 0) FROM tblLogDetDet "
                                    "WHERE PickedUp IS NOT NULL")),
              80);
    // Counts the receipt lines whose stored figure differs from the sum of their unshipped
    // placement rows. IS DISTINCT FROM also counts a NULL figure, which <> would pass over, and
    // COALESCE gives 0 for a line whose stock has all shipped.
    EXPECT_EQ(number(QStringLiteral(
                         "SELECT COUNT(*) FROM tblLogDet ld WHERE ld.LogID IN ($1, $2) AND "
                         "ld.SumOnHand IS DISTINCT FROM (SELECT COALESCE(SUM(d.Quantity), 0) FROM "
                         "tblLogDetDet d WHERE d.LogID = ld.LogID AND d.ProductID = ld.ProductID "
                         "AND d.PickedUp IS NULL)"),
                     {Variant(c.receipt), Variant(c.receipt2)}),
              0);
    // Each agency's balance that of its confirmed orders (the head's with its child's).
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(AgencyRef || ' ' || Balance, ', ' ORDER BY "
                                  "AgencyRef) FROM tblAgency WHERE AgencyRef LIKE 'X-%'"))
                  .toStdString(),
              "X-C 152.7500, X-H 305.5000, X-S 164.5000");
}

} // namespace
