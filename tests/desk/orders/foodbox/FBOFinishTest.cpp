// The food-box order's steps Transform and Complete against the real schema, with scripted
// answers and a print command that records the tags.
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/foodbox/Registration.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/common/PublishedTables.h"
#include "tests/desk/orders/foodbox/FoodBoxFixture.h"
#include "tests/fixtures/FakePrintCommand.h"

#include <atomic>
#include <thread>

namespace quiv::test {
namespace {

using namespace desk::orders::foodbox;

// The question offers the receipts that have the box product: here R1.
const QString kAsk = QStringLiteral("Enter the Log Ref to place this finished product on.\n\n"
                                    "Receipts of this warehouse with the box product, newest "
                                    "first: R1");
// Tail of the two refusals that concern the receipt: one for an answer that does not fit, one for
// when there is no receipt to offer. Both messages end in a blank line before this text, and the
// tests join the two parts.
const QString kSetUp = QStringLiteral(
    "A finished good is received onto a receipt of the order's warehouse that has the box "
    "product as a line: add the box product to a receipt (Maintenance › Receipts) once its bill "
    "of materials is made, then Complete again. A box product of the product category \"FOOD "
    "BOX\" needs no receipt: its boxes become finished-box stock.");

// Adds to FoodBoxDb what the finishing steps need around an order: a default location, the receipt
// R1, a label printer for the warehouse, a known pallet counter and a stock routine. The helpers
// below build orders and stock directly in the tables, so a test decides which quantities are tied
// to which order line before it opens the form.
class FboFinish : public FoodBoxDb
{
protected:
    // The base must run first, because rows, warehouse and data come from it.
    void SetUp() override
    {
        // The default location is where finished boxes land when no other place is given;
        // CompletingFoodBoxesPutsThemIntoStock expects its key in the stock row.
        FoodBoxDb::SetUp();
        location = rows.location(warehouse, QStringLiteral("B1"));
        rows.defaultLocation(warehouse, location);
        receipt =
            rows.receipt(warehouse, QStringLiteral("R1"), QStringLiteral("Receipt"), rows.donor());
        exec(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, WarehouseID, PrinterLingo, "
                            "PalletLabels, PalletLabel2D) VALUES ('dock-zpl', $1, 2, 1, 0)"),
             {warehouse});
        // Pallet numbers count up from this value, so the first pallet a step makes is 100001.
        // Tests that name pallets depend on it.
        exec(QStringLiteral("UPDATE tblFoodBank SET PalletID = 100000"));
        // The routine is set on the class and not on one data server, so it stays in force until
        // TearDown clears it. It works on the data server passed in, which keeps the stock rows in
        // the caller's transaction. The cast is to a reference: a caller of another kind throws
        // std::bad_cast instead of going on with a wrong object.
        clsDataServer::setFoodBoxStockRoutine(
            [](DataServerCore &caller, long &fbo, long &pallet, long &quantity) {
                dynamic_cast<clsDataServer &>(caller).Master_FBInv_Adj(fbo, pallet, quantity,
                                                                       QStringLiteral("ann"));
            });
    }
    void TearDown() override
    {
        // Cleared with an empty function before the base shuts down, so that no later test in the
        // same process runs this fixture's routine.
        clsDataServer::setFoodBoxStockRoutine({});
        FoodBoxDb::TearDown();
    }

