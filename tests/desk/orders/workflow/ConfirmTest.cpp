/*
 * Runs order confirmation, and the prompt for a new pickup date, against a PostgreSQL database and
 * checks what ends up in the tables and which dialogs the clerk saw. A test inserts products,
 * orders, lines and stock placements through the fixture, builds an OrderWorkflow from
 * wfServices(), calls it, then reads the rows back with SQL. Placement rows are the base data,
 * while the sums on receipts and products are derived from them, so tests on those sums call
 * recompute() before confirming and again afterwards to compare. Obstacles and failures are made
 * with plain SQL, database triggers or a second connection. The concurrent tests give each thread
 * its own connection and dialogs and start all threads together from a counter.
 */
#include "dataserver/PostingLock.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/SaveSettings.h"
#include "desk/orders/line/OrderDetLogic.h"
#include "tests/desk/orders/workflow/WorkflowFixture.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace quiv;
using namespace quiv::desk::orders;
using namespace quiv::test;

namespace {

// Answers a date question, another workstation's change made while it is asked.
struct ChangingDialogs : ScriptedDialogs
{
    // Runs inside the call that asks the question, before the scripted answer goes back, so the
    // caller has its answer only after the change was made. When left empty, the dialogs behave as
    // plain ScriptedDialogs.
    std::function<void()> meanwhile;
    QString input(const QString &prompt, const QString &title,
                  const QString &defaultValue) override
    {
        // Calling an empty std::function throws std::bad_function_call, hence the test.
        if (meanwhile)
            meanwhile();
        return ScriptedDialogs::input(prompt, title, defaultValue);
    }
};

// Helpers shared by the confirmation tests: one to confirm, one to lay out stock by hand, and a
// pair to compare the stored sums with freshly computed ones. CreditMemo below builds on it.
class Confirm : public WorkflowDb
{
protected:
    // Builds a new OrderWorkflow for each call, so a second confirmation of the same order learns
    // of the first from the database and not from a member of the workflow object. The default day
    // is evaluated at each call.
    bool confirm(long orderID, const QDate &day = QDate::currentDate())
    {
        OrderWorkflow wf(wfServices());
        return wf.ConfirmAnOrder(agency, orderID, day);
    }

