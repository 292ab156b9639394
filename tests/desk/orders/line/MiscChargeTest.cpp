/*
 * Checks what a misc charge costs, when it may be written to an order, and how the order's totals
 * and grants follow. The usual path is to insert a charge, open a draft, choose the charge, type
 * the numbers, save, and read the result back by SQL, so that the stored values are tested and not
 * just those on the form. Other tests go through the order-line logic, drive the real windows by
 * keyboard, or change the order from outside while a draft is open.
 */
#include "dataserver/PgConnection.h"
#include "dataserver/grants/GrantApplication.h"
#include "desk/orders/line/OrderMiscLogic.h"
#include "desk/orders/line/frmOrderDet.h"
#include "desk/orders/line/frmOrderMisc.h"
#include "tests/desk/orders/line/OrderLineFixture.h"
#include "tests/fixtures/GrantTotals.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <thread>

using namespace quiv;
using quiv::desk::orders::line::OrderMiscLogic;

namespace {

// The helpers read the fixture's order member when they are called, so a test that assigns a new
// order to it redirects them.
class MiscCharges : public quiv::test::OrderLineDb
{
protected:
    // The reference doubles as the name. The rate of a percent charge is given in percent, 7.5 and
    // not 0.075, and the method is stored exactly as written, capitals included.
    long charge(const QString &ref, const QString &method, double rate)
    {
        return long(insert(QStringLiteral("INSERT INTO tblMiscCharge (MiscChargeRef, "
                                          "MiscChargeName, CalcMethod, Rate) VALUES ($1, $1, $2, "
                                          "$3) RETURNING MiscChargeID"),
                           {ref, method, rate}));
    }
    std::unique_ptr<OrderMiscLogic> misc(const Variant &selected)
    {
        OrderMiscLogic::Services s;
        s.common = services();
        auto form = std::make_unique<OrderMiscLogic>(s);
        // The selection and the order have to be passed in before Pop_frmForm, which loads the
        // form from them. The selection is the key of a stored line or the word "NewOrderMisc".
        form->setPass(selected, Variant(qint64(order)));
        EXPECT_TRUE(form->Pop_frmForm());
        return form;
    }
    QString cost(long miscID)
    {
        // Gives quantity and cost as one text, such as "250 18.75". The cast rounds to the cent,
        // so digits beyond it don't show here; the weight checks that need them read four decimals
        // instead.
        return dataValue(QStringLiteral("SELECT Quantity || ' ' || MiscCost::numeric(19,2) FROM "
                                        "tblOrderMisc WHERE OrderMiscID = $1"),
                         {qint64(miscID)})
            .toString();
    }
};

// Each method's total, to the cent, as shown and as stored; a line without a charge is refused.
TEST_F(MiscCharges, TotalsByMethod)
{
    // The weight is written straight onto the order, with no lines behind it, because the Weight
    // method takes it from there.
    db.data_db().execute(
        QStringLiteral("UPDATE tblOrder SET SumWeight = 1234.5 WHERE OrderID = $1"),
        {qint64(order)});
    // Percent: 250 x 7.5 / 100 = 18.75. Weight: 1234.5 goes to the even whole number 1234, and
    // 1234 x 0.05 = 61.70, where the unrounded weight would have given 61.73. Fixed: 2.5 goes to
    // 2, and 2 x 1.00 = 2.00.
    struct Case
    {
        const char *method;
        double rate;
        const char *quantity;
        const char *stored;
    } cases[] = {{"Percent", 7.5, "250", "250 18.75"},
                 {"Weight", 0.05, "", "1234 61.70"},
                 {"Fixed", 1.0, "2.5", "2 2.00"}};
    for (const Case &c : cases) {
        auto form = misc(QStringLiteral("NewOrderMisc"));
        form->setCharge(
            charge(QString::fromLatin1(c.method), QString::fromLatin1(c.method), c.rate));
        form->SelectMiscCharge();
        // The Weight case types no quantity; the stored 1234 has to come from the order.
        if (*c.quantity)
            form->setQuantity(QString::fromLatin1(c.quantity));
        form->changed();
        ASSERT_TRUE(form->SaveOrderMisc()) << c.method;
        // After a save of a new line, passSelected holds the key of the stored row and no longer
        // the word it was opened with.
        EXPECT_EQ(cost(long(form->passSelected().toLong())), QString::fromLatin1(c.stored))
            << c.method;
    }
    // Multiplied by 100 so that the sum can be compared as whole cents, free of floating-point
    // error: 8245 for the three lines.
    EXPECT_EQ(count(QStringLiteral("SELECT SumMiscCost * 100 FROM tblOrder WHERE OrderID = $1"),
                    {qint64(order)}),
              1875 + 6170 + 200);

    // The order's weight changes: the weight line follows, to the cent.
    db.data_db().execute(
        QStringLiteral("UPDATE tblOrder SET SumWeight = 1235.5 WHERE OrderID = $1"),
        {qint64(order)});
    // 1235.5 goes to the even number 1236, and 1236 x 0.05 = 61.80. At this point the order has
    // one weight line, so the query below returns a single pair.
    perform(db.data_db(), [&] { desk::orders::line::UpdateWeightMiscCharges(*data, order); });
    EXPECT_EQ(
        dataValue(
            QStringLiteral("SELECT string_agg(m.Quantity || ' ' || m.MiscCost::numeric(19,2), ',') "
                           "FROM tblOrderMisc m JOIN tblMiscCharge c ON c.MiscChargeID = "
                           "m.MiscChargeID WHERE c.CalcMethod = 'Weight'"))
            .toString(),
        QStringLiteral("1236 61.80"));

    // A weight charge stores rate times weight unrounded, and the weight it was computed from
    // even when another quantity was typed.
    auto weight = misc(QStringLiteral("NewOrderMisc"));
    weight->setCharge(charge(QStringLiteral("W3"), QStringLiteral("Weight"), 0.033));
    weight->SelectMiscCharge();
    weight->setRate(QStringLiteral("0.033"));
    // 7 x 0.033 would be 0.231. The stored line has 1236 x 0.033 = 40.788 instead, read to four
    // decimals because the cent would hide the difference from 40.79.
    weight->setQuantity(QStringLiteral("7"));
    weight->changed();
    ASSERT_TRUE(weight->SaveOrderMisc());
    EXPECT_EQ(dataValue(QStringLiteral("SELECT Quantity || ' ' || MiscCost::numeric(19,4) FROM "
                                       "tblOrderMisc WHERE OrderMiscID = $1"),
                        {weight->passSelected()})
                  .toString(),
              QStringLiteral("1236 40.7880"));
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET SumWeight = 1234 WHERE OrderID = $1"),
                         {qint64(order)});
    perform(db.data_db(), [&] { desk::orders::line::UpdateWeightMiscCharges(*data, order); });
    // The recalculation keeps the fraction as well: 1234 x 0.033 = 40.722.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT MiscCost::numeric(19,4)::text FROM tblOrderMisc "
                                       "WHERE OrderMiscID = $1"),
                        {weight->passSelected()})
                  .toString(),
              QStringLiteral("40.7220"));

    // Quantity and rate are both valid here, which leaves the missing charge as the one reason to
    // refuse.
    auto none = misc(QStringLiteral("NewOrderMisc"));
    none->setQuantity(QStringLiteral("1"));
    none->setRate(QStringLiteral("1"));
    dialogs.clear();
    EXPECT_FALSE(none->SaveOrderMisc());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Select a Misc Charge first!")});
}

