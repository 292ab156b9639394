// The steps of a recurring-order batch against the real schema: its lines, its food-box orders
// and its agency orders with their review, on one workstation and on two at once.
#include "desk/orders/recurring/ROSteps.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/SaveSettings.h"
#include "desk/orders/line/OrderDetLogic.h"
#include "tests/desk/common/PublishedTables.h"
#include "tests/desk/orders/recurring/RecurringFixture.h"

#include <thread>

namespace quiv::test {
namespace {

using namespace desk::orders::recurring;

// The tests compare message texts whole with what the scripted dialogs recorded, so a change of
// wording in a step has to be made here too.
const QString kNotComplete =
    QStringLiteral("One or more food box orders for this batch are not complete. Please complete "
                   "them and then return here to create the orders!");
const QString kOrdersCreated = QStringLiteral("Agency Orders/Invoices have been created!");

// Brings the base rows to the point where an agency order can be made: products with a storage and
// an override price, agencies with a ship via and the product categories they may order. The tests
// then take one of these away or add to them. An agency or product that a test creates later does
// not get these values and has to be given them there.
class RecurringSteps : public RecurringDb
{
protected:
    void SetUp() override
    {
        RecurringDb::SetUp();
        exec(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                            "('Storage', 'DRY', 'Dry')"));
        // With no WHERE this reaches the products that exist now. The price of 2.5 set here is the
        // one the expected order lines show for P1 and P2.
        exec(QStringLiteral("UPDATE tblProduct SET StorageID = 'DRY', UseOverrideUnitCost = 1, "
                            "OverrideUnitCost = 2.5"));
        // Without a default ship via the agency step refuses the batch, as one of the tests below
        // shows.
        exec(QStringLiteral("UPDATE tblAgency SET DefShipViaID = 'PU'"));
        exec(QStringLiteral("UPDATE tblProductCat SET ChargePurchaseCost = 1"));
        // The join without a condition pairs each existing agency with each existing category, so
        // no line is dropped for its category unless a test arranges it.
        exec(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) SELECT "
                            "AgencyID, ProductCatID FROM tblAgency, tblProductCat"));
    }

    // A food-box product with a bill of materials of the given units per box; its key.
    long foodBox(const QString &ref, const QList<int> &per)
    {
        // The box is created after the set-up has run, so it needs its own storage and override
        // price.
        const long id = rows.product(ref, foodBoxCat, 1);
        exec(QStringLiteral("UPDATE tblProduct SET StorageID = 'DRY', UseOverrideUnitCost = 1, "
                            "OverrideUnitCost = 9 WHERE ProductID = $1"),
             {id});
        // The bill rows carry a parent and a quantity but no component product, which is enough
        // for tests that compare required quantities.
        for (int q : per)
            exec(QStringLiteral("INSERT INTO tblBOMDet (ParentProductID, QuantityPer) VALUES ($1, "
                                "$2)"),
                 {id, q});
        return id;
    }
    QString text(const QString &sql, const QList<Variant> &params = {})
    {
        return dataValue(sql, params).toString();
    }
    // The batch's food-box orders "ref|status|boxes|required quantities", by reference.
    QStringList foodBoxOrders(const QString &like = QStringLiteral("RO%"))
    {
        QStringList out;
        // The required quantities are sorted by size, not by the order of the bill. concat_ws
        // leaves nulls out, so an order inserted by hand without boxes or lines comes out as
        // "RO12-02|1-Entered", with no empty fields behind it.
        for (Recordset r = db.data_db().query(
                 QStringLiteral("SELECT concat_ws('|', f.FBOrderRef, f.Status, f.OrderQuantity, "
                                "(SELECT string_agg(d.RequiredQuantity::text, ',' ORDER BY "
                                "d.RequiredQuantity) FROM tblFBODet d WHERE d.FBOID = f.FBOID)) "
                                "FROM tblFBO f WHERE f.FBOrderRef LIKE $1 ORDER BY f.FBOrderRef"),
                 {like});
             !r.eof(); r.MoveNext())
            out.append(r.Fields(0).toString());
        return out;
    }
    // Counts the whole table, so it fits tests in which no order comes from elsewhere.
    qint64 orders() { return count(QStringLiteral("SELECT count(*) FROM tblOrder")); }
    // Opens the batch and runs its agency step, Yes to the question; the last message.
    QString agencyStep(long roID)
    {
        auto f = opened(Variant(roID));
        // The answer has to be waiting before the click, because the step asks its question inside
        // that call.
        dialogs.queueYes();
        f->chkFields_Click(kOrdersBox, true);
        // With no dialog at all the index is -1, for which value() returns an empty string; the
        // caller's comparison then fails instead of the program.
        return dialogs.texts().value(dialogs.texts().size() - 1);
    }
    // One line per row the agency step writes or moves, by kind and key: the order counter,
    // the orders, their lines with the units committed to each, which order each batch line
    // names, the products' figures, the agencies' balances and the review's audit rows.
    QStringList written(long roID)
    {
        QStringList out;
        // Each statement is run with the batch key as its one parameter. Those that do not filter
        // by batch still name it as "$1 <> 0", which holds for any stored batch used here, so one
        // helper serves them all. Such statements list rows of the whole table.
        const auto add = [&](const char *sql) {
            for (Recordset r = db.data_db().query(QString::fromLatin1(sql), {roID}); !r.eof();
                 r.MoveNext())
                out.append(r.Fields(0).toString());
        };
        add("SELECT 'counter ' || OrderRef FROM tblFoodBank WHERE $1 <> 0");
        // The review date is reported as a comparison with the current date, so the expected text,
        // a plain t, does not depend on the day the test runs.
        add("SELECT concat_ws('|', 'order', o.OrderRef, a.AgencyRef, o.PickUpDate::date, "
            "o.ShipViaID, o.EnteredBy, o.EntryComplete, o.SelectedBy, o.ReleasedBy, "
            "o.PickedCompleteBy, o.ReviewedBy, o.ReviewedDate = CURRENT_DATE, o.OrderType, "
            "o.PickedUp, o.SumWeight::float8, o.SumPCost::float8, o.SumSFee::float8, "
            "o.Balance::float8) FROM tblOrder o JOIN tblAgency a ON a.AgencyID = o.AgencyID "
            "WHERE $1 <> 0 ORDER BY o.OrderRef");
        // The last figure is summed from the stock rows that name the line, not read from the line
        // itself. A line whose quantity differs from the units committed to it would therefore
        // show two different numbers.
        add("SELECT concat_ws('|', 'line', o.OrderRef, d.LineID, p.ProductRef, d.Quantity, "
            "d.SellPrice::float8, d.ChangedSellPrice, d.ServiceFee::float8, d.SumWeight::float8, "
            "d.SumPCost::float8, d.SumSFee::float8, (SELECT COALESCE(SUM(s.Quantity), 0) FROM "
            "tblLogDetDet s WHERE s.OrderDetID = d.OrderDetID)) FROM tblOrderDet d JOIN tblOrder "
            "o ON o.OrderID = d.OrderID JOIN tblProduct p ON p.ProductID = d.ProductID WHERE $1 "
            "<> 0 ORDER BY o.OrderRef, d.LineID");
        // The left join keeps batch lines that got no order and prints a dash for them, which
        // tells an agency passed over from one that is missing.
        add("SELECT concat_ws('|', 'batch line', a.AgencyRef, p.ProductRef, d.OrderQuantity, "
            "COALESCE(o.OrderRef, '-')) FROM tblRODet d JOIN tblAgency a ON a.AgencyID = "
            "d.AgencyID JOIN tblProduct p ON p.ProductID = d.ProductID LEFT JOIN tblOrder o ON "
            "o.OrderID = d.OrderID WHERE d.ROID = $1 ORDER BY a.AgencyRef, p.ProductRef");
        add("SELECT concat_ws('|', 'product', p.ProductRef, x.OnHand, x.OnHold, x.OnOrderNC, "
            "x.Committed, x.OnAlloc, x.QtyAvailable) FROM tblProductXWH2 x JOIN tblProduct p ON "
            "p.ProductID = x.ProductID WHERE $1 <> 0 ORDER BY p.ProductRef");
        add("SELECT concat_ws('|', 'agency', AgencyRef, Balance::float8) FROM tblAgency WHERE "
            "$1 <> 0 ORDER BY AgencyRef");
        // Shows what the review changed: the quantity before, the quantity after and the reason,
        // for lines it cut or removed.
        add("SELECT concat_ws('|', 'audit', o.OrderRef, p.ProductRef, u.QuantityBefore, "
            "u.QuantityAfter, u.ReasonComment) FROM tblOrderDetAudit u JOIN tblOrder o ON "
            "o.OrderID = u.OrderID JOIN tblProduct p ON p.ProductID = u.ProductID WHERE $1 <> 0 "
            "ORDER BY o.OrderRef, p.ProductRef");
        return out;
    }
    // Whether what is stored of every order and product is what recomputing it from the rows
    // gives: each order's sums and each product's stock and ordered figures done again leave
    // everything the step wrote as it was.
    bool consistent(long roID)
    {
        // The first picture is taken before anything is recomputed. The recomputing writes to the
        // database, so this check leaves its own results behind for what follows in the test.
        const QStringList before = written(roID);
        // Order sums are redone one order at a time; the two calls after it take all their keys at
        // once as arrays.
        for (Recordset r = db.data_db().query(QStringLiteral("SELECT OrderID FROM tblOrder"));
             !r.eof(); r.MoveNext())
            data->Update_Sum_OrderDet(long(r.Fields(0).toLong()));
        exec(QStringLiteral("SELECT procUpdateSumLogDetSet(array_agg(LogID), array_agg(ProductID)) "
                            "FROM tblLogDet"));
        exec(QStringLiteral("SELECT procUpdateAvailableSet(array_agg(p.WarehouseID), "
                            "array_agg(p.ProductID), 0) FROM tblProductXWH2 p"));
        const QStringList after = written(roID);
        // Rows are looked up in both directions. A row whose figure changed appears twice, once as
        // stored and once as recomputed, so a failure shows the old and the new number side by
        // side.
        QStringList moved;
        for (const QString &row : before)
            if (!after.contains(row))
                moved << QStringLiteral("stored:     ") + row;
        for (const QString &row : after)
            if (!before.contains(row))
                moved << QStringLiteral("recomputed: ") + row;
        // Reports the differences here, where the rows are at hand; the returned value lets the
        // caller's own check fail at its place in the test.
        EXPECT_EQ(moved, QStringList()) << moved.join(QLatin1Char('\n')).toStdString();
        return moved.isEmpty();
    }
    // Gives a second client with its own data server object and connection, so its work runs in a
    // database session apart from the fixture's. It keeps a pointer to the given dialogs, which
    // must outlive it; the tests declare them first for that reason. A connection that fails to
    // open is reported as a failure, but the object is returned all the same.
    std::unique_ptr<clsDataServer> workstation(ScriptedDialogs &answers)
    {
        auto ds = std::make_unique<clsDataServer>();
        ds->setDialogs(&answers);
        ds->Set_SysID(1);
        EXPECT_TRUE(ds->OpenCon_Data());
        return ds;
    }
};