    // A receipt line of the product on R1 (no stock of its own).
    void onReceipt(long product, long category)
    {
        // Stock can be taken out of a receipt only when the receipt has a line of that product.
        // Tests that sweep or transform stock therefore call this first;
        // ASweepFailingOnItsSecondRowChangesNothing shows what happens otherwise.
        StockRows::Line l;
        l.logID = receipt;
        l.productID = product;
        l.categoryID = category;
        rows.line(l);
    }
    // Stock of a product on R1, tied to a food-box line when one is given.
    long placed(long product, int quantity, double weight, long fboLine = 0)
    {
        // The stock row gets dryCat whatever the product is, so products used here should be of
        // that category. A fboLine of 0 leaves the row untied, which stockOf prints as "-". The
        // returned key lets a test move or break the row later.
        StockRows::Placement p;
        p.logID = receipt;
        p.productID = product;
        p.categoryID = dryCat;
        p.warehouseID = warehouse;
        p.locationID = location;
        p.quantity = quantity;
        p.weight = weight;
        p.fboDetID = fboLine;
        return rows.placement(p);
    }
    // Writes an order line with all its sums at zero and returns its key, read through count()
    // from the RETURNING column. Call recompute() after tying stock to the line if the step under
    // test needs real sums.
    long orderLine(long fbo, long bomLine, int required)
    {
        return long(count(QStringLiteral("INSERT INTO tblFBODet (FBOID, BOMDetID, "
                                         "RequiredQuantity, AllocatedQuantity, ShippedQuantity, "
                                         "SumWeight) VALUES ($1, $2, $3, 0, 0, 0) "
                                         "RETURNING FBODetID"),
                          {fbo, bomLine, required}));
    }
    // Runs the data server's own totals for the order. For an order already at 6-Completed the
    // same call also puts food boxes into stock, which the batch test uses.
    void recompute(long fbo)
    {
        long key = fbo;
        data->Update_Sum_FBO(key);
    }
    // The dialogs are cleared after opening, so that a test comparing the whole list of texts sees
    // what the step said and nothing from the opening.
    std::unique_ptr<FBOLogic> form(long id)
    {
        auto f = opened(Variant(id));
        dialogs.clear();
        return f;
    }
    // "units@tied" of a product's stock by line key ("-" when untied).
    QString stockOf(long product)
    {
        return dataValue(QStringLiteral("SELECT COALESCE(string_agg(Quantity || '@' || CASE "
                                        "WHEN FBODetID = 0 THEN '-' ELSE FBODetID::text END, "
                                        "',' ORDER BY LogDetDetID), '') FROM tblLogDetDet "
                                        "WHERE ProductID = $1 AND Quantity <> 0"),
                         {product})
            .toString();
    }
    QString text(const QString &sql, const QList<Variant> &params = {})
    {
        return dataValue(sql, params).toString();
    }
    // Every row the steps may write.
    QString state()
    {
        // Taken before and after a refused step, the two strings must be equal. The pallet counter
        // is part of it, so a number drawn and then not used would show as well. Weights are not
        // included. The order list has no COALESCE: without an order the whole string would be
        // null, so create one before calling this.
        return text(QStringLiteral(
            "SELECT (SELECT string_agg(concat_ws(':', FBOID, OrderQuantity, ShippedQuantity, "
            "Status), ',' ORDER BY FBOID) FROM tblFBO) || '|' || (SELECT COALESCE(string_agg("
            "concat_ws(':', FBODetID, AllocatedQuantity, ShippedQuantity), ',' ORDER BY "
            "FBODetID), '') FROM tblFBODet) || '|' || (SELECT COALESCE(string_agg(concat_ws(':', "
            "LogDetDetID, ProductID, Quantity, FBODetID, PalletID), ',' ORDER BY LogDetDetID), "
            "'') FROM tblLogDetDet) || '|' || (SELECT count(*) FROM tblLogAdjust) || '|' || "
            "(SELECT count(*) FROM tblFoodBoxInv) || '|' || (SELECT count(*) FROM tblPallet) || "
            "'|' || (SELECT PalletID FROM tblFoodBank)"));
    }

