/*
 * Drives the order form's logic against a live database and checks what the clerk sees, what is
 * asked and what is stored. A test prepares rows and settings, opens an OrderLogic, calls the
 * handlers a user's actions would reach, then compares the header fields, the recorded dialogs and
 * the tables. Answers to questions have to be queued before the call that asks them. Rows written
 * through the fixture's own connection stand in for other workstations, since the form works
 * through the data server's connection. The clock is a fixture variable, so expected dates are
 * fixed.
 */
#include "dataserver/PgConnection.h"
#include "desk/orders/order/OrderFields.h"
#include "desk/orders/order/OrderQueries.h"
#include "grid/EditableTreeModel.h"
#include "tests/desk/orders/order/OrderFixture.h"
#include "tests/fixtures/StockRows.h"

#include <QCoreApplication>

#include <thread>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::test;
using desk::orders::OrderLogic;
using namespace desk::orders;

namespace {

class Order : public OrderDb
{};

// The balance is worked out from the sums stored on the order row, as no order lines exist here.
// The warnings compare the grants with the items and with the misc costs separately.
TEST_F(Order, TotalsShowTheStoredSumsAndWarnOfGrantsAboveTheirItems)
{
    struct Case
    {
        const char *sums;
        const char *balance;
        QStringList warnings;
    };
    // In the first case the charges are 60 + 40 + 10 = 110, the grants 20 + 10 + 5 = 35 and the
    // payments 50, which leaves 25.00. In the last the charges are 110 and the grants 132, giving
    // 22.00 in parentheses for a negative amount, and both comparisons warn. Grants equal to the
    // items, 100 against 100, do not warn.
    const Case cases[] = {
        {"SumPCost = 60, SumSFee = 40, SumMiscCost = 10, SumPCostGrant = 20, SumSFeeGrant = 10, "
         "SumMiscCostGrant = 5, SumPayments = 50, SumWeight = 1234.6",
         "$25.00",
         {}},
        {"SumPCost = 100, SumSFee = 0, SumPCostGrant = 120",
         "($20.00)",
         {QStringLiteral("Grants applied to Items are greater than the value of the items!")}},
        {"SumPCost = 100, SumPCostGrant = 100", "$0.00", {}},
        {"SumPCost = 100, SumPCostGrant = 120, SumMiscCost = 10, SumMiscCostGrant = 12",
         "($22.00)",
         {QStringLiteral("Grants applied to Items are greater than the value of the items!"),
          QStringLiteral("Grants applied to Misc Costs are greater than Misc Cost!")}},
    };
    for (const Case &c : cases) {
        // The dialogs are shared by the whole test, so messages of the previous case must go
        // before this order is opened.
        dialogs.clear();
        const long id = order(QString::fromLatin1(c.sums));
        auto f = opened(Variant(qint64(id)));
        EXPECT_EQ(f->header().txtFields[kBalance], QString::fromLatin1(c.balance)) << c.sums;
        QStringList warned;
        // Opening may show other messages as well; only the grant warnings are compared, in the
        // order they were shown.
        for (const QString &t : dialogs.texts())
            if (t.startsWith(QLatin1String("Grants applied")))
                warned << t;
        EXPECT_EQ(warned, c.warnings) << c.sums;
        f->Form_Unload();
    }
    // The weight is shown in whole units with a thousands separator, so 1234.6 becomes 1,235.
    auto f = opened(Variant(qint64(order(QStringLiteral("SumWeight = 1234.6")))));
    EXPECT_EQ(f->header().txtFields[kWeight], QStringLiteral("1,235"));
    EXPECT_TRUE(f->header().cmbFields[kWarehouse].enabled); // no lines: the warehouse may change
}

// The form keeps figures it read at opening. This test changes the tables behind an open form and
// checks that the two Show calls bring the new figures in.
TEST_F(Order, TheAgencysTotalsShowGrantsAppliedSinceTheOrderWasOpened)
{
    const long id = order(QStringLiteral("SumSFee = 100"));
    const long line = long(insert(QStringLiteral("INSERT INTO tblOrderDet (OrderID, LineID, "
                                                 "Quantity, SumSFee) VALUES ($1, 1, 1, 100) "
                                                 "RETURNING OrderDetID"),
                                  {qint64(id)}));
    // The grant is not pooled and holds nothing itself, so the 107.50 expected below can only come
    // from the agency's allotment.
    const long grant = long(insert(QStringLiteral("INSERT INTO tblGrant (GrantRef, Active, "
                                                  "AgencyPooled, InitialGrant, Balance) VALUES "
                                                  "('G1', 1, 0, 0, 0) RETURNING GrantID")));
    db.data_db().execute(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, "
                                        "Eligible, InitialGrant, Balance) VALUES ($1, $2, 1, "
                                        "107.5, 107.5)"),
                         {qint64(grant), qint64(agencyID)});
    auto f = opened(Variant(qint64(id)));
    EXPECT_EQ(f->header().txtFields[kGrantsUsed], QStringLiteral("0.00"));
    EXPECT_EQ(f->header().txtFields[kGrantBalance], QStringLiteral("107.50"));
    // The grant pays 50 of the order, as Apply Grants writes it.
    db.data_db().execute(QStringLiteral("INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, "
                                        "CostType, Applied, OrderID) VALUES ($1, $2, 'Service "
                                        "Fee', 50, $3)"),
                         {qint64(line), qint64(grant), qint64(id)});
    // The balance is set by hand to 107.50 - 50.00, because inserting the application row directly
    // does not go through the code that would book it.
    db.data_db().execute(QStringLiteral("UPDATE tblGrantXAgency SET Balance = 57.5"));
    // ShowOrderTotals works from the sums stored on the order, so these have to be brought up to
    // date from the application rows first. Without this step the form would still show no grant.
    ASSERT_TRUE(services().dataServer().Update_Sum_OrderGrant(id));
    f->ShowOrderTotals();
    f->ShowAgencyTotals();
    // The applied row is of the type Service Fee and still appears in this field, so the field
    // covers more than the product cost. The order's balance falls from 100 to 50 with it.
    EXPECT_EQ(f->header().txtFields[kGrantsProduct], QStringLiteral("$50.00"));
    EXPECT_EQ(f->header().txtFields[kBalance], QStringLiteral("$50.00"));
    EXPECT_EQ(f->header().txtFields[kGrantsUsed], QStringLiteral("50.00"));
    EXPECT_EQ(f->header().txtFields[kGrantBalance], QStringLiteral("57.50"));
    f->Form_Unload();
}

