/*
 * Drives the order form's buttons through OrderCommands, and some of the steps behind them through
 * OrderWorkflow, against a real database. Each test builds its orders, lines and stock with the
 * WorkflowDb helpers, queues the answers the dialogs will need, runs a step, and then reads the
 * outcome back by SQL. The answers have to be queued before the run, because the step asks its
 * questions while it runs. The fixture also records dialog texts, report calls and label prints;
 * these add up within a test, so a test clears the texts before a run whose exact messages it
 * compares. What the form itself would do (hide, close, save, set a date) is replaced by lambdas
 * that write to locals of the test.
 */
#include "dataserver/DataServerError.h"
#include "desk/common/RecordCommands.h"
#include "tests/desk/orders/workflow/WorkflowFixture.h"

using namespace quiv;
using namespace quiv::desk::orders;
using namespace quiv::test;

namespace {

class Steps : public WorkflowDb
{
protected:
    // Narrows one numeric result to long. It serves for plain columns as well as for count(*), as
    // with Void in the first test, so the query has to yield a single number.
    long count(const QString &sql, const QList<Variant> &params = {})
    {
        return long(value(sql, params).toLong());
    }
};

// The order gets one row of each kind that a void has to undo: a line, committed stock, a case
// row, a miscellaneous line and a booking. A void that stopped halfway would therefore show in at
// least one of them.
TEST_F(Steps, VoidTakesTheOrderApartInOneGo)
{
    const long p = product(QStringLiteral("P-1"));
    const long o = order(QStringLiteral("O-1"));
    const long l = line(o, p, 5);
    // Keeps the key of the stock row, not of the line: the void deletes the line but must leave
    // this row in place and only detach it.
    const long placed = commit(l, p, 5);
    exec(QStringLiteral("INSERT INTO tblOrderDetShip (OrderDetID, OrderDetShipID, LogDetDetID, "
                        "LocationID) VALUES ($1, 1, 0, 0)"),
         {Variant(l)});
    exec(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID) VALUES ($1, 2)"), {Variant(o)});
    exec(QStringLiteral("INSERT INTO tblSchedule (OrderID, AgencyID, BeginDate) VALUES ($1, $2, "
                        "LOCALTIMESTAMP)"),
         {Variant(o), Variant(agency)});
    // Joins six facts into one string: lines left, the line that owns the stock row, miscellaneous
    // lines, bookings, Void/PickedUp, and 'Voided' audit rows. In SQL a NULL in any part makes the
    // whole string NULL, so the stock row has to exist for any comparison to succeed.
    const auto state = [&] {
        return value(QStringLiteral(
                         "SELECT (SELECT count(*) FROM tblOrderDet WHERE OrderID = $1) || ',' || "
                         "(SELECT OrderDetID FROM tblLogDetDet WHERE LogDetDetID = $2) || ',' || "
                         "(SELECT count(*) FROM tblOrderMisc WHERE OrderID = $1) || ',' || "
                         "(SELECT count(*) FROM tblSchedule WHERE OrderID = $1) || ',' || "
                         "(SELECT Void || '/' || PickedUp FROM tblOrder WHERE OrderID = $1) || ',' "
                         "|| (SELECT count(*) FROM tblOrderAudit WHERE OrderID = $1 AND "
                         "EditMode = 'Voided')"),
                     {Variant(o), Variant(placed)})
            .toString();
    };
    bool hidden = false;
    OrderCommands::Services s = cmdServices(o);
    s.hideForm = [&] { hidden = true; };

    // A failure in the middle (the bookings cannot be deleted) changes nothing.
    exec(QStringLiteral("CREATE FUNCTION no_delete() RETURNS trigger LANGUAGE plpgsql AS $f$ "
                        "BEGIN RAISE EXCEPTION 'bookings locked'; END $f$; "
                        "CREATE TRIGGER no_delete BEFORE DELETE ON tblSchedule FOR EACH ROW "
                        "EXECUTE FUNCTION no_delete()"));
    dialogs.queueYes();
    OrderCommands(s).run(desk::common::kDelete);
    // The same values as before the click: one line, the stock still owned by line l, one
    // miscellaneous line, one booking, neither flag set and no audit row. Work done before the
    // trigger fired has been rolled back with the rest.
    EXPECT_EQ(state(), QStringLiteral("1,%1,1,1,0/0,0").arg(l));
    // The first text is the void question and the second is the failure. The size is asserted with
    // ASSERT because the next line indexes the second text.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[1].contains(QStringLiteral("bookings locked")));
    // The form is hidden only after a successful void, so the user still has the order on screen
    // after the error.
    EXPECT_FALSE(hidden);

    exec(QStringLiteral("DROP TRIGGER no_delete ON tblSchedule"));
    dialogs.clear();
    dialogs.queueYes();
    OrderCommands(s).run(desk::common::kDelete);
    // The second field is 0 and not missing: the stock row survives with OrderDetID 0, which makes
    // it free stock again. The flags read 1/1 because a void also marks the order as picked up.
    EXPECT_EQ(state(), QStringLiteral("0,0,0,0,1/1,1"));
    // Counts the whole table without a filter, which works because this test added the only case
    // row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDetShip")), 0);
    EXPECT_TRUE(hidden);

    // Voided is also picked up: the first refusal.
    dialogs.clear();
    // No answer is queued here, since the refusal comes before the question and is the only text
    // shown.
    OrderCommands(s).run(desk::common::kDelete);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Order has been confirmed and cannot be voided/deleted!")});

    // Without the right nothing is asked.
    const long other = order(QStringLiteral("O-2"));
    OrderCommands::Services refused = cmdServices(other);
    // Refuses every right, whichever name is asked for. The order itself could be voided, so the
    // missing right is the only thing that stops the command.
    refused.workflow.checkPermission = [](const QString &) { return false; };
    dialogs.clear();
    OrderCommands(refused).run(desk::common::kDelete);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(
        count(QStringLiteral("SELECT Void FROM tblOrder WHERE OrderID = $1"), {Variant(other)}), 0);
}

// The source holds P-1 twice (3 and 2) and Q-1 once, and the target holds P-1 already. This covers
// both ways a line can move: added to an existing line of the same product, or appended as a new
// one.
TEST_F(Steps, CombineAddsToTheTargetAndVoidsTheSource)
{
    const long p = product(QStringLiteral("P-1"));
    const long q = product(QStringLiteral("Q-1"));
    const long source = order(QStringLiteral("S-1"));
    line(source, p, 3);
    line(source, p, 2);
    line(source, q, 1);
    // Reviewed but not yet released, which leaves this order as the one that S-1 can be combined
    // into.
    const long target = order(QStringLiteral("T-1"), true, false);
    line(target, p, 4);
    // Not candidates: not reviewed, picked, another agency's.
    order(QStringLiteral("X-1"), false, false);
    const long picked = order(QStringLiteral("X-2"));
    exec(QStringLiteral("UPDATE tblOrder SET PickedCompleteDate = LOCALTIMESTAMP WHERE OrderID = "
                        "$1"),
         {Variant(picked)});

    bool closed = false;
    OrderCommands::Services s = cmdServices(source);
    s.closeForm = [&] { closed = true; };
    // One Yes is enough for the whole combine.
    dialogs.queueYes();
    OrderCommands(s).run(OrderCommands::Combine);
    // Stops the test here if the combine did not go through, and prints the dialog texts, which
    // say why it was refused.
    ASSERT_TRUE(closed) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(p.ProductRef || 'x' || od.Quantity || '#' "
                                   "|| od.LineID, ',' ORDER BY od.LineID) FROM tblOrderDet od "
                                   "JOIN tblProduct p ON p.ProductID = od.ProductID "
                                   "WHERE od.OrderID = $1"),
                    {Variant(target)})
                  .toString(),
              QStringLiteral("P-1x9#1,Q-1x1#2"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDet WHERE OrderID = $1"),
                    {Variant(source)}),
              0);
    // The emptied source is not deleted. It stays as a void order that is also marked picked up
    // and carries today's review date.
    EXPECT_EQ(value(QStringLiteral("SELECT Void || '/' || PickedUp || '/' || "
                                   "(ReviewedDate::date = CURRENT_DATE) FROM tblOrder "
                                   "WHERE OrderID = $1"),
                    {Variant(source)})
                  .toString(),
              QStringLiteral("1/1/true"));
    // Both orders get an audit row that names the other one. Sorting by OrderRef descending puts
    // T-1 before S-1 and makes the joined text predictable.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(OrderRef || ':' || UComments, '|' ORDER BY "
                                   "OrderRef DESC) FROM tblOrderAudit WHERE EditMode = 'Combine'"))
                  .toString(),
              QStringLiteral("T-1:Combined Order S-1to this order.|S-1:Combined to Order: T-1"));

    // Nothing left to combine into.
    const long lone = order(QStringLiteral("L-1"));
    line(lone, p, 1);
    // Marking T-1 as picked takes away the last candidate: S-1 is void by now, X-1 is not reviewed
    // and X-2 was picked from the start.
    exec(QStringLiteral("UPDATE tblOrder SET PickedCompleteDate = LOCALTIMESTAMP WHERE OrderID = "
                        "$1"),
         {Variant(target)});
    dialogs.clear();
    OrderWorkflow wf(wfServices());
    EXPECT_FALSE(wf.Combine_Orders(lone));
    // value(0) gives an empty string when no dialog was shown, so a missing message fails the
    // check instead of reading past the end of the list.
    EXPECT_TRUE(dialogs.texts().value(0).startsWith(
        QStringLiteral("There are no available orders to combine to!")));
}