    // jobs() counts the print jobs and printout() holds the text sent. The two differ: one job may
    // carry several tags.
    FakePrintCommand printer;
    long location = 0, receipt = 0;
};

// The whole path of one line: 4 bulk units of 25 lb are 100 lb, which makes 100 beans at 1 lb. The
// line requires 80, so 80 stay tied to it and the other 20 become free stock.
TEST_F(FboFinish, TransformTurnsTheCommittedBulkIntoTheLinesComponent)
{
    exec(QStringLiteral("UPDATE tblProduct SET UnitWeight = 1 WHERE ProductID = $1"), {beans});
    exec(QStringLiteral("UPDATE tblProduct SET UnitWeight = 25 WHERE ProductID = $1"), {bulk});
    onReceipt(bulk, dryCat);
    const long id = fbo(QStringLiteral("90000"), box, 40, 0, QStringLiteral("4-Printed"));
    const long line = orderLine(id, beansLine, 80);
    placed(bulk, 4, 25, line);
    recompute(id);

    auto f = form(id);
    f->cmdAction_Click(kTransform);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Transform Complete!")});
    EXPECT_EQ(stockOf(bulk), QString());
    EXPECT_EQ(stockOf(beans), QStringLiteral("80@%1,20@-").arg(line));
    // The tied part and the free rest must both stay on one receipt.
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT LogID) FROM tblLogDetDet "
                                   "WHERE ProductID = $1"),
                    {beans}),
              1);
    EXPECT_EQ(text(QStringLiteral("SELECT Status FROM tblFBO WHERE FBOID = $1"), {id}),
              QStringLiteral("5-Transformed"));
    // The open form has to show the new status and lock the step without being opened again.
    EXPECT_EQ(f->header().txtFields[kStatus], QStringLiteral("5-Transformed"));
    EXPECT_FALSE(f->header().cmdEnabled[kTransform]);
    EXPECT_EQ(count(QStringLiteral("SELECT AllocatedQuantity FROM tblFBODet WHERE FBODetID = $1"),
                    {line}),
              80);
}

TEST_F(FboFinish, TheRatioRoundsHalvesToEvenAndAZeroWeightIsRefused)
{
    onReceipt(bulk, dryCat);
    // The ratio is bulk weight over component weight. 10 / 4 = 2.5 goes down to 2 and 14 / 4 = 3.5
    // goes up to 4, so the two halves together tell rounding to even from rounding up or down.
    // With a zero on either side there is no usable ratio, and the step must refuse.
    const struct
    {
        double bulkWeight, beansWeight;
        const char *made; // component units of one bulk unit; nullptr: refused
    } cases[] = {{10, 4, "2"}, {14, 4, "4"}, {10, 0, nullptr}, {0, 4, nullptr}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bulkWeight);
        // Stock of the case before would otherwise be counted in the sum below. The orders stay,
        // which is why each case gets its own number, 91001 to 91004.
        exec(QStringLiteral("DELETE FROM tblLogDetDet"));
        exec(QStringLiteral("UPDATE tblProduct SET UnitWeight = $2 WHERE ProductID = $1"),
             {beans, c.beansWeight});
        exec(QStringLiteral("UPDATE tblProduct SET UnitWeight = $2 WHERE ProductID = $1"),
             {bulk, c.bulkWeight});
        const long id =
            fbo(QStringLiteral("9100%1").arg(++n), box, 1, 0, QStringLiteral("4-Printed"));
        const long line = orderLine(id, beansLine, 2);
        placed(bulk, 1, c.bulkWeight, line);
        auto f = form(id);
        const QString before = state();
        f->cmdAction_Click(kTransform);
        if (c.made) {
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Transform Complete!")});
            // The sum takes tied and free units together, so a case that makes more than the 2
            // required still shows its full yield.
            EXPECT_EQ(count(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblLogDetDet "
                                           "WHERE ProductID = $1"),
                            {beans}),
                      QString::fromLatin1(c.made).toLongLong());
        } else {
            ASSERT_EQ(dialogs.texts().size(), 1);
            EXPECT_TRUE(dialogs.texts().first().contains(QLatin1String("unit weights")));
            // A refusal must leave the stock as it was and the button enabled, so that the clerk
            // can correct the weights and try again.
            EXPECT_EQ(state(), before);
            EXPECT_TRUE(f->header().cmdEnabled[kTransform]);
        }
    }
}

