// The food-box order's delete and its steps Build, Analyze, Commit and Pick List against the
// real schema, with scripted answers and a recorded report runner.
#include "dataserver/PgConnection.h"
#include "desk/common/RecordCommands.h"
#include "desk/orders/foodbox/frmFBO.h"
#include "grid/BandTreeModel.h"
#include "reports/ReportComponent.h"
#include "tests/desk/common/PublishedTables.h"
#include "tests/desk/orders/foodbox/FoodBoxFixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

namespace quiv::test {
namespace {

using namespace desk::orders::foodbox;

const QString kShort = QStringLiteral("There is not enough product to complete this Food Box "
                                      "order. Run the Analyze report and make corrections!");

// Starts each test with a receipt of beans but nothing yet placed in the warehouse. Commit draws
// on placements, so a test decides with freeBeans how much there is to tie.
class FboWorkflow : public FoodBoxDb
{
protected:
    void SetUp() override
    {
        // Has to come first: the warehouse, product and category ids used below are set up by the
        // base fixture.
        FoodBoxDb::SetUp();
        location = rows.location(warehouse, QStringLiteral("B1"));
        receipt = rows.receipt(warehouse, QStringLiteral("R1"));
        StockRows::Line l;
        l.logID = receipt;
        l.productID = beans;
        l.categoryID = dryCat;
        // Larger than the placements any test here adds, so the receipt covers them all.
        l.requested = l.received = 100;
        rows.line(l);
    }
    // Free beans on the receipt.
    long freeBeans(int quantity, long fboLine = 0, long orderDetID = 0)
    {
        // With both ids left at 0 the beans are free. An order line's id ties them to that line,
        // and an agency order line's id as well marks them as gone with shipped boxes.
        StockRows::Placement p;
        p.logID = receipt;
        p.productID = beans;
        p.categoryID = dryCat;
        p.warehouseID = warehouse;
        p.locationID = location;
        p.quantity = quantity;
        // The weight of one unit: the pick list further down shows 60 beside a quantity of 30.
        p.weight = 2;
        p.fboDetID = fboLine;
        p.orderDetID = orderDetID;
        return rows.placement(p);
    }
    std::unique_ptr<FBOLogic> form(long id)
    {
        auto f = opened(Variant(id));
        // Drops whatever opening the order said, so a test can compare the whole list of messages
        // with those of its own step.
        dialogs.clear();
        return f;
    }
    QString status(long id)
    {
        return dataValue(QStringLiteral("SELECT Status FROM tblFBO WHERE FBOID = $1"), {id})
            .toString();
    }
    // Reaches the stock through the order's lines, so rows with an FBODetID of 0 belong to no
    // order. Beans that left with shipped boxes still count, as they keep their line. With nothing
    // tied the sum is NULL, which becomes 0.
    qint64 tiedTo(long id)
    {
        return count(QStringLiteral("SELECT COALESCE(SUM(d.Quantity), 0) FROM tblLogDetDet d "
                                    "JOIN tblFBODet l ON l.FBODetID = d.FBODetID "
                                    "WHERE l.FBOID = $1"),
                     {id});
    }
    // Gives the lines in the order they were made, such as "Beans:20,Rice:30". A missing quantity
    // shows as ~, because joining a NULL would make string_agg drop the whole line unnoticed.
    QString lines(long id)
    {
        return dataValue(QStringLiteral("SELECT string_agg(b.Description || ':' || "
                                        "COALESCE(d.RequiredQuantity::text, '~'), ',' ORDER BY "
                                        "d.FBODetID) FROM tblFBODet d JOIN tblBOMDet b ON "
                                        "b.BOMDetID = d.BOMDetID WHERE d.FBOID = $1"),
                         {id})
            .toString();
    }
    // Every row a delete or a cut-back may change.
    QString state()
    {
        // Each part falls back to an empty text, since one NULL would turn the whole result into
        // NULL, and two such results would compare equal whatever had changed. The locks are
        // counted too, so a snapshot must be taken after the form has opened its order.
        return dataValue(QStringLiteral(
                             "SELECT (SELECT COALESCE(string_agg(concat_ws(':', FBOID, "
                             "OrderQuantity, ShippedQuantity, Status), ',' ORDER BY FBOID), '') "
                             "FROM tblFBO) || '|' || (SELECT COALESCE(string_agg(concat_ws(':', "
                             "FBODetID, AllocatedQuantity), ',' ORDER BY FBODetID), '') FROM "
                             "tblFBODet) || '|' || (SELECT COALESCE(string_agg(concat_ws(':', "
                             "LogDetDetID, Quantity, FBODetID, OrderDetID), ',' ORDER BY "
                             "LogDetDetID), '') FROM tblLogDetDet) || '|' || (SELECT "
                             "COALESCE(string_agg(concat_ws(':', FoodBoxInvID, Quantity, "
                             "OrderDetID), ',' ORDER BY FoodBoxInvID), '') FROM tblFoodBoxInv) "
                             "|| '|' || (SELECT count(*) FROM tblRecordLocks)"))
            .toString();
    }
    long location = 0, receipt = 0;
};

// Build multiplies each bill line by the boxes ordered and moves the status on. Here 10 boxes take
// 2 beans, 3 rice and 0 cards each, giving 20, 30 and 0; a line that needs nothing is still
// written.
TEST_F(FboWorkflow, BuildMakesTheLinesOnce)
{
    line(box, QStringLiteral("Rice"), 3);
    line(box, QStringLiteral("Card"), 0);
    const long id = fbo(QStringLiteral("90000"), box, 10);
    auto f = form(id);
    // The window shows the new status before the message is read.
    QStringList shownBeforeMessage;
    // Notes, each time the form asks to be redrawn, how many messages have been given and which
    // status is shown. "0:2-Built" means the new status was on screen before any message held the
    // user up.
    f->setShowNow([&] {
        shownBeforeMessage << QString::number(dialogs.texts().size()) + QLatin1Char(':')
                                  + f->header().txtFields[kStatus];
    });
    // False means that the form stays open; a delete that succeeds returns true to close it.
    EXPECT_FALSE(f->cmdAction_Click(kBuild));
    EXPECT_EQ(shownBeforeMessage, QStringList{QStringLiteral("0:2-Built")});
    EXPECT_EQ(lines(id), QStringLiteral("Beans:20,Rice:30,Card:0"));
    EXPECT_EQ(status(id), QStringLiteral("2-Built"));
    EXPECT_EQ(f->header().txtFields[kStatus], QStringLiteral("2-Built"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Build of Food Box Order Complete!")});
    EXPECT_FALSE(f->header().cmdEnabled[kBuild]);
    EXPECT_FALSE(f->header().cmbEnabled[kFoodBox]);
    EXPECT_FALSE(f->header().txtEnabled[kQuantity]);
    EXPECT_EQ(f->lines().rowCount(), 3);

    // Again: no line added, the status stays; a later status is never set back.
    f->cmdAction_Click(kBuild);
    EXPECT_EQ(lines(id), QStringLiteral("Beans:20,Rice:30,Card:0"));
    // Written behind the form, which still shows "2-Built", so Build must go by the stored status
    // and not by its own copy.
    exec(QStringLiteral("UPDATE tblFBO SET Status = '3-Committed'"));
    f->cmdAction_Click(kBuild);
    EXPECT_EQ(status(id), QStringLiteral("3-Committed"));

    // A box product without bill lines: built without lines, and Commit refuses.
    const long bare = fbo(QStringLiteral("90001"), box, 4);
    auto g = form(bare);
    // Empties the bill after the order has been opened, so that Build is the first to find no
    // lines.
    exec(QStringLiteral("DELETE FROM tblBOMDet"));
    g->cmdAction_Click(kBuild);
    EXPECT_EQ(status(bare), QStringLiteral("2-Built"));
    EXPECT_EQ(lines(bare), QString());
    dialogs.clear();
    // The guard lets Commit through because the status is "2-Built". The refusal comes from Commit
    // itself, which finds no lines to tie stock to.
    g->cmdAction_Click(kCommit);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "The Food Box Order has not been built. Build it first!")});
    EXPECT_EQ(status(bare), QStringLiteral("2-Built"));