TEST_F(Order, AgencyGrantTotalsCountEligibleOpenAllotmentsAndEveryOpenGrantsApplications)
{
    // Grant 1,000.00 + 25.50 with 900.25 left; the allotment 300.00 + 10.10 with 200.05 left.
    // The agency's orders hold 60.40 on a line, 39.35 on a misc charge and a reversed 12.50;
    // another agency's 500.00 from the same grant never counts. The clock says 5 March 09:15.
    struct Case
    {
        const char *grant;           // columns of tblGrant
        const char *allotment;       // columns of the agency's allotment row, nullptr: none
        qint64 total, used, balance; // cents
    };
    // A pooled grant gives 1,000.00 + 25.50 = 102550 cents, an allotment 300.00 + 10.10 = 31010.
    // Dates are compared with the start of the clock's day: an expiry on 5 March is still open at
    // 09:15, while a start at 09:00 that day is not open yet. For a pooled grant the grant's dates
    // decide and the allotment's are ignored; for the others it is the reverse, as the last case
    // shows with a grant long expired. An ineligible allotment takes away total and balance but
    // not what was used.
    const Case cases[] = {
        {"AgencyPooled = 1", nullptr, 0, 9975, 0},
        {"AgencyPooled = 1", "Eligible = 1", 102550, 9975, 90025},
        {"AgencyPooled = 1", "Eligible = 0", 0, 9975, 0},
        {"AgencyPooled = 0", "Eligible = 1", 31010, 9975, 20005},
        {"AgencyPooled = 0", "Eligible = 0", 0, 9975, 0},
        {"AgencyPooled = 0", nullptr, 0, 0, 0},
        {"AgencyPooled = 1, Active = 0", "Eligible = 1", 0, 0, 0},
        {"AgencyPooled = 1, Expires = '2025-03-05'", "Eligible = 1", 102550, 9975, 90025},
        {"AgencyPooled = 1, Expires = '2025-03-04 23:59'", "Eligible = 1", 0, 0, 0},
        {"AgencyPooled = 1, Effective = '2025-03-05'", "Eligible = 1", 102550, 9975, 90025},
        {"AgencyPooled = 1, Effective = '2025-03-05 09:00'", "Eligible = 1", 0, 0, 0},
        {"AgencyPooled = 1", "Eligible = 1, Expires = '2025-03-01'", 102550, 9975, 90025},
        {"AgencyPooled = 0", "Eligible = 1, Expires = '2025-03-01'", 0, 0, 0},
        {"AgencyPooled = 0", "Eligible = 1, Effective = '2025-03-06'", 0, 0, 0},
        {"AgencyPooled = 0, Expires = '2025-01-01'", "Eligible = 1, Expires = '2025-03-05'", 31010,
         9975, 20005},
    };
    // Two orders of different agencies draw on the same grant, so a query that forgets to filter
    // by agency would add the other one's 500.00.
    const long mine = order();
    const long other = order(
        QStringLiteral("OrderRef = '5002', AgencyID = %1").arg(agency(QStringLiteral("00456"))));
    // Application rows hang on an order line and not on the order itself, so the line's ID is
    // needed further down.
    const auto line = [&](long orderID) {
        return insert(QStringLiteral("INSERT INTO tblOrderDet (OrderID, LineID, Quantity) "
                                     "VALUES ($1, 1, 1) RETURNING OrderDetID"),
                      {qint64(orderID)});
    };
    const qint64 myLine = line(mine), otherLine = line(other);
    const qint64 myMisc = insert(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID) "
                                                "VALUES ($1, 1) RETURNING OrderMiscID"),
                                 {qint64(mine)});
    // Whole cents are compared, because amounts such as 310.10 have no exact binary form and a
    // comparison of doubles could fail on the last digit.
    const auto cents = [](double v) { return qRound64(v * 100); };
    for (const Case &c : cases) {
        const std::string what =
            std::string(c.grant) + " / " + (c.allotment ? c.allotment : "no allotment");
        // The rows that refer to a grant are removed before the grant itself. The orders and their
        // lines stay and serve each case.
        for (const char *table :
             {"tblOrderDetGrant", "tblOrderMiscGrant", "tblGrantXAgency", "tblGrant"})
            db.data_db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        const qint64 grant = insert(
            QStringLiteral("INSERT INTO tblGrant (GrantRef, Active, InitialGrant, AccumInterest, "
                           "Balance) VALUES ('G1', 1, 1000, 25.5, 900.25) RETURNING GrantID"));
        // No WHERE clause is needed, as the table was emptied above and holds just this grant. The
        // case's columns overwrite the defaults of the insert.
        db.data_db().execute(QStringLiteral("UPDATE tblGrant SET ") + QLatin1String(c.grant));
        // A null text means that the agency has no allotment row at all, which differs from an
        // ineligible one: without a row an unpooled grant does not count as used either.
        if (c.allotment) {
            db.data_db().execute(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, "
                                                "InitialGrant, AccumInterest, Balance) VALUES "
                                                "($1, $2, 300, 10.1, 200.05)"),
                                 {grant, qint64(agencyID)});
            db.data_db().execute(QStringLiteral("UPDATE tblGrantXAgency SET ")
                                 + QLatin1String(c.allotment));
        }
        for (const auto &[detID, applied] : {std::pair{myLine, 60.4}, std::pair{myLine, 12.5},
                                             std::pair{myLine, -12.5}, std::pair{otherLine, 500.0}})
            db.data_db().execute(QStringLiteral("INSERT INTO tblOrderDetGrant (OrderDetID, "
                                                "GrantID, CostType, Applied) VALUES ($1, $2, "
                                                "'Service Fee', $3)"),
                                 {detID, grant, applied});
        db.data_db().execute(QStringLiteral("INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, "
                                            "Applied) VALUES ($1, $2, 39.35)"),
                             {myMisc, grant});
        // The clock is handed to the queries, so the outcome of the date cases does not depend on
        // the day the test is run.
        EXPECT_EQ(cents(OrderQueries::grantTotal(db.data_db(), agencyID, clock)), c.total) << what;
        EXPECT_EQ(cents(OrderQueries::grantUsed(db.data_db(), agencyID, clock)), c.used) << what;
        EXPECT_EQ(cents(OrderQueries::grantBalance(db.data_db(), agencyID, clock)), c.balance)
            << what;
    }
}

// The caption and the commands follow different rules: the caption names the earliest gap, whereas
// a command goes by its own step.
TEST_F(Order, StatusNamesTheFirstStepNotDoneAndTakesAwayDoneCommands)
{
    settings(QStringLiteral("UseDeliverOrders = 1"));
    struct Case
    {
        const char *columns;
        const char *status;
        bool review, release, pick;
    };
    // An order released but not reviewed shows this: the caption goes back to the review, the
    // release command is off because that step is done, and the pick command stays on. A credit
    // memo takes away all three commands. The void order has none of the three dates, and its
    // commands remain on despite the caption.
    const Case cases[] = {
        {"ReviewedDate = '2025-03-01', ReleasedDate = '2025-03-01', PickedCompleteDate = "
         "'2025-03-02', DeliveredPUDate = '2025-03-03'",
         "Waiting to be Confirmed", false, false, false},
        {"ReleasedDate = '2025-03-01'", "Waiting to be Reviewed", true, false, true},
        {"ReviewedDate = '2025-03-01'", "Waiting to be Released", false, true, true},
        {"OrderType = 'CreditMemo', InternalOrderRef = '4711'", "Credit Memo for 4711", false,
         false, false},
        {"Void = 1, PickedUp = 1", "ORDER IS VOID!", true, true, true},
    };
    for (const Case &c : cases) {
        const long id = order(QString::fromLatin1(c.columns));
        auto f = opened(Variant(qint64(id)));
        EXPECT_EQ(f->header().Label2, QString::fromLatin1(c.status)) << c.columns;
        // The indexes 11, 13 and 16 are the review, release and pick commands; the numbers are
        // positions in the form's array of commands.
        EXPECT_EQ(f->header().cmdEnabled[11], c.review) << c.columns;
        EXPECT_EQ(f->header().cmdEnabled[13], c.release) << c.columns;
        EXPECT_EQ(f->header().cmdEnabled[16], c.pick) << c.columns;
        f->Form_Unload();
    }
    // Showing an order writes nothing, the posted flag included.
    const long posted = order(QStringLiteral("PickedUp = 1, PostedARTrans = 1"));
    // The returned form is not kept, as opening is the whole action under test. The row is then
    // read back from the database, not from the form.
    opened(Variant(qint64(posted)));
    EXPECT_EQ(
        count(QStringLiteral("SELECT PostedARTrans FROM tblOrder WHERE OrderID = $1"), {posted}),
        1);
}

// A greyed command says why: the site's setting that leaves it out and where it is set, or the
// order's state; a command that can run says nothing.
TEST_F(Order, AGreyedCommandSaysWhy)
{
    // Both steps are switched off before the form opens, so the reasons expected below name the
    // setting and not the order's state.
    settings(QStringLiteral("UseReleaseOrders = 0, UsePickingOrders = 0"));
    auto f = opened(Variant(qint64(order())));
    EXPECT_FALSE(f->commandAvailable(13));
    EXPECT_EQ(f->whyUnavailable(13),
              QStringLiteral("The site does not use the release of orders: Setup \u203a Foodbank, "
                             "\"Use Release Orders Process\"."));
    EXPECT_FALSE(f->commandAvailable(16));
    EXPECT_EQ(f->whyUnavailable(16),
              QStringLiteral("The site does not use the pick process: Setup \u203a Foodbank, "
                             "\"Use Pick Orders Process\"."));
    // A command that can run has an empty reason, so a caller may test for emptiness to know
    // whether there is anything to explain.
    EXPECT_TRUE(f->commandAvailable(0));
    EXPECT_TRUE(f->whyUnavailable(0).isEmpty());
    f->Form_Unload();

    // A site that releases: an order released already is past it.
    settings(QStringLiteral("UseReleaseOrders = 1, UsePickingOrders = 1"));
    // With the settings on, the reason comes from the order and quotes its caption. The order
    // lacks a review, so the text speaks of the review although it is the release that was asked
    // about.
    auto g = opened(Variant(qint64(order(QStringLiteral("ReleasedDate = '2025-03-01'")))));
    EXPECT_FALSE(g->commandAvailable(13));
    EXPECT_EQ(g->whyUnavailable(13),
              QStringLiteral("Not for this order now: Waiting to be Reviewed."));
}