TEST_F(FboFinish, ABulkProductOfTwoLinesBecomesEachLinesOwnComponent)
{
    // One bulk unit of 10 lb makes 5 beans of 2 lb or 2 rice of 5 lb.
    exec(QStringLiteral("UPDATE tblProduct SET UnitWeight = 10 WHERE ProductID = $1"), {bulk});
    const long rice = product(QStringLiteral("RICE"), dryCat, QStringLiteral("UnitWeight = 5"));
    const long riceLine = line(box, QStringLiteral("Rice"), 2);
    choice(riceLine, rice, bulk, 1);
    onReceipt(bulk, dryCat);
    const long id = fbo(QStringLiteral("90000"), box, 5, 0, QStringLiteral("4-Printed"));
    const long beansDet = orderLine(id, beansLine, 10);
    const long riceDet = orderLine(id, riceLine, 10);
    // The quantities are chosen so that each line gets exactly its 10 units with nothing left
    // over. If the step used the wrong line's component, the 2 units would give 4 rice and the 5
    // units 25 beans, and the checks would fail.
    placed(bulk, 2, 10, beansDet); // 2 x 5 beans
    placed(bulk, 5, 10, riceDet);  // 5 x 2 rice

    auto f = form(id);
    f->cmdAction_Click(kTransform);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Transform Complete!")});
    EXPECT_EQ(stockOf(beans), QStringLiteral("10@%1").arg(beansDet));
    EXPECT_EQ(stockOf(rice), QStringLiteral("10@%1").arg(riceDet));
    EXPECT_EQ(stockOf(bulk), QString());
}

// Without pallet tags the boxes go into one stock row: pallet 0, all 100 boxes, the default
// location and no agency order line. No component stock is tied here, and the step still completes
// without a message.
TEST_F(FboFinish, CompletingFoodBoxesPutsThemIntoStock)
{
    const long id = fbo(QStringLiteral("90000"), box, 100, 0, QStringLiteral("5-Transformed"));
    orderLine(id, beansLine, 200);
    auto f = form(id);
    // Created before the click so that it is listening when the step publishes. The check looks
    // for a set of exactly these two names, so the order and the box stock must be announced
    // together.
    PublishedTables told;
    f->cmdAction_Click(kComplete);
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_TRUE(told.take().contains(
        QSet<QString>{QStringLiteral("tblfbo"), QStringLiteral("tblfoodboxinv")}));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(concat_ws(':', PalletID, Quantity, "
                                  "LocationID, OrderDetID), ',') FROM tblFoodBoxInv")),
              QStringLiteral("0:100:%1:0").arg(location));
    EXPECT_EQ(text(QStringLiteral("SELECT OrderQuantity || ':' || Status FROM tblFBO")),
              QStringLiteral("100:6-Completed"));
    EXPECT_FALSE(f->header().cmdEnabled[kComplete]);
    EXPECT_EQ(printer.jobs(), 0);
    EXPECT_EQ(f->header().txtFields[kAvailable], QStringLiteral("100"));
}

TEST_F(FboFinish, CompletedBoxesShowTheirFiguresAndAWeightTheProductDoesNotHave)
{
    // Ten boxes of two BEANS at 2 lb each: 4 lb of components a box.
    const struct
    {
        const char *unitWeight;
        const char *warning; // none: nullptr
    } cases[] = {
        {"4", nullptr},
        {"1.5", "Each box of BOX1 holds 4.00 lb of components, but the product's unit weight is "
                "1.50 lb. Agency orders show the boxes at the unit weight and charge their "
                "service fees by the weight of the components. Please correct the unit weight "
                "or the bill of materials."},
    };
    onReceipt(beans, dryCat);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unitWeight);
        exec(QStringLiteral("UPDATE tblProduct SET UnitWeight = %1 WHERE ProductID = $1")
                 .arg(QLatin1String(c.unitWeight)),
             {box});
        // The first character of the weight makes the order numbers differ: 91004 and 91001.
        const long id = fbo(QStringLiteral("9100") + QLatin1String(c.unitWeight).left(1), box, 10,
                            0, QStringLiteral("5-Transformed"));
        const long line = orderLine(id, beansLine, 20);
        placed(beans, 20, 2, line);
        // Needed before the form opens, because the component weight the step compares comes from
        // the order's sums and orderLine stores them as zero.
        recompute(id);
        auto f = form(id);
        f->cmdAction_Click(kComplete);
        EXPECT_EQ(dialogs.texts(),
                  c.warning ? QStringList{QString::fromLatin1(c.warning)} : QStringList());
        // The boxes are in stock: the form shows them, not the blanks of its first save.
        EXPECT_EQ(f->header().txtFields[kStatus], QStringLiteral("6-Completed"));
        EXPECT_EQ(f->header().txtFields[kShipped], QStringLiteral("0"));
        EXPECT_EQ(f->header().txtFields[kAvailable], QStringLiteral("10"));
        // The total is the weight of the components, 40.00 in both cases, and not 10 boxes at the
        // unit weight, which would give 15.00 in the second. QLocale is used so that the expected
        // text follows the decimal sign of the machine.
        EXPECT_EQ(f->header().txtFields[kTotalWeight], QLocale().toString(40.0, 'f', 2));
    }
}