// Deleting a misc line takes back each grant's applications with one negated row.
TEST_F(MiscCharges, DeleteReversesItsGrants)
{
    auto form = misc(QStringLiteral("NewOrderMisc"));
    form->setCharge(charge(QStringLiteral("DEL"), QStringLiteral("Fixed"), 50));
    form->SelectMiscCharge();
    form->setQuantity(QStringLiteral("1"));
    ASSERT_TRUE(form->SaveOrderMisc());
    const qint64 miscID = form->passSelected().toLong();
    const qint64 g1 = insert(QStringLiteral("INSERT INTO tblGrant (GrantRef, InitialGrant) VALUES "
                                            "('G1', 100) RETURNING GrantID"));
    const qint64 g2 = insert(QStringLiteral("INSERT INTO tblGrant (GrantRef, InitialGrant) VALUES "
                                            "('G2', 100) RETURNING GrantID"));
    // The two grants together pay the whole line, 40 + 10 = 50. The rows are inserted behind the
    // logic's back, so the grant totals have to be recomputed before the delete is tried.
    for (auto [grant, applied] : {std::pair{g1, 40.0}, std::pair{g2, 10.0}})
        db.data_db().execute(QStringLiteral("INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, "
                                            "Applied, OrderID) VALUES ($1, $2, $3, $4)"),
                             {miscID, grant, applied, qint64(order)});
    ASSERT_TRUE(data->recomputeGrantTotals(0));

    // A new form is opened on the stored key, and the answer to the delete question is queued
    // before button 1 is clicked, since the click does not return until the question has been
    // answered.
    auto stored = misc(Variant(miscID));
    dialogs.queueYes();
    EXPECT_TRUE(stored->cmdAction_Click(1));
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT string_agg(Applied::numeric(19,2)::text, ',' ORDER BY "
                                 "GrantID) FROM tblOrderMiscGrant WHERE Applied < 0"))
            .toString(),
        QStringLiteral("-40.00,-10.00"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderMisc")), 0);
    // The applications outlive the line they paid: two originals and two negated rows. Each
    // grant's rows add up to zero, which is why G1 has its full 100 back.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderMiscGrant")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT Balance FROM tblGrant WHERE GrantID = $1"), {g1}), 100);
    EXPECT_EQ(dataValue(test::kGrantTotalsOffRows).toString(), QString());
}