// One order with a dry and a frozen line, picked in two calls. The order's own PickedCompleteDate
// may be set only when no line is left unpicked.
TEST_F(Steps, PickByStorageTypeStampsThatTypeOnly)
{
    const long dry = product(QStringLiteral("D-1"), QStringLiteral("DRY"));
    const long frozen = product(QStringLiteral("F-1"), QStringLiteral("FRZ"));
    const long o = order(QStringLiteral("O-1"));
    const long l1 = line(o, dry, 2);
    const long l2 = line(o, frozen, 3);
    OrderWorkflow wf(wfServices());
    // The storage type is passed by its name, Dry Goods, while the products above were created
    // with the codes DRY and FRZ.
    ASSERT_TRUE(wf.PickOrder(o, QStringLiteral("Dry Goods")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Products with a storage type of Dry Goods have been picked.")});
    const auto picked = [&](long orderDet) {
        return !value(QStringLiteral("SELECT PickedCompleteDate FROM tblOrderDet WHERE "
                                     "OrderDetID = $1"),
                      {Variant(orderDet)})
                    .isNull();
    };
    const auto orderPicked = [&] {
        return !value(QStringLiteral("SELECT PickedCompleteDate FROM tblOrder WHERE OrderID = $1"),
                      {Variant(o)})
                    .isNull();
    };
    EXPECT_TRUE(picked(l1));
    EXPECT_FALSE(picked(l2));
    // The frozen line is still open, so the order must not count as picked yet. Stamping it here
    // would, for one thing, drop it from the orders that others can be combined into.
    EXPECT_FALSE(orderPicked());

    dialogs.clear();
    ASSERT_TRUE(wf.PickOrder(o, QStringLiteral("Frozen")));
    // The message about a storage type belongs to a partial pick. The call that completes the
    // order stays silent and stamps the order instead.
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_TRUE(picked(l2));
    EXPECT_TRUE(orderPicked());
}

TEST_F(Steps, PickListPrintsOnlyTheUnprintedLines)
{
    const long p = product(QStringLiteral("P-1"));
    // The apostrophe is deliberate: the reference ends up inside a quoted string of the report's
    // filter and has to be doubled there.
    const long o = order(QStringLiteral("O'1"));
    const long first = line(o, p, 1);
    line(o, p, 2);
    exec(QStringLiteral("UPDATE tblOrderDet SET PrintPickList = 1 WHERE OrderDetID = $1"),
         {Variant(first)});
    OrderCommands(cmdServices(o)).run(OrderCommands::PickList);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The filter keeps only lines with PrintPickList = False, so the line marked beforehand is
    // left out. The quote in O'1 arrives as O''1; undoubled, it would end the string early.
    EXPECT_EQ(reports,
              QStringList{QStringLiteral("rptPickingList1a.rpt|{tblOrderDet.PrintPickList} "
                                         "= False AND {tblOrder.OrderRef} = 'O''1'|1")});
    // One line was marked before the run and printing marked the other, which makes 2. The next
    // click depends on this, because it asks about a reprint only when no unprinted line is left.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDet WHERE OrderID = $1 AND "
                                   "PrintPickList = 1"),
                    {Variant(o)}),
              2);

    // All printed: asked first; No prints nothing.
    reports.clear();
    dialogs.queueNo();
    OrderCommands(cmdServices(o)).run(OrderCommands::PickList);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("This pick list has already been "
                                                          "printed. Do you want to re-print the "
                                                          "entire list?")});
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Steps, ReleaseNeedsReviewAndItsStagingLabels)
{
    const long unreviewed = order(QStringLiteral("U-1"), false, false);
    OrderCommands(cmdServices(unreviewed)).run(OrderCommands::Release);
    // The review is checked before the release question: no answer was queued and the refusal is
    // the only text.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Order needs reviewed first!")});

    // A staging-label queue, but the product has no storage type: no label rows, no release.
    labelPrinter(QStringLiteral("StagingLabels"));
    const long bare = product(QStringLiteral("B-1"), QStringLiteral("NONE"));
    const long o = order(QStringLiteral("O-1"), true, false);
    line(o, bare, 1);
    const auto released = [&] {
        return !value(QStringLiteral("SELECT ReleasedDate FROM tblOrder WHERE OrderID = $1"),
                      {Variant(o)})
                    .isNull();
    };
    dialogs.clear();
    dialogs.queueYes();
    OrderCommands(cmdServices(o)).run(OrderCommands::Release);
    // The order of the texts shows the path: the user agrees, no label row is found, the label
    // print reports failure, and the release is given up. Agreeing to the question alone does not
    // release the order.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Do you want to release the order?"),
                           QStringLiteral("There were no labels selected to print!"),
                           QStringLiteral("Staging labels failed to print!")}));
    EXPECT_FALSE(released());

    // A product with the default storage type gives the labels something to print. The B-1 line
    // stays on the order, which shows that a line without labels does not block the release as
    // long as another line has some.
    const long dry = product(QStringLiteral("D-1"));
    line(o, dry, 1);
    dialogs.clear();
    dialogs.queueYes();
    OrderCommands(cmdServices(o)).run(OrderCommands::Release);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Order Released!"));
    EXPECT_TRUE(released());
    // Counts label prints over the whole test, so the failed attempt above added none.
    EXPECT_EQ(prints(), 1);
}