TEST_F(Order, ALockHeldElsewhereRefusesTheOrderAndKeepsWhatTheUserHeld)
{
    const long mine = order();
    const long bobs = order();
    auto f = opened(Variant(qint64(mine)));
    // A lock is a row that names the table, the user and, as text, the order's ID. Inserting one
    // is all it takes to make another user hold the order.
    data->Execute_SQL(QStringLiteral("INSERT INTO tblRecordLocks (TableName, UserName, "
                                     "DateLocked, KeyField1) VALUES ('tblOrder', 'bob', "
                                     "'2025-03-01', '%1')")
                          .arg(bobs));
    dialogs.clear();
    // The refused open must not give up the order on screen: the check of the lock rows below
    // expects ann's lock still in place beside bob's.
    EXPECT_FALSE(f->open(Variant(qint64(bobs))));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by bob.")});
    // The key is stored as text, so it is cast to a number for sorting; as text, 10 would come
    // before 9.
    const QString locks = QStringLiteral("SELECT string_agg(KeyField1 || ':' || UserName, ',' "
                                         "ORDER BY KeyField1::int) FROM tblRecordLocks");
    EXPECT_EQ(dataValue(locks).toString(), QStringLiteral("%1:ann,%2:bob").arg(mine).arg(bobs));

    // Reopening the order on screen keeps its lock.
    EXPECT_TRUE(f->open(Variant(qint64(mine))));
    EXPECT_EQ(dataValue(locks).toString(), QStringLiteral("%1:ann,%2:bob").arg(mine).arg(bobs));

    // The order's own agency holds the lock: taken over on Yes, the bookings follow.
    const long portal = order(QStringLiteral("EntryComplete = 0"));
    // The user name of this lock is the agency's own reference, and that is what separates it from
    // a lock held by a colleague: the form asks instead of refusing.
    data->Execute_SQL(QStringLiteral("INSERT INTO tblRecordLocks (TableName, UserName, "
                                     "DateLocked, KeyField1) VALUES ('tblOrder', '00123', "
                                     "'2025-03-01', '%1')")
                          .arg(portal));
    // Two bookings of the agency that belong to no order yet; they differ in that only the first
    // has an entry date.
    data->Execute_SQL(QStringLiteral("INSERT INTO tblSchedule (AgencyID, OrderID, EnteredDate) "
                                     "VALUES (%1, 0, '2025-03-01'), (%1, 0, NULL)")
                          .arg(agencyID));
    dialogs.queueYes();
    EXPECT_TRUE(f->open(Variant(qint64(portal))));
    // Moving to the next order released the previous one, so ann now holds a single lock, while
    // bob's is untouched.
    EXPECT_EQ(dataValue(locks).toString(), QStringLiteral("%1:bob,%2:ann").arg(bobs).arg(portal));
    // Just one of the two waiting bookings is tied to the order, and the order's entry is marked
    // complete as part of the take-over.
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM tblSchedule WHERE OrderID = $1"), {portal}), 1);
    EXPECT_EQ(
        count(QStringLiteral("SELECT EntryComplete FROM tblOrder WHERE OrderID = $1"), {portal}),
        1);
}

// While the user answers the take-over question the agency's lock may go: given back, or taken
// by another clerk. The message then names who holds the order, or says it is free and offers to
// open it; never "Record locked by ." with no name.
TEST_F(Order, ALockThatMovesDuringTheTakeOverQuestionIsNamedOrOffered)
{
    const QString question = QStringLiteral("The Agency for this Order is possibly entering "
                                            "products at this time. Do you want to remove the "
                                            "record lock they have on this order?");
    const QString released = QStringLiteral("The record lock on this order was just released. "
                                            "Do you want to open the order now?");
    // The first two cases share the same change and differ in the answer to the offer, so
    // accepting and declining are both covered. In the third the lock has passed to bob, no offer
    // is made, and the refusal names him.
    const struct
    {
        const char *meanwhile; // what happens to the agency's lock while the question is up
        bool openAfterAll;     // the answer to the offer, when it is made
        QStringList shown;
        bool opened;
        const char *locks;
    } cases[] = {
        {"DELETE FROM tblRecordLocks", true, {question, released}, true, "ann"},
        {"DELETE FROM tblRecordLocks", false, {question, released}, false, ""},
        {"UPDATE tblRecordLocks SET UserName = 'bob'", true,
         {question, QStringLiteral("Record locked by bob.")}, false, "bob"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.meanwhile);
        const long portal = order(QStringLiteral("EntryComplete = 0"));
        // Locks left by the previous case are cleared in the same call, so the change made during
        // the question finds exactly one row.
        data->Execute_SQL(QStringLiteral("DELETE FROM tblRecordLocks; INSERT INTO tblRecordLocks "
                                         "(TableName, UserName, DateLocked, KeyField1) VALUES "
                                         "('tblOrder', '00123', '2025-03-01', '%1')")
                              .arg(portal));
        dialogs.clear();
        // The hook runs while the question is up, before its answer is used, which is the moment
        // at which the lock has to move. Comparing the text keeps it from running again on the
        // offer that may follow.
        dialogs.onShown([&](const ScriptedDialogs::Shown &s) {
            if (s.text == question)
                db.data_db().execute(QString::fromLatin1(c.meanwhile));
        });
        dialogs.queueYes();
        // An answer to the offer is queued in each case, even where no offer is expected; what is
        // left over is used up at the end of the loop.
        if (c.openAfterAll)
            dialogs.queueYes();
        else
            dialogs.queueNo();
        auto f = opened(Variant(QStringLiteral("NewOrder")));
        // Removes the messages of opening the new order but leaves the queued answers, which the
        // next call needs.
        dialogs.clear();
        EXPECT_EQ(f->open(Variant(qint64(portal))), c.opened);
        // The hook captures the loop's variable by reference, so it is taken off before the next
        // case starts.
        dialogs.onShown({});
        EXPECT_EQ(dialogs.texts(), c.shown);
        // With no lock left string_agg gives null, which COALESCE turns into the empty text that
        // the second case expects.
        EXPECT_EQ(dataValue(QStringLiteral("SELECT COALESCE(string_agg(UserName, ','), '') FROM "
                                           "tblRecordLocks WHERE KeyField1 = $1"),
                            {QString::number(portal)})
                      .toString(),
                  QLatin1String(c.locks));
        // An answer left over from this case would otherwise be given to the first question of the
        // next one.
        while (dialogs.pendingAnswers() > 0)
            dialogs.askYesNo(QStringLiteral("drain"));
        f->Form_Unload();
    }
}

TEST_F(Order, ANewCreditMemoDrawsItsReferenceWithCrInFrontOrBehind)
{
    // The setting holds the last number drawn, so 1233 makes the next reference 1234. The suffix
    // form below then gets 1235, although the first memo was not saved: the number is taken when
    // the memo is opened.
    settings(QStringLiteral("OrderRef = 1233"));
    auto f = opened(Variant(QStringLiteral("NewCreditMemo")));
    EXPECT_EQ(f->header().txtFields[kInvoice], QStringLiteral("CR1234"));
    // The invoice field carries the letters while the header keeps the bare number beside it.
    EXPECT_EQ(f->header().strOrderRef, QStringLiteral("1234"));
    EXPECT_EQ(f->header().Label2, QStringLiteral("Credit Memo"));
    EXPECT_FALSE(f->header().chkEnabled[kHandBill]);
    EXPECT_EQ(f->header().caption, QStringLiteral("Order Entry "));
    settings(QStringLiteral("CRDMAsSuffix = 1"));
    auto g = opened(Variant(QStringLiteral("NewCreditMemo")));
    EXPECT_EQ(g->header().txtFields[kInvoice], QStringLiteral("1235CR"));
    // An unsaved memo has no order row, and no lock is taken for it either.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);

    // It credits a confirmed order of its agency, asked for until one fits.
    order(QStringLiteral("PickedUp = 1"));
    g->cmbFields_Change(kAgency, QStringLiteral("00123"));
    // Two inputs are queued for one question asked twice: 9999 is refused with a message, 5001 is
    // the confirmed order inserted above and ends the asking.
    dialogs.queueInput(QStringLiteral("9999"));
    dialogs.queueInput(QStringLiteral("5001"));
    // Leaving the agency field is what starts the question, so the inputs have to be queued before
    // this call.
    g->cmbFields_LostFocus(kAgency);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("This order is not for this agency!")));
    EXPECT_EQ(g->header().Label2, QStringLiteral("Credit Memo for 5001"));
    // Once the credited order is known the warehouse can no longer be chosen.
    EXPECT_FALSE(g->header().cmbFields[kWarehouse].enabled);
    ASSERT_TRUE(g->SaveOrder()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const Recordset m = db.data_db().query(
        QStringLiteral("SELECT OrderType, InternalOrderRef, ReviewedBy, PickedCompleteBy, "
                       "EntryComplete, OrderRef FROM tblOrder WHERE OrderID = $1"),
        {g->orderID()});
    EXPECT_EQ(m.Fields(0).toString(), QStringLiteral("CreditMemo"));
    EXPECT_EQ(m.Fields(1).toString(), QStringLiteral("5001"));
    // The review and the pick are stamped with the clerk's name on the first save, so a memo does
    // not wait for these steps.
    EXPECT_EQ(m.Fields(2).toString(), QStringLiteral("ann"));
    EXPECT_EQ(m.Fields(3).toString(), QStringLiteral("ann"));
    EXPECT_EQ(m.Fields(4).toLong(), 1);
    EXPECT_EQ(m.Fields(5).toString(), QStringLiteral("1235CR"));
    // A credit memo is no sale and leaves the agency's last sale date empty; the first save of an
    // ordinary order does set it.
    EXPECT_TRUE(
        dataValue(QStringLiteral("SELECT LastSold FROM tblAgency WHERE AgencyID = $1"), {agencyID})
            .isNull());
    EXPECT_EQ(g->header().Label2, QStringLiteral("Credit Memo for 5001"));
}