// The client's stock routine works on the data server of the recompute that calls it: a worker's
// batch that completes an order and then fails takes the boxes back with everything else, and
// the program's own connection never waits on the batch's locks.
TEST_F(FboFinish, ABatchThatFailsAfterStockingTheBoxesLeavesNoTrace)
{
    // Replaces the fixture's simple routine with the one the program registers, since that is the
    // one whose choice of connection is tested. TearDown clears this one too.
    registerFoodBoxStock(test::programContext());
    // The order is already completed but has no boxes in stock yet, so the recompute has 40 to
    // add.
    const long id = fbo(QStringLiteral("90001"), box, 40, 0, QStringLiteral("6-Completed"));
    // Set on the program's own connection: should it wait for a lock held by the batch, it fails
    // after three seconds. Without the limit the test would hang, because the batch is ended by
    // this same thread.
    data->connection().execute(QStringLiteral("SET lock_timeout = '3s'"));
    ScriptedDialogs quiet;
    const std::unique_ptr<clsDataServer> worker = data->openWorker(quiet);
    const QString stocked =
        QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblFoodBoxInv WHERE FBOID = $1");
    {
        Transaction batch(worker->connection());
        long key = id;
        EXPECT_NO_THROW(worker->Update_Sum_FBO(key));
        // The same query is asked twice, first through the worker and then through the program's
        // connection. 40 and 0 together prove that the boxes were written inside the open
        // transaction and not over the other connection.
        EXPECT_EQ(worker->connection().query(stocked, {qint64(id)}).Fields(0).toLong(), 40)
            << "the boxes are in the batch's own transaction";
        EXPECT_EQ(count(stocked, {id}), 0) << "and nowhere else before it commits";
        batch.rollback(); // a later step of the batch failed
    }
    EXPECT_EQ(count(stocked, {id}), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT OrderQuantity || ':' || ShippedQuantity FROM tblFBO "
                                  "WHERE FBOID = %1")
                       .arg(id)),
              QStringLiteral("40:0"));
    // The worker has its own dialogs, so a message raised during the batch would be found here and
    // not in the fixture's list.
    EXPECT_TRUE(quiet.texts().isEmpty()) << quiet.texts().join(QLatin1Char('|')).toStdString();

    // The same batch committed keeps them, once.
    {
        Transaction batch(worker->connection());
        long key = id;
        worker->Update_Sum_FBO(key);
        batch.commit();
    }
    // 40 and not 80: the batch that was rolled back must not add to the one that was committed.
    EXPECT_EQ(count(stocked, {id}), 40);
}

TEST_F(FboFinish, CompletingFoodBoxesWithBarCodesMakesTaggedPallets)
{
    // With this setting completed goods are put on numbered pallets that get a printed tag. The
    // tests that expect pallet numbers switch it on.
    rows.settings(false, true);
    const long id = fbo(QStringLiteral("90000"), box, 100, 0, QStringLiteral("5-Transformed"));
    auto f = form(id);
    // No TI-HI: nothing written, the step may run again.
    for (const char *tiHi : {"QtyPerPallet = 0, HIValue = 5", "QtyPerPallet = 8, HIValue = NULL"}) {
        // For food boxes both a zero and a NULL factor are refused, one in each case. A finished
        // good differs: there NULL is accepted, as AnEmptyTIOrHIPutsEveryBoxOnOnePallet shows.
        SCOPED_TRACE(tiHi);
        exec(QStringLiteral("UPDATE tblProduct SET ") + QLatin1String(tiHi)
                 + QStringLiteral(" WHERE ProductID = $1"),
             {box});
        dialogs.clear();
        const QString before = state();
        f->cmdAction_Click(kComplete);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("The TI/HI for this product cannot be zero")});
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(f->header().cmdEnabled[kComplete]);
    }
    exec(QStringLiteral("UPDATE tblProduct SET QtyPerPallet = 8, HIValue = 5 WHERE ProductID = "
                        "$1"),
         {box});
    dialogs.clear();
    f->cmdAction_Click(kComplete);
    EXPECT_EQ(dialogs.texts(), QStringList());
    // A full pallet holds 8 x 5 = 40 boxes, so 100 boxes make two full pallets and one of 20.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(PalletID || ':' || Quantity, ',' ORDER BY "
                                  "PalletID) FROM tblFoodBoxInv")),
              QStringLiteral("100001:40,100002:40,100003:20"));
    // For these pallets the LogID column holds the key of the food-box order, not that of a
    // receipt.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblPallet WHERE LogID = $1 AND "
                                   "Printed = 1"),
                    {id}),
              3);
    // All three tags go out in one job. ^XZ ends a label in ZPL, so counting it counts the tags.
    EXPECT_EQ(printer.jobs(), 1);
    EXPECT_EQ(printer.printout().count(QLatin1String("^XZ")), 3);
    for (const char *pallet : {"100001", "100002", "100003"})
        EXPECT_TRUE(printer.printout().contains(QLatin1String(pallet))) << pallet;
}