TEST_F(Steps, CaseLabelsOneRowPerCase)
{
    const long cases = product(QStringLiteral("C-1"));
    const long byPound = product(QStringLiteral("W-1"));
    // A unit of measure that is distributed by the pound. A product with this unit gets one label
    // row for its line, not one per case.
    const long uom = long(insert(QStringLiteral("INSERT INTO tblUnitMeasure (UnitMeasureRef, "
                                                "DistributeByPound) VALUES ('LB', 1) "
                                                "RETURNING UnitMeasureID")));
    exec(QStringLiteral("UPDATE tblProduct SET UnitMeasureID = $1 WHERE ProductID = $2"),
         {Variant(uom), Variant(byPound)});
    const long o = order(QStringLiteral("O-1"));
    const long l1 = line(o, cases, 12);
    const long l2 = line(o, byPound, 7, 30);
    exec(QStringLiteral("UPDATE tblFoodBank SET UseBarcode = 1"));
    // Lists the row numbers of a line, then the smallest LabelPrinted. The part after the slash is
    // therefore 1 only when every row of the line is marked printed.
    const auto caseRows = [&](long orderDet) {
        return value(QStringLiteral("SELECT string_agg(OrderDetShipID::text, ',' ORDER BY "
                                    "OrderDetShipID) || '/' || min(LabelPrinted) FROM "
                                    "tblOrderDetShip WHERE OrderDetID = $1"),
                     {Variant(orderDet)})
            .toString();
    };
    OrderWorkflow wf(wfServices());
    // No case-label queue: the print fails and nothing is marked printed.
    EXPECT_FALSE(wf.PrintShippingLabels(o, true));
    // The rows are written before the print is tried and stay when it fails: twelve for a quantity
    // of 12, all still unprinted.
    EXPECT_EQ(caseRows(l1), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12/0"));
    // The line has a quantity of 7 but is distributed by the pound, so it gets the single row 1.
    EXPECT_EQ(caseRows(l2), QStringLiteral("1/0"));

    labelPrinter(QStringLiteral("CaseLabels"));
    dialogs.clear();
    // The failed attempt left its rows behind, so this call already counts as a reprint and asks
    // first, although no label has come out yet.
    dialogs.queueYes(); // reprint
    EXPECT_TRUE(wf.PrintShippingLabels(o, true));
    EXPECT_EQ(caseRows(l1), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12/1"));
    EXPECT_EQ(caseRows(l2), QStringLiteral("1/1"));
    // The labels of both lines go out as one print.
    EXPECT_EQ(prints(), 1);

    // Declining the reprint leaves the rows as they are.
    dialogs.queueNo();
    EXPECT_FALSE(wf.PrintShippingLabels(o, true));
    EXPECT_EQ(prints(), 1);
}

TEST_F(Steps, PrintTagsAddsAndPrintsOnlyTheMissingPallets)
{
    const long o = order(QStringLiteral("O-1"));
    // The order is booked at this dock, but its pallets are expected at the staging location
    // below. Having both in the warehouse shows which one the tags use.
    const long dock = long(insert(QStringLiteral("INSERT INTO tblSchedLocat (SchedLocatName, "
                                                 "WarehouseID) VALUES ('Dock 1', $1) "
                                                 "RETURNING SchedLocatID"),
                                  {Variant(warehouse)}));
    const long staging = long(insert(QStringLiteral("INSERT INTO tblSchedLocat (SchedLocatName, "
                                                    "WarehouseID, StagingDefault) VALUES "
                                                    "('Stage', $1, 1) RETURNING SchedLocatID"),
                                     {Variant(warehouse)}));
    exec(QStringLiteral("INSERT INTO tblSchedule (OrderID, AgencyID, SchedLocatID, BeginDate) "
                        "VALUES ($1, $2, $3, LOCALTIMESTAMP)"),
         {Variant(o), Variant(agency), Variant(dock)});
    labelPrinter(QStringLiteral("OrderPalletLabel"));
    // Gives all pallets of the order, the sum of their Printed flags and the number at the staging
    // location. Equal numbers mean that every pallet is printed and staged; one placed at Dock 1
    // would lower the last number.
    const auto pallets = [&] {
        return value(QStringLiteral("SELECT count(*) || '/' || sum(Printed) || '/' || "
                                    "count(*) FILTER (WHERE SchedLocatID = $2) FROM tblOBPallet "
                                    "WHERE EntityType = 'O' AND EntityID = $1"),
                     {Variant(o), Variant(staging)})
            .toString();
    };
    exec(QStringLiteral("UPDATE tblOrder SET NumPalletTags = 3 WHERE OrderID = $1"), {Variant(o)});
    OrderCommands(cmdServices(o)).run(OrderCommands::PrintTags);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Order Pallet Tags have printed!")});
    EXPECT_EQ(pallets(), QStringLiteral("3/3/3"));
    EXPECT_EQ(prints(), 1);

    // Raises the count from 3 to 5, so the next run has two pallets to add. Adding all five again
    // would leave eight rows.
    exec(QStringLiteral("UPDATE tblOrder SET NumPalletTags = 5 WHERE OrderID = $1"), {Variant(o)});
    OrderCommands(cmdServices(o)).run(OrderCommands::PrintTags);
    EXPECT_EQ(pallets(), QStringLiteral("5/5/5"));
    EXPECT_EQ(prints(), 2);
    // Five different keys in the whole table: the second run numbered its two pallets on from the
    // first three and did not reuse a key.
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT OBPalletID) FROM tblOBPallet")), 5);
}

TEST_F(Steps, FrameGuardsAndInvoiceOfACreditMemo)
{
    const long memo = order(QStringLiteral("CM-1"), true, true, QStringLiteral("CreditMemo"));
    int saves = 0;
    OrderCommands::Services s = cmdServices(memo);
    // Counts the saves, which shows how far a click got: a click that is dropped must not even
    // save the order.
    s.saveOrder = [&] {
        ++saves;
        return true;
    };
    s.statusCaption = [] { return QStringLiteral("Credit Memo - Open"); };
    bool busy = true;
    // Captures the local by reference, so changing it below changes what the same OrderCommands
    // object sees.
    s.busy = [&] { return busy; };
    OrderCommands commands(s);
    commands.run(OrderCommands::Invoice);
    EXPECT_EQ(saves, 0); // a click while the form is busy is dropped
    busy = false;
    commands.run(OrderCommands::Invoice);
    EXPECT_EQ(saves, 1);
    // Invoice on a credit memo prints the credit memo report and picks the order by its reference.
    EXPECT_EQ(reports, QStringList{QStringLiteral("rptCreditMemo.rpt|{tblOrder.OrderRef} = "
                                                  "'CM-1'|1")});

    // Buttons whose windows are not there yet are greyed and do nothing.
    EXPECT_FALSE(commands.available(OrderCommands::Review));
    EXPECT_FALSE(commands.available(OrderCommands::EMailOrder));
    EXPECT_TRUE(commands.available(OrderCommands::Confirm));
    commands.run(OrderCommands::Review);
    // Still the one save from the invoice: an unavailable command ends before the order is saved.
    EXPECT_EQ(saves, 1);

    // An error ends the click with its number and description.
    s.saveOrder = []() -> bool {
        // Thrown from the save, which every command here runs through first, so the exception has
        // to be caught around the whole click and not inside a single command.
        throw DataServerError(5, QStringLiteral("x"), QStringLiteral("Invalid procedure call"));
    };
    dialogs.clear();
    OrderCommands(s).run(OrderCommands::Confirm);
    // Only the number and the description reach the user; the middle argument, x, is not shown.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("5, Invalid procedure call")});
}

TEST_F(Steps, BulkGuardCountsOnlyPickLocations)
{
    const long pick = rows.location(warehouse, QStringLiteral("P-1"), QStringLiteral("PICK"));
    const long p = product(QStringLiteral("P-1"));
    const long o = order(QStringLiteral("O-1"));
    line(o, p, 5);
    StockRows::Placement free;
    free.logID = receipt;
    free.productID = p;
    free.categoryID = category;
    free.warehouseID = warehouse;
    free.locationID = bulk;
    free.quantity = 50;
    // Fifty units at the bulk location, ten times what the line needs. They stay through all the
    // cases below, so each refusal shows that bulk stock is not counted.
    rows.placement(free); // bulk stock does not count
    OrderWorkflow wf(wfServices());
    const QString refusal = QStringLiteral("Cannot Pick order! There is not enough of P-1 - P-1 in "
                                           "the pick location for order O-1.");
    struct Case
    {
        int inPick;
        bool passes;
    };
    // The line needs 5. An empty pick location and one with 4 are refused, and exactly 5 passes,
    // which pins the limit at "enough" and not "more than enough".
    for (const Case &c : {Case{0, false}, Case{4, false}, Case{5, true}}) {
        SCOPED_TRACE(c.inPick);
        // Clears only the pick location. Without this the placements would add up over the cases,
        // while the bulk stock has to remain.
        exec(QStringLiteral("DELETE FROM tblLogDetDet WHERE LocationID = $1"), {Variant(pick)});
        // Zero means no stock row at all, not a row with quantity 0.
        if (c.inPick) {
            free.locationID = pick;
            free.quantity = c.inPick;
            rows.placement(free);
        }
        dialogs.clear();
        EXPECT_EQ(wf.Check_For_Bulk(o, QStringLiteral("Pick"), {}), c.passes);
        EXPECT_EQ(dialogs.texts(), c.passes ? QStringList{} : QStringList{refusal});
    }
    // Another storage type's lines are not examined.
    EXPECT_TRUE(wf.Check_For_Bulk(o, QStringLiteral("Pick"), QStringLiteral("Frozen")));
}

TEST_F(Steps, InvoicePickupDatePromptChecksThePeriodAndCancels)
{
    const long o = order(QStringLiteral("O-1"));
    exec(QStringLiteral("UPDATE tblOrder SET PickUpDate = CURRENT_DATE - 1 WHERE OrderID = $1"),
         {Variant(o)});
    // Turns on the check of the pickup date against today and closes the books three days back.
    // Yesterday's pickup date therefore raises the question, today is in the open period, and a
    // date five days back is in the closed one.
    exec(QStringLiteral("UPDATE tblFoodBank SET CheckConfirmedVSPickedUpDate = 1, "
                        "TransCloseDate = CURRENT_DATE - 3"));
    // Gives the age in days of the pickup date and of the posting date, with '-' for a posting
    // date not yet set. "1/-" is the starting state; without COALESCE the NULL would blank the
    // whole string.
    const auto pickup = [&] {
        return value(QStringLiteral("SELECT (CURRENT_DATE - PickUpDate::date) || '/' || "
                                    "COALESCE((CURRENT_DATE - PostToGLDate::date)::text, '-') "
                                    "FROM tblOrder WHERE OrderID = $1"),
                     {Variant(o)})
            .toString();
    };
    // Cancel at the question: nothing printed, nothing written.
    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    OrderCommands(cmdServices(o)).run(OrderCommands::Invoice);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(pickup(), QStringLiteral("1/-"));

    // An empty answer or Cancel at the date box brings the box back, with no word; a date in
    // the closed period is then refused without the override right.
    dialogs.clear();
    // Yes agrees to change the date, and the three inputs then feed three showings of the date
    // box.
    dialogs.queueAnswer(Dialogs::Answer::Yes);
    dialogs.queueInput(QString());
    dialogs.queueInput(QStringLiteral("  "));
    dialogs.queueInput(QDate::currentDate().addDays(-5).toString(QStringLiteral("MM/dd/yyyy")));
    OrderCommands(cmdServices(o)).run(OrderCommands::Invoice);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(pickup(), QStringLiteral("1/-"));
    // Two blank answers bring the box back twice, and the third showing takes the date: 3 in all.
    // The refusal for the closed period ends the command and does not ask again.
    EXPECT_EQ(dialogs.texts().filter(QStringLiteral("Enter the new Pickup Date")).size(), 3);
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("This is not a valid date!")));

    // Not a date: asked again, saying why; then today is written with the posting date, and it
    // prints.
    dialogs.clear();
    dialogs.queueAnswer(Dialogs::Answer::Yes);
    dialogs.queueInput(QStringLiteral("soon"));
    dialogs.queueInput(QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    OrderCommands(cmdServices(o)).run(OrderCommands::Invoice);
    // Both dates are now today. The posting date follows the pickup date in the same step, and
    // neither was touched by the runs that were cancelled or refused.
    EXPECT_EQ(pickup(), QStringLiteral("0/0"));
    // The first report of this test, as the two earlier runs printed nothing.
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(dialogs.texts().filter(QStringLiteral("Enter the new Pickup Date")).size(), 2);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("This is not a valid date!")));

    // With the override right the closed-period date is taken, and the override audited.
    exec(QStringLiteral("UPDATE tblOrder SET PickUpDate = CURRENT_DATE - 1 WHERE OrderID = $1"),
         {Variant(o)});
    OrderCommands::Services boss = cmdServices(o);
    // Stands for the right to use dates in a closed period. The same date, five days back, was
    // refused above without it.
    boss.workflow.transDatesOverride = true;
    dialogs.queueAnswer(Dialogs::Answer::Yes);
    dialogs.queueInput(QDate::currentDate().addDays(-5).toString(QStringLiteral("MM/dd/yyyy")));
    OrderCommands(boss).run(OrderCommands::Invoice);
    // The posting date moves along into the closed period, from today to five days back.
    EXPECT_EQ(pickup(), QStringLiteral("5/5"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderAudit WHERE OrderID = $1 AND "
                                   "EditMode = 'Pickup Date Override'"),
                    {Variant(o)}),
              1);
}