// A percent charge of the category (7.5 % of its lines' cost) or of the agency (5 % of the
// order's cost and fee) counts the line just saved, from the first line of an order still being
// entered: 10 units at 2.50, then a line of 4 more.
TEST_F(MiscCharges, APercentChargeCountsTheLineJustSaved)
{
    // The stock has to exist before the update below, which sets the unit cost on the receipt rows
    // already there.
    for (const char *ref : {"BEANS", "RICE"})
        stock(product(QLatin1String(ref)), {100});
    db.data_db().execute(QStringLiteral("UPDATE tblProductCat SET ChargePurchaseCost = 1; "
                                        "UPDATE tblLogDet SET UnitCost = 2.5"));
    const long byCategory = charge(QStringLiteral("TAX"), QStringLiteral("Percent"), 7.5);
    const long byAgency = charge(QStringLiteral("SUR"), QStringLiteral("Percent"), 5);
    struct Case
    {
        const char *kind;
        long charge;
        const char *afterFirst, *afterSecond;
    } cases[] = {
        // 1.875 and 2.625 go to the even cent
        {"category", byCategory, "25 1.88", "35 2.62"},
        {"agency", byAgency, "25 1.25", "35 1.75"},
    };
    // Each pass turns one source of the charge on and the other off: the category loses its tax
    // flag and charge, or the agency's link row is deleted. A charge found on the order can then
    // have come from just one place.
    for (const Case &k : cases) {
        const bool ofCategory = k.charge == byCategory;
        db.data_db().execute(
            QStringLiteral("UPDATE tblProductCat SET ChargeTax = $1, MiscChargeID = $2"),
            {qint64(ofCategory ? 1 : 0), qint64(ofCategory ? byCategory : 0)});
        db.data_db().execute(QStringLiteral("DELETE FROM tblAgencyXMiscCharge"));
        if (!ofCategory)
            db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyXMiscCharge (AgencyID, "
                                                "MiscChargeID) VALUES ($1, $2)"),
                                 {qint64(agency), qint64(byAgency)});
        // Every case gets an order of its own. The two lambdas below reach it through the fixture,
        // so they read the new order.
        order = rows.order(agency, warehouse, false, today.addDays(7).toString(Qt::ISODate));
        // If the second save added another charge line instead of updating the first, string_agg
        // would return two pairs, so the comparison also proves that there is one line.
        const auto charged = [&] {
            return dataValue(QStringLiteral("SELECT string_agg(Quantity || ' ' || "
                                            "MiscCost::numeric(19,2), ',') FROM tblOrderMisc "
                                            "WHERE OrderID = $1 AND MiscChargeID = $2"),
                             {qint64(order), qint64(k.charge)})
                .toString();
        };
        const auto billed = [&] {
            return dataValue(QStringLiteral("SELECT SumMiscCost::numeric(19,2)::text FROM "
                                            "tblOrder WHERE OrderID = $1"),
                             {qint64(order)})
                .toString();
        };
        auto form = opened(QStringLiteral("NewOrderDet"));
        ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("10"))) << k.kind;
        EXPECT_EQ(charged(), QLatin1String(k.afterFirst)) << k.kind;
        // Cuts off the two-digit quantity and the space, so "25 1.88" leaves "1.88", which must
        // also be the order's misc total.
        EXPECT_EQ(billed(), QLatin1String(k.afterFirst).mid(3)) << k.kind;
        ASSERT_TRUE(addLine(*form, QStringLiteral("RICE"), QStringLiteral("4"))) << k.kind;
        EXPECT_EQ(charged(), QLatin1String(k.afterSecond)) << k.kind;
        EXPECT_EQ(billed(), QLatin1String(k.afterSecond).mid(3)) << k.kind;
    }

    // With grants applied at every save, the first line's cost is paid as soon as it is saved.
    db.data_db().execute(QStringLiteral("UPDATE tblProductCat SET ChargeTax = 0; DELETE FROM "
                                        "tblAgencyXMiscCharge; UPDATE tblProduct SET "
                                        "CoveredByGrant = 1"));
    settings(QStringLiteral("AutoApplyGrants = 1"));
    const qint64 grant = insert(QStringLiteral("INSERT INTO tblGrant (GrantRef, Active, "
                                               "InitialGrant, FirstPriority) VALUES ('G', 1, "
                                               "1000, 1) RETURNING GrantID"));
    // PostgreSQL takes bound parameters with a single statement only, and this text holds two, so
    // the keys are written into it. They are whole numbers from the database and need no quoting.
    db.data_db().execute(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, "
                                        "Eligible, InitialGrant) VALUES ($1, $2, 1, 100); "
                                        "INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, "
                                        "CoversCosts, CoversServiceFees) VALUES ($1, $3, 1, 0)")
                             .replace(QLatin1String("$1"), QString::number(grant))
                             .replace(QLatin1String("$2"), QString::number(agency))
                             .replace(QLatin1String("$3"), QString::number(category)));
    order = rows.order(agency, warehouse, false, today.addDays(7).toString(Qt::ISODate));
    desk::orders::line::OrderDetLogic::Services ls = lineServices();
    // The line logic reaches the grant code through this callback. The user and the time are
    // fixed, so the result does not depend on when the test runs.
    ls.reapplyLineGrants = [this](long orderID, long agencyID, long orderDetID,
                                  bool glOnPickupDate) {
        grants::reapplyLineGrants(*data, orderID, agencyID, orderDetID, glOnPickupDate,
                                  {QStringLiteral("ann"), QDateTime(today, QTime(9, 0))});
    };
    desk::orders::line::OrderDetLogic form(ls);
    form.setPass(QStringLiteral("NewOrderDet"), Variant(qint64(order)),
                 Variant(QString::number(warehouse)));
    ASSERT_TRUE(form.Pop_frmForm());
    ASSERT_TRUE(addLine(form, QStringLiteral("BEANS"), QStringLiteral("10")));
    // 10 x 2.50 = 25.00, well within the agency's allotment of 100, so the grant pays all of it.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT SumPCostGrant::numeric(19,2)::text FROM tblOrder "
                                       "WHERE OrderID = $1"),
                        {qint64(order)})
                  .toString(),
              QStringLiteral("25.00"));
}