// A box product outside the food-box category: a finished good placed on a receipt.
class FinishedGood : public FboFinish
{
protected:
    // Builds an order ready to complete: 100 kits of 2 beans need 200, tied as two stock rows of
    // 150 and 50 so that the sweep has more than one row to take. Both products need a line on R1,
    // the kit so that the receipt is offered and the beans so that they can be taken out.
    void SetUp() override
    {
        FboFinish::SetUp();
        kit = product(QStringLiteral("KIT"), dryCat, QStringLiteral("UnitWeight = 3"));
        const long kitLine = line(kit, QStringLiteral("Beans"), 2);
        choice(kitLine, beans);
        onReceipt(kit, dryCat);
        onReceipt(beans, dryCat);
        id = fbo(QStringLiteral("90000"), kit, 100, 0, QStringLiteral("5-Transformed"));
        det = orderLine(id, kitLine, 200);
        first = placed(beans, 150, 2, det);
        second = placed(beans, 50, 2, det);
        recompute(id);
    }
    // Counts kits on all receipts, so a kit placed on the wrong one is noticed too.
    long kitOnHand()
    {
        return long(count(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblLogDetDet "
                                         "WHERE ProductID = $1"),
                          {kit}));
    }
    // Keys of the product, the order, its line and the two stock rows, in the order they are
    // created.
    long kit = 0, id = 0, det = 0, first = 0, second = 0;
};

TEST_F(FinishedGood, AnswersThatEndTheStepChangeNothing)
{
    // A zero TI is refused once a valid receipt is given, so the third case gets past the question
    // and stops at the next check.
    exec(QStringLiteral("UPDATE tblProduct SET QtyPerPallet = 0, HIValue = 5 WHERE "
                        "ProductID = $1"),
         {kit});
    rows.settings(false, true);
    // Three ways to stop after the question: no answer, a receipt that does not have the product,
    // and a good receipt with an unusable TI-HI.
    const struct
    {
        const char *answer;
        const char *message; // nullptr: none
    } cases[] = {
        {"", nullptr},
        {"R9", "The food box product is not on this receipt!\n\n"},
        {"R1", "A TI-HI must be entered for this finished good."},
    };
    // One form serves all three cases. This works because each refusal leaves the step enabled and
    // the data unchanged.
    auto f = form(id);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        dialogs.clear();
        const QString before = state();
        dialogs.queueInput(QLatin1String(c.answer));
        f->cmdAction_Click(kComplete);
        QStringList expected{kAsk};
        // A message ending in a newline is the one that is followed by the set-up advice; the
        // TI-HI message stands alone.
        if (c.message)
            expected << QString::fromUtf8(c.message)
                            + (QByteArray(c.message).endsWith("\n") ? kSetUp : QString());
        EXPECT_EQ(dialogs.texts(), expected);
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(f->header().cmdEnabled[kComplete]);
    }
    // With the box product on no receipt of the warehouse nothing is asked: the clerk is told
    // what to set up, and nothing changes.
    exec(QStringLiteral("DELETE FROM tblLogDetDet WHERE ProductID = $1"), {kit});
    exec(QStringLiteral("DELETE FROM tblLogDet WHERE ProductID = $1"), {kit});
    dialogs.clear();
    const QString before = state();
    f->cmdAction_Click(kComplete);
    // The question is absent from the list: the step stops before asking when it has no receipt to
    // offer.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("No receipt of this warehouse has the food box product "
                                         "as a line.\n\n")
                          + kSetUp});
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(f->header().cmdEnabled[kComplete]);
}