    // Nothing entered since New FBO: nothing to build from.
    auto fresh = opened(Variant(FBOLogic::kNewVerb));
    dialogs.clear();
    // SaveFBO alone would accept an untouched new order as nothing to write, so Build has to
    // notice for itself that there is no product.
    fresh->cmdAction_Click(kBuild);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("You must select Product")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFBO")), 2);
}

// Tying the stock and moving the status must succeed or fail as one: stock tied to an order that
// still reads "2-Built", or a committed order without its stock, would mislead the later steps.
TEST_F(FboWorkflow, CommitTiesTheStockAndWritesTheStatusTogether)
{
    // Ten boxes need 20 beans, so the first order takes 20 of these and leaves 5, too few for the
    // second, which needs 20 as well.
    freeBeans(25);
    const long id = fbo(QStringLiteral("90000"), box, 10);
    auto f = form(id);
    PublishedTables told;
    f->cmdAction_Click(kBuild);
    // Compared exactly: Build writes the order and its lines and must not make the lists of other
    // tables reload.
    EXPECT_EQ(told.take(), (QSet<QString>{QStringLiteral("tblfbo"), QStringLiteral("tblfbodet")}));
    dialogs.clear();
    f->cmdAction_Click(kCommit); // Analyze may be skipped
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Commit Complete!")});
    // The open lists of food-box orders and of stock read their rows again.
    EXPECT_TRUE(told.take().contains(
        QSet<QString>{QStringLiteral("tblfbo"), QStringLiteral("tbllogdetdet")}));
    EXPECT_EQ(status(id), QStringLiteral("3-Committed"));
    EXPECT_EQ(f->header().txtFields[kStatus], QStringLiteral("3-Committed"));
    EXPECT_EQ(tiedTo(id), 20);
    EXPECT_FALSE(f->header().cmdEnabled[kAnalyze]);
    EXPECT_FALSE(f->header().cmdEnabled[kCommit]);
    EXPECT_FALSE(f->header().cmbEnabled[kWarehouse]);
    // The quantity allocated on the order line must agree with the stock rows counted by tiedTo.
    EXPECT_EQ(
        count(QStringLiteral("SELECT AllocatedQuantity FROM tblFBODet WHERE FBOID = $1"), {id}),
        20);

    // Too little left (5 beans, no bulk): the shortage, nothing tied, still "2-Built".
    const long second = fbo(QStringLiteral("90001"), box, 10);
    auto g = form(second);
    g->cmdAction_Click(kBuild);
    dialogs.clear();
    g->cmdAction_Click(kCommit);
    EXPECT_EQ(dialogs.texts(), QStringList{kShort});
    EXPECT_EQ(dialogs.shown().value(0).icon, Dialogs::Icon::Critical);
    // Taking the list empties it, so what is read after the next refused Commit was announced by
    // that Commit alone.
    told.take(); // the second order's build
    g->cmdAction_Click(kCommit);
    EXPECT_TRUE(told.take().isEmpty()) << "a refused commit changed nothing";
    EXPECT_EQ(status(second), QStringLiteral("2-Built"));
    EXPECT_EQ(tiedTo(second), 0);
    EXPECT_TRUE(g->header().cmdEnabled[kCommit]);

    // The order moved on at another workstation meanwhile: the stock goes back with it.
    freeBeans(20);
    // The trailing blank makes the stored status differ from the "2-Built" the form has loaded.
    // The step guard still passes, and the difference comes to light only when the order is
    // written.
    exec(QStringLiteral("UPDATE tblFBO SET Status = '2-Built ' WHERE FBOID = $1"), {second});
    dialogs.clear();
    g->cmdAction_Click(kCommit);
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().value(0).startsWith(QLatin1String("This Food Box Order was "
                                                                  "changed")));
    // Zero, although there was enough to tie: what Commit had taken was given back together with
    // the refused status.
    EXPECT_EQ(tiedTo(second), 0);
    EXPECT_EQ(status(second), QStringLiteral("2-Built "));
}