// Ctrl+S in the quick-entry grid on a quantity of 5 saves one line of 5 and closes the grid.
TEST_F(MiscCharges, QuickEntryCtrlS)
{
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {30});
    desk::orders::line::frmOrderDet form(lineServices());
    ASSERT_TRUE(form.open(QStringLiteral("NewOrderDet"), Variant(qint64(order)),
                          Variant(QString::number(warehouse))));
    form.show();
    // Q and Enter in the product box bring up the quick-entry grid in place of choosing a product.
    // With one product in stock it has one row.
    QTest::keyClicks(form.productBox(), QStringLiteral("Q"));
    QTest::keyClick(form.productBox(), Qt::Key_Return);
    QTableWidget *grid = form.quickEntry();
    ASSERT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->rowCount(), 1);
    // The quantity is typed in column 5. No Enter follows the digit, so Ctrl+S has to take over a
    // value that was only just typed.
    grid->setCurrentCell(0, 5);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_5);
    QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(Quantity::text, ',') FROM tblOrderDet "
                                       "WHERE OrderID = $1"),
                        {qint64(order)})
                  .toString(),
              QStringLiteral("5"));
    // The stock committed to the line must match its quantity. The key is read without a condition
    // because the table holds this one line.
    EXPECT_EQ(
        committed(long(dataValue(QStringLiteral("SELECT OrderDetID FROM tblOrderDet")).toLong())),
        5);
}

} // namespace