// Three flagged agencies by two flagged products make six lines. The same step is then repeated on
// a batch that has its lines, and run from two connections at once on one that has none.
TEST_F(RecurringSteps, BatchLinesAreFlaggedAgenciesByFlaggedProductsOnce)
{
    exec(QStringLiteral("UPDATE tblAgency SET RecurringOrders = 1"));
    exec(QStringLiteral("UPDATE tblProduct SET RecurringOrders = 1 WHERE ProductID IN ($1, $2)"),
         {p1, p2});
    auto f = opened(Variant(ROLogic::kNewVerb));
    EXPECT_TRUE(f->header().chkEnabled[kLinesBox]);
    EXPECT_EQ(f->chkFields_Click(kLinesBox, true), ROLogic::Outcome::Stay);
    const long id = f->roID();
    // The form was opened without a key, so a key other than 0 shows that ticking the box stored
    // the batch before its lines.
    ASSERT_NE(id, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRODet WHERE ROID = $1"), {id}), 6);
    EXPECT_EQ(f->crossTab().agencyCount(), 3);
    EXPECT_EQ(f->crossTab().productCount(), 2);
    // No food-box product: that step counts as done, without a question.
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(count(QStringLiteral("SELECT FBOsDone FROM tblRO WHERE ROID = $1"), {id}), 1);
    EXPECT_TRUE(f->header().chkFields[kLinesBox] && f->header().chkFields[kFBOsBox]);
    EXPECT_FALSE(f->header().chkEnabled[kLinesBox] || f->header().chkEnabled[kFBOsBox]);
    EXPECT_TRUE(f->header().chkEnabled[kOrdersBox]);
    EXPECT_FALSE(f->header().chkFields[kOrdersBox]);

    // Run again, here and from two workstations at once: nothing is added.
    EXPECT_EQ(ROSteps::createLines(db.data_db(), id).outcome, ROSteps::Lines::Outcome::HadLines);
    const long other = batch(QStringLiteral("77"));
    ScriptedDialogs answers[2];
    std::unique_ptr<clsDataServer> ws[2] = {workstation(answers[0]), workstation(answers[1])};
    ROSteps::Lines got[2];
    {
        // Each thread works on its own connection and writes its own element of the result. The
        // results are read after the join, so they need no lock.
        std::thread t([&] { got[1] = ROSteps::createLines(ws[1]->connection(), other); });
        got[0] = ROSteps::createLines(ws[0]->connection(), other);
        t.join();
    }
    // Either workstation may come first, so the sum is checked and not who made the lines. Both
    // adding them would give 12.
    EXPECT_EQ(got[0].lines + got[1].lines, 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRODet WHERE ROID = $1"), {other}), 6);
}

// Each case flags one side and leaves the other empty, so the message must name the side that is
// missing. Nothing may stay behind: the number of batches after the close is the one counted
// before the form opened.
TEST_F(RecurringSteps, WithoutFlaggedAgenciesOrProductsTheFormClosesAndLeavesNoEmptyBatch)
{
    const struct
    {
        const char *flags;
        const char *message;
    } cases[] = {
        {"UPDATE tblProduct SET RecurringOrders = 1",
         "There are no Agencies with recurring orders set!\n\nAn agency takes part when its box "
         "\"Recurring Order\" is ticked: Maintenance › Agency, tab \"Status 3\"."},
        {"UPDATE tblAgency SET RecurringOrders = 1",
         "There are no Products with recurring orders set!\n\nA product takes part when its box "
         "\"Recurring Orders\" is ticked: Maintenance › Product, tab \"General 2\"."},
    };
    for (const auto &c : cases) {
        // Both flags are cleared first, because the previous case left one of them set.
        exec(QStringLiteral("UPDATE tblAgency SET RecurringOrders = 0"));
        exec(QStringLiteral("UPDATE tblProduct SET RecurringOrders = 0"));
        exec(QString::fromLatin1(c.flags));
        dialogs.clear();
        const qint64 before = count(QStringLiteral("SELECT count(*) FROM tblRO"));
        auto f = opened(Variant(ROLogic::kNewVerb));
        EXPECT_EQ(f->chkFields_Click(kLinesBox, true), ROLogic::Outcome::Close) << c.message;
        // The texts contain a character outside Latin-1, so they are read as UTF-8; the statements
        // above are plain ASCII.
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(f->Form_Unload());
        // Closing the window stores nothing either.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRO")), before);
    }
}

// Covers a run that fails halfway and one that succeeds on a batch with the same lines. The totals
// are 3 for BOXA, 0 for BOXB and 3 for BOXC; P1 is no food box and does not count, whatever its
// quantity.
TEST_F(RecurringSteps, FoodBoxOrdersAreMadeForTheTotalsAboveZeroInOneTransaction)
{
    const long boxA = foodBox(QStringLiteral("BOXA"), {2, 3});
    const long boxB = foodBox(QStringLiteral("BOXB"), {1});
    const long boxC = foodBox(QStringLiteral("BOXC"), {4});
    const auto prepare = [&](const QString &ref) {
        const long id = batch(ref);
        line(id, a1, boxA, 2);
        line(id, a2, boxA, 1);
        line(id, a1, boxB, 0);
        line(id, a1, boxC, 3);
        line(id, a1, p1, 9);
        return id;
    };

    // A failure at the second order (its reference is taken) leaves no order and the flag at 0.
    const long failing = prepare(QStringLiteral("12"));
    // BOXA would become RO12-01 and BOXC RO12-02. With the second reference taken, the first order
    // may already have been written when the failure comes, and it must disappear again.
    exec(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, Status) VALUES ('RO12-02', "
                        "'1-Entered')"));
    auto f = opened(Variant(failing));
    EXPECT_TRUE(f->header().chkEnabled[kFBOsBox]);
    dialogs.queueYes();
    f->chkFields_Click(kFBOsBox, true);
    EXPECT_EQ(foodBoxOrders(), QStringList{QStringLiteral("RO12-02|1-Entered")});
    EXPECT_EQ(count(QStringLiteral("SELECT FBOsDone FROM tblRO WHERE ROID = $1"), {failing}), 0);
    EXPECT_FALSE(f->header().chkFields[kFBOsBox]);
    EXPECT_TRUE(f->header().chkEnabled[kFBOsBox]);
    EXPECT_FALSE(f->header().chkEnabled[kOrdersBox]);
    // Two texts are expected, the question and the report of the failure; the second must not be
    // the message of success.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_NE(dialogs.texts().last(), QStringLiteral("Food Box Orders created!"));
    EXPECT_TRUE(f->Form_Unload());

    // 5, 0 and 3 boxes: two orders numbered 01 and 02, lines as the bills have them.
    const long id = prepare(QStringLiteral("7"));
    dialogs.clear();
    auto g = opened(Variant(id));
    // Raises A2's boxes from 1 to 3, which makes the total for BOXA 2 + 3 = 5. The change is made
    // in the form and not saved by the test, so an order for 5 boxes shows that the step works
    // with what the form holds.
    g->setQuantity(g->crossTab().rowOfAgency(a2), g->crossTab().columnOfProduct(boxA),
                   QStringLiteral("3"));
    dialogs.queueYes();
    // Starts listening after the form is open and just before the click, so what it hears comes
    // from the step.
    PublishedTables told;
    g->chkFields_Click(kFBOsBox, true);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Do you want to create the necessary food box orders?"),
                           QStringLiteral("Food Box Orders created!")}));
    // The open lists of food-box orders read their rows again.
    EXPECT_TRUE(told.take().contains(QStringLiteral("tblfbo")));
    // Five boxes at 2 and 3 units need 10 and 15, and three boxes at 4 units need 12. BOXB, with a
    // total of 0, takes no number, so BOXC follows directly as 02.
    EXPECT_EQ(foodBoxOrders(QStringLiteral("RO7-%")),
              (QStringList{QStringLiteral("RO7-01|2-Built|5|10,15"),
                           QStringLiteral("RO7-02|2-Built|3|12")}));
    EXPECT_EQ(count(QStringLiteral("SELECT FBOsDone FROM tblRO WHERE ROID = $1"), {id}), 1);
    EXPECT_TRUE(g->header().chkFields[kFBOsBox]);
    EXPECT_FALSE(g->header().chkEnabled[kFBOsBox]);
    EXPECT_TRUE(g->header().chkEnabled[kOrdersBox]);

    // Run again: the flag is up, nothing more is made.
    EXPECT_FALSE(ROSteps::createFoodBoxOrders(db.data_db(), id, QDateTime::currentDateTime()).made);
    EXPECT_EQ(foodBoxOrders(QStringLiteral("RO7-%")).size(), 2);
}