// A recorder takes the place of the report program, so the test sees the file and selection
// formula asked for and decides whether the report succeeds. Only a Pick List that ran may move
// the order on to "4-Printed".
TEST_F(FboWorkflow, ReportsSelectTheOrderAndPickListMarksItPrinted)
{
    // The apostrophe in the reference would end the text in the formula early, so it must arrive
    // doubled there.
    const long id = fbo(QStringLiteral("O'BRIEN"), box, 10);
    QStringList ran;
    bool runs = true;
    auto services = fboServices();
    // Refers to the two variables above, which therefore have to outlive the form; they are
    // declared before it and so are destroyed after it.
    services.runReport = [&](const QString &file, const QString &formula) {
        ran << file + QLatin1Char('|') + formula;
        return runs;
    };
    // Built by hand instead of through opened(), because the form needs the changed services.
    auto f = std::make_unique<FBOLogic>(services);
    f->Form_Load();
    ASSERT_TRUE(f->open(Variant(id)));
    const QString formula = QStringLiteral("{tblFBO.FBOrderRef} = 'O''BRIEN'");

    // Not built: refused by the guard.
    f->cmdAction_Click(kAnalyze);
    EXPECT_TRUE(ran.isEmpty());

    struct Case
    {
        const char *before;
        bool reportRuns;
        const char *after;
    };
    // A report that fails leaves "3-Committed". Printing again at a later status must not set the
    // order back to "4-Printed".
    const Case cases[] = {
        {"3-Committed", false, "3-Committed"}, {"3-Committed", true, "4-Printed"},
        {"4-Printed", true, "4-Printed"},      {"5-Transformed", true, "5-Transformed"},
        {"6-Completed", true, "6-Completed"},
    };
    for (const Case &c : cases) {
        exec(QStringLiteral("UPDATE tblFBO SET Status = $1"), {QString::fromLatin1(c.before)});
        // The form still holds the status of the case before; Undo loads the one just written.
        f->cmdAction_Click(desk::common::kUnDo);
        ran.clear();
        runs = c.reportRuns;
        f->cmdAction_Click(kPickList);
        EXPECT_EQ(ran, QStringList{QStringLiteral("rptFBOPickList.rpt|") + formula}) << c.before;
        EXPECT_EQ(status(id), QLatin1String(c.after)) << c.before << c.reportRuns;
        // The status shown must follow the stored one, or the controls and the step guard would go
        // by an old value.
        EXPECT_EQ(f->header().txtFields[kStatus], QLatin1String(c.after))
            << c.before << c.reportRuns;
    }
    exec(QStringLiteral("UPDATE tblFBO SET Status = '2-Built'"));
    f->cmdAction_Click(desk::common::kUnDo);
    ran.clear();
    f->cmdAction_Click(kAnalyze);
    EXPECT_EQ(ran, QStringList{QStringLiteral("rptFBOAnalyze.rpt|") + formula});
    // The analysis only reads: the status is the same afterwards, which is why Commit does not
    // insist on it.
    EXPECT_EQ(status(id), QStringLiteral("2-Built"));
}