namespace {

// What another workstation did to the order since the window opened is read again under the
// order's lock: a misc charge saved or deleted onto a voided, confirmed or moved order is refused
// after the rollback, and neither the order nor its agency carries it.
TEST_F(MiscCharges, AStaleWindowCannotWriteOntoAnOrderChangedElsewhere)
{
    // This line of 1 x 5.00 is the one that the Change and Delete cases open; the Add cases start
    // a draft of their own.
    const long fixed = charge(QStringLiteral("FIX"), QStringLiteral("Fixed"), 5);
    auto first = misc(QStringLiteral("NewOrderMisc"));
    first->setCharge(fixed);
    first->SelectMiscCharge();
    first->setQuantity(QStringLiteral("1"));
    ASSERT_TRUE(first->SaveOrderMisc());
    const qint64 stored = first->passSelected().toLong();
    const long other = rows.agency(QStringLiteral("A2"));
    enum Write { Add, Change, Delete };
    // Each case names what happens to the order, what the stale window then tries, and the message
    // it must end with. $2 in the change stands for the second agency's key.
    const struct
    {
        const char *change;
        Write write;
        const char *message;
    } cases[] = {
        {"PickedUp = 1", Add,
         "This order was confirmed on another workstation; the misc charge was not saved. Close "
         "the order and open it again to change it."},
        {"PickedUp = 1", Change,
         "This order was confirmed on another workstation; the misc charge was not saved. Close "
         "the order and open it again to change it."},
        {"PickedUp = 1", Delete,
         "You cannot delete because the Order has been Confirmed/Picked Up!"},
        {"Void = 1", Add,
         "This order was voided on another workstation; the misc charge was not "
         "saved."},
        {"Void = 1", Change,
         "This order was voided on another workstation; the misc charge was "
         "not saved."},
        {"Void = 1", Delete,
         "This order was voided on another workstation; the misc charge was "
         "not deleted."},
        {"AgencyID = $2", Change,
         "This order was moved to another agency on another workstation; the misc charge was not "
         "saved. Close the order and open it again."},
    };
    // Puts the misc lines, the order's misc total and the original agency's balance into one text,
    // so a single comparison catches a write to any of them. If the line were deleted, string_agg
    // would be null and so would the whole text, which also differs.
    const auto money = [&] {
        return dataValue(QStringLiteral("SELECT (SELECT string_agg(Quantity || ' ' || "
                                        "MiscCost::numeric(19,2), ',') FROM tblOrderMisc) || ' / "
                                        "' || COALESCE(o.SumMiscCost, 0)::numeric(19,2) || ' / ' "
                                        "|| COALESCE(a.Balance, 0)::numeric(19,2) FROM tblOrder o, "
                                        "tblAgency a WHERE o.OrderID = $1 AND a.AgencyID = $2"),
                         {qint64(order), qint64(agency)})
            .toString();
    };
    const QString before = money();
    EXPECT_EQ(before, QStringLiteral("1 5.00 / 5.00 / 0.00"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.change) + " / " + std::to_string(int(c.write)));
        // The form is loaded and filled in while the order is still open to changes. The update
        // comes afterwards, so the form's own picture of the order is out of date when it writes.
        auto form =
            misc(c.write == Add ? Variant(QStringLiteral("NewOrderMisc")) : Variant(stored));
        if (c.write == Add) {
            form->setCharge(fixed);
            form->SelectMiscCharge();
        }
        form->setQuantity(QStringLiteral("3"));
        form->changed();
        // %1 takes the assignment, with the agency's key written into it, while $1 stays a bound
        // parameter.
        db.data_db().execute(
            QStringLiteral("UPDATE tblOrder SET %1 WHERE OrderID = $1")
                .arg(QString::fromLatin1(c.change).replace(QLatin1String("$2"),
                                                           QString::number(other))),
            {qint64(order)});
        dialogs.clear();
        if (c.write == Delete) {
            // A confirmed order is refused before the question, as it stands when Delete is hit.
            if (std::string(c.change) != "PickedUp = 1")
                dialogs.queueYes();
            EXPECT_FALSE(form->cmdAction_Click(1));
        } else {
            EXPECT_FALSE(form->SaveOrderMisc());
        }
        // Only the last text is compared, because a delete that gets as far as its question has
        // that question in the list too.
        EXPECT_EQ(dialogs.texts().last(), QString::fromUtf8(c.message));
        EXPECT_EQ(money(), before);
        // The audit row has to disappear with the rollback as well; a refused write leaves no
        // trace.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderMiscAudit")), 0);
        // Puts the order back to open and to its own agency, since the next case loads its form
        // from the same row.
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedUp = 0, Void = 0, "
                                            "AgencyID = $2 WHERE OrderID = $1"),
                             {qint64(order), qint64(agency)});
    }
}

// Two workstations at once: a save that waits on the order's row while another confirms the
// order is refused once the confirmation commits, and the confirmed order gets no charge.
TEST_F(MiscCharges, ASaveWaitingOnAConfirmationIsRefusedWhenItCommits)
{
    auto form = misc(QStringLiteral("NewOrderMisc"));
    form->setCharge(charge(QStringLiteral("FIX"), QStringLiteral("Fixed"), 5));
    form->SelectMiscCharge();
    form->setQuantity(QStringLiteral("2"));
    form->changed();
    PgConnection &other = db.data_db();
    // Starts as true so that the final check fails if the thread never stores a result.
    bool saved = true;
    {
        // The update is left uncommitted, which keeps the order's row locked. The save needs the
        // same row and blocks on it, so it has to run on a thread of its own.
        Transaction tx(other);
        other.execute(QStringLiteral("UPDATE tblOrder SET PickedUp = 1 WHERE OrderID = $1"),
                      {qint64(order)});
        std::thread clerk([&] { saved = form->SaveOrderMisc(); });
        QElapsedTimer waited;
        waited.start();
        // Asks the server, over a third connection, whether a session in this database is waiting
        // for a lock, so that the commit comes when the save is really blocked and not before it
        // starts. After 60 seconds the loop gives up, and the test goes on instead of hanging.
        while (db.admin_db()
                       .query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                             "wait_event_type = 'Lock' AND datname = $1"),
                              {db.database()})
                       .Fields(0)
                       .toLong()
                   < 1
               && waited.elapsed() < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The commit must come before the join: the thread is waiting for the lock that this
        // transaction holds, so joining first would never end.
        tx.commit();
        clerk.join();
    }
    EXPECT_FALSE(saved);
    // The thread has been joined, so its result and its dialogs can be read here without a race.
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("This order was confirmed on another workstation; the misc charge "
                             "was not saved. Close the order and open it again to change it."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderMisc")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COALESCE(SumMiscCost, 0) FROM tblOrder WHERE OrderID = "
                                   "$1"),
                    {qint64(order)}),
              0);
}

} // namespace