// Two connections run the same step on one batch. The race may fall out differently from run to
// run, so it is repeated five times from a cleared state.
TEST_F(RecurringSteps, TwoWorkstationsMakeOneSetOfFoodBoxOrders)
{
    const long boxA = foodBox(QStringLiteral("BOXA"), {2, 3});
    const long id = batch(QStringLiteral("31"));
    line(id, a1, boxA, 4);
    ScriptedDialogs answers[2];
    std::unique_ptr<clsDataServer> ws[2] = {workstation(answers[0]), workstation(answers[1])};
    for (int round = 0; round < 5; ++round) {
        // The lines go before the orders they belong to, and the flag is put back to 0; with the
        // flag still up neither workstation would make anything.
        exec(QStringLiteral("DELETE FROM tblFBODet"));
        exec(QStringLiteral("DELETE FROM tblFBO"));
        exec(QStringLiteral("UPDATE tblRO SET FBOsDone = 0"));
        ROSteps::FoodBoxOrders got[2];
        const QDateTime at = QDateTime::currentDateTime();
        std::thread t([&] { got[1] = ROSteps::createFoodBoxOrders(ws[1]->connection(), id, at); });
        got[0] = ROSteps::createFoodBoxOrders(ws[0]->connection(), id, at);
        t.join();
        // Exactly one of the two may report that it made the orders. Four boxes at 2 and 3 units
        // then give the single order with 8 and 12.
        EXPECT_NE(got[0].made, got[1].made);
        EXPECT_EQ(foodBoxOrders(), QStringList{QStringLiteral("RO31-01|2-Built|4|8,12")});
    }
}

// The orders are made by calling the step directly, without a form or a review, so the test is
// about who creates an agency's order and nothing else.
TEST_F(RecurringSteps, TwoWorkstationsMakeOneOrderPerAgency)
{
    const long id = batch(QStringLiteral("31"), QStringLiteral("FBOsDone = 1"));
    lines(id, {a1, a2}, {p1, p2});
    ScriptedDialogs answers[2];
    std::unique_ptr<clsDataServer> ws[2] = {workstation(answers[0]), workstation(answers[1])};
    const QDateTime at = QDateTime::currentDateTime();
    long got[2][2] = {};
    // Both workstations go through the agencies in the same order, A1 and then A2, and so meet at
    // the same agency.
    std::thread t([&] {
        for (int a = 0; a < 2; ++a)
            got[1][a] = ROSteps::createAgencyOrder(*ws[1], id, a == 0 ? a1 : a2, "bob", at);
    });
    for (int a = 0; a < 2; ++a)
        got[0][a] = ROSteps::createAgencyOrder(*ws[0], id, a == 0 ? a1 : a2, "ann", at);
    t.join();
    // The step returns the new order's key, or 0 if it made none. For each agency exactly one side
    // must have a key, though one workstation may win A1 and the other A2.
    for (int a = 0; a < 2; ++a)
        EXPECT_TRUE((got[0][a] == 0) != (got[1][a] == 0)) << a;
    EXPECT_EQ(orders(), 2);
    // Two orders of two lines each; a second set would make it 8.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDet")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT OrderRef) FROM tblOrder")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRODet WHERE OrderID IS NULL")), 0);
}