TEST_F(Order, TheFirstSaveOfANewOrderStampsTheStepsTheSettingsLeaveOut)
{
    // Release and picking are switched off, and the save is expected to stamp just these two steps
    // in the name of System.
    settings(QStringLiteral("UseReleaseOrders = 0, UsePickingOrders = 0, UsePickLocations = 1"));
    auto f = opened(Variant(QStringLiteral("NewOrder")));
    EXPECT_EQ(f->header().Label2, QStringLiteral("New Order"));
    EXPECT_EQ(f->header().txtFields[kClerk], QStringLiteral("ann"));
    EXPECT_EQ(f->header().cmbFields[kShipVia].bound.toString(), QStringLiteral("agency's VEHICLE"));
    f->cmbFields_Change(kAgency, QStringLiteral("123"));
    // Leaving the field completes the typed 123 to the stored reference 00123 and brings in the
    // agency's defaults, such as the contact name.
    f->cmbFields_LostFocus(kAgency);
    EXPECT_EQ(f->header().cmbFields[kAgency].text, QStringLiteral("00123"));
    EXPECT_EQ(f->header().txtFields[kContact], QStringLiteral("Pat"));
    // A value the pick list does not know is refused, while a key in lower case is accepted and
    // replaced by the entry's full text.
    EXPECT_FALSE(f->pickListWrite(2, Variant(QStringLiteral("NOPE"))));
    EXPECT_TRUE(f->pickListWrite(2, Variant(QStringLiteral("truck"))));
    EXPECT_EQ(f->header().cmbFields[kShipVia].text, QStringLiteral("Delivery truck"));
    // The reference is typed in lower case to show that it is stored in capitals.
    f->txtFields_Change(0, QStringLiteral("abc-1"));
    ASSERT_TRUE(f->SaveOrder()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const long id = f->orderID();
    const Recordset o = db.data_db().query(
        QStringLiteral("SELECT OrderRef, ReviewedBy, ReleasedBy, PickedCompleteBy, "
                       "EntryComplete, OrderType, ReviewedDate FROM tblOrder WHERE OrderID = $1"),
        {id});
    EXPECT_EQ(o.Fields(0).toString(), QStringLiteral("ABC-1"));
    EXPECT_EQ(o.Fields(1).toString(), QStringLiteral("NOT OOL"));
    EXPECT_EQ(o.Fields(2).toString(), QStringLiteral("System"));
    EXPECT_EQ(o.Fields(3).toString(), QStringLiteral("System"));
    EXPECT_EQ(o.Fields(4).toLong(), 1);
    EXPECT_EQ(o.Fields(5).toString(), QStringLiteral("Order"));
    // The stamp equals the fixture's clock, so it is the form's clock that dates the review.
    EXPECT_EQ(o.Fields(6).toDate(), clock);
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT LastSold FROM tblAgency WHERE AgencyID = $1"), {agencyID})
            .toDate()
            .date(),
        QDate(2025, 3, 5));
    // The lock appears with the first save, since only then does the order have an ID to lock.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT UserName FROM tblRecordLocks WHERE KeyField1 = "
                                       "$1"),
                        {QString::number(id)})
                  .toString(),
              QStringLiteral("ann"));
    // After the insert the form turns to updating the same row. A second save would otherwise add
    // a second order.
    EXPECT_EQ(f->mode(), desk::common::EditMode::Update);
    EXPECT_EQ(f->passSelected().toLong(), id);

    // Each later save writes the row as it stood before it; an unchanged form writes nothing.
    f->txtFields_Change(5, QStringLiteral("Sam"));
    ASSERT_TRUE(f->SaveOrder());
    f->txtFields_Change(5, QStringLiteral("Kim"));
    ASSERT_TRUE(f->SaveOrder());
    // Three saves leave two audit rows. The change to Sam records Pat, the change to Kim records
    // Sam, and the last save finds nothing changed. The contact name in the query's ORDER BY
    // settles the order when the audit dates are equal.
    ASSERT_TRUE(f->SaveOrder());
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(ContactName, ',' ORDER BY AuditDate, "
                                       "ContactName) FROM tblOrderAudit WHERE OrderID = $1"),
                        {id})
                  .toString(),
              QStringLiteral("Pat,Sam"));
}

TEST_F(Order, SaveRefusalsWriteNothing)
{
    // This order serves three purposes: its reference 5001 is the one that clashes, it is the
    // single row the counts expect, and it is opened again after the loop.
    const long other = order();
    struct Case
    {
        const char *settings;
        // The edit runs after the agency has filled its defaults, so it spoils one field of an
        // order that could otherwise be saved, and the refusal can be traced to that field.
        std::function<void(OrderLogic &)> edit;
        const char *message;
    };
    const Case cases[] = {
        {"",
         [](OrderLogic &f) {
             // The limits themselves lie outside the period: 31 December 2024 is refused here as
             // the order date, and 1 January 2026 at 8:00 below as the pickup date.
             f.dtpFields_Change(0, QDateTime(QDate(2024, 12, 31), QTime(0, 0), Qt::UTC));
         },
         "The Order Date is outside the period 12/31/2024 to 1/1/2026."},
        {"",
         [](OrderLogic &f) {
             f.dtpFields_Change(1, QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC));
         },
         "The Pickup Date is outside the period 12/31/2024 to 1/1/2026."},
        {"", [](OrderLogic &f) { f.txtFields_Change(0, QStringLiteral("5001")); },
         "This Order Ref is already in use. Please select another!"},
        {"OrderRefBegin = -1", [](OrderLogic &f) { f.txtFields_Change(0, QString()); },
         "You must enter an Order Ref!"},
        {"",
         [](OrderLogic &f) {
             // The text of the field is kept and only the key behind it is emptied, so the refusal
             // shows that the save goes by the key and not by what is displayed.
             f.cmbFields_Click(kShipVia, Variant(), f.header().cmbFields[kShipVia].text);
         },
         "You must enter a Ship Via!"},
    };
    for (const Case &c : cases) {
        // Puts back the one setting a case changes, since settings stay in the database from one
        // case to the next.
        settings(QStringLiteral("OrderRefBegin = 0"));
        if (*c.settings)
            settings(QString::fromLatin1(c.settings));
        auto f = opened(Variant(QStringLiteral("NewOrder")));
        f->cmbFields_Change(kAgency, QStringLiteral("00123"));
        f->cmbFields_LostFocus(kAgency);
        c.edit(*f);
        dialogs.clear();
        EXPECT_FALSE(f->SaveOrder()) << c.message;
        EXPECT_TRUE(dialogs.wasShown(QString::fromLatin1(c.message)))
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        // The single order is the one inserted at the start. Together with the audit count this
        // shows that a refusal leaves no trace of a partial save.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder")), 1) << c.message;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderAudit")), 0);
    }
    // The order's own reference is no clash, whatever its case.
    auto f = opened(Variant(qint64(other)));
    f->txtFields_Change(0, QStringLiteral("5001"));
    EXPECT_TRUE(f->SaveOrder()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // A lock taken by someone else meanwhile refuses the save.
    db.data_db().execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'bob'"));
    f->txtFields_Change(5, QStringLiteral("Sam"));
    dialogs.clear();
    EXPECT_FALSE(f->SaveOrder());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Record locked by bob.")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderAudit")), 1); // the first save
}