// Runs the real report files against the database and reads their output, so a renamed column or a
// wrong join shows up here, where the recorded runner would not notice.
TEST_F(FboWorkflow, TheReportDefinitionsRead)
{
    // Lets the Rice line be filled with beans. Ten boxes then need 20 beans for one line and 30
    // for the other, so 50 of the 60 are tied and 10 stay free.
    choice(line(box, QStringLiteral("Rice"), 3), beans);
    freeBeans(60);
    const long id = fbo(QStringLiteral("90000"), box, 10);
    auto f = form(id);
    f->cmdAction_Click(kBuild);
    f->cmdAction_Click(kCommit);
    ASSERT_EQ(tiedTo(id), 50);
    // A second order that the selection formula must keep out of the report.
    fbo(QStringLiteral("90001"), box, 1);

    QTemporaryDir dir;
    // Exports one report for order 90000 as a CSV file in the temporary folder and returns its
    // text. The folder and its files are removed when the test ends.
    const auto run = [&](const QString &file) {
        reports::ReportComponent report;
        report.connection = db.dataConnect();
        report.reportsFolder = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
        report.reportFile = file;
        report.outputMode = QStringLiteral("Export");
        report.exportFile = dir.path() + QLatin1Char('/') + file + QStringLiteral(".csv");
        report.selectionFormula = QStringLiteral("{tblFBO.FBOrderRef} = '90000'");
        report.run();
        QFile csv(report.exportFile);
        // An EXPECT, because ASSERT returns without a value and cannot be used in a lambda that
        // returns text. A file that is missing gives an empty text, and the checks on it fail as
        // well.
        EXPECT_TRUE(csv.open(QIODevice::ReadOnly)) << file.toStdString();
        return QString::fromUtf8(csv.readAll());
    };
    // The analysis: each line's need against what is tied and what is still free.
    const QString analysis = run(QStringLiteral("rptFBOAnalyze.rpt"));
    // For Beans: 2 to a box, 20 needed, 20 tied and 10 still free. Rice shows the same 10 free
    // because both lines draw on beans.
    EXPECT_TRUE(analysis.contains(QLatin1String("Beans,2,20,20,10,0,0"))) << analysis.toStdString();
    EXPECT_TRUE(analysis.contains(QLatin1String("Rice,3,30,30,10,0,0"))) << analysis.toStdString();
    EXPECT_FALSE(analysis.contains(QLatin1String("90001"))) << analysis.toStdString();
    // The pick list: the committed rows by location, a row on no pallet with a blank pallet,
    // each quantity in its product's unit beside its weight.
    exec(QStringLiteral("INSERT INTO tblUnitMeasure (UnitMeasureRef, UnitMeasureName) VALUES "
                        "('CS', 'Case')"));
    // Gives beans a unit only now, so that the pick list has a name to print beside the quantity.
    exec(QStringLiteral("UPDATE tblProduct SET UnitMeasureID = (SELECT UnitMeasureID FROM "
                        "tblUnitMeasure WHERE UnitMeasureRef = 'CS') WHERE ProductID = $1"),
         {beans});
    const QString picks = run(QStringLiteral("rptFBOPickList.rpt"));
    // The gap after B1 is the blank pallet. The beans are listed under Rice, the bill line they
    // stand in for, and 30 units at a weight of 2 make 60.
    EXPECT_TRUE(picks.contains(QLatin1String("B1,,BEANS,beans product,Rice,R1,Case,30,60")))
        << picks.toStdString();
}

