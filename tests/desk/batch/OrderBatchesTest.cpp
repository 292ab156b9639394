// The order confirmation batch: its list, the run over the ticked orders through the order
// workflow, the pickup-date question and two clerks running it at once.
#include "desk/batch/BatchQueries.h"
#include "desk/batch/OrderBatches.h"
#include "desk/batch/OrderRuns.h"
#include "desk/lists/frmSearch.h"
#include "desk/orders/lists/OrderListSQL.h"
#include "grid/GridView.h"
#include "tests/desk/batch/BatchFixture.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::batch;
using namespace quiv::test;

namespace {

// Column heading of the confirmation list. It finds the grid column to sort by, and tick() and
// listed() name rows by its text.
const QString kRef = QStringLiteral("Order Ref");
// Orders due "today" get this day. It has to agree with the clock in batchServices(), because the
// stamps expected below read 06-30 10:00.
const QDate kToday(2024, 6, 30);

class OrderBatch : public BatchDb
{
protected:
    // The list sorted by reference, so that runs go in a known order.
    QPointer<lists::frmSearch> openList(const BatchServices &s)
    {
        // A QPointer turns null when the window is deleted, so a test may delete the list and
        // still hold this pointer. A null result is handed on for the caller to assert.
        QPointer<lists::frmSearch> w = List_ConfirmOrders(s, &host);
        if (w) {
            // Sorting and every later look at the rows need the finished load.
            w->gridSearch->waitForLoad();
            w->gridSearch->sortByColumn(w->gridSearch->columnIndex(kRef), Qt::AscendingOrder);
        }
        return w;
    }

    void setOption(const char *column, bool on)
    {
        // The column name goes into the text because SQL cannot bind identifiers. The options are
        // number flags, hence 1 and 0 for the bool.
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET %1 = %2")
                                 .arg(QLatin1String(column))
                                 .arg(on ? 1 : 0));
    }

    QString order(const QString &ref, const char *columns)
    {
        // The columns argument is pasted in as a select expression, so a caller can join several
        // columns into one text and compare them at once. The reference is bound.
        return text(QStringLiteral("SELECT %1 FROM tblOrder WHERE OrderRef = $1")
                        .arg(QLatin1String(columns)),
                    {ref});
    }
    QString dates(const QString &ref)
    {
        // Each nullable date has its own COALESCE, since one NULL would turn the whole joined text
        // into NULL. An order due 29 June and not yet confirmed reads "0|06-29 00:00|-|-".
        return order(ref, "PickedUp || '|' || COALESCE(to_char(PickUpDate, 'MM-DD HH24:MI'), '-') "
                          "|| '|' || COALESCE(to_char(ConfirmedDate, 'MM-DD HH24:MI'), '-') || "
                          "'|' || COALESCE(to_char(PostToGLDate, 'MM-DD'), '-')");
    }
};