// Opening a new order fills fields by itself, and such defaults must not count as changes. The
// blank form therefore closes without a question, while one with an agency and a reference typed
// in asks.
TEST_F(Order, ClosingANewOrderAsksOnlyAboutWhatWasTyped)
{
    const qint64 before = count(QStringLiteral("SELECT count(*) FROM tblOrder"));
    auto blank = opened(Variant(QStringLiteral("NewOrder")));
    dialogs.clear();
    EXPECT_TRUE(blank->Form_Unload());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();

    using A = Dialogs::Answer;
    // The Yes case comes last for a reason: the starting count is taken once, and the order this
    // case writes stays in the table.
    const struct
    {
        A answer;
        bool closes;
        qint64 written;
    } cases[] = {{A::Cancel, false, 0}, {A::No, true, 0}, {A::Yes, true, 1}};
    for (const auto &c : cases) {
        auto f = opened(Variant(QStringLiteral("NewOrder")));
        f->cmbFields_Change(kAgency, QStringLiteral("123"));
        f->cmbFields_LostFocus(kAgency);
        // The answer's number makes the reference different for each case, so the one that is
        // saved cannot clash with another.
        f->txtFields_Change(0, QStringLiteral("typed-%1").arg(int(c.answer)));
        dialogs.clear();
        dialogs.queueAnswer(c.answer);
        EXPECT_EQ(f->Form_Unload(), c.closes) << int(c.answer);
        EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Do you want to save changes?"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder")), before + c.written)
            << int(c.answer);
        // Saving on Yes locks the new order, and closing gives the lock back. In the other two
        // cases nothing was saved, so there was nothing to lock.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0) << int(c.answer);
    }
}

TEST_F(Order, AgencyInformationWarnsAndFillsTheDefaultsOfANewOrder)
{
    // The limit and the debt that matter belong to the parent: 1,200 owed against a limit of
    // 1,000.
    const long parent = agency(QStringLiteral("00900"), QStringLiteral("CreditLimit = 1000, "
                                                                       "Balance = 1200"));
    // The child's own balance of 50 would cause no warning. The form is expected to show the
    // parent's figures for it instead.
    agency(QStringLiteral("00901"), QStringLiteral("ParentAgencyID = %1, Balance = 50, "
                                                   "PickUpDay = 2, PickupTime = "
                                                   "'1899-12-30 10:30'")
                                        .arg(parent));
    agency(QStringLiteral("00902"), QStringLiteral("PantrySizeID = NULL"));
    settings(QStringLiteral("PickupTimeDefault = '1'"));
    // Set before the form is opened, because the proposed pickup date is counted from this day.
    clock = QDateTime(QDate(2025, 3, 3), QTime(9, 0), Qt::UTC); // a Monday
    auto f = opened(Variant(QStringLiteral("NewOrder")));
    f->cmbFields_Change(kAgency, QStringLiteral("901"));
    dialogs.clear();
    f->cmbFields_LostFocus(kAgency);
    EXPECT_EQ(f->header().cmbFields[kAgency].text, QStringLiteral("00901"));
    EXPECT_EQ(f->header().txtFields[kCreditLimit], QStringLiteral("1,000.00"));
    EXPECT_EQ(f->header().txtFields[kArBalance], QStringLiteral("1,200.00"));
    ASSERT_FALSE(dialogs.shown().isEmpty());
    // The last message is examined, so other messages shown before the warning do not disturb the
    // test.
    EXPECT_EQ(
        dialogs.shown().last().text,
        QStringLiteral("This Agency is over their Credit Limit!\r\n(This is only a warning!"));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Over Credit Limit Warning"));
    // The day comes from the agency's pickup day and the 10:30 from its pickup time. The date part
    // of the stored time, in 1899, is dropped.
    EXPECT_EQ(f->header().dtpFields[kDeliverPickup],
              QDateTime(QDate(2025, 3, 10), QTime(10, 30), Qt::UTC));

    struct Day
    {
        int pickupDay;
        QDate expected;
    };
    // Days are numbered from Sunday as 1. From Monday 3 March, day 2 is Monday again and moves a
    // full week on to the 10th, not to the same day, while day 4 is Wednesday the 5th. Numbers
    // outside the week, such as 0 and 9, give a null date.
    for (const Day &d :
         {Day{2, QDate(2025, 3, 10)}, Day{4, QDate(2025, 3, 5)}, Day{0, QDate()}, Day{9, QDate()}})
        EXPECT_EQ(OrderLogic::nextPickupDay(clock, d.pickupDay, QTime(10, 30)).date(), d.expected)
            << d.pickupDay;

    // The third agency was inserted without a size code. Choosing it brings a message and leaves
    // the size field empty.
    auto g = opened(Variant(QStringLiteral("NewOrder")));
    g->cmbFields_Change(kAgency, QStringLiteral("00902"));
    dialogs.clear();
    g->cmbFields_LostFocus(kAgency);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("This Agency is not setup correctly! Check the "
                                                "Size Codes in Agency Maintenance.")));
    EXPECT_TRUE(g->header().txtFields[kPantrySize].isEmpty());
}

TEST_F(Order, ANewPaymentTakesTheBalanceDueAndAmountsAreKeptToCents)
{
    const long id = order(QStringLiteral("SumPCost = 80.25"));
    auto f = opened(Variant(qint64(id)));
    // The first number is the tab being left, the second the one wanted. Tab 6 holds the payments,
    // and its grid can be used only after this call.
    f->SSTab1_Click(0, 6);
    ASSERT_NE(f->grid(), nullptr);
    // Adding a row writes the payment at once, without a separate save; the query below finds it
    // in the table.
    f->gridAdd();
    const Recordset p = db.data_db().query(
        QStringLiteral("SELECT CheckNo, Amount, DepositRef, PayDate, GLAcctID, GLARAcct, "
                       "CreditRecord, UserName FROM tblOrderPayments WHERE OrderID = $1"),
        {id});
    ASSERT_FALSE(p.eof()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(p.Fields(0).toString(), QStringLiteral("Cash"));
    EXPECT_DOUBLE_EQ(p.Fields(1).toDouble(), 80.25);
    // The deposit reference contains the clock's date as month, day and year, here 03052025 for 5
    // March 2025.
    EXPECT_EQ(p.Fields(2).toString(), QStringLiteral("*03052025-MAIN"));
    EXPECT_EQ(p.Fields(3).toDate().date(), QDate(2025, 3, 5));
    // These two accounts are the ones the form holds for the order's warehouse, 1000 and 1200.
    EXPECT_EQ(p.Fields(4).toString(), QStringLiteral("1000"));
    EXPECT_EQ(p.Fields(5).toString(), QStringLiteral("1200"));
    EXPECT_EQ(p.Fields(6).toLong(), 0);
    EXPECT_EQ(p.Fields(7).toString(), QStringLiteral("ann"));
    EXPECT_EQ(f->header().txtFields[kBalance], QStringLiteral("$0.00"));

    // Nothing due: no row of nothing.
    dialogs.clear();
    // The first payment covered the 80.25 in full, so a second add finds nothing due, warns and
    // writes no row.
    f->gridAdd();
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("WARNING: There is no balance due!")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderPayments")), 1);

    // A typed amount is kept to cents; nothing or less is refused.
    grid::EditableTreeModel &g = *f->grid();
    const QModelIndex row = g.topRow(0);
    EXPECT_TRUE(g.editValue(row, QStringLiteral("Amount"), Variant(QStringLiteral("10.456"))));
    // Lets queued events run between the edit and the update, as an event loop would do in the
    // running program.
    QCoreApplication::processEvents();
    ASSERT_TRUE(g.updateRow(row)) << g.lastError().toStdString();
    EXPECT_EQ(dataValue(QStringLiteral("SELECT Amount FROM tblOrderPayments")).toString(),
              QStringLiteral("10.46"));
    // The order's sum follows the edited payment and becomes 10.46; the 80.25 from before is
    // replaced, not added to.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT SumPayments FROM tblOrder WHERE OrderID = $1"), {id})
                  .toDouble(),
              10.46);
    // The edit itself is refused, so such an amount does not reach the row and no update is needed
    // to reject it.
    EXPECT_FALSE(g.editValue(row, QStringLiteral("Amount"), Variant(QStringLiteral("0"))));
    EXPECT_FALSE(g.editValue(row, QStringLiteral("Amount"), Variant(QStringLiteral("-5"))));
    // Never NaN, infinity, an exponent or the leading digits, in the amount or the discount.
    for (const char *text : {"nan", "inf", "1e1", "5e-1", "12abc", "1,0", "(5)", "10.00001"})
        for (const char *column : {"Amount", "Discount"})
            EXPECT_FALSE(g.editValue(row, QLatin1String(column), Variant(QLatin1String(text))))
                << column << " " << text;
    // After all the refused edits the stored amount is still the one of the last update. The cast
    // to text shows the column's four decimals.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT Amount::text FROM tblOrderPayments")).toString(),
              QStringLiteral("10.4600"));
}