    // A placement row of 2 lb units at the bulk location.
    void place(long log, long productID, long cat, int quantity, long orderDetID, long pallet = 0)
    {
        // Takes the receipt as an argument, so a test can spread one order line over several
        // receipts. An orderDetID of 0 makes free stock that belongs to no order line. Only the
        // placement row is passed on here; the tests that use it call recompute() once all rows
        // are in.
        StockRows::Placement pl;
        pl.logID = log;
        pl.productID = productID;
        pl.categoryID = cat;
        pl.warehouseID = warehouse;
        pl.locationID = bulk;
        pl.palletID = pallet;
        pl.quantity = quantity;
        pl.weight = 2;
        pl.orderDetID = orderDetID;
        rows.placement(pl);
    }
    // Every receipt line, receipt and availability figure recomputed from the placement rows.
    void recompute()
    {
        // The loop runs inside the database, one call for each receipt in tblLog. Receipts are
        // done first, then availability, and the latter for the fixture's warehouse alone.
        exec(QStringLiteral("DO $$DECLARE r integer; BEGIN FOR r IN SELECT LogID FROM tblLog LOOP "
                            "CALL procUpdateSumLogDet(r, 0); END LOOP; END$$"));
        exec(QStringLiteral("SELECT procUpdateAvailable($1, ProductID, 0) FROM tblProduct"),
             {Variant(warehouse)});
    }
    // The stored figures of every receipt line, receipt and product, as one text.
    std::string figures()
    {
        // Two snapshots are compared as text, so the rows of each part are sorted by their keys;
        // without that, equal data could come out in a different order. concat_ws leaves nulls
        // out, so a figure that is null in one snapshot and 0 in the other still makes a
        // difference. LastShipDate is cut to its date to keep the time of day out. The parts are
        // joined with ||, which gives null if one part is null, so all three tables need at least
        // one row.
        return value(
                   QStringLiteral(
                       "SELECT (SELECT string_agg(concat_ws(' ', LogID, ProductID, ProductCatID, "
                       "SumOnHand, SumInBulk, SumCommitted, SumAvailable, SumWeight, "
                       "ReceivedWeight, LastShipDate::date), ', ' ORDER BY LogID, ProductID, "
                       "ProductCatID) FROM tblLogDet) || ' | ' || (SELECT string_agg(concat_ws("
                       "' ', LogID, TotalPounds), ', ' ORDER BY LogID) FROM tblLog) || ' | ' || "
                       "(SELECT string_agg(concat_ws(' ', ProductID, OnHand, Committed, "
                       "OnOrderNC, QtyAvailable), ', ' ORDER BY ProductID) FROM tblProductXWH2)"))
            .toString()
            .toStdString();
    }
};

// Each case gets an order of its own that could be confirmed but for the one obstacle its arrange
// step puts in the way. Exactly one message is expected, and the order row must not be marked.
TEST_F(Confirm, RefusalsWriteNothing)
{
    const long p = product(QStringLiteral("P-1"));
    // Declared outside the cases because the advisory lock belongs to the connection's session:
    // the connection has to live on after arrange returns, until the confirmation has been tried.
    std::unique_ptr<PgConnection> poster;
    struct Case
    {
        const char *name;
        std::function<void(long order, long line)> arrange;
        QString message; // the start of the refusal
    };
    // The order of the cases matters. Orders are numbered by position, so the third case expects
    // C-3 in its message and the seventh C-7; a case inserted earlier shifts both. The last case
    // turns the shared product into a mixed one, which the loop does not undo.
    const QList<Case> cases{
        {"closed period",
         [&](long, long) {
             // The order is confirmed for today and the close date is today as well, so the close
             // date itself already counts as closed. The message shows the date without leading
             // zeros: 5 March 2026 reads 3/5/2026.
             exec(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = CURRENT_DATE"));
         },
         QStringLiteral("The Period is closed. Transaction Close Date = ")
             + QDate::currentDate().toString(QStringLiteral("M/d/yyyy")) + QStringLiteral("!")},
        {"posting flag",
         [&](long, long) {
             // Taken by a run that is still connected.
             poster = std::make_unique<PgConnection>();
             // Lock and flag are taken on the same connection, as the flag refuses here while its
             // session is alive. A flag left behind by a session that has ended is cleared
             // instead, see APostingFlagWhoseRunIsGoneIsTakenOver.
             poster->open(db.dataConnect());
             poster->execute(QStringLiteral("SELECT pg_advisory_lock(%1); UPDATE tblFoodBank SET "
                                            "ARToGLInProcess = 1, ARToGLHolder = 'bob on ws-2'")
                                 .arg(postingLockKeySql()));
         },
         QStringLiteral("Someone is posting AR to GL or posting a deposit. Cannot confirm orders "
                        "at this time!")},
        {"committed differs",
         [&](long, long l) {
             // The line orders 5 units and its placement now holds 4, so ordered and committed
             // differ by one.
             exec(QStringLiteral("UPDATE tblLogDetDet SET Quantity = 4 WHERE "
                                 "OrderDetID = $1"),
                  {Variant(l)});
         },
         QStringLiteral("The Quantity ordered does not match the Quantity committed for Product "
                        "P-1 - P-1 on Order C-3. Please DELETE the item from the order and readd "
                        "it!")},
        {"physical count",
         [&](long, long) {
             // One row for the warehouse is enough to stand for a running count; it does not refer
             // to the order being confirmed. The loop deletes it before the next case.
             exec(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, "
                                 "WarehouseID, LocationID, PalletID, LogDetDetID) "
                                 "VALUES (1, 1, 1, $1, 0, 0, 0)"),
                  {Variant(warehouse)});
         },
         QStringLiteral("There is a physical inventory in process. Cannot confirm orders at this "
                        "time!")},
        {"not released",
         [&](long o, long) {
             exec(QStringLiteral("UPDATE tblOrder SET ReleasedDate = NULL WHERE OrderID = $1"),
                  {Variant(o)});
         },
         QStringLiteral("Cannot confirm!\r\n\r\nOrder needs to be reviewed and/or released!")},
        {"pickup in closed period",
         [&](long o, long) {
             // The close date is yesterday and the loop passes yesterday as the day for this case,
             // so the pickup lies in the closed period while today is still open. That is what
             // sets it apart from the first case, where today is closed too.
             exec(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = CURRENT_DATE - 1"));
             exec(QStringLiteral("UPDATE tblOrder SET EntryOrigin = 'OWWAgencyPickup' WHERE "
                                 "OrderID = $1"),
                  {Variant(o)});
         },
         QStringLiteral("Cannot confirm!\r\n\r\nPickup Date is before transaction close date. "
                        "Someone with override ability will have to confirm! ")},
        {"mixed product without a weight",
         [&](long, long l) {
             // Both updates are needed for this refusal: the product has to be mixed and its order
             // line has to carry no weight. The placement still matches the 5 units ordered, so
             // the check on quantities does not answer first.
             exec(QStringLiteral("UPDATE tblProduct SET MixedProduct = 1 WHERE ProductID = $1"),
                  {Variant(p)});
             exec(QStringLiteral("UPDATE tblOrderDet SET SumWeight = 0 WHERE OrderDetID = $1"),
                  {Variant(l)});
         },
         QStringLiteral("Please enter the Weight for Product P-1 - P-1 on Order C-7 and try "
                        "again!")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Destroying the connection ends its session and with it the advisory lock. The flag and
        // the close date are then reset by the next statement, so nothing from the previous case
        // can refuse this one.
        poster.reset();
        exec(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = NULL, ARToGLInProcess = 0"));
        exec(QStringLiteral("DELETE FROM tblLogPhyInv"));
        const long o = order(QStringLiteral("C-%1").arg(++n));
        // Ordered and committed quantity agree at 5, which leaves the arranged obstacle as the
        // reason for the refusal.
        const long l = line(o, p, 5);
        commit(l, p, 5);
        c.arrange(o, l);
        // Cleared after the arrange step, so the count below covers the confirmation's messages
        // alone.
        dialogs.clear();
        // The day is chosen by the case's name. If that case is renamed in the list, this text
        // must change with it, or the case silently runs with today's date.
        const QDate day = QString(c.name) == QLatin1String("pickup in closed period")
                              ? QDate::currentDate().addDays(-1)
                              : QDate::currentDate();
        EXPECT_FALSE(confirm(o, day));
        // A fatal check, because first() on an empty list is not allowed.
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_EQ(dialogs.texts().first(), c.message);
        // Adds the flag and the length of the confirmer's name, neither of which can be negative,
        // so the sum is 0 only if both were left unwritten.
        EXPECT_EQ(value(QStringLiteral("SELECT PickedUp::int + COALESCE(length(ConfirmedBy), 0) "
                                       "FROM tblOrder WHERE OrderID = $1"),
                        {Variant(o)})
                      .toLong(),
                  0);
    }
}

// The settings changed on another workstation while the clerk types the confirm date of a
// pickup in the closed period: the confirmation goes by the settings it asked by or by none.
// The period closed further or a switch of its checks changed refuses it, nothing written, as a
// confirmation that began after the change would have been refused or asked otherwise.
TEST_F(Confirm, SettingsChangedWhileTheDateIsAskedRefuseTheConfirmation)
{
    const long p = product(QStringLiteral("P-1"));
    struct Case
    {
        const char *change; // none: nothing changes
        bool confirmed;
    };
    // The close date starts at yesterday, so setting it to today closes the period further and
    // takes in the very date the clerk types. The two switches go from 0 to 1. The change of
    // MaxPrice comes last and is expected to let the confirmation through.
    const Case cases[] = {
        {nullptr, true},
        {"TransCloseDate = CURRENT_DATE", false},
        {"UsePickingOrders = 1", false},
        {"UseARConfirmedDate = 1", false},
        // A setting the confirmation does not decide on is no change to it.
        {"MaxPrice = 12", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change ? c.change : "nothing");
        // Puts back the settings that earlier cases changed, since every case starts from the same
        // period and switches. Yesterday as the close date makes the day passed below fall in the
        // closed period, which brings up the date question.
        exec(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = CURRENT_DATE - 1, "
                            "UsePickingOrders = 0, UseARConfirmedDate = 0"));
        const long o = order(QStringLiteral("D-%1").arg(++n));
        commit(line(o, p, 5), p, 5);
        ChangingDialogs asked;
        // Captures the case by reference, which holds because the function is called while
        // ConfirmAnOrder is still running inside this same turn of the loop.
        asked.meanwhile = [&] {
            if (c.change)
                exec(QStringLiteral("UPDATE tblFoodBank SET ") + QString::fromLatin1(c.change));
        };
        // Today lies after the initial close date, so this answer is acceptable as long as the
        // settings stay as they were.
        asked.queueInput(QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
        OrderWorkflow::Services s = wfServices();
        s.common.dialogs = &asked;
        // With this right the clerk is asked for another confirm date; the refusal for lack of it
        // is covered by the pickup case in RefusalsWriteNothing.
        s.transDatesOverride = true;
        EXPECT_EQ(OrderWorkflow(s).ConfirmAnOrder(agency, o, QDate::currentDate().addDays(-1)),
                  c.confirmed);
        const QStringList told{QStringLiteral("Enter the new Confirm Date ")};
        // texts() holds the prompt of the question as well as the messages, in order. A refused
        // case therefore shows two entries, the question first and the notice of changed settings
        // after it.
        EXPECT_EQ(asked.texts(), c.confirmed ? told
                                             : told + QStringList{desk::common::
                                                                      kSettingsChangedWhileSaving});
        EXPECT_EQ(value(QStringLiteral("SELECT PickedUp::int FROM tblOrder WHERE OrderID = $1"),
                        {Variant(o)})
                      .toLong(),
                  c.confirmed ? 1 : 0);
        // The override is audited together with the confirmation. A refused case must leave no
        // audit row, or the log would tell of an override that did not take effect.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblOrderAudit WHERE OrderID = $1 "
                                       "AND EditMode = 'Confirm Override'"),
                        {Variant(o)})
                      .toLong(),
                  c.confirmed ? 1 : 0);
    }
}

// The same for a new pickup date typed in the closed period with the override right: the period
// closed further or the dating of grants switched while it is typed refuses the change, nothing
// written and no override audited; unchanged, the date and its audit row are written.
TEST_F(Confirm, SettingsChangedWhileAPickupDateIsTypedRefuseIt)
{
    struct Case
    {
        const char *change; // none: nothing changes
        bool written;
    };
    const Case cases[] = {
        {nullptr, true},
        {"TransCloseDate = CURRENT_DATE", false},
        {"GrantPostDate = 'PickupDate'", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change ? c.change : "nothing");
        // Sets both values that the cases change, so a case does not inherit the close date or the
        // grant dating of the one before.
        exec(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = CURRENT_DATE - 1, "
                            "GrantPostDate = 'ConfirmDate'"));
        const long o = order(QStringLiteral("E-%1").arg(++n));
        ChangingDialogs asked;
        asked.meanwhile = [&] {
            if (c.change)
                exec(QStringLiteral("UPDATE tblFoodBank SET ") + QString::fromLatin1(c.change));
        };
        // Yesterday equals the close date, so the typed date itself is in the closed period.
        // Accepting it is an override, which is why one audit row is expected when it is written.
        const QDate typed = QDate::currentDate().addDays(-1);
        asked.queueInput(typed.toString(QStringLiteral("MM/dd/yyyy")));
        OrderWorkflow::Services s = wfServices();
        s.common.dialogs = &asked;
        s.transDatesOverride = true;
        // Returns the date that was written, or a null QDate when the change is refused.
        EXPECT_EQ(OrderWorkflow(s).PromptPickupDate(o), c.written ? typed : QDate());
        const QStringList told{QStringLiteral("Enter the new Pickup Date ")};
        EXPECT_EQ(asked.texts(), c.written ? told
                                           : told + QStringList{desk::common::
                                                                    kSettingsChangedWhileSaving});
        // Compares dates without their time. The refused cases expect 0, so they rely on order()
        // not dating the pickup yesterday by itself.
        EXPECT_EQ(value(QStringLiteral("SELECT (PickUpDate::date = $2::date)::int FROM tblOrder "
                                       "WHERE OrderID = $1"),
                        {Variant(o), Variant(typed.startOfDay())})
                      .toLong(),
                  c.written ? 1 : 0);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblOrderAudit WHERE OrderID = $1 "
                                       "AND EditMode = 'Pickup Date Override'"),
                        {Variant(o)})
                      .toLong(),
                  c.written ? 1 : 0);
    }
}