// Runs the same seven orders through the four combinations of the delivery and picking options,
// then checks how the window looks and how long a changed date bound lasts.
TEST_F(OrderBatch, TheListTakesTheOrdersDueByTheDayItWasMadeAsTheWorkflowOptionsSay)
{
    // A: open; B: open and picked; C and D: set delivered, not confirmed, C picked; E: set
    // delivered and confirmed; F: picked up without a delivery stamp, not confirmed.
    readyOrder(QStringLiteral("A"), kToday);
    readyOrder(QStringLiteral("B"), kToday);
    readyOrder(QStringLiteral("C"), kToday);
    readyOrder(QStringLiteral("D"), kToday);
    readyOrder(QStringLiteral("E"), kToday);
    readyOrder(QStringLiteral("F"), kToday);
    // Also gets a delivery stamp below, so in the case with delivery and without picking nothing
    // but its due date keeps it out.
    readyOrder(QStringLiteral("LATER"), kToday.addDays(1));
    db.data_db().execute(QStringLiteral(
        "UPDATE tblOrder SET PickedCompleteDate = '2024-06-29' WHERE OrderRef IN ('B', 'C', 'E'); "
        "UPDATE tblOrder SET DeliveredPUDate = '2024-06-29 10:00', DeliveredPUBy = 'ann' "
        "WHERE OrderRef IN ('C', 'D', 'E', 'LATER'); "
        "UPDATE tblOrder SET PickedUp = 1 WHERE OrderRef IN ('E', 'F'); "
        "UPDATE tblOrder SET ConfirmedDate = '2024-06-29' WHERE OrderRef = 'E'"));
    struct Case
    {
        bool deliver, picking;
        QStringList listed;
    };
    // Without the delivery option the list takes orders not picked up, which leaves out E and F.
    // With it, the list takes those delivered or picked up but not confirmed: C, D and F. The
    // picking option then drops the orders without a picked date, so both together leave C alone.
    const Case cases[] = {{false, false, {"A", "B", "C", "D"}},
                          {false, true, {"B", "C"}},
                          {true, false, {"C", "D", "F"}},
                          {true, true, {"C"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "deliver " << c.deliver << ", picking " << c.picking);
        // Opening the list again returns a window that is still open, so the one made under the
        // previous options has to go first.
        forgetBatchLists(listWindows);
        setOption("UseDeliverOrders", c.deliver);
        setOption("UsePickingOrders", c.picking);
        QPointer<lists::frmSearch> w = openList(batchServices());
        ASSERT_TRUE(w);
        EXPECT_EQ(listed(*w, kRef), c.listed);
    }

    // The list as the clerk sees it.
    forgetBatchLists(listWindows);
    setOption("UseDeliverOrders", false);
    setOption("UsePickingOrders", false);
    // A layout file left over from before. Opening the list must remove it, and only its existence
    // is checked, so it stays empty.
    QFile old(layouts.filePath(QStringLiteral("Confirm Orders0.ugd")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    QPointer<lists::frmSearch> w = openList(batchServices());
    EXPECT_FALSE(old.exists());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Orders To Confirm"));
    EXPECT_TRUE(w->gridSearch->isColumnHidden(w->gridSearch->columnIndex("Confirmed")));
    EXPECT_EQ(w->cmdAction[2]->text(), QStringLiteral("&3 Change Date"));
    // With true as third argument listed() returns the ticked rows only: this list opens with
    // nothing ticked.
    EXPECT_TRUE(listed(*w, kRef, true).isEmpty());

    // Another bound stays while the window is open, also when the list is opened again a day
    // later; a window made again lists by the day of the first opening.
    dialogs.queueInput(QStringLiteral("07/01/24"));
    // The click asks for the date at once, so the input has to be queued before it. The bound
    // moves to 1 July, the due date of LATER.
    w->cmdAction[2]->click();
    EXPECT_EQ(listed(*w, kRef), (QStringList{"A", "B", "C", "D", "LATER"}));
    BatchServices tomorrow = batchServices();
    tomorrow.now = [] { return QDateTime(kToday.addDays(1), QTime(9, 0)); };
    // The same window comes back although the clock now says 1 July, and the typed bound is still
    // in force.
    EXPECT_EQ(openList(tomorrow), w.data());
    EXPECT_EQ(listed(*w, kRef), (QStringList{"A", "B", "C", "D", "LATER"}));
    // Closes the window without forgetBatchLists(), so what is remembered about the list besides
    // the window stays.
    delete w.data();
    w = openList(tomorrow);
    // LATER is due on 1 July. Its absence shows that neither the typed bound nor the new day's
    // clock is used, but 30 June.
    EXPECT_EQ(listed(*w, kRef), (QStringList{"A", "B", "C", "D"}));
}

// Five of six orders are ticked and the third cannot be confirmed. Each order stands by itself:
// the run does not take back the two it finished when it stops at the third.
TEST_F(OrderBatch, ARefusedOrderStopsTheRunAndWhatWasConfirmedBeforeStays)
{
    // The last argument is false for O-3 only, which leaves it without the review or release that
    // confirming asks for. All are due on 29 June, the day expected later as general-ledger date.
    for (int i = 1; i <= 6; ++i)
        readyOrder(QStringLiteral("O-%1").arg(i), kToday.addDays(-1), i != 3);
    QPointer<lists::frmSearch> w = openList(batchServices());
    ASSERT_TRUE(w);
    tick(*w, kRef, {"O-1", "O-2", "O-3", "O-4", "O-5"});
    // Forgets the texts shown so far, so that the count and the indexes below start with the run.
    dialogs.clear();
    Run_ConfirmOrders(batchServices(), *w);
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[0],
              QStringLiteral("Cannot confirm!\r\n\r\nOrder needs to be reviewed and/or released!"));
    EXPECT_EQ(dialogs.texts()[1],
              QStringLiteral("The run stopped at O-3. 2 of 5 Orders were done; the others were "
                             "left as they were."));
    // Confirmed with their general-ledger date; the refused, later and unticked ones untouched.
    for (const char *ref : {"O-1", "O-2"})
        EXPECT_EQ(dates(QString::fromLatin1(ref)), QStringLiteral("1|06-29 00:00|06-30 10:00|06-29"))
            << ref;
    // O-3 was refused, O-4 and O-5 came after the stop, and O-6 was never ticked.
    for (const char *ref : {"O-3", "O-4", "O-5", "O-6"})
        EXPECT_EQ(dates(QString::fromLatin1(ref)), QStringLiteral("0|06-29 00:00|-|-")) << ref;

    // Nothing ticked: nothing changes, and the run says it is done.
    tick(*w, kRef, {});
    dialogs.clear();
    Run_ConfirmOrders(batchServices(), *w);
    EXPECT_EQ(dialogs.texts(), QStringList{"Done Confirming Orders!"});
    EXPECT_EQ(dates(QStringLiteral("O-4")), QStringLiteral("0|06-29 00:00|-|-"));
}

// Takes one of two orders through the delivery run and on into the confirmation run, to show that
// the first leaves behind what the second looks for.
TEST_F(OrderBatch, AnOrderSetDeliveredIsConfirmedFromTheConfirmationList)
{
    setOption("UseDeliverOrders", true);
    readyOrder(QStringLiteral("D-1"), kToday.addDays(-1));
    readyOrder(QStringLiteral("D-2"), kToday.addDays(-1));
    // Both orders are marked picked, so a missing picking date cannot be what keeps them off the
    // list below.
    db.data_db().execute(
        QStringLiteral("UPDATE tblOrder SET PickedCompleteDate = '2024-06-29 09:00'"));
    // Before the delivery step nothing waits for confirmation.
    QPointer<lists::frmSearch> w = openList(batchServices());
    ASSERT_TRUE(w);
    EXPECT_TRUE(listed(*w, kRef).isEmpty());

    QPointer<lists::frmSearch> deliver = List_DeliverOrders(batchServices(), &host);
    ASSERT_TRUE(deliver);
    deliver->gridSearch->waitForLoad();
    tick(*deliver, kRef, {"D-1"});
    EXPECT_TRUE(Run_DeliverOrders(batchServices(), *deliver));

    // The confirmation list opened above was loaded while nothing was delivered. It has to be made
    // again to show D-1.
    forgetBatchLists(listWindows);
    w = openList(batchServices());
    ASSERT_TRUE(w);
    EXPECT_EQ(listed(*w, kRef), QStringList{"D-1"});
    tick(*w, kRef, {"D-1"});
    dialogs.clear();
    Run_ConfirmOrders(batchServices(), *w);
    EXPECT_EQ(dialogs.texts(), QStringList{"Done Confirming Orders!"});
    // Confirmed, with the delivery stamp the deliver run gave it.
    EXPECT_EQ(order(QStringLiteral("D-1"), "PickedUp || '|' || (ConfirmedDate IS NOT NULL) || "
                                           "'|' || to_char(DeliveredPUDate, 'MM-DD HH24:MI')"),
              QStringLiteral("1|true|06-30 10:00"));
    // D-2 was never ticked for delivery, so it did not reach the confirmation list and stays open.
    EXPECT_EQ(order(QStringLiteral("D-2"), "PickedUp"), QStringLiteral("0"));
    forgetBatchLists(listWindows);
    w = openList(batchServices());
    // Empty for two reasons: D-1 is confirmed by now, and D-2 still has no delivery stamp.
    EXPECT_TRUE(listed(*w, kRef).isEmpty());
}

// Each case confirms an order due yesterday, which raises the question, next to one due today,
// which does not. The script of answers and inputs decides which dates are stored and which texts
// appear.
TEST_F(OrderBatch, AnOrderPickedUpOnAnotherDayMayMoveItsPickupDateWithinTheOpenPeriod)
{
    setOption("CheckConfirmedVSPickedUpDate", true);
    struct Case
    {
        const char *name;
        QList<Dialogs::Answer> answers;
        QStringList inputs;
        // Whether the clerk may set a date in the closed period. It goes into the services of this
        // run only.
        bool override;
        QString after; // PickedUp|PickUpDate|ConfirmedDate|PostToGLDate
        QStringList shown;
    };
    const QString question = QStringLiteral("Do you want to change the Pickup Date?");
    // The trailing space is part of the text, as the shown texts are compared exactly.
    const QString prompt = QStringLiteral("Enter the new Pickup Date ");
    const QString closed = QStringLiteral("Pickup Date is before transaction close date. Someone "
                                          "with override ability will have to change it!");
    const QString done = QStringLiteral("Done Confirming Orders!");
    // Without a change the pickup date stays 06-29 and the confirmation gets the clock's time. An
    // accepted date replaces both, while the general-ledger date stays 06-29. June has 30 days, so
    // 6/31/2024 is turned down and asked for again. A cancelled input or a refused date ends as
    // "no" does: the order is still confirmed.
    const QList<Case> cases{
        {"no", {Dialogs::Answer::No}, {}, false, "1|06-29 00:00|06-30 10:00|06-29",
         {question, done}},
        {"yes", {Dialogs::Answer::Yes}, {"6/28/2024"}, false, "1|06-28 00:00|06-28 00:00|06-29",
         {question, prompt, done}},
        {"not a date first",
         {Dialogs::Answer::Yes},
         {"6/31/2024", "6/28/24"},
         false,
         "1|06-28 00:00|06-28 00:00|06-29",
         {question, prompt, "This is not a valid date!", prompt, done}},
        {"input cancelled", {Dialogs::Answer::Yes}, {""}, false, "1|06-29 00:00|06-30 10:00|06-29",
         {question, prompt, done}},
        {"closed period", {Dialogs::Answer::Yes}, {"6/27/2024"}, false,
         "1|06-29 00:00|06-30 10:00|06-29", {question, prompt, closed, done}},
        {"closed period, override", {Dialogs::Answer::Yes}, {"6/27/2024"}, true,
         "1|06-27 00:00|06-27 00:00|06-29", {question, prompt, done}},
    };
    // The close date itself counts as closed: 6/27 is refused without override, and 6/28 is the
    // first day accepted.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = '2024-06-27'"));
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new reference for each case, because the orders of the case before are confirmed and
        // no longer listed.
        const QString ref = QStringLiteral("Q-%1").arg(++n);
        readyOrder(ref, kToday.addDays(-1));
        readyOrder(ref + QStringLiteral("-TODAY"), kToday); // picked up today: no question
        forgetBatchLists(listWindows);
        QPointer<lists::frmSearch> w = openList(batchServices());
        // Q-1 sorts before Q-1-TODAY, so the second order also shows that the run went on after
        // the question.
        tick(*w, kRef, {ref, ref + QStringLiteral("-TODAY")});
        for (Dialogs::Answer a : c.answers)
            dialogs.queueAnswer(a);
        for (const QString &text : c.inputs)
            dialogs.queueInput(text);
        // Clears the shown texts only; the answers and inputs queued just above are still there
        // for the run.
        dialogs.clear();
        BatchServices s = batchServices();
        s.transDatesOverride = c.override;
        Run_ConfirmOrders(s, *w);
        EXPECT_EQ(dialogs.texts(), c.shown);
        EXPECT_EQ(dates(ref), c.after);
        EXPECT_EQ(order(ref + QStringLiteral("-TODAY"), "PickedUp"), QStringLiteral("1"));
        // An audit row is written for the date set by override. In the other cases the date was
        // unchanged, refused or in the open period, and none is expected.
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrderAudit a JOIN tblOrder o "
                                        "ON o.OrderID = a.OrderID WHERE o.OrderRef = $1 AND "
                                        "a.EditMode = 'Pickup Date Override'"),
                         {ref}),
                  c.override ? 1 : 0);
    }

    // Cancel ends the run after the order it asked about.
    readyOrder(QStringLiteral("X-1"), kToday.addDays(-1));
    readyOrder(QStringLiteral("X-2"), kToday.addDays(-1));
    forgetBatchLists(listWindows);
    QPointer<lists::frmSearch> w = openList(batchServices());
    tick(*w, kRef, {"X-1", "X-2"});
    // One answer is enough. X-2 is due yesterday as well and would ask its own question if the run
    // reached it.
    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    dialogs.clear();
    Run_ConfirmOrders(batchServices(), *w);
    EXPECT_FALSE(dialogs.wasShown(done));
    // Cancel stops the run but not the order in hand: X-1 is confirmed with its dates as they
    // were.
    EXPECT_EQ(order(QStringLiteral("X-1"), "PickedUp"), QStringLiteral("1"));
    EXPECT_EQ(order(QStringLiteral("X-2"), "PickedUp"), QStringLiteral("0"));
}