// A window open on an order that another workstation voided, confirmed or moved takes no
// payment for it, typed into the grid or added, and the order's sums stay as stored.
TEST_F(Order, APaymentIsRefusedOnAnOrderChangedOnAnotherWorkstation)
{
    const long other = agency(QStringLiteral("00999"));
    // The three changes are the ones after which the order on screen no longer matches the stored
    // one: void, confirmed, or owned by another agency. The message tells which of them happened.
    const struct
    {
        const char *change;
        const char *message;
    } cases[] = {
        {"Void = 1", "This order was voided on another workstation; the payment was not saved."},
        {"PickedUp = 1",
         "This order was confirmed on another workstation; the payment was not saved. Close the "
         "order and open it again to take it."},
        {"AgencyID = $2",
         "This order was moved to another agency on another workstation; the payment was not "
         "saved. Close the order and open it again."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        // Each case counts one payment at its end, so those of the previous case must go.
        db.data_db().execute(QStringLiteral("DELETE FROM tblOrderPayments"));
        const long id = order(QStringLiteral("SumPCost = 80.25"));
        auto f = opened(Variant(qint64(id)));
        f->SSTab1_Click(0, 6);
        ASSERT_NE(f->grid(), nullptr);
        // The row is added with the full 80.25 and then lowered to 30, so a balance remains and a
        // later refusal cannot be due to an order already paid.
        f->gridAdd();
        grid::EditableTreeModel &g = *f->grid();
        ASSERT_EQ(g.topRowCount(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        const QModelIndex row = g.topRow(0);
        ASSERT_TRUE(g.editValue(row, QStringLiteral("Amount"), Variant(QStringLiteral("30"))));
        ASSERT_TRUE(g.updateRow(row)) << g.lastError().toStdString();

        // Another workstation changes the order.
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET %1 WHERE OrderID = $1")
                                 .arg(QString::fromLatin1(c.change).replace(
                                     QLatin1String("$2"), QString::number(other))),
                             {qint64(id)});
        dialogs.clear();
        // Typing the amount is still accepted, because the order is looked at again only when the
        // row is written.
        ASSERT_TRUE(g.editValue(row, QStringLiteral("Amount"), Variant(QStringLiteral("10"))));
        EXPECT_FALSE(g.updateRow(row));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
        // The row's return to its stored state is checked after queued events have run: it is no
        // longer pending and shows 30 again, not the refused 10.
        QCoreApplication::processEvents();
        EXPECT_FALSE(g.isPending(g.topRow(0)));
        EXPECT_EQ(g.value(g.topRow(0), QStringLiteral("Amount")).toDouble(), 30.0);
        dialogs.clear();
        // Adding a payment goes through the same check as editing one, so it gives the same
        // message and leaves the single row alone.
        f->gridAdd();
        EXPECT_EQ(dialogs.texts().value(0), QString::fromUtf8(c.message));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderPayments")), 1);
        EXPECT_EQ(dataValue(QStringLiteral("SELECT Amount::text FROM tblOrderPayments")).toString(),
                  QStringLiteral("30.0000"));
        EXPECT_EQ(dataValue(QStringLiteral("SELECT SumPayments::text FROM tblOrder WHERE "
                                           "OrderID = $1"),
                            {qint64(id)})
                      .toString(),
                  QStringLiteral("30.0000"));
        // Provides an answer in case closing the form asks a question.
        dialogs.queueNo();
        f->Form_Unload();
    }
}

// Two workstations pay the same order at once: the one that waits for the order's lock finds
// the balance paid once the other commits, and pays nothing twice.
TEST_F(Order, APaymentAddedWhileAnotherIsTakenPaysOnlyWhatIsStillDue)
{
    // The form is opened while 80.25 is still due, so what it shows is out of date by the time the
    // clerk's payment gets its turn.
    const long id = order(QStringLiteral("SumPCost = 80.25"));
    auto f = opened(Variant(qint64(id)));
    f->SSTab1_Click(0, 6);
    ASSERT_NE(f->grid(), nullptr);
    PgConnection &other = db.data_db();
    {
        // The other workstation holds the agency and the order locked until the commit. Its
        // payment and the new sums are not visible to other sessions before then.
        Transaction tx(other);
        other.execute(QStringLiteral("SELECT 1 FROM tblAgency WHERE AgencyID = $1 FOR NO KEY "
                                     "UPDATE"),
                      {qint64(agencyID)});
        other.execute(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
                      {qint64(id)});
        other.execute(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, PayDate, CheckNo, "
                                     "Amount) VALUES ($1, '2025-03-05', '1001', 80.25)"),
                      {qint64(id)});
        other.execute(QStringLiteral("UPDATE tblOrder SET SumPayments = 80.25, Balance = 0 "
                                     "WHERE OrderID = $1"),
                      {qint64(id)});
        // The add runs on its own thread because it blocks on the locked rows; called here
        // directly, it would keep the commit that frees it from being reached.
        std::thread clerk([&] { f->gridAdd(); });
        // The commit has to wait until the clerk is held up by the lock. Committed earlier, the
        // payment could already be visible when the clerk starts, and the overlap would go
        // untested.
        db.awaitLockWaiters();
        tx.commit();
        // The thread is joined before its results are examined, as it uses the form and the
        // dialogs that the checks read.
        clerk.join();
    }
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("WARNING: There is no balance due!")))
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The one row is the other workstation's, and the order's sum stays at 80.25 and is not
    // doubled to 160.50.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderPayments")), 1);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT SumPayments::text FROM tblOrder WHERE OrderID = $1"),
                        {qint64(id)})
                  .toString(),
              QStringLiteral("80.2500"));
}

TEST_F(Order, AMixedLinesWeightIsCheckedAgainstStockAndAuditedWithIt)
{
    settings(QStringLiteral("UsePickLocations = 1"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('PrSecHar', 'DRY', 'Dry goods'), "
                                        "('PrStr', 'AMB', 'Ambient')"));
    StockRows rows(db);
    const long category = rows.category();
    // The two products are alike except for the last argument, which makes the first one mixed.
    // The weight of a line can be typed only for that kind.
    const long mixed = rows.product(QStringLiteral("MX1"), category, 20, true);
    const long plain = rows.product(QStringLiteral("PL1"), category, 20, false);
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET SecHarvType = 'DRY', "
                                        "StorageID = 'AMB'"));
    const long location = rows.location(warehouse, QStringLiteral("A1"));
    const long log = rows.receipt(warehouse, QStringLiteral("R1"));
    StockRows::Line line;
    line.logID = log;
    line.productID = mixed;
    line.categoryID = category;
    line.requested = line.received = 50;
    rows.line(line);
    // The stock holds 50 units with a weight of 1,000, that is 20 for each, the same rate as the
    // order lines: 24 units weigh 480 and 5 weigh 100.
    StockRows::Placement stock;
    stock.logID = log;
    stock.productID = mixed;
    stock.categoryID = category;
    stock.warehouseID = warehouse;
    stock.locationID = location;
    stock.quantity = 50;
    stock.weight = 1000;
    rows.placement(stock);
    const long id = order();
    rows.orderLine(id, mixed, category, 24, 480);
    rows.orderLine(id, plain, category, 5, 100);
    auto f = opened(Variant(qint64(id)));
    f->SSTab1_Click(0, 2);
    ASSERT_NE(f->grid(), nullptr);
    grid::EditableTreeModel &g = *f->grid();
    ASSERT_EQ(g.topRowCount(), 2);
    const QModelIndex mixedRow = g.topRow(0);
    const QModelIndex plainRow = g.topRow(1);
    // Shows each audit row as the weight before and after, and is null as long as there is none.
    const QString audits = QStringLiteral("SELECT string_agg(SumWeightBefore || '>' || "
                                          "SumWeightAfter, ',') FROM tblOrderDetAudit");
    dialogs.clear();
    // Three edits that must not be written. The plain line's weight and the 0.5 are dropped
    // without a message; only the 999999, far above the 1,000 in stock, is answered with one.
    g.editValue(plainRow, QStringLiteral("Weight"), Variant(QStringLiteral("150")));
    g.editValue(mixedRow, QStringLiteral("Weight"), Variant(QStringLiteral("0.5")));
    g.editValue(mixedRow, QStringLiteral("Weight"), Variant(QStringLiteral("999999")));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You cannot order more than is available!")});
    EXPECT_TRUE(dataValue(audits).isNull());
    // 600 is within the stock. The edit writes the line and its audit row directly, without an
    // update of the grid row.
    g.editValue(mixedRow, QStringLiteral("Weight"), Variant(QStringLiteral("600")));
    EXPECT_EQ(dataValue(audits).toString(), QStringLiteral("480>600"));
    EXPECT_DOUBLE_EQ(dataValue(QStringLiteral("SELECT SumWeight FROM tblOrderDet WHERE "
                                              "ProductID = $1"),
                               {mixed})
                         .toDouble(),
                     600);
    // The same weight again writes nothing.
    QCoreApplication::processEvents();
    // The row is asked for afresh, because an index taken before the write may no longer be valid
    // once the grid has been refreshed.
    g.editValue(f->grid()->topRow(0), QStringLiteral("Weight"), Variant(QStringLiteral("600")));
    EXPECT_EQ(dataValue(audits).toString(), QStringLiteral("480>600"));
}