TEST_F(Confirm, ConfirmsOnceAndStampsTheStock)
{
    const long p = product(QStringLiteral("P-1"));
    const long o = order(QStringLiteral("O-1"));
    // A pickup two days back keeps the pickup date and today's date apart. The check of
    // PostToGLDate further down would otherwise also pass if the posting date were simply today.
    exec(QStringLiteral("UPDATE tblOrder SET PickUpDate = CURRENT_DATE - 2 WHERE OrderID = $1"),
         {Variant(o)});
    const long l = line(o, p, 5);
    // commit() gives back the id of the placement row, which is used below to find the stamped
    // stock.
    const long placed = commit(l, p, 5);
    ASSERT_TRUE(confirm(o, QDate::currentDate().addDays(-2)))
        << dialogs.texts().join('|').toStdString();
    const Recordset r = db.data_db().query(
        QStringLiteral("SELECT PickedUp, PostedARTrans, ConfirmedBy, PostToGLDate = PickUpDate "
                       "AS GLIsPickup, PickedCompleteBy, DeliveredPUBy FROM tblOrder "
                       "WHERE OrderID = $1"),
        {Variant(o)});
    EXPECT_EQ(r[QStringLiteral("PickedUp")].toLong(), 1);
    // Confirming alone does not mark the order as posted to AR.
    EXPECT_EQ(r[QStringLiteral("PostedARTrans")].toLong(), 0);
    EXPECT_EQ(r[QStringLiteral("ConfirmedBy")].toString(), QStringLiteral("ann"));
    EXPECT_TRUE(r[QStringLiteral("GLIsPickup")].toBool());
    // The user who confirms is also entered as the one who completed picking and the one who
    // handed over the order.
    EXPECT_EQ(r[QStringLiteral("PickedCompleteBy")].toString(), QStringLiteral("ann"));
    EXPECT_EQ(r[QStringLiteral("DeliveredPUBy")].toString(), QStringLiteral("ann"));
    // The condition on PickedUp is part of the check: without the stamp no row is found, and the
    // value is not 5.
    EXPECT_EQ(value(QStringLiteral("SELECT PickedQty FROM tblLogDetDet WHERE LogDetDetID = $1 "
                                   "AND PickedUp IS NOT NULL"),
                    {Variant(placed)})
                  .toLong(),
              5);
    EXPECT_FALSE(value(QStringLiteral("SELECT LastPickup FROM tblAgency WHERE AgencyID = $1"),
                       {Variant(agency)})
                     .isNull());

    // A second confirmation changes nothing.
    const Variant confirmedAt = value(
        QStringLiteral("SELECT ConfirmedDate FROM tblOrder WHERE OrderID = $1"), {Variant(o)});
    // Drops what the first confirmation may have said, so the list below holds the second one's
    // message alone.
    dialogs.clear();
    EXPECT_FALSE(confirm(o));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("This order is already confirmed!")});
    // An unchanged time stamp shows that the refused call did not write the order row again with a
    // newer date.
    EXPECT_EQ(value(QStringLiteral("SELECT ConfirmedDate FROM tblOrder WHERE OrderID = $1"),
                    {Variant(o)}),
              confirmedAt);
}