TEST_F(FinishedGood, CompleteReceivesTheGoodsOnPalletsAndSweepsTheComponents)
{
    rows.settings(false, true);
    exec(QStringLiteral("UPDATE tblProduct SET QtyPerPallet = 8, HIValue = 5 WHERE "
                        "ProductID = $1"),
         {kit});
    exec(QStringLiteral("UPDATE tblFBO SET SumWeight = 300 WHERE FBOID = $1"), {id});
    auto f = form(id);
    // Typed in lower case on purpose: the receipt is found whatever the case of the answer.
    dialogs.queueInput(QStringLiteral("r1"));
    f->cmdAction_Click(kComplete);
    EXPECT_EQ(dialogs.texts(), (QStringList{kAsk, QStringLiteral("Food Box Order Completed!")}));
    // The 100 kits are split as 40, 40 and 20, and each pallet's row must lie on R1.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(PalletID || ':' || Quantity || ':' || "
                                  "LogID, ',' ORDER BY PalletID) FROM tblLogDetDet WHERE "
                                  "ProductID = $1"),
                   {kit}),
              QStringLiteral("100001:40:%1,100002:40:%1,100003:20:%1").arg(receipt));
    EXPECT_EQ(stockOf(beans), QString());
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws(':', OrderQuantity, ShippedQuantity, Status) "
                                  "FROM tblFBO WHERE FBOID = $1"),
                   {id}),
              QStringLiteral("100:100:6-Completed"));
    // The two swept rows, 150 + 50, are booked on the line as shipped, and the order's own shipped
    // quantity equals the 100 kits.
    EXPECT_EQ(
        count(QStringLiteral("SELECT ShippedQuantity FROM tblFBODet WHERE FBODetID = $1"), {det}),
        200);
    EXPECT_FALSE(f->header().cmdEnabled[kComplete]);
    // Here each pallet is a job of its own, while the food-box path prints its tags in one.
    EXPECT_EQ(printer.jobs(), 3);

    // Run again (from a form opened before): nothing more is placed.
    dialogs.clear();
    const QString before = state();
    dialogs.queueInput(QStringLiteral("R1"));
    // The step is disabled after completion, so it is enabled by hand to stand for a form that was
    // loaded while the order was still open. What stops the second run must therefore be the
    // stored order and not the button.
    f->setCommandEnabled(kComplete, true);
    f->cmdAction_Click(kComplete);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(kitOnHand(), 100);
}

TEST_F(FinishedGood, AnEmptyTIOrHIPutsEveryBoxOnOnePallet)
{
    rows.settings(false, true);
    // NULL means that no pallet size was entered, so the 100 kits are not divided. A zero in the
    // same column is refused instead, as AnswersThatEndTheStepChangeNothing checks.
    exec(QStringLiteral("UPDATE tblProduct SET QtyPerPallet = NULL, HIValue = 5 WHERE "
                        "ProductID = $1"),
         {kit});
    auto f = form(id);
    dialogs.queueInput(QStringLiteral("R1"));
    f->cmdAction_Click(kComplete);
    EXPECT_EQ(dialogs.texts(), (QStringList{kAsk, QStringLiteral("Food Box Order Completed!")}));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(PalletID || ':' || Quantity, ',') FROM "
                                  "tblLogDetDet WHERE ProductID = $1"),
                   {kit}),
              QStringLiteral("100001:100"));
    EXPECT_EQ(printer.jobs(), 1);
}