TEST_F(Steps, ButtonsHandTheOrderToTheirRoutines)
{
    const long p = product(QStringLiteral("P-1"));
    const long o = order(QStringLiteral("W-1"), false, false);
    exec(QStringLiteral("UPDATE tblOrder SET EnteredBy = 'OOL ORDER' WHERE OrderID = $1"),
         {Variant(o)});
    const long l = line(o, p, 2);
    QStringList calls;
    OrderCommands::Services s = cmdServices(o);
    s.workflow.reviewOrder = [&](long id, bool commit, bool skip, const QString &storage) {
        calls << QStringLiteral("review %1 %2 %3 %4").arg(id).arg(commit).arg(skip).arg(storage);
        exec(QStringLiteral("UPDATE tblOrder SET ReviewedDate = LOCALTIMESTAMP WHERE OrderID = $1"),
             {Variant(id)});
        return true;
    };
    s.sendOrderEmail = [&](long id) { calls << QStringLiteral("mail %1").arg(id); };
    s.setClerk = [&](const QString &clerk) { calls << QStringLiteral("clerk ") + clerk; };
    OrderCommands commands(s);
    commands.run(OrderCommands::Review);
    // The order of the calls matters too: the review runs first, with commit on and skip off, then
    // the mail goes out, and last the clerk's name is set on the form.
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("review %1 1 0 ").arg(o),
                           QStringLiteral("mail %1").arg(o), QStringLiteral("clerk ann-OOLO")}));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Review Complete")});
    dialogs.clear();
    commands.run(OrderCommands::Review);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Order is already Reviewed")});

    // Packing slip by the order's reference; ship labels declined at the reprint question.
    commands.run(OrderCommands::PackingSlip);
    EXPECT_EQ(reports.value(0), QStringLiteral("rptPackingSlip.rpt|{tblOrder.OrderRef} = 'W-1'|1"));
    // An existing case row is what makes ShipLabels ask about a reprint.
    exec(QStringLiteral("INSERT INTO tblOrderDetShip (OrderDetID, OrderDetShipID, LogDetDetID, "
                        "LocationID) VALUES ($1, 1, 0, 0)"),
         {Variant(l)});
    dialogs.clear();
    // Cancel counts as a refusal just as No does, and the user is told that nothing was printed.
    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    commands.run(OrderCommands::ShipLabels);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Shipping Labels did not print!"));

    // Confirm: refused while not released; after release it confirms and freezes the date.
    bool dateEnabled = true;
    QString caption;
    s.setPickupDateEnabled = [&](bool on) { dateEnabled = on; };
    s.setStatusCaption = [&](const QString &text) { caption = text; };
    commit(l, p, 2);
    dialogs.clear();
    dialogs.queueYes();
    // A new OrderCommands is built from the services, which now include the two form callbacks set
    // above.
    OrderCommands(s).run(OrderCommands::Confirm);
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("Cannot confirm!\r\n\r\nOrder needs to be reviewed and/or released!"));
    exec(QStringLiteral("UPDATE tblOrder SET ReleasedDate = LOCALTIMESTAMP WHERE OrderID = $1"),
         {Variant(o)});
    dialogs.queueYes();
    OrderCommands(s).run(OrderCommands::Confirm);
    // After confirming, the pickup date on the form can no longer be edited, and the caption shows
    // the new state without the order being loaded again.
    EXPECT_FALSE(dateEnabled);
    EXPECT_EQ(caption, QStringLiteral("Picked Up and Confirmed"));
    dialogs.clear();
    // No answer is queued: an order already confirmed is refused before the question.
    OrderCommands(s).run(OrderCommands::Confirm);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("This order is already confirmed!")});
}