TEST_F(Confirm, AFailedStepRollsTheWholeConfirmationBack)
{
    const long p = product(QStringLiteral("P-1"));
    const long o = order(QStringLiteral("O-1"));
    const long placed = commit(line(o, p, 14), p, 14);
    // The marking of shipped stock fails (a deadlock after every try, a lost connection...).
    exec(QStringLiteral("CREATE FUNCTION refuse_pickup() RETURNS trigger LANGUAGE plpgsql AS $$ "
                        "BEGIN RAISE EXCEPTION 'the stock could not be marked'; END $$"));
    // The WHEN clause limits the trigger to the change of PickedUp from null to a value. Other
    // updates of placements still pass, so the confirmation fails at the marking of the stock and
    // not at an earlier step.
    exec(QStringLiteral("CREATE TRIGGER refuse_pickup BEFORE UPDATE ON tblLogDetDet FOR EACH ROW "
                        "WHEN (NEW.PickedUp IS NOT NULL AND OLD.PickedUp IS NULL) "
                        "EXECUTE FUNCTION refuse_pickup()"));
    EXPECT_FALSE(confirm(o));
    // One message, after the rollback; the order and its stock are as they were.
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("could not be marked")));
    EXPECT_EQ(
        value(QStringLiteral("SELECT PickedUp FROM tblOrder WHERE OrderID = $1"), {Variant(o)})
            .toLong(),
        0);
    EXPECT_TRUE(value(QStringLiteral("SELECT PickedUp FROM tblLogDetDet WHERE LogDetDetID = $1"),
                      {Variant(placed)})
                    .isNull());
    // The agency's last pickup belongs to the same transaction and must be empty too, whichever
    // step came first.
    EXPECT_TRUE(value(QStringLiteral("SELECT LastPickup FROM tblAgency WHERE AgencyID = $1"),
                      {Variant(agency)})
                    .isNull());
}