// The form is opened once, before the changes, and stays open through all the cases. A refusal
// must therefore come from rows read at the click and not from what the form loaded.
TEST_F(RecurringSteps, TheAgencyStepRefusesFromWhatTheDatabaseHoldsNow)
{
    const long boxA = foodBox(QStringLiteral("BOXA"), {1});
    const long id = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1"));
    line(id, a1, p1, 2);
    line(id, a2, boxA, 1);
    line(id, a3, p2, 0);
    // This open order belongs to batch 123, but its reference starts with RO12 as well. Once
    // RO12-01 is completed in the second case, it must not hold up batch 12.
    exec(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, Status) VALUES ('RO123-01', "
                        "'2-Built')"));
    auto f = opened(Variant(id));
    const QString question = QStringLiteral("Do you want to create the Agency Orders?");
    // The cases build on one another: the second completes the order the first inserted, and the
    // third restores the ship via the second cleared. They have to run in this order.
    const struct
    {
        const char *what;
        const char *change; // made after the form read the batch
        // Open food-box orders are reported before the question is asked; the other two refusals
        // come after a Yes.
        bool asks;
        QString message;
    } cases[] = {
        {"food box order open",
         "INSERT INTO tblFBO (FBOrderRef, Status) VALUES ('RO12-01', "
         "'5-Transformed')",
         false, kNotComplete},
        {"no ship via",
         "UPDATE tblFBO SET Status = '6-Completed' WHERE FBOrderRef = 'RO12-01'; "
         "UPDATE tblAgency SET DefShipViaID = '' WHERE AgencyRef = 'A3'",
         true, QStringLiteral("Agency A3 does not have a Default Ship Via assigned")},
        {"no food box category",
         "UPDATE tblAgency SET DefShipViaID = 'PU'; DELETE FROM "
         "tblAgencyXProdCat WHERE AgencyID IN (SELECT AgencyID FROM "
         "tblAgency WHERE AgencyRef IN ('A1', 'A3'))",
         true, QStringLiteral("Please add the Food Box Product Category to Agency A1")},
    };
    // A3 is refused for its ship via although its one quantity is 0, and A1 for the food-box
    // category although its own line is P1. So these refusals do not depend on what the agency
    // itself wants.
    for (const auto &c : cases) {
        exec(QString::fromLatin1(c.change));
        dialogs.clear();
        // A Yes is queued just where the question is expected, so no unused answer is left for the
        // next case.
        if (c.asks)
            dialogs.queueYes();
        f->chkFields_Click(kOrdersBox, true);
        EXPECT_EQ(dialogs.texts(),
                  c.asks ? (QStringList{question, c.message}) : QStringList{c.message})
            << c.what;
        // After a refusal the box is clear again but can still be ticked, which is what lets the
        // next case use the same form.
        EXPECT_FALSE(f->header().chkFields[kOrdersBox]) << c.what;
        EXPECT_TRUE(f->header().chkEnabled[kOrdersBox]) << c.what;
        EXPECT_EQ(orders(), 0) << c.what;
    }
}

// Follows three agencies through the real review: A1 with enough stock of one product and too
// little of another, A2 wanting nothing and A3 without an offset.
TEST_F(RecurringSteps, AnAgencyGetsOneReviewedOrderOfItsQuantitiesAboveZero)
{
    const long p3 = rows.product(QStringLiteral("P3"), dryCat, 1);
    exec(QStringLiteral("UPDATE tblProduct SET StorageID = 'DRY', UseOverrideUnitCost = 1, "
                        "OverrideUnitCost = 4 WHERE ProductID = $1"),
         {p3});
    exec(QStringLiteral("UPDATE tblAgency SET ROOffsetDays = 3 WHERE AgencyID = $1"), {a1});
    // The counter holds the last number used, so the first order of the run becomes RO41 and the
    // second RO42.
    exec(QStringLiteral("UPDATE tblFoodBank SET OrderRef = 40"));
    stock(p1, 10, 10);
    stock(p3, 1, 1);
    const long id = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1"));
    line(id, a1, p1, 4);
    line(id, a1, p2, 0);
    // Two units are wanted and one is in stock, so the review has something to cut.
    line(id, a1, p3, 2);
    line(id, a2, p1, 0); // no quantity: no order
    line(id, a3, p1, 1); // no offset: picks up on the batch date
    auto f = opened(Variant(id));
    dialogs.queueYes();
    PublishedTables told;
    f->chkFields_Click(kOrdersBox, true);
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Do you want to create the Agency "
                                                           "Orders?"),
                                            kOrdersCreated}));
    // The open lists of orders read their rows again.
    EXPECT_TRUE(told.take().contains(QStringLiteral("tblorder")));
    // A1's offset of 3 days moves its pickup from the batch date, 5 March, to 8 March, while A3
    // keeps the 5th. A2 uses no number, so A3 gets 42.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(concat_ws('|', o.OrderRef, a.AgencyRef, "
                                  "o.PickUpDate::date, o.ShipViaID, o.EntryComplete, "
                                  "o.ReviewedBy, o.ReviewedDate = CURRENT_DATE, o.SelectedBy, "
                                  "o.EnteredBy), ';' ORDER BY o.OrderRef) FROM tblOrder o JOIN "
                                  "tblAgency a ON a.AgencyID = o.AgencyID")),
              QStringLiteral("RO41|A1|2025-03-08|PU|1|RO|t|RO|ann;"
                             "RO42|A3|2025-03-05|PU|1|RO|t|RO|ann"));
    const long order = long(count(QStringLiteral("SELECT OrderID FROM tblOrder WHERE OrderRef "
                                                 "= 'RO41'")));
    // The lines take the override price; the review cut P3 to the one unit in stock.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(concat_ws('|', d.LineID, p.ProductRef, "
                                  "d.Quantity, d.SellPrice::float8, d.ServiceFee::float8), ';' "
                                  "ORDER BY d.LineID) FROM tblOrderDet d JOIN tblProduct p ON "
                                  "p.ProductID = d.ProductID WHERE d.OrderID = $1"),
                   {order}),
              QStringLiteral("1|P1|4|2.5|0;2|P3|1|4|0"));
    // The units committed to the order's lines are 4 of P1 and 1 of P3, the quantities that were
    // left after the review.
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID IN (SELECT OrderDetID FROM tblOrderDet WHERE "
                                        "OrderID = %1)")
                             .arg(order)),
              5);
    // The line of P2 with quantity 0 is marked with the order as well, although it got no order
    // line. All three of A1's lines count.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRODet WHERE ROID = $1 AND OrderID = "
                                   "$2"),
                    {id, order}),
              3);
    // A2 had no quantity above zero, so its line still names no order although the batch is done.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRODet WHERE ROID = $1 AND AgencyID "
                                   "= $2 AND OrderID IS NULL"),
                    {id, a2}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT OrdersDone FROM tblRO WHERE ROID = $1"), {id}), 1);
    EXPECT_TRUE(f->header().chkFields[kOrdersBox]);
    EXPECT_FALSE(f->header().chkEnabled[kOrdersBox]);
}

// Uses a review that refuses at a chosen call, to see where the run stops and where the next one
// starts. The review here writes nothing itself, so the review dates in the table come from the
// step.
TEST_F(RecurringSteps, AReviewThatStopsKeepsTheOrdersMadeAndARerunGoesOnFromThere)
{
    QList<long> more;
    for (int i = 4; i <= 5; ++i)
        more.append(rows.agency(QStringLiteral("A%1").arg(i)));
    // The two new agencies were added after the set-up, so the ship via is set again for the whole
    // table.
    exec(QStringLiteral("UPDATE tblAgency SET DefShipViaID = 'PU'"));
    const long id = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1"));
    lines(id, QList<long>{a1, a2, a3} + more, {p1, p2});
    QList<long> reviewed;
    // The review reads this variable through its reference at each call, so setting it to 0 later
    // makes the same form's reviews pass: the number of calls is at least 1 by then.
    int refuseAt = 3;
    ROLogic::Services s = roServices();
    s.reviewOrder = [&](clsDataServer &, Dialogs &, long orderID) {
        reviewed.append(orderID);
        return int(reviewed.size()) != refuseAt;
    };
    // The logic is built here, and loaded before it is opened, because it has to carry the test's
    // own review.
    auto f = std::make_unique<ROLogic>(s);
    f->Form_Load();
    ASSERT_TRUE(f->open(Variant(id)));
    dialogs.queueYes();
    f->chkFields_Click(kOrdersBox, true);
    // A review that says no ends the run without a further message; there is neither an error nor
    // the report that the orders were created.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Do you want to create the Agency Orders?")});
    // The third order exists but has no review date, and A4 and A5 have no order yet. So an
    // agency's order is made and reviewed before the next agency's is made.
    EXPECT_EQ(orders(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder WHERE ReviewedDate IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT OrdersDone FROM tblRO WHERE ROID = $1"), {id}), 0);
    EXPECT_FALSE(f->header().chkFields[kOrdersBox]);
    EXPECT_TRUE(f->header().chkEnabled[kOrdersBox]);
    // Saving the batch now does not mark its orders done.
    ASSERT_TRUE(f->SaveRO());
    EXPECT_EQ(count(QStringLiteral("SELECT OrdersDone FROM tblRO WHERE ROID = $1"), {id}), 0);

    // The key is noted before the second run appends to the list.
    const long third = reviewed.last();
    refuseAt = 0;
    dialogs.clear();
    dialogs.queueYes();
    f->chkFields_Click(kOrdersBox, true);
    EXPECT_EQ(dialogs.texts().last(), kOrdersCreated);
    EXPECT_EQ(orders(), 5);
    // Three reviews in the first run and three in the second: the refused order once more, then
    // those of A4 and A5. The two orders that had passed are not reviewed again.
    EXPECT_EQ(reviewed.size(), 6);
    // Entry 3 is the first review of the second run, and it takes the order left over before any
    // new one.
    EXPECT_EQ(reviewed[3], third);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT OrderID) FROM tblRODet WHERE ROID = "
                                   "$1"),
                    {id}),
              5);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder WHERE ReviewedDate IS NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT OrdersDone FROM tblRO WHERE ROID = $1"), {id}), 1);
}