TEST_F(Steps, ScheduleHandsThePickupDateAndTimeToTheWindowAndBack)
{
    const long o = order(QStringLiteral("S-1"));
    // Plays the date field of the form. The command reads it through pickupDate and writes the
    // window's answer back through setPickupDateTime.
    QDateTime picker(QDate(2024, 5, 1), QTime(9, 30));
    QList<QDateTime> shown;
    bool changed = false;
    int saves = 0;
    OrderCommands::Services s = cmdServices(o);
    s.saveOrder = [&] {
        ++saves;
        return true;
    };
    s.setChanged = [&](bool on) { changed = on; };
    s.pickupDate = [&] { return picker; };
    s.setPickupDateTime = [&](const QDateTime &value) { picker = value; };
    // The field is locked for the user, yet the date chosen in the schedule window still has to
    // reach it.
    s.pickupDateEnabled = [] { return false; };
    // Replaces the schedule window: it checks the agency and order it is given, records the date
    // passed in and returns another one, as if the user had picked a new slot.
    s.schedule = [&](long agencyID, long orderID, const QDateTime &passed) {
        EXPECT_EQ(agencyID, agency);
        EXPECT_EQ(orderID, o);
        shown.append(passed);
        return QDateTime(QDate(2024, 5, 6), QTime(8, 15));
    };
    OrderCommands(s).run(OrderCommands::Schedule);
    EXPECT_EQ(shown, QList<QDateTime>{QDateTime(QDate(2024, 5, 1), QTime(9, 30))});
    EXPECT_EQ(picker, QDateTime(QDate(2024, 5, 6), QTime(8, 15)));
    EXPECT_TRUE(changed);
    // One click saves twice, where the invoice test above counts a single save. The extra save
    // belongs to Schedule, which has a changed pickup date to store.
    EXPECT_EQ(saves, 2);
}

} // namespace