// An order whose lines share a pallet and a product, and draw on two receipts, one of which
// holds the product under a second category too: the confirmation leaves every figure as a
// full recompute of both receipts and of availability would, ships only the lines that gave
// stock, and sends no more statements than a one-line order.
TEST_F(Confirm, ManyLinesEndAsAFullRecomputeWould)
{
    const long a = product(QStringLiteral("A"));
    const long b = product(QStringLiteral("B"));
    const long other = rows.category(QStringLiteral("Cans"));
    const long second = rows.receipt(warehouse, QStringLiteral("R-2"));
    // The second receipt holds B under two categories. The order draws on the first one alone, so
    // the line with 4 units must keep its figures and get no ship date.
    rows.line({second, b, category, 10, 10});
    rows.line({second, b, other, 4, 4});
    const long o = order(QStringLiteral("O-1"));
    const long a1 = line(o, a, 3), a2 = line(o, a, 4), bl = line(o, b, 5);
    place(receipt, a, category, 3, a1, 7); // both lines of A on pallet 7, beside free units
    place(receipt, a, category, 4, a2, 7);
    place(receipt, a, category, 6, 0, 7);
    // The 5 units of B are split, 2 from the first receipt and 3 from the second, so one order
    // line touches two receipts.
    place(receipt, b, category, 2, bl);
    place(second, b, category, 3, bl);
    place(second, b, category, 5, 0);
    place(second, b, other, 4, 0);
    const long single = order(QStringLiteral("O-2"));
    place(receipt, a, category, 1, line(single, a, 1));
    // place() leaves the sums to this call. In all, A has 1 + 3 + 4 + 6 = 14 units and B has 2 + 3
    // + 5 + 4 = 14. The two orders ship 8 of A and 5 of B, which leaves the 6 and 9 checked at the
    // end.
    recompute();

    // Counts the statements sent on the fixture's data connection during one confirmation, as the
    // difference of the running counter before and after.
    const auto statements = [&](long orderID) {
        const qint64 before = data->connection().statementCount();
        EXPECT_TRUE(confirm(orderID)) << dialogs.texts().join('|').toStdString();
        return data->connection().statementCount() - before;
    };
    // The one-line order is confirmed first and sets the measure. The other has three lines over
    // two receipts, so an extra statement for each line, pallet or receipt would make the counts
    // differ.
    const qint64 one = statements(single);
    EXPECT_EQ(statements(o), one);

    // Taken before the recompute. If the confirmation left a sum that the placements do not bear
    // out, the recompute changes it and the texts differ.
    const std::string confirmed = figures();
    recompute();
    EXPECT_EQ(figures(), confirmed);
    // Shipped: A's and B's lines of the first receipt, B's first-category line of the second.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(LogID || ':' || ProductID || ':' || "
                                   "ProductCatID, ',' ORDER BY LogID, ProductID, ProductCatID) "
                                   "FROM tblLogDet WHERE LastShipDate = CURRENT_DATE"))
                  .toString()
                  .toStdString(),
              QStringLiteral("%1:%2:%4,%1:%3:%4,%5:%3:%4")
                  .arg(receipt)
                  .arg(a)
                  .arg(b)
                  .arg(category)
                  .arg(second)
                  .toStdString());
    // What is left on hand: A's 6 free units, B's 5 + 4 free units of the second receipt.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(ProductID || ':' || OnHand || ':' || "
                                   "Committed, ',' ORDER BY ProductID) FROM tblProductXWH2 "
                                   "WHERE ProductID IN ($1, $2)"),
                    {Variant(a), Variant(b)})
                  .toString()
                  .toStdString(),
              QStringLiteral("%1:6:0,%2:9:0").arg(a).arg(b).toStdString());
}

// A run over many orders hands each confirmation the settings row it read once: with it a
// confirmation reads the row no more, without it once.
TEST_F(Confirm, ARunsSettingsRowIsNotReadAgainForEachOrder)
{
    const long p = product(QStringLiteral("P-1"));
    const auto statements = [&](const QString &ref, bool runsRow) {
        const long o = order(ref);
        commit(line(o, p, 2), p, 2);
        OrderWorkflow::Services s = wfServices();
        // The row is read before the counter is, so this query is not part of the measured number.
        if (runsRow)
            s.settingsRow = data->connection().query(QStringLiteral("SELECT * FROM tblFoodBank"));
        const qint64 before = data->connection().statementCount();
        EXPECT_TRUE(OrderWorkflow(s).ConfirmAnOrder(agency, o, QDate::currentDate()))
            << dialogs.texts().join('|').toStdString();
        return data->connection().statementCount() - before;
    };
    // The third call repeats the first setup after the one without the row. It shows that the
    // extra statement comes from the missing row and not from being a later confirmation on the
    // same connection.
    const qint64 withRow = statements(QStringLiteral("S-1"), true);
    EXPECT_EQ(statements(QStringLiteral("S-2"), false), withRow + 1);
    EXPECT_EQ(statements(QStringLiteral("S-3"), true), withRow);
}

// Clerks confirming at once orders whose lines take the same products from the same receipts,
// in different orders of products: every confirmation finishes, and the figures are those of a
// full recompute.
TEST_F(Confirm, OrdersSharingReceiptsConfirmAtOnce)
{
    const long second = rows.receipt(warehouse, QStringLiteral("R-2"));
    QList<long> products;
    for (const char *ref : {"A", "B", "C"}) {
        products << product(QString::fromLatin1(ref));
        rows.line({second, products.last(), category, 50, 50});
    }
    constexpr int kClerks = 4;
    // The dialogs are declared before the data server that points to them. Members are destroyed
    // in reverse order, so the server goes first and its pointer stays valid until then. Each
    // clerk sits behind a unique_ptr, so its address holds while the vector grows.
    struct Clerk
    {
        ScriptedDialogs dialogs;
        std::unique_ptr<clsDataServer> data;
        long order = 0;
        bool done = false;
    };
    std::vector<std::unique_ptr<Clerk>> clerks;
    for (int i = 0; i < kClerks; ++i) {
        auto c = std::make_unique<Clerk>();
        c->data = std::make_unique<clsDataServer>();
        c->data->setDialogs(&c->dialogs);
        c->data->Set_SysID(1);
        // Connections are checked before a thread exists. A fatal check returns from the test, and
        // leaving with running threads that were not joined would end the whole process.
        ASSERT_TRUE(c->data->OpenCon_Data());
        c->order = order(QStringLiteral("O-%1").arg(i));
        for (int k = 0; k < products.size(); ++k) {
            // Rotates the products by clerk: clerk 0 takes A, B, C, clerk 1 takes B, C, A, clerk 2
            // takes C, A, B, and clerk 3 starts at A again. Confirmations that locked rows in line
            // order would thus wait for each other in a circle.
            const long p = products[(i + k) % products.size()];
            const long l = line(c->order, p, 3);
            place(receipt, p, category, 1, l);
            place(second, p, category, 2, l);
        }
        clerks.push_back(std::move(c));
    }
    // These 5 free units of each product are what must be left over. The clerks ship 4 x 3 = 12
    // units of each product, which the total at the end must no longer contain.
    for (long p : products)
        place(second, p, category, 5, 0);
    recompute();

    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (auto &c : clerks)
        threads.emplace_back([&, cl = c.get()] {
            // Every thread works on its own copy of the services with its own connection and
            // dialogs, and with no pointer object, so none of these three is shared between
            // threads.
            OrderWorkflow::Services s = wfServices();
            s.common.data = cl->data.get();
            s.common.dialogs = &cl->dialogs;
            s.common.pointer = nullptr;
            ++ready;
            // Holds each thread until all have arrived, so the confirmations overlap as much as
            // possible. The limit must equal the number of threads started; with fewer threads the
            // loop would never end.
            while (ready.load() < kClerks) {}
            cl->done = OrderWorkflow(s).ConfirmAnOrder(agency, cl->order, QDate::currentDate());
        });
    // Joining comes before the results are read. It also makes the threads' plain, non-atomic
    // writes to done and the dialogs visible here.
    for (auto &t : threads)
        t.join();
    for (auto &c : clerks)
        EXPECT_TRUE(c->done && c->dialogs.texts().isEmpty())
            << c->dialogs.texts().join('|').toStdString();

    const std::string confirmed = figures();
    recompute();
    EXPECT_EQ(figures(), confirmed);
    // Three products with 5 free units each, summed over all rows of the table.
    EXPECT_EQ(value(QStringLiteral("SELECT COALESCE(SUM(OnHand), 0) FROM tblProductXWH2"))
                  .toLong(),
              3 * 5);
}