// The automatic grants switched on another workstation while the run reviews its orders: the
// order in hand is made but left unreviewed, without grants by the old switch, and the run stops
// with the refusal; ticking the box again reviews it by the switch as it stands.
TEST_F(RecurringSteps, GrantsSwitchedDuringTheRunStopItAtTheOrderInHand)
{
    // Runs once with the switch going from off to on and once from on to off, since either change
    // has to stop the run. Both rounds share one database, hence a different batch reference in
    // each.
    for (const bool switchedOn : {true, false}) {
        SCOPED_TRACE(switchedOn);
        exec(QStringLiteral("UPDATE tblFoodBank SET AutoApplyGrants = $1"),
             {qint64(switchedOn ? 0 : 1)});
        const long id = batch(switchedOn ? QStringLiteral("12") : QStringLiteral("13"),
                              QStringLiteral("FBOsDone = 1"));
        lines(id, {a1, a2, a3}, {p1});
        int reviews = 0;
        ROLogic::Services s = roServices();
        s.reviewOrder = [&](clsDataServer &, Dialogs &, long) {
            // The switch is turned from inside the second review, in the middle of the run. The
            // counter goes on rising when the box is ticked again, so this happens once per round.
            if (++reviews == 2)
                exec(QStringLiteral("UPDATE tblFoodBank SET AutoApplyGrants = $1"),
                     {qint64(switchedOn ? 1 : 0)});
            return true;
        };
        auto f = std::make_unique<ROLogic>(s);
        f->Form_Load();
        ASSERT_TRUE(f->open(Variant(id)));
        dialogs.clear();
        dialogs.queueYes();
        f->chkFields_Click(kOrdersBox, true);
        // A Yes was given, so the second text is the refusal that ended the run; the message that
        // the orders were created must not follow.
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{QStringLiteral("Do you want to create the Agency Orders?"),
                               desk::common::kSettingsChangedWhileSaving}));
        // Limited to this batch, because in the second round the first batch's orders are still in
        // the table.
        const QString unreviewed = QStringLiteral(
            "SELECT count(*) FROM tblOrder o WHERE o.ReviewedDate IS NULL AND o.OrderID IN "
            "(SELECT OrderID FROM tblRODet WHERE ROID = $1)");
        EXPECT_EQ(count(unreviewed, {id}), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT OrdersDone FROM tblRO WHERE ROID = $1"), {id}), 0);

        dialogs.clear();
        dialogs.queueYes();
        f->chkFields_Click(kOrdersBox, true);
        EXPECT_EQ(dialogs.texts().last(), kOrdersCreated);
        EXPECT_EQ(count(unreviewed, {id}), 0);
        // Three agencies end up with three different orders, so the order in hand was taken up
        // again and not made a second time.
        EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT OrderID) FROM tblRODet WHERE ROID = "
                                       "$1"),
                        {id}),
                  3);
    }
}

// The order is made without a review, and the review is then claimed through another connection.
// The form's run has to leave that order alone and must not finish the batch over it.
TEST_F(RecurringSteps, AnOrderUnderReviewAtAnotherWorkstationIsLeftToIt)
{
    const long id = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1"));
    lines(id, {a1}, {p1});
    const long order =
        ROSteps::createAgencyOrder(*data, id, a1, "ann", QDateTime::currentDateTime());
    ASSERT_NE(order, 0);
    ScriptedDialogs answers;
    std::unique_ptr<clsDataServer> other = workstation(answers);
    ASSERT_TRUE(ROSteps::claimReview(other->connection(), order));

    int reviews = 0;
    ROLogic::Services s = roServices();
    // Counts its calls and passes each of them, so the number shows whether the form reached the
    // review at all.
    s.reviewOrder = [&](clsDataServer &, Dialogs &, long) { return ++reviews > 0; };
    ROLogic f(s);
    f.Form_Load();
    ASSERT_TRUE(f.open(Variant(id)));
    dialogs.queueYes();
    f.chkFields_Click(kOrdersBox, true);
    // The run gave up at the claim and did not call the review. The message says what is left to
    // do, and the batch's flag stays at 0.
    EXPECT_EQ(reviews, 0);
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("Some agency orders of this batch have not passed their review yet. "
                             "Tick the box again to review them."));
    EXPECT_EQ(count(QStringLiteral("SELECT OrdersDone FROM tblRO WHERE ROID = $1"), {id}), 0);
    EXPECT_TRUE(f.header().chkEnabled[kOrdersBox]);

    // The other workstation gives its claim back without having reviewed the order, so the next
    // click can claim it.
    ROSteps::releaseReview(other->connection(), order);
    dialogs.queueYes();
    f.chkFields_Click(kOrdersBox, true);
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(dialogs.texts().last(), kOrdersCreated);
    // Both clicks worked on the order made at the start, and neither added one.
    EXPECT_EQ(orders(), 1);
    // Reviewed now: another workstation's claim finds nothing left to review.
    EXPECT_FALSE(ROSteps::claimReview(other->connection(), order));
}

// An agency deleted by another workstation while the run makes the orders before it, and a
// batch deleted before its lines' order is made: the step stops with the message of a failed
// step instead of passing the agency by, and what it made before stays.
TEST_F(RecurringSteps, AnAgencyOrBatchGoneDuringTheRunStopsItWithAMessageAndKeepsTheOrdersMade)
{
    // The same text is expected from both parts of the test: behind its number in the form's
    // dialog, and as the bare description of the error thrown by the step.
    const QString gone = QStringLiteral("Either BOF or EOF is True, or the current record has "
                                        "been deleted. Requested operation requires a current "
                                        "record.");
    const long id = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1"));
    lines(id, {a1, a2, a3}, {p1});
    ROLogic::Services s = roServices();
    int reviews = 0;
    s.reviewOrder = [&](clsDataServer &, Dialogs &, long) {
        // At the first review A1's order is made and A2's is not, so A2 vanishes just before the
        // run gets to it.
        if (++reviews == 1) {
            // The category rows that name the agency are removed before the agency itself.
            exec(QStringLiteral("DELETE FROM tblAgencyXProdCat WHERE AgencyID = $1"), {a2});
            exec(QStringLiteral("DELETE FROM tblAgency WHERE AgencyID = $1"), {a2});
        }
        return true;
    };
    ROLogic f(s);
    f.Form_Load();
    ASSERT_TRUE(f.open(Variant(id)));
    dialogs.queueYes();
    f.chkFields_Click(kOrdersBox, true);
    // The failure comes up as one dialog after the question, with the error number in front of the
    // text.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Do you want to create the Agency Orders?"),
                           QStringLiteral("3021 - ") + gone}));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Recurring Orders chkFields_Click"));
    EXPECT_EQ(dialogs.shown().last().icon, Dialogs::Icon::Critical);
    // A3 still exists, but its order is neither made nor reviewed: the run stops at A2 and does
    // not skip to the next agency.
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(concat_ws('|', a.AgencyRef, "
                                  "o.ReviewedDate IS NOT NULL), ' ') FROM tblOrder o JOIN "
                                  "tblAgency a ON a.AgencyID = o.AgencyID")),
              QStringLiteral("A1|t"));
    EXPECT_EQ(count(QStringLiteral("SELECT OrdersDone FROM tblRO WHERE ROID = $1"), {id}), 0);

    // Removes the batch row while its lines stay in the table, as the count at the end shows. The
    // step is then called directly for A3, whose line still waits for an order.
    exec(QStringLiteral("DELETE FROM tblRO WHERE ROID = $1"), {id});
    try {
        ROSteps::createAgencyOrder(*data, id, a3, "ann", QDateTime::currentDateTime());
        // Reached if the step returned instead of throwing, which must count as a failure.
        ADD_FAILURE() << "an order of a deleted batch";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.description(), gone);
    }
    EXPECT_EQ(orders(), 1);
    // The two lines left without an order are those of A2 and A3; A1's line keeps the order it was
    // given.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRODet WHERE ROID = $1 AND OrderID "
                                   "IS NULL"),
                    {id}),
              2);
}