TEST_F(FinishedGood, ASweepFailingOnItsSecondRowChangesNothing)
{
    // The second row cannot be taken out: its receipt has no line of the product.
    const long r2 = rows.receipt(warehouse, QStringLiteral("R2"), QStringLiteral("Receipt"),
                                 rows.donor(QStringLiteral("D2")));
    // Moves the row of 50 beans to R2, which has no line for them. The row of 150 stays on R1 and
    // can be swept, so the failure comes after work has been done that must be undone.
    exec(QStringLiteral("UPDATE tblLogDetDet SET LogID = $2 WHERE LogDetDetID = $1"), {second, r2});
    auto f = form(id);
    const QString before = state();
    dialogs.queueInput(QStringLiteral("R1"));
    f->cmdAction_Click(kComplete);
    // The question and then the error, with no completion message.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts().last().contains(QLatin1String("inventory")))
        << dialogs.texts().last().toStdString();
    // The kits placed and the first row swept are both taken back, and the form still shows the
    // old status, so the step can be run again.
    EXPECT_EQ(state(), before);
    EXPECT_EQ(kitOnHand(), 0);
    EXPECT_EQ(f->header().txtFields[kStatus], QStringLiteral("5-Transformed"));
    EXPECT_TRUE(f->header().cmdEnabled[kComplete]);
}

// Two clerks complete two orders of the same finished good at once: both are placed and swept
// whole, one after the other.
TEST_F(FinishedGood, TwoClerksCompletingAtOnce)
{
    const long other = fbo(QStringLiteral("90001"), kit, 100, 0, QStringLiteral("5-Transformed"));
    // The line of bill of materials is read back from the first order's line, because SetUp keeps
    // no field for it.
    const long otherDet = orderLine(other,
                                    long(count(QStringLiteral("SELECT BOMDetID FROM "
                                                              "tblFBODet WHERE FBODetID = "
                                                              "$1"),
                                               {det})),
                                    200);
    placed(beans, 200, 2, otherDet);
    recompute(other);

    // One clerk's workplace: each has its own data server, and so its own connection, and its own
    // scripted dialogs. Shared ones would mix the two threads' transactions and answers.
    struct Station
    {
        QString user;
        long order = 0;
        std::unique_ptr<clsDataServer> data = std::make_unique<clsDataServer>();
        ScriptedDialogs dialogs{};
    };
    // Declared before the forms, which are therefore destroyed first, while the data servers and
    // dialogs they point to still exist.
    Station stations[2];
    stations[0].user = QStringLiteral("ann");
    stations[0].order = id;
    stations[1].user = QStringLiteral("bob");
    stations[1].order = other;
    for (Station &s : stations) {
        ASSERT_TRUE(s.data->OpenCon_Data());
        s.data->setDialogs(&s.dialogs);
        s.dialogs.queueInput(QStringLiteral("R1"));
    }
    // Opened one after the other (the sign-in's system connection is shared); completed at
    // once.
    std::vector<std::unique_ptr<FBOLogic>> forms;
    for (Station &s : stations) {
        // Starts from the fixture's services and exchanges the data server and dialogs for the
        // station's own.
        FBOLogic::Services services = fboServices(s.user);
        services.common.data = s.data.get();
        services.common.dialogs = &s.dialogs;
        services.common.pointer = nullptr;
        forms.push_back(std::make_unique<FBOLogic>(services));
        forms.back()->Form_Load();
        ASSERT_TRUE(forms.back()->open(Variant(s.order)));
    }
    // A simple barrier: each thread adds itself and spins until both have arrived, so that the two
    // clicks start as close together as possible and really compete.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (auto &form : forms)
        threads.emplace_back([&] {
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            form->cmdAction_Click(kComplete);
        });
    // Both threads must have ended before the dialogs and tables are read. The threads also hold
    // references to the forms and the counter, which must outlive them.
    for (auto &t : threads)
        t.join();
    for (const Station &s : stations)
        EXPECT_EQ(s.dialogs.texts(),
                  (QStringList{kAsk, QStringLiteral("Food Box Order Completed!")}))
            << s.user.toStdString();
    // 100 kits from each order. A lost update would leave fewer, and beans left over would mean
    // that one sweep was incomplete.
    EXPECT_EQ(kitOnHand(), 200);
    EXPECT_EQ(stockOf(beans), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFBO WHERE Status = '6-Completed'")), 2);
}

} // namespace
} // namespace quiv::test