// Clerks saving lines on some orders of an agency while others confirm its other orders: every
// one of them finishes (a deadlock between them is retried, never shown), and the agency's
// balance is that of its confirmed orders.
TEST_F(Confirm, LineSavesAndConfirmsOfOneAgencyAllFinish)
{
    addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
    // The menu ids are looked up by name. A name that is not in tblMenu would add no right and
    // raise no error here.
    db.sys_db().execute(QStringLiteral(
        "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT 'CLERKS', MenuID, 1 FROM tblMenu "
        "WHERE MenuName IN ('mnuMaintOrdersDet', 'mnuMaintLimits')"));
    exec(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) VALUES ($1, $2)"),
         {Variant(agency), Variant(category)});
    exec(QStringLiteral("UPDATE tblFoodBank SET UsePickingOrders = 0, MaxServiceFee = 10, "
                        "MaxPrice = 500, AutoApplyGrants = 0"));
    const long p = product(QStringLiteral("P-1"));
    // Enough for all line saves together: 3 rounds of 4 savers at 3 units make 36. The confirmers'
    // orders bring their own placements of 2 units.
    commit(0, p, 200); // free stock
    data->Update_Sum_LogDet(receipt, p, category);
    constexpr int kPairs = 4;
    // The order of the members matters as in the test above: the form uses the data server and the
    // dialogs, is declared last and so is destroyed first.
    struct Clerk
    {
        ScriptedDialogs dialogs;
        std::unique_ptr<clsDataServer> data;
        std::unique_ptr<line::OrderDetLogic> form; // a line saver; else a confirmer
        long order = 0;
        bool done = false;
        std::string failure;
    };
    // Later rounds run on the data left by earlier ones, and the totals after the loop cover all
    // three. Repeating gives the threads more chances to collide.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<Clerk>> clerks;
        for (int i = 0; i < 2 * kPairs; ++i) {
            auto c = std::make_unique<Clerk>();
            c->data = std::make_unique<clsDataServer>();
            c->data->setDialogs(&c->dialogs);
            c->data->Set_SysID(1);
            ASSERT_TRUE(c->data->OpenCon_Data());
            c->order = order(QStringLiteral("O-%1-%2").arg(round).arg(i));
            // Even numbers confirm an order that is ready to go, odd numbers save a new line,
            // which makes four of each in a round.
            if (i % 2 == 0) {
                commit(line(c->order, p, 2), p, 2);
            } else {
                line::OrderDetLogic::Services s;
                s.common = services();
                s.common.data = c->data.get();
                s.common.dialogs = &c->dialogs;
                s.common.pointer = nullptr;
                c->form = std::make_unique<line::OrderDetLogic>(s);
                // The form is opened and filled in here, on the main thread, so that only
                // SaveOrderDet() is left to run at the same time as the confirmations.
                c->form->setPass(Variant(QStringLiteral("NewOrderDet")), Variant(qint64(c->order)),
                                 Variant(QString::number(warehouse)));
                ASSERT_TRUE(c->form->Pop_frmForm()) << c->dialogs.texts().join('|').toStdString();
                ASSERT_TRUE(c->form->enterProduct(QStringLiteral("P-1")));
                c->form->setText(line::kQuantity, QStringLiteral("3"));
                c->form->changed();
            }
            clerks.push_back(std::move(c));
        }
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (auto &c : clerks)
            threads.emplace_back([&, cl = c.get()] {
                ++ready;
                while (ready.load() < 2 * kPairs) {}
                // An exception that leaves a thread's function ends the process. It is kept as
                // text instead and shown with the clerk's result below.
                try {
                    if (cl->form) {
                        cl->done = cl->form->SaveOrderDet();
                    } else {
                        OrderWorkflow::Services s = wfServices();
                        s.common.data = cl->data.get();
                        s.common.dialogs = &cl->dialogs;
                        s.common.pointer = nullptr;
                        cl->done = OrderWorkflow(s).ConfirmAnOrder(agency, cl->order,
                                                                   QDate::currentDate());
                    }
                } catch (const std::exception &e) {
                    cl->failure = e.what();
                }
            });
        for (auto &t : threads)
            t.join();
        for (auto &c : clerks) {
            EXPECT_TRUE(c->done) << "round " << round << (c->form ? " save: " : " confirm: ")
                                 << c->failure << c->dialogs.texts().join('|').toStdString();
            // Checked apart from done, because a deadlock that was retried must leave no trace on
            // the clerk's screen even when the work succeeded in the end.
            EXPECT_TRUE(c->dialogs.texts().isEmpty()) << c->dialogs.texts().join('|').toStdString();
        }
    }
    // Three rounds of four confirmers, so 12 orders are marked. The savers' 12 orders stay open
    // with 3 units each, and the next check expects their 36 units.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblOrder WHERE PickedUp <> 0")).toLong(),
              3 * kPairs);
    EXPECT_EQ(value(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblOrderDet d JOIN "
                                   "tblOrder o ON o.OrderID = d.OrderID WHERE o.PickedUp = 0"))
                  .toLong(),
              3 * kPairs * 3);
    // Counts the agencies whose stored balance differs from the sum of their confirmed orders. A
    // balance update lost between two clerks would show here. Nulls count as 0, and the tolerance
    // absorbs rounding of floating-point values.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblAgency a WHERE abs(COALESCE(a.Balance, "
                                   "0) - COALESCE((SELECT SUM(o.Balance) FROM tblOrder o WHERE "
                                   "o.AgencyID = a.AgencyID AND o.PickedUp <> 0), 0)) > 0.001"))
                  .toLong(),
              0);
}