// A food-box line and an ordinary line both have quantity 0. Each step asks, finds nothing to
// make, raises its flag and so frees the next step; the second click depends on the first having
// done this.
TEST_F(RecurringSteps, StepsWithNothingToMakeStillCountAsDone)
{
    const long boxA = foodBox(QStringLiteral("BOXA"), {2});
    const long id = batch(QStringLiteral("12"));
    line(id, a1, boxA, 0);
    line(id, a2, p1, 0);
    auto f = opened(Variant(id));
    dialogs.queueYes();
    f->chkFields_Click(kFBOsBox, true);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Food Box Orders created!"));
    EXPECT_EQ(foodBoxOrders(), QStringList());
    EXPECT_EQ(count(QStringLiteral("SELECT FBOsDone FROM tblRO WHERE ROID = $1"), {id}), 1);

    dialogs.clear();
    dialogs.queueYes();
    f->chkFields_Click(kOrdersBox, true);
    EXPECT_EQ(dialogs.texts().last(), kOrdersCreated);
    EXPECT_EQ(orders(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT OrdersDone FROM tblRO WHERE ROID = $1"), {id}), 1);
}

// Gives the category a reference that differs from its name and then follows one food box through
// all three steps. A step that looked the category up by its reference would miss the box, count
// its part as done and ask nothing.
TEST_F(RecurringSteps, TheFoodBoxCategoryIsKnownByItsNameAsEverywhereElse)
{
    // The category's reference is not its name.
    exec(QStringLiteral("UPDATE tblProductCat SET ProductCatRef = 'FB' WHERE ProductCatID = $1"),
         {foodBoxCat});
    // Made after the category was changed; the bill has one row of 2 units per box.
    const long boxA = foodBox(QStringLiteral("BOXA"), {2});
    exec(QStringLiteral("UPDATE tblAgency SET RecurringOrders = 1 WHERE AgencyID = $1"), {a1});
    exec(QStringLiteral("UPDATE tblProduct SET RecurringOrders = 1 WHERE ProductID IN ($1, $2)"),
         {p1, boxA});
    auto f = opened(Variant(ROLogic::kNewVerb));
    f->chkFields_Click(kLinesBox, true);
    const long id = f->roID();
    // The batch has a food box: its step waits for the question.
    EXPECT_EQ(count(QStringLiteral("SELECT FBOsDone FROM tblRO WHERE ROID = $1"), {id}), 0);
    EXPECT_TRUE(f->header().chkEnabled[kFBOsBox]);
    // Three boxes at 2 units each make the 6 in the order checked below.
    f->setQuantity(f->crossTab().rowOfAgency(a1), f->crossTab().columnOfProduct(boxA),
                   QStringLiteral("3"));
    dialogs.clear();
    dialogs.queueYes();
    f->chkFields_Click(kFBOsBox, true);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Food Box Orders created!"));
    // The new batch got its reference from the program, so it is read back and not assumed.
    const QString ref = text(QStringLiteral("SELECT RORef FROM tblRO WHERE ROID = $1"), {id});
    EXPECT_EQ(foodBoxOrders(), QStringList{QStringLiteral("RO%1-01|2-Built|3|6").arg(ref)});

    // The agency step waits for that order and wants the category on the agency, by its name.
    exec(QStringLiteral("DELETE FROM tblAgencyXProdCat WHERE ProductCatID = $1"), {foodBoxCat});
    // Completing the order removes the first obstacle, so the click gets as far as the check of
    // the agency's categories.
    exec(QStringLiteral("UPDATE tblFBO SET Status = '6-Completed'"));
    dialogs.clear();
    dialogs.queueYes();
    f->chkFields_Click(kOrdersBox, true);
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("Please add the Food Box Product Category to Agency A1"));
    EXPECT_EQ(orders(), 0);
}

// Puts both kinds of price on one order and lets a grant cover one of them: P1 keeps the override
// price of 2.5, P2 loses it and is marked as covered.
TEST_F(RecurringSteps, ProductsWithoutAnOverridePriceArePricedByTheRulesAndGrantsApply)
{
    exec(QStringLiteral("UPDATE tblProduct SET UseOverrideUnitCost = 0, CoveredByGrant = 1 "
                        "WHERE ProductID = $1"),
         {p2});
    exec(QStringLiteral("UPDATE tblFoodBank SET AutoApplyGrants = 1, OrderRef = 40"));
    stock(p1, 10, 10);
    stock(p2, 10, 10);
    exec(QStringLiteral("UPDATE tblLogDet SET UnitCost = 3 WHERE ProductID = $1"), {p2});
    // The insert returns the new key as its result, so the helper for counts can be used to read
    // it.
    const long grant = long(count(
        QStringLiteral("INSERT INTO tblGrant (GrantRef, GrantName, Active, AgencyPooled, "
                       "InitialGrant) VALUES ('G1', 'Harvest', 1, 1, 100) RETURNING GrantID")));
    // The grant covers the category of both products. That P2 alone is paid for comes from its own
    // CoveredByGrant flag, set above.
    exec(QStringLiteral("INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, CoversCosts, "
                        "CoversServiceFees) VALUES ($1, $2, 1, 1)"),
         {grant, dryCat});
    exec(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, InitialGrant) "
                        "VALUES ($1, $2, 1, 100)"),
         {grant, a1});
    const long id = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1"));
    line(id, a1, p1, 2);
    line(id, a1, p2, 4);
    EXPECT_EQ(agencyStep(id), kOrdersCreated);
    const long order = long(count(QStringLiteral("SELECT OrderID FROM tblOrder WHERE OrderRef "
                                                 "= 'RO41'")));
    ASSERT_NE(order, 0);
    // P1 keeps its override price as typed; P2 is priced at its receipt's cost.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(concat_ws('|', p.ProductRef, d.Quantity, "
                                  "d.ChangedSellPrice, d.SumPCost::float8), ';' ORDER BY "
                                  "d.LineID) FROM tblOrderDet d JOIN tblProduct p ON p.ProductID "
                                  "= d.ProductID WHERE d.OrderID = $1"),
                   {order}),
              QStringLiteral("P1|2|1|5;P2|4|0|12"));
    // The grant pays P2's cost (P1 is not covered), and the order owes what is left.
    EXPECT_EQ(text(QStringLiteral("SELECT SumPCostGrant::float8 || '|' || Balance::float8 FROM "
                                  "tblOrder WHERE OrderID = $1"),
                   {order}),
              QStringLiteral("12|5"));
    // One grant row for the order, for the line of P2.
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM tblOrderDetGrant WHERE OrderID = $1"), {order}),
        1);
}