// A failed credit check must not look like a passed one. The form still closes, but the reason is
// shown to the clerk.
TEST_F(Order, ACreditCheckThatCannotReadTheDatabaseSaysSoAtClose)
{
    const long id = order(QStringLiteral("SumWeight = 1"));
    auto f = opened(Variant(qint64(id)));
    dialogs.clear();
    // Renaming the table makes the read fail with a true database error while its rows are kept.
    db.data_db().execute(QStringLiteral("ALTER TABLE tblOrderPayments RENAME TO tblPaymentsAway"));
    EXPECT_TRUE(f->Form_Unload());
    // The name is put back before anything is asserted, because a failed ASSERT leaves the test at
    // once and the table would stay renamed.
    db.data_db().execute(QStringLiteral("ALTER TABLE tblPaymentsAway RENAME TO tblOrderPayments"));
    ASSERT_FALSE(dialogs.texts().isEmpty());
    // The message is that of the server, which folds unquoted names to lower case; hence the
    // comparison without regard to case.
    EXPECT_TRUE(
        dialogs.texts().first().contains(QLatin1String("tblorderpayments"), Qt::CaseInsensitive))
        << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// The accounts of a warehouse chosen on the order that cannot be read are said, and no payment
// takes those of the warehouse shown before.
TEST_F(Order, WarehouseAccountsThatCannotBeReadAreSaidAndNotKeptFromBefore)
{
    const long id = order(QStringLiteral("SumWeight = 1"));
    auto f = opened(Variant(qint64(id)));
    // Both accounts must be present at first, otherwise finding them empty later would prove
    // nothing.
    ASSERT_EQ(f->header().strGLARAcct, QStringLiteral("1200"));
    ASSERT_EQ(f->header().cmbFields[kWarehouse].tag, QStringLiteral("1000"));
    dialogs.clear();
    db.data_db().execute(
        QStringLiteral("ALTER TABLE tblWarehouse RENAME COLUMN GLARAcct TO GLARAcctAway"));
    // The same warehouse is chosen again. It is the choice that triggers the reading of the
    // accounts, even if the warehouse does not change.
    f->cmbFields_Click(kWarehouse, Variant(qint64(warehouse)), QStringLiteral("Main"));
    db.data_db().execute(
        QStringLiteral("ALTER TABLE tblWarehouse RENAME COLUMN GLARAcctAway TO GLARAcct"));
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs.texts()[0].startsWith(
        QStringLiteral("The accounts of the chosen warehouse could not be read (")));
    // Empty is the right outcome after a failed read: a payment booked now would otherwise go to
    // accounts that may belong to a different warehouse.
    EXPECT_TRUE(f->header().strGLARAcct.isEmpty());
    EXPECT_TRUE(f->header().cmbFields[kWarehouse].tag.isEmpty());

    // Chosen again, they are there.
    dialogs.clear();
    f->cmbFields_Click(kWarehouse, Variant(qint64(warehouse)), QStringLiteral("Main"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(f->header().strGLARAcct, QStringLiteral("1200"));
    f->Form_Unload();
}

TEST_F(Order, AHandBillNeedsEveryRightOfTheStepsItStamps)
{
    settings(QStringLiteral("UsePickLocations = 1"));
    // The review is done already, so the hand bill has the release and the pick left to stamp.
    const long id = order(QStringLiteral("ReviewedDate = '2025-03-04'"));
    // The group may maintain and review orders but has no right to release or pick them. One
    // missing right among the steps is enough for a refusal.
    db.sys_db().execute(QStringLiteral("INSERT INTO tblUser (UserName, GroupID, SysID) VALUES "
                                       "('cy', 'PACKERS', 1)"));
    db.sys_db().execute(QStringLiteral(
        "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT 'PACKERS', MenuID, 1 "
        "FROM tblMenu WHERE MenuName IN ('mnuMaintOrders', 'mnuActionsOPReviewINet')"));
    auto cy = opened(Variant(qint64(id)), QStringLiteral("cy"));
    // The box can be clicked by this user, so the refusal below comes from the check made on the
    // click and not from a greyed box.
    ASSERT_TRUE(cy->header().chkEnabled[kHandBill]);
    cy->chkFields_Click(kHandBill, true);
    // The tick is taken back on the form as well, so the screen agrees with the stored row.
    EXPECT_FALSE(cy->header().chkFields[kHandBill]);
    EXPECT_EQ(count(QStringLiteral("SELECT HandBill FROM tblOrder WHERE OrderID = $1"), {id}), 0);
    cy->Form_Unload();

    auto ann = opened(Variant(qint64(id)));
    // A user with the rights is asked to confirm first, and the answer has to be waiting before
    // the click.
    dialogs.queueYes();
    ann->chkFields_Click(kHandBill, true);
    const Recordset o = db.data_db().query(
        QStringLiteral("SELECT HandBill, ReleasedBy, PickedCompleteBy, EntryComplete "
                       "FROM tblOrder WHERE OrderID = $1"),
        {id});
    EXPECT_EQ(o.Fields(0).toLong(), 1);
    EXPECT_EQ(o.Fields(1).toString(), QStringLiteral("ann"));
    EXPECT_EQ(o.Fields(2).toString(), QStringLiteral("ann"));
    EXPECT_EQ(o.Fields(3).toLong(), 1);
    // The box is greyed after it is set. With the release and the pick stamped, the caption moves
    // straight on to the confirmation.
    EXPECT_FALSE(ann->header().chkEnabled[kHandBill]);
    EXPECT_EQ(ann->header().Label2, QStringLiteral("Waiting to be Confirmed"));
}

TEST_F(Order, TheDiscountKeyFillsTheDiscountAndTheTabRightsAreChecked)
{
    settings(QStringLiteral("DiscountPercent = 10, ServiceFees = 1, PurchasedProduct = 1"));
    // The due amount is 80 + 20 - 10 = 90. The discount is ten percent of the 100 charged before
    // grants, which is 10, so the payment shrinks to 80 and the balance comes to zero.
    const long id = order(QStringLiteral("SumPCost = 80, SumSFee = 20, SumPCostGrant = 10"));
    auto f = opened(Variant(qint64(id)));
    f->SSTab1_Click(0, 6);
    f->gridAdd();
    grid::EditableTreeModel &g = *f->grid();
    ASSERT_EQ(g.topRowCount(), 1);
    // The key acts on the active cell, so both the row and the Discount column have to be made
    // active first.
    g.setActiveRow(g.topRow(0));
    g.setActiveColumn(QStringLiteral("Discount"));
    dialogs.queueYes();
    f->paymentDiscountKey();
    // The key changes only the row in the grid; this update stores the discount and the lowered
    // amount.
    ASSERT_TRUE(g.updateRow(g.topRow(0))) << g.lastError().toStdString();
    const Recordset p = db.data_db().query(
        QStringLiteral("SELECT Discount, Amount FROM tblOrderPayments WHERE OrderID = $1"), {id});
    EXPECT_DOUBLE_EQ(p.Fields(0).toDouble(), 10);
    EXPECT_DOUBLE_EQ(p.Fields(1).toDouble(), 80);
    EXPECT_EQ(f->header().txtFields[kBalance], QStringLiteral("$0.00"));

    // Without the right of a tab the form stays where it was.
    dialogs.clear();
    // The wanted tab is refused after the user interface has reported the click, so besides
    // staying on 6 the form requests tab 6 to bring the display back.
    f->SSTab1_Click(6, 4);
    EXPECT_TRUE(
        dialogs.wasShown(QStringLiteral("You do not have permission to access this function!")));
    EXPECT_EQ(f->currentTab(), 6);
    EXPECT_EQ(f->header().tabRequest, 6);
}

} // namespace

// Each change of the settings is made once before the form opens and once while it stands open
// with the new order typed in: the save refuses, asks and writes alike.
TEST_F(Order, TheSaveGoesByTheSettingsAsTheyStandWhenItWrites)
{
    // Written anew for each round, so that the one setting a case changes is the only difference
    // from a known state.
    const QString baseline = QStringLiteral(
        "TransCloseDate = '2024-12-31', TransEndDate = '2026-01-01', UseReleaseOrders = 1, "
        "UsePickingOrders = 1, UseARConfirmedDate = 0, OrderRefBegin = 0");
    using A = Dialogs::Answer;
    struct Case
    {
        const char *change;
        // The right to override the period's dates. Without it a date outside is refused; with it
        // the clerk is asked.
        bool override;
        QList<A> answers;
        const char *shown;   // a text the save shows
        // This field also states the expected outcome: a null query means that the save has to be
        // refused.
        const char *written; // a query of the saved order ($1) and its answer; none: refused
        const char *expected;
    };
    // The order is dated 5 March by the clock and its pickup is 10 March at 8:00. Closing the
    // period on 6 March therefore leaves only the order date outside, and one question is enough.
    // Ending it on 10 March puts only the pickup date outside. An override granted with Yes is
    // recorded in the audit with the date and the period it went past.
    const Case cases[] = {
        {"TransCloseDate = '2025-03-06'",
         false,
         {},
         "The Order Date is outside the period 3/6/2025 to 1/1/2026.",
         nullptr,
         nullptr},
        {"TransCloseDate = '2025-03-06'",
         true,
         {A::Yes},
         "Do you want to override the close/end date?",
         "SELECT string_agg(UComments, '|') FROM tblOrderAudit WHERE OrderID = $1 "
         "AND EditMode = 'PeriodOverride'",
         "Order Date 3/5/2025 outside the period 3/6/2025 to 1/1/2026"},
        {"TransCloseDate = '2025-03-06'",
         true,
         {A::No},
         "Do you want to override the close/end date?",
         nullptr,
         nullptr},
        {"TransEndDate = '2025-03-10'",
         false,
         {},
         "The Pickup Date is outside the period 12/31/2024 to 3/10/2025.",
         nullptr,
         nullptr},
        {"UseReleaseOrders = 0",
         false,
         {},
         nullptr,
         "SELECT ReleasedBy FROM tblOrder WHERE OrderID = $1",
         "System"},
        {"UsePickingOrders = 0",
         false,
         {},
         nullptr,
         "SELECT PickedCompleteBy FROM tblOrder WHERE OrderID = $1",
         "System"},
        {"UseARConfirmedDate = 1",
         false,
         {},
         nullptr,
         "SELECT PostToGLDate::date::text FROM tblOrder WHERE OrderID = $1",
         "2025-04-01"},
        {"OrderRefBegin = -1", false, {}, "You must enter an Order Ref!", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        for (const bool first : {true, false}) {
            const std::string name = std::string(c.change) + (first ? " first" : " meanwhile")
                                     + (c.override ? " override" : "");
            settings(baseline);
            if (first)
                settings(QString::fromLatin1(c.change));
            // The form is built here by hand because the override right is part of the services it
            // receives.
            OrderLogic::Services s = orderServices();
            s.transDatesOverride = c.override;
            OrderLogic f(s);
            f.Form_Load();
            ASSERT_TRUE(f.open(Variant(QStringLiteral("NewOrder")))) << name;
            f.cmbFields_Change(kAgency, QStringLiteral("00123"));
            f.cmbFields_LostFocus(kAgency);
            f.dtpFields_Change(kDeliverPickup, QDateTime(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC));
            // A posting date that differs from the order date and the pickup date, so that the
            // case which keeps it cannot pass by accident.
            f.dtpFields_Change(kPostGlDate, QDateTime(QDate(2025, 4, 1), QTime(0, 0), Qt::UTC));
            // The empty reference is allowed while OrderRefBegin is 0, and makes the last case
            // fail when that setting is -1.
            f.txtFields_Change(0, QString());
            // In the second round the form has already been opened and filled under the baseline.
            // A save that used settings remembered from opening would give the old outcome here.
            if (!first)
                settings(QString::fromLatin1(c.change));
            const qint64 orders = count(QStringLiteral("SELECT count(*) FROM tblOrder"));
            dialogs.clear();
            for (A a : c.answers)
                dialogs.queueAnswer(a);
            const bool saved = f.SaveOrder();
            const QString shown = dialogs.texts().join(QLatin1Char('|'));
            EXPECT_EQ(saved, c.written != nullptr) << name << ": " << shown.toStdString();
            if (c.shown) {
                EXPECT_TRUE(dialogs.wasShown(QString::fromLatin1(c.shown)))
                    << name << ": " << shown.toStdString();
            }
            if (c.written) {
                EXPECT_EQ(
                    dataValue(QString::fromLatin1(c.written), {qint64(f.orderID())}).toString(),
                    QString::fromLatin1(c.expected))
                    << name;
            } else {
                EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder")), orders) << name;
            }
            // An answer left in the queue would mean that an expected question was not asked.
            EXPECT_EQ(dialogs.pendingAnswers(), 0) << name;
            f.Form_Unload();
        }
    }
}

// The period closed further while the clerk reads the override question: nothing is written by
// the answer to a question about another period, and the next save asks about the new one.
TEST_F(Order, APeriodClosedWhileTheOverrideIsAskedRefusesTheSave)
{
    // With this limit the order date of 5 March is outside and the pickup on 10 March inside, so
    // the first save asks a single question.
    settings(QStringLiteral("TransCloseDate = '2025-03-06'"));
    OrderLogic::Services s = orderServices();
    s.transDatesOverride = true;
    OrderLogic f(s);
    f.Form_Load();
    ASSERT_TRUE(f.open(Variant(QStringLiteral("NewOrder"))));
    f.cmbFields_Change(kAgency, QStringLiteral("00123"));
    f.cmbFields_LostFocus(kAgency);
    f.dtpFields_Change(kDeliverPickup, QDateTime(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC));
    const qint64 orders = count(QStringLiteral("SELECT count(*) FROM tblOrder"));
    // The period moves on while the question is displayed, so the Yes that follows refers to
    // limits that no longer hold.
    dialogs.onShown([this](const ScriptedDialogs::Shown &shown) {
        if (shown.text.startsWith(QLatin1String("Do you want to override")))
            settings(QStringLiteral("TransCloseDate = '2025-03-12'"));
    });
    dialogs.queueYes();
    // Clears the recorded messages only; the Yes queued just before is still there for the save.
    dialogs.clear();
    EXPECT_FALSE(f.SaveOrder());
    // The save compares the settings again after the answer and stops with its own message.
    // Neither an order nor a record of the override is written.
    EXPECT_EQ(dialogs.texts().last(), desk::common::kSettingsChangedWhileSaving);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder")), orders);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderAudit")), 0);

    // Without the hook the settings stay as they are now during the second save, and the answers
    // given then remain valid.
    dialogs.onShown({});
    dialogs.clear();
    // Under the new limit of 12 March both dates are outside, 5 March and 10 March. The save asks
    // twice and needs two answers.
    dialogs.queueYes();
    dialogs.queueYes();
    EXPECT_TRUE(f.SaveOrder()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs.wasShown(
        QStringLiteral("The Pickup Date is outside the period 3/12/2025 to 1/1/2026.")));
    // Each date that was let through leaves its own audit row, hence two for the one order.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderAudit WHERE EditMode = "
                                   "'PeriodOverride'")),
              2);
}