// The flag of a posting run whose workstation is gone (killed, or cut off by a server restart)
// no longer keeps orders from confirming: the confirmation clears it and says whose run it was.
TEST_F(Confirm, APostingFlagWhoseRunIsGoneIsTakenOver)
{
    const long o = order(QStringLiteral("O-1"));
    {
        // The block ends the connection's life. Its session lock goes with it while the flag, an
        // ordinary row value, stays in the table, just as when the workstation dies in the middle
        // of a run.
        PgConnection killed;
        killed.open(db.dataConnect());
        killed.execute(QStringLiteral("SELECT pg_advisory_lock(%1); UPDATE tblFoodBank SET "
                                      "ARToGLInProcess = 1, ARToGLHolder = 'bob on ws-2', "
                                      "ARToGLTaken = '2026-03-01 09:30'")
                           .arg(postingLockKeySql()));
    }
    EXPECT_TRUE(confirm(o)) << dialogs.texts().join('|').toStdString();
    // Holder and time in the message come from the columns written above. It is the only text, and
    // the confirmation succeeds all the same.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The AR to GL run of bob on ws-2 since 2026-03-01 09:30 "
                                         "was cleared: that workstation is no longer connected.")});
    EXPECT_EQ(value(QStringLiteral("SELECT ARToGLInProcess FROM tblFoodBank")).toLong(), 0);
}

TEST_F(Confirm, PostingLockHeldElsewhereRefuses)
{
    const long o = order(QStringLiteral("O-1"));
    PgConnection other;
    other.open(db.dataConnect());
    // The lock is taken without setting the flag in tblFoodBank, so this refusal rests on the lock
    // alone.
    other.execute(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(postingLockKeySql()));
    EXPECT_FALSE(confirm(o));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Someone is posting AR to GL or posting a deposit. "
                                         "Cannot confirm orders at this time!")});
    // A session lock can be released only by the session that holds it, hence the same connection.
    // The order then confirms, so the refused attempt left nothing behind that blocks it.
    other.execute(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(postingLockKeySql()));
    dialogs.clear();
    EXPECT_TRUE(confirm(o));
}

// The credited order shipped 6 x 2 lb (newest) and 4 x 3 lb of a mixed product; a credit memo
// of -10 units / -25 lb returns them as two adjustments.
class CreditMemo : public Confirm
{
protected:
    void SetUp() override
    {
        // The base comes first, since the calls below need the database and the agency it
        // prepares.
        Confirm::SetUp();
        p = product(QStringLiteral("MIX"), QStringLiteral("DRY"), true);
        const long shipped = order(QStringLiteral("O-9"));
        // The 24 lb are the sum of the two pieces, 6 x 2 + 4 x 3. The dates of the pieces make the
        // one with 6 units the newer.
        const long l = line(shipped, p, 10, 24);
        commit(l, p, 6, 2, QStringLiteral("2024-02-01"));
        commit(l, p, 4, 3, QStringLiteral("2024-01-01"));
        // The shipped order is marked by SQL and not confirmed, so the tests start with no credit
        // memo adjustments from it.
        exec(QStringLiteral("UPDATE tblOrder SET PickedUp = 1 WHERE OrderID = $1"),
             {Variant(shipped)});
        memo = order(QStringLiteral("CM-1"), true, true, QStringLiteral("CreditMemo"));
        // This reference is the memo's link to the order whose pieces it returns.
        exec(QStringLiteral("UPDATE tblOrder SET InternalOrderRef = 'O-9' WHERE OrderID = $1"),
             {Variant(memo)});
        line(memo, p, -10, -25);
    }
    // Lists the adjustments as "units/pounds" in the order of their ids, so the result also tells
    // which piece was booked first.
    QStringList adjustments()
    {
        QStringList out;
        for (Recordset r = db.data_db().query(
                 QStringLiteral("SELECT AdjQty || '/' || AdjWeight FROM tblLogAdjust "
                                "WHERE AdjReasonID = '**CreditMemo**' ORDER BY LogAdjustID"));
             !r.eof(); r.MoveNext())
            out << r.Fields(0).toString();
        return out;
    }
    long p = 0, memo = 0;
};

TEST_F(CreditMemo, ReturnsThePiecesNewestFirst)
{
    ASSERT_TRUE(confirm(memo)) << dialogs.texts().join('|').toStdString();
    // Both pieces come back at 25 / 10 = 2.5 lb a unit: 6 units give 15 lb and 4 give 10 lb. That
    // adds up to the memo's 25 lb and not to the 24 lb shipped.
    EXPECT_EQ(adjustments(), (QStringList{QStringLiteral("6/15"), QStringLiteral("4/10")}));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblLogAdjust WHERE AdjReasonID = "
                                   "'**CreditMemo**' AND Comments = 'Credit Memo for Order CM-1'"))
                  .toLong(),
              2);
    // A second confirmation returns nothing more.
    EXPECT_FALSE(confirm(memo));
    EXPECT_EQ(adjustments().size(), 2);
}