namespace {

// The rate and quantity boxes take a number only when the whole text is one; what they take is
// what the total is worked out from and what is stored.
TEST_F(MiscCharges, HostileNumbersAreRefusedOrStoredAsTyped)
{
    const long fixed = charge(QStringLiteral("FIX"), QStringLiteral("Fixed"), 5);
    // Commas are accepted where they separate thousands, so "1,000" is 1000 while "12,34" is
    // refused. Exponents, nan, inf and trailing letters are refused too, and 99999999999 is more
    // than a 32-bit integer holds. A fraction in the quantity goes to the even whole number before
    // the total is worked out: 2.5 becomes 2, and 2 x 1234.5 = 2469.00.
    const struct
    {
        const char *quantity, *rate;
        const char *message; // empty: saved
        const char *stored;  // quantity and total of the saved line
    } cases[] = {
        {"1,000", "0.125", "", "1000 125.00"},
        {"-3", "5", "", "-3 -15.00"}, // a credit memo's quantity
        {"2.5", "1,234.5", "", "2 2469.00"},
        {"1e1", "5", "Quantity must be numeric!", ""},
        {"nan", "5", "Quantity must be numeric!", ""},
        {"12abc", "5", "Quantity must be numeric!", ""},
        {"99999999999", "5", "Quantity must be numeric!", ""},
        {"", "5", "Quantity must be numeric!", ""},
        {"2", "nan", "Rate must be numeric!", ""},
        {"2", "inf", "Rate must be numeric!", ""},
        {"2", "-inf", "Rate must be numeric!", ""},
        {"2", "5e-1", "Rate must be numeric!", ""},
        {"2", "12,34", "Rate must be numeric!", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " x " + c.rate);
        auto form = misc(QStringLiteral("NewOrderMisc"));
        form->setCharge(fixed);
        form->SelectMiscCharge();
        form->setQuantity(QString::fromLatin1(c.quantity));
        form->setRate(QString::fromLatin1(c.rate));
        // The total is worked out on the bad texts too, as happens while someone types. The
        // dialogs are cleared after it, so the messages compared below come from the save alone.
        form->CalcMiscCost();
        form->changed();
        dialogs.clear();
        const bool saved = form->SaveOrderMisc();
        EXPECT_EQ(saved, *c.message == '\0');
        if (saved) {
            EXPECT_EQ(cost(long(form->passSelected().toLong())), QString::fromLatin1(c.stored));
            // Takes the saved line away again, because the refused cases expect an empty table.
            db.data_db().execute(QStringLiteral("DELETE FROM tblOrderMisc"));
        } else {
            EXPECT_EQ(dialogs.texts(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderMisc")), 0);
        }
    }
    // PostgreSQL treats NaN as equal to itself, so this comparison does find an order whose total
    // was spoiled by one.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder WHERE SumMiscCost = 'NaN'")), 0);
}

} // namespace

namespace {

// Grants applied at every save pay the line's new cost, never the one it had before: 6 units at
// 1.50 (9.00), lowered to 2 (3.00), raised to 8 (12.00), while the order is entered and once its
// entry is complete. The grant is never above the line's cost, never below 0, and the order's
// balance never goes below 0 from it; an allotment of 10 pays 10 of the 12.00.
TEST_F(MiscCharges, AutomaticGrantsFollowTheLinesNewCost)
{
    const long beans = product(QStringLiteral("BEANS"));
    stock(beans, {100});
    db.data_db().execute(QStringLiteral("UPDATE tblProductCat SET ChargePurchaseCost = 1; "
                                        "UPDATE tblLogDet SET UnitCost = 1.5; UPDATE tblProduct "
                                        "SET CoveredByGrant = 1"));
    settings(QStringLiteral("AutoApplyGrants = 1"));
    const qint64 grant = insert(QStringLiteral("INSERT INTO tblGrant (GrantRef, Active, "
                                               "InitialGrant, FirstPriority) VALUES ('G', 1, "
                                               "1000, 1) RETURNING GrantID"));
    // The agency may use 10, although the grant as a whole has 1000. The smaller figure is the
    // limit that the last step runs into.
    db.data_db().execute(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, "
                                        "Eligible, InitialGrant) VALUES ($1, $2, 1, 10)"),
                         {grant, qint64(agency)});
    db.data_db().execute(QStringLiteral("INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, "
                                        "CoversCosts, CoversServiceFees) VALUES ($1, $2, 1, 0)"),
                         {grant, qint64(category)});
    desk::orders::line::OrderDetLogic::Services ls = lineServices();
    ls.reapplyLineGrants = [this](long orderID, long agencyID, long orderDetID,
                                  bool glOnPickupDate) {
        grants::reapplyLineGrants(*data, orderID, agencyID, orderDetID, glOnPickupDate,
                                  {QStringLiteral("ann"), QDateTime(today, QTime(9, 0))});
    };
    for (const int entryComplete : {0, 1}) {
        SCOPED_TRACE(entryComplete ? "entry complete" : "being entered");
        // The first pass leaves 10 applied, which uses up the allotment. Without the delete and
        // the recomputation, the second pass would find nothing left to apply.
        db.data_db().execute(QStringLiteral("DELETE FROM tblOrderDetGrant"));
        ASSERT_TRUE(data->recomputeGrantTotals(0));
        order = rows.order(agency, warehouse, false, today.addDays(7).toString(Qt::ISODate));
        // Set before the form is opened, so that the form loads the order in the state under test.
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET EntryComplete = $2 WHERE "
                                            "OrderID = $1"),
                             {qint64(order), qint64(entryComplete)});
        desk::orders::line::OrderDetLogic form(ls);
        form.setPass(QStringLiteral("NewOrderDet"), Variant(qint64(order)),
                     Variant(QString::number(warehouse)));
        ASSERT_TRUE(form.Pop_frmForm());
        // The steps build on each other on the same line, so each one starts from the cost and the
        // grant left by the one before. At the last, 8 x 1.50 = 12.00 is paid with 10.00 and
        // leaves a balance of 2.00.
        const struct
        {
            const char *quantity;
            const char *costAndGrant; // the line's cost, its grant, the order's balance
        } steps[] = {{"6", "9.00 9.00 0.00"}, {"2", "3.00 3.00 0.00"}, {"8", "12.00 10.00 2.00"}};
        for (const auto &step : steps) {
            SCOPED_TRACE(step.quantity);
            // A key of 0 means that no line has been saved yet, so the first step adds one; the
            // later steps edit its quantity and save it again.
            if (form.lineKey() == 0) {
                ASSERT_TRUE(
                    addLine(form, QStringLiteral("BEANS"), QString::fromLatin1(step.quantity)));
            } else {
                form.setText(desk::orders::line::kQuantity, QString::fromLatin1(step.quantity));
                form.changed();
                ASSERT_TRUE(form.SaveOrderDet()) << dialogs.texts().join('|').toStdString();
            }
            // The grant is the sum over all applications of the line, so it comes out right
            // whether a lowered cost rewrites a row or adds a negative one. COALESCE turns a line
            // without applications into 0.
            EXPECT_EQ(dataValue(QStringLiteral(
                                    "SELECT d.SumPCost::numeric(19,2) || ' ' || (SELECT "
                                    "COALESCE(SUM(g.Applied), 0) FROM tblOrderDetGrant g WHERE "
                                    "g.OrderDetID = d.OrderDetID)::numeric(19,2) || ' ' || "
                                    "o.Balance::numeric(19,2) FROM tblOrderDet d JOIN tblOrder o "
                                    "ON o.OrderID = d.OrderID WHERE d.OrderID = $1"),
                                {qint64(order)})
                          .toString(),
                      QLatin1String(step.costAndGrant));
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder WHERE Balance < 0")), 0);
            EXPECT_EQ(dataValue(test::kGrantTotalsOffRows).toString(), QString());
        }
    }
    // The dialogs are not cleared anywhere in this test, so the check covers each step of both
    // passes.
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("Grants for this item are OVERAPPLIED!!")));
}

} // namespace