// Two lists hold the same 24 ticked orders, and both runs work on them at the same time. A trigger
// records each confirmation, so an order done twice shows up even if the final row looks right.
TEST_F(OrderBatch, TwoClerksRunningTheSameBatchAtOnceConfirmEachOrderOnce)
{
    // Every write of a confirmation date, by order and clerk.
    db.data_db().execute(QStringLiteral(
        "CREATE TABLE test_confirmations (OrderID integer, ConfirmedBy text); "
        "CREATE FUNCTION test_confirmed() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "INSERT INTO test_confirmations VALUES (NEW.OrderID, NEW.ConfirmedBy); RETURN NEW; "
        "END $$; "
        "CREATE TRIGGER test_confirmed AFTER UPDATE OF ConfirmedDate ON tblOrder "
        "FOR EACH ROW EXECUTE FUNCTION test_confirmed()"));
    constexpr int kOrders = 24;
    // Two digits, as in O-01, make the text order of the references the same as their number
    // order.
    for (int i = 1; i <= kOrders; ++i)
        readyOrder(QStringLiteral("O-%1").arg(i, 2, 10, QLatin1Char('0')), kToday);

    // Each clerk's list, all ticked; bob's runs the other way round.
    ScriptedDialogs bobDialogs;
    // Builds a list window for each clerk by hand, as List_ConfirmOrders may return the one
    // already open. The properties go in before Setup_Grid(), and the ticks are set last, once the
    // check column is there and the rows are loaded.
    const auto list = [&](const QString &user, Dialogs *answers, Qt::SortOrder order) {
        auto w = std::make_unique<lists::frmSearch>(listServices(user, answers), &host);
        lists::ListProperties l = w->logic().list();
        l.PassName = QStringLiteral("Confirm Orders");
        l.PassColID = QStringLiteral("OrderID");
        l.PassConnect = db.dataConnect();
        l.PassCAP = {QStringLiteral("Orders To Confirm"), {}, {}, {}};
        l.PassSQL = {queries::confirmOrdersList({}, kToday), {}, {}, {}};
        w->logic().setList(l);
        w->Setup_Grid();
        w->addCheckColumn(QStringLiteral("  Confirm?  "));
        w->gridSearch->waitForLoad();
        w->gridSearch->sortByColumn(w->gridSearch->columnIndex(kRef), order);
        lists::SearchLogic::setChecks(w->rows(), true);
        return w;
    };
    auto ann = list(QStringLiteral("ann"), nullptr, Qt::AscendingOrder);
    auto bob = list(QStringLiteral("bob"), &bobDialogs, Qt::DescendingOrder);
    // Both runs must start from the full set, or the counts below would say nothing about orders
    // done twice.
    ASSERT_EQ(ann->checkedRows().size(), kOrders);

    // Bob starts while Ann's run is under way: both workers run side by side.
    QTimer::singleShot(0, [&] { Run_ConfirmOrders(batchServices("bob", &bobDialogs), *bob); });
    Run_ConfirmOrders(batchServices(), *ann);

    // The trigger fires for an update that sets ConfirmedDate even to the value it had, so one
    // order confirmed twice would make 25 rows.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM test_confirmations")), kOrders);
    // 24 rows for 24 different orders: none left out and none repeated.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(DISTINCT OrderID) FROM test_confirmations")),
              kOrders);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder WHERE PickedUp = 0")), 0);
    // Each clerk has his own dialogs. Meeting an order the other one has done must not show as an
    // error, and both runs end as done.
    for (const ScriptedDialogs *d : {&dialogs, &bobDialogs}) {
        EXPECT_FALSE(d->wasShown(QStringLiteral("This order is already confirmed!")));
        EXPECT_EQ(d->texts().last(), QStringLiteral("Done Confirming Orders!"));
    }
}

} // namespace