// With this setting the orders do not use the counter. Their references are put together from the
// batch and the agency, as in RO12-A1.
TEST_F(RecurringSteps, WhereOrderReferencesAreTypedTheOrdersTakeTheBatchAndTheAgency)
{
    exec(QStringLiteral("UPDATE tblFoodBank SET OrderRefBegin = -1"));
    // A reference taken already gets a number after it.
    exec(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID) VALUES ('RO12-A3', $1)"), {a3});
    const long id = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1"));
    line(id, a1, p1, 2);
    line(id, a3, p1, 1);
    EXPECT_EQ(agencyStep(id), kOrdersCreated);
    // Restricted to orders that the batch's lines name, so the RO12-A3 inserted beforehand does
    // not appear and the batch's own order for A3 shows up as RO12-A3-2.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(o.OrderRef || '|' || a.AgencyRef, ';' "
                                  "ORDER BY o.OrderRef) FROM tblOrder o JOIN tblAgency a ON "
                                  "a.AgencyID = o.AgencyID WHERE o.OrderID IN (SELECT OrderID "
                                  "FROM tblRODet WHERE ROID = $1)"),
                   {id}),
              QStringLiteral("RO12-A1|A1;RO12-A3-2|A3"));
    EXPECT_EQ(count(QStringLiteral("SELECT OrdersDone FROM tblRO WHERE ROID = $1"), {id}), 1);
}

// Every kind of agency of a batch in one run: the orders, their numbers and lines, the batch
// lines' orders and the products' and agencies' figures are those the step has always written.
TEST_F(RecurringSteps, TheAgencyStepWritesEachKindOfAgencyAsItAlwaysHas)
{
    // The new category is made after the set-up, so no agency may order from it until the insert
    // further down says so.
    const long fresh = rows.category(QStringLiteral("Fresh"));
    const long p3 = rows.product(QStringLiteral("P3"), dryCat, 2);
    const long p4 = rows.product(QStringLiteral("P4"), fresh, 1);
    exec(QStringLiteral("UPDATE tblProduct SET StorageID = 'DRY', UseOverrideUnitCost = 1, "
                        "OverrideUnitCost = 4 WHERE ProductID = $1"),
         {p4});
    // P3 has no override price: the rules price it from its receipt's cost.
    exec(QStringLiteral("UPDATE tblProduct SET StorageID = 'DRY', UseOverrideUnitCost = 0 WHERE "
                        "ProductID = $1"),
         {p3});
    const long a4 = rows.agency(QStringLiteral("A4"));
    const long a5 = rows.agency(QStringLiteral("A5"));
    exec(QStringLiteral("UPDATE tblAgency SET DefShipViaID = 'PU'"));
    exec(QStringLiteral("UPDATE tblAgency SET ROOffsetDays = 3 WHERE AgencyID = $1"), {a1});
    exec(QStringLiteral("UPDATE tblAgency SET ROOffsetDays = 1 WHERE AgencyID IN ($1, $2)"),
         {a4, a5});
    // Every agency but A5 may order the new category; A4 and A5 the old ones.
    exec(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) SELECT AgencyID, "
                        "ProductCatID FROM tblAgency, tblProductCat WHERE (AgencyID IN ($1, $2, "
                        "$3, $4) AND ProductCatID = $5) OR (AgencyID IN ($4, $6) AND "
                        "ProductCatID <> $5)"),
         {a1, a2, a3, a4, fresh, a5});
    exec(QStringLiteral("UPDATE tblFoodBank SET OrderRef = 40"));
    // The ten units of P1 are just what the batch asks for: 4 for A1, 1 for A3, 3 for A4 and 2 for
    // A5. The product's row below accordingly shows 10 on hand and 10 committed.
    stock(p1, 10, 10);
    // There is a single unit of P3. A1 comes first and takes it, so nothing is left for A5.
    stock(p3, 1, 2);
    exec(QStringLiteral("UPDATE tblLogDet SET UnitCost = 3 WHERE ProductID = $1"), {p3});
    const long id = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1"));
    const struct
    {
        long agency;
        long product;
        int quantity;
    } batchLines[] = {
        {a1, p1, 4}, {a1, p2, 0}, {a1, p3, 2}, // priced by the rules, cut to the one in stock
        {a2, p1, 0}, {a2, p2, 0},              // nothing wanted: no order
        {a3, p1, 1},                           // no offset: the batch date
        {a4, p2, 5}, {a4, p1, 3},              // none of P2 on hand: cut to 0
        {a5, p4, 2}, {a5, p1, 2}, {a5, p3, 1}, // a category it may not order; P3 all gone
    };
    // The lines are stored one by one because the agencies want different products, which the
    // helper for a full grid could not express.
    for (const auto &l : batchLines)
        line(id, l.agency, l.product, l.quantity);
    EXPECT_EQ(agencyStep(id), kOrdersCreated);
    // The refused category brings up a message of its own between the question and the final text.
    // It does not stop the run.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Do you want to create the Agency Orders?"),
                           QStringLiteral("Agency not allowed to order this Category (Fresh)\r\n"
                                          "Deleting item from order!"),
                           kOrdersCreated}));
    // Order RO41 can be traced by hand: 4 of P1 at 2.5 is 10 and 1 of P3 at 3 is 3, together 13;
    // the weight is 4 × 1 + 1 × 2 = 6. A line cut to 0 for lack of stock stays on its order, as P2
    // does on RO43, while a line of a category the agency may not order is removed. Both leave an
    // audit row.
    const QStringList expected{
        QStringLiteral("counter 44"),
        QStringLiteral("order|RO41|A1|2025-03-08|PU|ann|1|RO|RO|RO|RO|t|Order|0|6|13|0|13"),
        QStringLiteral("order|RO42|A3|2025-03-05|PU|ann|1|RO|RO|RO|RO|t|Order|0|1|2.5|0|2.5"),
        QStringLiteral("order|RO43|A4|2025-03-06|PU|ann|1|RO|RO|RO|RO|t|Order|0|3|7.5|0|7.5"),
        QStringLiteral("order|RO44|A5|2025-03-06|PU|ann|1|RO|RO|RO|RO|t|Order|0|4|13|0|13"),
        QStringLiteral("line|RO41|1|P1|4|2.5|1|0|4|10|0|4"),
        QStringLiteral("line|RO41|2|P3|1|3|0|0|2|3|0|1"),
        QStringLiteral("line|RO42|1|P1|1|2.5|1|0|1|2.5|0|1"),
        QStringLiteral("line|RO43|1|P1|3|2.5|1|0|3|7.5|0|3"),
        QStringLiteral("line|RO43|2|P2|0|2.5|1|0|0|0|0|0"),
        QStringLiteral("line|RO44|1|P1|2|2.5|1|0|2|5|0|2"),
        QStringLiteral("line|RO44|2|P3|0|0|0|0|0|0|0|0"),
        QStringLiteral("batch line|A1|P1|4|RO41"),
        QStringLiteral("batch line|A1|P2|0|RO41"),
        QStringLiteral("batch line|A1|P3|2|RO41"),
        QStringLiteral("batch line|A2|P1|0|-"),
        QStringLiteral("batch line|A2|P2|0|-"),
        QStringLiteral("batch line|A3|P1|1|RO42"),
        QStringLiteral("batch line|A4|P1|3|RO43"),
        QStringLiteral("batch line|A4|P2|5|RO43"),
        QStringLiteral("batch line|A5|P1|2|RO44"),
        QStringLiteral("batch line|A5|P3|1|RO44"),
        QStringLiteral("batch line|A5|P4|2|RO44"),
        QStringLiteral("product|P1|10|0|0|10|0|0"),
        QStringLiteral("product|P2|0|0|0|0|0|0"),
        QStringLiteral("product|P3|1|0|0|1|0|0"),
        QStringLiteral("product|P4|0|0|0|0|0|0"),
        QStringLiteral("agency|A1|0"),
        QStringLiteral("agency|A2|0"),
        QStringLiteral("agency|A3|0"),
        QStringLiteral("agency|A4|0"),
        QStringLiteral("agency|A5|0"),
        QStringLiteral("audit|RO41|P3|2|1|**AFTER REVIEW OOLO PARTIAL QTY**"),
        QStringLiteral("audit|RO43|P2|5|0|**AFTER REVIEW OOLO**"),
        QStringLiteral("audit|RO44|P3|1|0|**AFTER REVIEW OOLO**"),
        QStringLiteral("audit|RO44|P4|2|0|**AFTER REVIEW OOLO PRODCAT NA DELETED**"),
    };
    // Joined with line breaks, the two texts are compared row by row in the failure message, and
    // the order of the rows counts too.
    EXPECT_EQ(written(id).join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
}