namespace {

// The clerk goes through the window by keyboard: a new line starts in the charge box, Enter
// moves on as Tab does, and a refused save puts its box right and the focus in it. A method
// stored in other capitals is still a percent.
TEST_F(MiscCharges, TheKeyboardGoesThroughTheBoxes)
{
    // The method is written in small letters on purpose; the caption and the total below show
    // whether it is still taken as a percent.
    const long percent = charge(QStringLiteral("PCT"), QStringLiteral("percent"), 7.5);
    OrderMiscLogic::Services s;
    s.common = services();
    desk::orders::line::frmOrderMisc form(s);
    ASSERT_TRUE(form.open(QStringLiteral("NewOrderMisc"), Variant(qint64(order))));
    form.show();
    form.activateWindow();
    // Qt reports a focus widget only while a window is active, so the focus checks have to wait
    // for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), form.chargeBox());

    // Changing the index from code does not emit activated, which Qt keeps for a choice made by
    // the user, so the signal is sent by hand.
    form.chargeBox()->setCurrentIndex(form.chargeBox()->findData(qlonglong(percent)));
    emit form.chargeBox()->activated(form.chargeBox()->currentIndex());
    EXPECT_EQ(form.logic().draft().box.rateCaption, QStringLiteral("Percent"));
    QTest::keyClick(form.chargeBox(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.rateBox());
    // The rate is shown with two decimals and fully selected, so the first digit typed replaces
    // it.
    EXPECT_EQ(form.rateBox()->selectedText(), QStringLiteral("7.50"));

    // Each case has one bad box and one good one. The refusal must name the bad box, reset its
    // text to zero in that box's own format and leave the good one out of it.
    const struct
    {
        const char *rate, *quantity;
        const char *message;
        QLineEdit *box;
        const char *boxText;
    } refusals[] = {
        {"7.5", "", "Quantity must be numeric!", form.quantityBox(), "0"},
        {"x", "250", "Rate must be numeric!", form.rateBox(), "0.00"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.message);
        form.rateBox()->setText(QString::fromLatin1(r.rate));
        form.quantityBox()->setText(QString::fromLatin1(r.quantity));
        form.logic().changed();
        // Moves the focus away from both number boxes first, so that finding it in the bad box
        // afterwards can only be the work of the refusal.
        form.chargeBox()->setFocus();
        dialogs.clear();
        form.cmdAction_Click(0);
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromLatin1(r.message)});
        EXPECT_EQ(r.box->text(), QString::fromLatin1(r.boxText));
        EXPECT_EQ(QApplication::focusWidget(), r.box);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderMisc")), 0);

    // New Misc saves the line and starts the next one in the charge box.
    form.rateBox()->setText(QStringLiteral("7.5"));
    form.quantityBox()->setText(QStringLiteral("250"));
    form.quantityBox()->setFocus();
    // Button 2 saves and then starts over. The line stored is 250 x 7.5 / 100 = 18.75; after it
    // the charge box is empty and has the focus, ready for the next charge.
    form.cmdAction_Click(2);
    EXPECT_EQ(cost(long(dataValue(QStringLiteral("SELECT OrderMiscID FROM tblOrderMisc")).toLong())),
              QStringLiteral("250 18.75"));
    EXPECT_EQ(form.chargeBox()->currentText(), QString());
    EXPECT_EQ(QApplication::focusWidget(), form.chargeBox());
}

} // namespace