TEST_F(CreditMemo, FailedAdjustmentFailsTheConfirmation)
{
    // The second piece's adjustment fails in the database.
    exec(QStringLiteral(
        "CREATE FUNCTION refuse_second() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
        "IF NEW.AdjQty = 4 THEN RAISE EXCEPTION 'no room'; END IF; RETURN NEW; END $f$; "
        "CREATE TRIGGER refuse_second BEFORE INSERT ON tblLogAdjust FOR EACH ROW "
        "EXECUTE FUNCTION refuse_second()"));
    // The trigger lets the adjustment of 6 units through and stops the one of 4. The first is thus
    // already inserted when the failure comes, and the empty list below shows that it was rolled
    // back as well.
    EXPECT_FALSE(confirm(memo));
    // value(0) gives an empty string if there was no message, so the check fails instead of
    // reading past the list.
    EXPECT_TRUE(dialogs.texts().value(0).startsWith(QStringLiteral("ConfirmAnOrder: ")))
        << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(adjustments().isEmpty());
    EXPECT_EQ(
        value(QStringLiteral("SELECT PickedUp FROM tblOrder WHERE OrderID = $1"), {Variant(memo)})
            .toLong(),
        0);
}

// How a credit memo line's units and pounds are spread over the pieces shipped, newest first: a
// mixed product's pieces take the line's pounds per unit until the pounds run out, the last piece
// what is left of them; a product that is not mixed books its own unit weight.
TEST_F(Confirm, CreditMemoPiecesTakeTheLinesUnitsAndPounds)
{
    struct Piece
    {
        int quantity;
        double unitWeight;
    };
    struct Case
    {
        bool mixed;
        int quantity;
        double weight;
        QList<Piece> newestFirst;
        QStringList booked; // units/pounds of each adjustment
    } cases[] = {
        {true, -10, -10, {{4, 3}, {8, 3}}, {QStringLiteral("4/10"), QStringLiteral("6/0")}},
        {false, -10, -20, {{6, 1.5}, {8, 1.5}}, {QStringLiteral("6/9"), QStringLiteral("4/6")}},
    };
    int n = 0;
    // Both cases share the database. The running number gives each its own product, shipped order
    // and memo, so a memo refers to the pieces of its own case. In the second, 6 units at 1.5 lb
    // book 9 lb, and the remaining 4 of the next piece's 8 book 6 lb. The sum is 15 lb although
    // the line says 20, as the product is not mixed.
    for (const Case &k : cases) {
        const QString tag = QString::number(++n);
        const long p = product(QStringLiteral("P") + tag, QStringLiteral("DRY"), k.mixed, 1.5);
        const long shipped = order(QStringLiteral("O-") + tag);
        const long l = line(shipped, p, 14, 30);
        // Counting down dates the first piece the 28th and the next the 27th, so the list's order
        // is newest first. The day is not padded, so it must stay at two digits.
        int day = 28;
        for (const Piece &piece : k.newestFirst)
            commit(l, p, piece.quantity, piece.unitWeight, QStringLiteral("2024-01-%1").arg(day--));
        exec(QStringLiteral("UPDATE tblOrder SET PickedUp = 1 WHERE OrderID = $1"),
             {Variant(shipped)});
        const QString memoRef = QStringLiteral("CM-") + tag;
        const long memo = order(memoRef, true, true, QStringLiteral("CreditMemo"));
        exec(QStringLiteral("UPDATE tblOrder SET InternalOrderRef = $2 WHERE OrderID = $1"),
             {Variant(memo), QStringLiteral("O-") + tag});
        line(memo, p, k.quantity, k.weight);
        ASSERT_TRUE(confirm(memo)) << dialogs.texts().join('|').toStdString();
        QStringList booked;
        // Filtering by the comment keeps out the adjustments booked for the other case's memo.
        for (Recordset r = db.data_db().query(
                 QStringLiteral("SELECT AdjQty || '/' || AdjWeight FROM tblLogAdjust WHERE "
                                "AdjReasonID = '**CreditMemo**' AND Comments = $1 "
                                "ORDER BY LogAdjustID"),
                 {QStringLiteral("Credit Memo for Order ") + memoRef});
             !r.eof(); r.MoveNext())
            booked << r.Fields(0).toString();
        EXPECT_EQ(booked, k.booked) << memoRef.toStdString();
    }
}

// Two clerks confirm the same credit memo at the same moment, each on a connection of their own:
// whatever the interleaving, one confirms and the stock comes back once.
TEST_F(CreditMemo, TwoClerksAtOnceConfirmOnce)
{
    struct Clerk
    {
        ScriptedDialogs dialogs;
        std::unique_ptr<clsDataServer> data;
        bool result = false;
    };
    // A fixed array, so the dialogs do not move after their addresses were given to the data
    // servers.
    Clerk clerks[2];
    for (Clerk &c : clerks) {
        c.data = std::make_unique<clsDataServer>();
        c.data->setDialogs(&c.dialogs);
        c.data->Set_SysID(1);
        ASSERT_TRUE(c.data->OpenCon_Data());
    }
    std::atomic<int> ready{0};
    auto run = [&](Clerk &c, const QString &user) {
        OrderWorkflow::Services s = wfServices();
        s.common.data = c.data.get();
        s.common.dialogs = &c.dialogs;
        s.common.userName = user;
        s.common.pointer = nullptr;
        OrderWorkflow wf(s);
        // The workflow is already built at this point, so little but the confirmation itself is
        // left to run after the wait.
        ++ready;
        while (ready.load() < 2) {}
        c.result = wf.ConfirmAnOrder(agency, memo, QDate::currentDate());
    };
    // std::thread copies its arguments; std::ref makes both threads write into the clerks that are
    // checked below.
    std::thread a(run, std::ref(clerks[0]), QStringLiteral("ann"));
    std::thread b(run, std::ref(clerks[1]), QStringLiteral("bob"));
    a.join();
    b.join();
    // Adds the two results, so the test fails if both confirm as well as if neither does, without
    // saying which one has to win.
    EXPECT_EQ(int(clerks[0].result) + int(clerks[1].result), 1)
        << clerks[0].dialogs.texts().join('|').toStdString() << " / "
        << clerks[1].dialogs.texts().join('|').toStdString();
    // One return books two adjustments, for 6 and 4 units. Four would mean that the stock came
    // back twice.
    EXPECT_EQ(adjustments().size(), 2);
}

} // namespace