// What Delete does depends on how much was shipped: with nothing shipped the order goes, with a
// part shipped it is cut back to the boxes that went, and with everything shipped it is refused.
// Components of boxes that did not ship become free stock again.
TEST_F(FboWorkflow, DeleteRemovesOrCutsBack)
{
    const long order = rows.order(rows.agency(), warehouse);
    const long orderLine = rows.orderLine(order, box, foodBoxCat, 4);

    // A completed order of 10 boxes (2 beans each) with 4 shipped: 8 beans went with the boxes,
    // 12 are still tied; 6 boxes are free, 4 on the agency order.
    const auto shippedOrder = [&](const QString &ref, int ordered, int shipped) {
        const long id = fbo(ref, box, ordered, shipped, QStringLiteral("6-Completed"));
        const long det = long(insert(QStringLiteral("INSERT INTO tblFBODet (FBOID, BOMDetID, "
                                                    "RequiredQuantity) VALUES ($1, $2, $3) "
                                                    "RETURNING FBODetID"),
                                     {id, beansLine, ordered * 2}));
        freeBeans(shipped * 2, det, orderLine);
        // A fully shipped order has no beans left over, so no second placement is made.
        if (ordered > shipped)
            freeBeans((ordered - shipped) * 2, det);
        // Writes the boxes as up to two rows, the free ones with an OrderDetID of 0 and the
        // shipped ones on the agency order's line; the condition leaves out a row that would hold
        // no boxes.
        exec(QStringLiteral("INSERT INTO tblFoodBoxInv (FBOID, Quantity, LocationID, OrderDetID) "
                            "SELECT $1, q, $3, o FROM (VALUES ($2::integer, 0), ($4::integer, "
                            "$5::integer)) v(q, o) "
                            "WHERE q > 0"),
             {id, ordered - shipped, location, shipped, orderLine});
        return id;
    };

    // Never saved: the form closes and nothing is deleted.
    const long other = fbo(QStringLiteral("80000"), box, 1);
    auto fresh = opened(Variant(FBOLogic::kNewVerb));
    fresh->setFoodBox(box);
    // True tells the window to close. There is no stored row to delete and no question to answer.
    EXPECT_TRUE(fresh->cmdAction_Click(desk::common::kDelete));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFBO")), 1);

    // Cut back, answered No, then Yes.
    const long part = shippedOrder(QStringLiteral("90000"), 10, 4);
    auto f = form(part);
    // Taken with the order already open, so its lock is part of the snapshot and has to survive a
    // delete that is refused.
    const QString before = state();
    dialogs.queueNo();
    EXPECT_FALSE(f->cmdAction_Click(desk::common::kDelete));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("There are shipments against this Food Box Order. Do you "
                                         "want to put the products back to stock for the "
                                         "remaining boxes?")});
    EXPECT_EQ(state(), before);

    // A failure part way changes nothing.
    exec(QStringLiteral("CREATE FUNCTION fail() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                        "RAISE EXCEPTION 'killed'; END $f$; CREATE TRIGGER fail BEFORE UPDATE ON "
                        "tblFBO FOR EACH ROW EXECUTE FUNCTION fail()"));
    dialogs.clear();
    dialogs.queueYes();
    EXPECT_FALSE(f->cmdAction_Click(desk::common::kDelete));
    EXPECT_EQ(state(), before);
    // The question and then the error, with the database's own text in it.
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts().value(1).contains(QLatin1String("killed")));
    // The order is now deleted for real through the same form, which the failure must have left
    // usable.
    exec(QStringLiteral("DROP TRIGGER fail ON tblFBO"));

    dialogs.queueYes();
    EXPECT_TRUE(f->cmdAction_Click(desk::common::kDelete));
    // The order shrinks from 10 boxes to the 4 that were shipped, so nothing is left open on it.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT concat_ws('|', OrderQuantity, ShippedQuantity) "
                                       "FROM tblFBO WHERE FBOID = $1"),
                        {part})
                  .toString(),
              QStringLiteral("4|4"));
    EXPECT_EQ(count(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblFoodBoxInv WHERE "
                                   "FBOID = $1 AND OrderDetID = 0"),
                    {part}),
              0);
    EXPECT_EQ(
        count(QStringLiteral("SELECT SUM(Quantity) FROM tblFoodBoxInv WHERE FBOID = $1"), {part}),
        4);
    EXPECT_EQ(tiedTo(part), 8); // only what went with the boxes
    // The 6 boxes that never shipped held 2 beans each: 12 go back to free stock.
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE FBODetID = 0")),
              12);
    // A successful delete closes the form without Form_Unload being called here, so it has to
    // release the lock itself.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);

    // Fully shipped: refused.
    const long all = shippedOrder(QStringLiteral("90001"), 5, 5);
    auto g = form(all);
    const QString full = state();
    // No answer is queued, because the refusal comes before any question is asked.
    EXPECT_FALSE(g->cmdAction_Click(desk::common::kDelete));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("This food box order is shipped complete. Cannot "
                                         "Delete!")});
    EXPECT_EQ(state(), full);

    // Nothing shipped: the order, its lines and free boxes go; its components are free again.
    const long none = shippedOrder(QStringLiteral("90002"), 3, 0);
    auto h = form(none);
    dialogs.queueYes();
    EXPECT_TRUE(h->cmdAction_Click(desk::common::kDelete));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Do you want to delete this Food Box Order?")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFBO WHERE FBOID = $1"), {none}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFBODet WHERE FBOID = $1"), {none}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFoodBoxInv WHERE FBOID = $1"), {none}),
              0);
    // The 12 freed by the cut-back above and 6 more from 3 boxes at 2 beans each.
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE FBODetID = 0")),
              12 + 6);
    // The order saved at the start is still there, so the deletes kept to their own order.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFBO WHERE FBOID = $1"), {other}), 1);
}

// Goes through the real window to check that its buttons reach the logic and that the widgets show
// the result. The amounts are those of the Commit test: 20 of 25 beans get tied.
TEST_F(FboWorkflow, TheFormsButtonsRunTheSteps)
{
    freeBeans(25);
    const long id = fbo(QStringLiteral("90000"), box, 10);
    frmFBO f(fboServices());
    desk::OpenRequest request;
    request.selected = Variant(id);
    ASSERT_TRUE(f.Pop_frmForm(request));
    f.show();
    f.cmdAction(kBuild)->click();
    EXPECT_FALSE(f.cmdAction(kBuild)->isEnabled());
    EXPECT_EQ(f.txtFields[kStatus]->text(), QStringLiteral("2-Built"));
    // click() does nothing on a disabled button, so this also depends on Commit being enabled
    // after Build.
    f.cmdAction(kCommit)->click();
    EXPECT_EQ(f.txtFields[kStatus]->text(), QStringLiteral("3-Committed"));
    EXPECT_FALSE(f.cmdAction(kCommit)->isEnabled());
    EXPECT_TRUE(f.cmdAction(kPickList)->isEnabled());
    EXPECT_EQ(tiedTo(id), 20);
}

} // namespace
} // namespace quiv::test