// The settings that keep the order form from letting a charge be changed, changed once before
// the window opens and once while the charge is typed: the save refuses alike, for the clerk
// without the right to work in the closed period, and goes on for the one with it.
TEST_F(MiscCharges, TheSaveGoesByTheSettingsAsTheyStandWhenItWrites)
{
    const long fixed = charge(QStringLiteral("Fixed"), QStringLiteral("Fixed"), 3);
    // A second order that is already confirmed, for the case about changes after confirmation; the
    // close-date cases use the fixture's own order, which is not.
    const long confirmed = rows.order(agency, warehouse, true, today.toString(Qt::ISODate));
    struct Case
    {
        const char *change;
        long order;
        bool override;
        const char *refusal; // none: saved
    };
    // The override lifts the close date and nothing else: the second case saves because of it,
    // while the third has it too and is still refused for the confirmed order.
    const Case cases[] = {
        {"TransCloseDate = '2026-12-24'", order, false,
         "Pickup date is less than Close date. You cannot make changes!"},
        {"TransCloseDate = '2026-12-24'", order, true, nullptr},
        {"AllowPostConfirmOrderChange = 0", confirmed, true,
         "You cannot make changes to a confirmed order!"},
    };
    for (const Case &c : cases) {
        // Each case runs twice: with the setting changed before the form is opened, and with it
        // changed after the draft has been typed. Both must end alike.
        for (const bool first : {true, false}) {
            const std::string name = std::string(c.change) + (first ? " first" : " meanwhile")
                                     + (c.override ? " override" : "");
            // Settings stay in the database from pass to pass, so both are first put to values
            // that allow everything. Only the change under test can then cause a refusal.
            settings(QStringLiteral("TransCloseDate = '2000-01-01', "
                                    "AllowPostConfirmOrderChange = 1"));
            if (first)
                settings(QString::fromLatin1(c.change));
            OrderMiscLogic::Services s;
            s.common = services();
            s.transDatesOverride = c.override;
            OrderMiscLogic form(s);
            form.setPass(Variant(QStringLiteral("NewOrderMisc")), Variant(qint64(c.order)));
            // The form has to open even where the settings already forbid the change; the refusal
            // is expected at the save.
            ASSERT_TRUE(form.Pop_frmForm()) << name;
            form.setCharge(fixed);
            form.SelectMiscCharge();
            form.setQuantity(QStringLiteral("1"));
            form.changed();
            // The draft is complete by now, so a save that relied on settings read when the form
            // was opened would let this one through.
            if (!first)
                settings(QString::fromLatin1(c.change));
            // The override case leaves saved lines behind, so the table need not be empty; a
            // refusal is checked against the count just before it.
            const qint64 charges = count(QStringLiteral("SELECT count(*) FROM tblOrderMisc"));
            dialogs.clear();
            EXPECT_EQ(form.SaveOrderMisc(), c.refusal == nullptr) << name;
            if (c.refusal) {
                EXPECT_EQ(dialogs.texts(), QStringList{QString::fromLatin1(c.refusal)}) << name;
                EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderMisc")), charges);
            }
        }
    }
}