// A run that fails at an agency stops there: the agencies before it have their orders whole and
// reviewed, the failing one has nothing, no number is lost, and the next run goes on from it.
TEST_F(RecurringSteps, ARunThatFailsAtAnAgencyLeavesEveryAgencyItTouchedWhole)
{
    const long a4 = rows.agency(QStringLiteral("A4"));
    exec(QStringLiteral("UPDATE tblAgency SET DefShipViaID = 'PU'"));
    // A4 was added after the set-up, so it needs its categories as well as its ship via.
    exec(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) SELECT $1, "
                        "ProductCatID FROM tblProductCat"),
         {a4});
    exec(QStringLiteral("UPDATE tblFoodBank SET OrderRef = 40"));
    stock(p1, 20, 1);
    stock(p2, 20, 1);
    // A3's pickup date lies beyond any date the database can hold.
    exec(QStringLiteral("UPDATE tblAgency SET ROOffsetDays = 2147483647 WHERE AgencyID = $1"),
         {a3});
    const long id = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1"));
    lines(id, {a1, a2, a3, a4}, {p1, p2});
    auto f = opened(Variant(id));
    dialogs.queueYes();
    f->chkFields_Click(kOrdersBox, true);
    // The question and one report of the failure; the exact wording of the second is left open,
    // except that it must not be the message of success.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_NE(dialogs.texts().last(), kOrdersCreated);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(o.OrderRef || '|' || a.AgencyRef || '|' || "
                                  "(o.ReviewedDate IS NOT NULL), ';' ORDER BY o.OrderRef) FROM "
                                  "tblOrder o JOIN tblAgency a ON a.AgencyID = o.AgencyID")),
              QStringLiteral("RO41|A1|true;RO42|A2|true"));
    // Two lines each for A1 and A2. None of A3's lines may name an order, and A4 was not reached.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRODet WHERE OrderID IS NOT NULL")), 4);
    // The counter stands at the last order kept, RO42. The number A3's attempt may have drawn is
    // given back with the rest of that attempt.
    EXPECT_EQ(count(QStringLiteral("SELECT OrderRef FROM tblFoodBank")), 42);
    EXPECT_EQ(count(QStringLiteral("SELECT OrdersDone FROM tblRO WHERE ROID = $1"), {id}), 0);
    EXPECT_TRUE(f->header().chkEnabled[kOrdersBox]);
    // The sums and stock figures must be right at the point where the run broke off, not just
    // after it has been completed.
    EXPECT_TRUE(consistent(id));

    // With a date that can be stored the same form goes on. A3 gets RO43, the number after the
    // last one kept, and A4 gets RO44.
    exec(QStringLiteral("UPDATE tblAgency SET ROOffsetDays = 1 WHERE AgencyID = $1"), {a3});
    dialogs.clear();
    dialogs.queueYes();
    f->chkFields_Click(kOrdersBox, true);
    EXPECT_EQ(dialogs.texts().last(), kOrdersCreated);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(o.OrderRef || '|' || a.AgencyRef, ';' ORDER "
                                  "BY o.OrderRef) FROM tblOrder o JOIN tblAgency a ON a.AgencyID = "
                                  "o.AgencyID")),
              QStringLiteral("RO41|A1;RO42|A2;RO43|A3;RO44|A4"));
    EXPECT_TRUE(consistent(id));
}

// A clerk saves lines of an order of an agency of the batch, and of the products the batch
// commits, while the batch's agency orders are made and reviewed at another workstation: both
// go through, neither waits on the other for good, and no unit of stock is committed twice.
TEST_F(RecurringSteps, AClerkSavingAnOrderOfAnAgencyInTheRunAndTheRunBothGoThrough)
{
    // Gives the group CLERKS the menu entry for order lines in the system database, for the
    // clerk's line form used below.
    db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT "
                                       "'CLERKS', MenuID, 1 FROM tblMenu WHERE MenuName = "
                                       "'mnuMaintOrdersDet'"));
    exec(QStringLiteral("UPDATE tblFoodBank SET UsePickLocations = 0, UsePickingOrders = 1, "
                        "MaxServiceFee = 10, MaxPrice = 500, AutoApplyGrants = 0"));
    QList<long> agencies{a1, a2, a3};
    for (int i = 4; i <= 8; ++i)
        agencies.append(rows.agency(QStringLiteral("A%1").arg(i)));
    exec(QStringLiteral("UPDATE tblAgency SET DefShipViaID = 'PU'"));
    // The set-up has already paired the first three agencies with the categories, so existing
    // pairs are skipped and just the new agencies gain rows.
    exec(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) SELECT a.AgencyID, "
                        "c.ProductCatID FROM tblAgency a, tblProductCat c ON CONFLICT DO "
                        "NOTHING"));
    // One hundred units of each product make 200 in all, the figure the stock rows must still add
    // up to at the end.
    stock(p1, 100, 1);
    stock(p2, 100, 1);
    const long id = batch(QStringLiteral("12"), QStringLiteral("FBOsDone = 1"));
    lines(id, agencies, {p1, p2}, 1);

    // The clerk: A2's own order, its line form at a workstation of its own.
    ScriptedDialogs clerkSaw;
    // The clerk gets a connection and dialogs apart from those of the run, so the two threads do
    // not work through the same client objects.
    std::unique_ptr<clsDataServer> clerk = workstation(clerkSaw);
    const long own = rows.order(a2, warehouse, false, QStringLiteral("2025-03-06"));
    desk::orders::line::OrderDetLogic::Services ls;
    ls.common = services(QStringLiteral("bob"));
    // These assignments replace what the common helper filled in; without them the clerk's form
    // would work on the connection the run is using.
    ls.common.data = clerk.get();
    ls.common.dialogs = &clerkSaw;
    ls.common.pointer = [](bool) {};
    desk::orders::line::OrderDetLogic form(ls);
    form.setPass(Variant(QStringLiteral("NewOrderDet")), Variant(qint64(own)),
                 Variant(QString::number(warehouse)));
    // The form is opened on this thread and used on the other one after that, and a form that does
    // not open ends the test before a thread is started.
    ASSERT_TRUE(form.Pop_frmForm());
    auto f = opened(Variant(id));
    // A product already on the order: its quantity is added to the line's.
    for (int i = 0; i < 4; ++i)
        clerkSaw.queueYes();
    int saved = 0;
    std::thread t([&] {
        for (int i = 0; i < 6; ++i) {
            // A new line is started just when the form is not already in that mode after the
            // previous save.
            if (form.mode() != desk::common::EditMode::AddNew)
                form.AddNewOrderDet();
            // Even rounds enter P1 and odd rounds P2, three of each. A product that is not
            // accepted leaves the count below 6.
            if (form.enterProduct(i % 2 ? QStringLiteral("P2") : QStringLiteral("P1"))) {
                form.setText(desk::orders::line::kQuantity, QStringLiteral("2"));
                form.changed();
                saved += form.SaveOrderDet() ? 1 : 0;
            }
        }
    });
    dialogs.queueYes();
    f->chkFields_Click(kOrdersBox, true);
    // The counter and the clerk's dialogs are written by the thread, so they are read after it has
    // ended.
    t.join();
    EXPECT_EQ(dialogs.texts().last(), kOrdersCreated);
    EXPECT_EQ(saved, 6) << clerkSaw.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder WHERE OrderRef LIKE 'RO%' AND "
                                   "ReviewedDate IS NOT NULL")),
              8);
    // Every order line holds what is committed to it; the stock holds the rest.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDet d WHERE d.Quantity <> "
                                   "COALESCE((SELECT SUM(Quantity) FROM tblLogDetDet s WHERE "
                                   "s.OrderDetID = d.OrderDetID), 0)")),
              0);
    // Committing moves units between rows of this table, so the total must still be the 200
    // received. A different sum would mean units lost or made up on the way.
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet")), 200);
    // Rows with OrderDetID 0 are uncommitted stock. The others must add up to the quantities on
    // the order lines, the clerk's included.
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(Quantity) FROM tblOrderDet")),
              count(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE OrderDetID <> "
                                   "0")));
    EXPECT_TRUE(consistent(id));
}

} // namespace
} // namespace quiv::test
