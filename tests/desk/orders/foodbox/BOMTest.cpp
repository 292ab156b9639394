// The bill-of-materials form's logic against the real schema: the grid of lines and choices,
// its checks, and the commands that start, delete, copy and print a bill.
#include "dataserver/PgConnection.h"
#include "desk/orders/foodbox/BOMQueries.h"
#include "desk/orders/foodbox/FBOQueries.h"
#include "desk/orders/foodbox/frmBOM.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "reports/ReportComponent.h"
#include "tests/desk/common/PublishedTables.h"
#include "tests/desk/orders/foodbox/FoodBoxFixture.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace quiv::test {
namespace {

using desk::orders::foodbox::BOMLogic;
namespace BQ = desk::orders::foodbox::BOMQueries;

// Answers like ScriptedDialogs, but lets something happen while a question waits.
class InterruptedDialogs : public ScriptedDialogs
{
public:
    // Runs once, at the first yes/no question asked after it is set and before the queued answer
    // is given, so a test can change the database between a command's first check and the clerk's
    // reply.
    std::function<void()> meanwhile;
    bool askYesNoDefaultNo(const QString &text, const QString &title) override
    {
        // The callback is taken out of the member before it is called, so a later question does
        // not run it again, and neither would a question asked from inside the callback itself.
        if (meanwhile)
            std::exchange(meanwhile, nullptr)();
        return ScriptedDialogs::askYesNoDefaultNo(text, title);
    }
};

// The tests here lean on what the base fixture leaves in the database: BOX1 with a single line,
// Beans, of quantity 2, whose single choice is BEANS made from BULK. The counts expected below
// start from that one line and one choice.
class Bom : public FoodBoxDb
{
protected:
    qint64 lines(long parent)
    {
        return count(QStringLiteral("SELECT count(*) FROM tblBOMDet WHERE ParentProductID = $1"),
                     {parent});
    }
    qint64 choices(long parent)
    {
        // Choices are reached through their line, since the parent product is read from tblBOMDet.
        // A choice whose line is gone is therefore not counted here.
        return count(QStringLiteral("SELECT count(*) FROM tblBOMDetDet d JOIN tblBOMDet b ON "
                                    "b.BOMDetID = d.BOMDetID WHERE b.ParentProductID = $1"),
                     {parent});
    }
    // A bill as text, a row per choice (a line without any as one row), in line order.
    QStringList billOf(long parent)
    {
        QStringList out;
        // The keys of lines and choices are left out of the text, so a copied bill, whose rows
        // have new keys, can be compared with its source. concat_ws skips nulls without leaving a
        // gap; a blank quantity is written as '~' so that it keeps its place, as in "Rice|~|...",
        // and stays distinct from 0.
        Recordset r = db.data_db().query(
            QStringLiteral("SELECT concat_ws('|', b.Description, b.QuantityPer, b.Comment, "
                           "d.ProductID, d.ProductCatID, d.Priority, d.Comment, "
                           "d.MakeFromProductID, d.MakeFromProductCatID) FROM (SELECT "
                           "BOMDetID, Description, Comment, COALESCE(QuantityPer::text, '~') AS "
                           "QuantityPer FROM tblBOMDet WHERE ParentProductID = $1) b "
                           "LEFT JOIN tblBOMDetDet d ON d.BOMDetID = b.BOMDetID "
                           "ORDER BY b.BOMDetID, d.ProductID"),
            {parent});
        for (; !r.eof(); r.MoveNext())
            out.append(r.Fields(0).toString());
        return out;
    }
    // The form on the box's bill, shown and active as a clerk has it; null when it is not.
    std::unique_ptr<desk::orders::foodbox::frmBOM> shownBill()
    {
        auto form = std::make_unique<desk::orders::foodbox::frmBOM>(bomServices());
        // The window is shown and activated before the bill is loaded because the typing tests
        // send their keys to the application's focus widget, and there is none to rely on while
        // the window is inactive. A null return lets the test stop at its assertion instead of
        // typing into nothing.
        form->resize(900, 500);
        form->show();
        form->activateWindow();
        desk::OpenRequest request;
        request.selected = Variant(box);
        if (!QTest::qWaitForWindowActive(form.get()) || !form->Pop_frmForm(request))
            return nullptr;
        return form;
    }
    void onReceipt(long productID)
    {
        // The product's key goes into the receipt's reference, so several products put on receipts
        // in one test get receipts of different references.
        const long log = rows.receipt(warehouse, QStringLiteral("R%1").arg(productID));
        StockRows::Line l;
        l.logID = log;
        l.productID = productID;
        l.categoryID = dryCat;
        l.received = 1;
        rows.line(l);
    }
};

TEST_F(Bom, OpensWithItsLinesChoicesAndTheirProducts)
{
    // Three rows prepared for the checks below: BULK without a packing, whose cell must come out
    // empty, an inactive product of an allowed category, and an active product of the food-box
    // category. Neither of the last two may appear among the components.
    exec(QStringLiteral("UPDATE tblProduct SET Packing = NULL WHERE ProductID = $1"), {bulk});
    product(QStringLiteral("OLD"), dryCat, QStringLiteral("Inactive = 1"));
    product(QStringLiteral("BOX2"), foodBoxCat);
    auto f = bom(Variant(box));
    EXPECT_EQ(f->header().txtFields[desk::orders::foodbox::kBOMRef], QStringLiteral("BOX1"));
    EXPECT_EQ(f->header().txtFields[desk::orders::foodbox::kBOMName],
              QStringLiteral("box1 product"));

    grid::EditableTreeModel &g = f->grid();
    // The counts are asserted rather than expected, because the indexes taken next would be
    // invalid without the row.
    ASSERT_EQ(g.topRowCount(), 1);
    const QModelIndex line = g.topRow(0);
    EXPECT_EQ(g.value(line, QStringLiteral("Description")).toString(), QStringLiteral("Beans"));
    ASSERT_EQ(g.childRowCount(line), 1);
    const QModelIndex c = g.childRow(line, 0);
    EXPECT_EQ(g.text(c, QStringLiteral("Product")), QStringLiteral("BEANS - beans product"));
    EXPECT_EQ(g.text(c, QStringLiteral("Make From Product")),
              QStringLiteral("BULK - bulk product"));
    const std::pair<const char *, const char *> cells[] = {
        {"Product_Name", "beans product"},
        {"Product_Category", "Dry"},
        {"Unit Weight", "2"},
        {"Packing", "12 x 1"},
        {"Make_From_UnitWeight", "10"},
        {"Make_From_Packing", ""}, // no packing kept: empty
    };
    for (const auto &[key, text] : cells)
        EXPECT_EQ(g.value(c, QLatin1String(key)).toString(), QLatin1String(text)) << key;
    EXPECT_TRUE(g.column(0, QStringLiteral("BOMDetID"))->hidden);
    EXPECT_TRUE(g.column(1, QStringLiteral("MakeFromProductCatID"))->hidden);
    EXPECT_FALSE(g.column(1, QStringLiteral("Product"))->hidden);
    // Components come from the active products outside the food-box category, each shown by
    // its reference and name.
    QStringList components;
    for (const grid::ValueListItem &item : g.valueList(QStringLiteral("lstProduct"))->items)
        components.append(item.text());
    EXPECT_EQ(components, (QStringList{QStringLiteral("BEANS - beans product"),
                                       QStringLiteral("BULK - bulk product")}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(Bom, RowsAreCheckedAndWrittenWhenLeft)
{
    auto f = bom(Variant(box));
    grid::EditableTreeModel &g = f->grid();
    PublishedTables told;

    const QModelIndex rice = f->addLine();
    ASSERT_TRUE(rice.isValid());
    g.editValue(rice, QStringLiteral("Description"), Variant(QStringLiteral("Rice")));
    // The line has a description but no quantity, so leaving it is refused and the row stays in
    // the grid for the edits that follow. The stored count remains 1, the Beans line.
    EXPECT_FALSE(f->leaveRow());
    EXPECT_TRUE(told.take().isEmpty()) << "a refused row is not written";
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("QuantityPer cannot be blank! Please enter an number.")});
    EXPECT_EQ(lines(box), 1);
    // Text that is no number is turned away by the edit itself, before any check of the row, while
    // the text "3" is accepted and reaches the table as the number 3.
    EXPECT_FALSE(g.editValue(rice, QStringLiteral("QuantityPer"), Variant(QStringLiteral("abc"))));
    EXPECT_TRUE(g.editValue(rice, QStringLiteral("QuantityPer"), Variant(QStringLiteral("3"))));
    EXPECT_TRUE(f->leaveRow());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblBOMDet WHERE ParentProductID = $1 "
                                   "AND Description = 'Rice' AND QuantityPer = 3"),
                    {box}),
              1);
    // The open lists of bills read their rows again.
    EXPECT_TRUE(told.take().contains(QStringLiteral("tblbomdet")));

    // A choice takes its line's key and its products' categories; the same product twice is
    // refused until the make-from product is emptied, which empties its cells too.
    const QModelIndex c = f->addChoice();
    ASSERT_TRUE(c.isValid());
    EXPECT_TRUE(g.editValue(c, QStringLiteral("Product"), Variant(beans)));
    EXPECT_EQ(g.value(c, QStringLiteral("Product_Name")).toString(),
              QStringLiteral("beans product"));
    // The edit accepts the same product in both cells; the comparison is made only when the row is
    // left. That is why this returns true and the leaveRow after it returns false.
    EXPECT_TRUE(g.editValue(c, QStringLiteral("Make From Product"), Variant(beans)));
    dialogs.clear();
    EXPECT_FALSE(f->leaveRow());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Make From Product cannot be the same as Product!")});
    EXPECT_EQ(choices(box), 1);
    EXPECT_TRUE(g.editValue(c, QStringLiteral("Make From Product"), Variant::null()));
    EXPECT_EQ(g.value(c, QStringLiteral("Make_From_Product_Name")).toString(), QString());
    EXPECT_TRUE(f->leaveRow());
    const Recordset written = db.data_db().query(
        QStringLiteral("SELECT d.ProductCatID, d.MakeFromProductID FROM tblBOMDetDet d JOIN "
                       "tblBOMDet b ON b.BOMDetID = d.BOMDetID WHERE b.Description = 'Rice'"));
    // The category was never typed: it came with the product. The make-from key must be null
    // rather than 0, as the cell was emptied before the row was written.
    ASSERT_EQ(written.RecordCount(), 1);
    EXPECT_EQ(written.Fields(0).toLong(), dryCat);
    EXPECT_TRUE(written.Fields(1).isNull());

    // A choice naming no product is still a choice; an empty new line goes without a word.
    const QModelIndex bare = f->addChoice();
    g.editValue(bare, QStringLiteral("Comment"), Variant(QStringLiteral("any tin")));
    dialogs.clear();
    EXPECT_TRUE(f->leaveRow());
    // Three choices are the one under Beans, the one for BEANS under Rice, and this one with only
    // a comment.
    EXPECT_EQ(choices(box), 3);
    EXPECT_TRUE(f->addLine().isValid());
    EXPECT_TRUE(f->leaveRow());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(g.topRowCount(), 2);
    EXPECT_EQ(lines(box), 2);
}

TEST_F(Bom, LinesGoOnlyWithoutChoices)
{
    auto f = bom(Variant(box));
    grid::EditableTreeModel &g = f->grid();
    // deleteRow works on the active row, so each step first makes the row it means active. Here
    // the line still has its choice, and it is refused with a message, without a yes/no question.
    g.setActiveRow(g.topRow(0));
    EXPECT_FALSE(f->deleteRow());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You cannot delete the description "
                                         "until you delete all of the products!")});
    g.setActiveRow(g.childRow(g.topRow(0), 0));
    // The same choice is tried twice: No leaves it in place and active, so the second call needs
    // no new selection, and Yes removes it. With the choice gone the line can be deleted too.
    dialogs.queueNo();
    EXPECT_FALSE(f->deleteRow());
    dialogs.queueYes();
    EXPECT_TRUE(f->deleteRow());
    EXPECT_EQ(choices(box), 0);
    g.setActiveRow(g.topRow(0));
    dialogs.queueYes();
    EXPECT_TRUE(f->deleteRow());
    EXPECT_EQ(lines(box), 0);
}

TEST_F(Bom, NewBillFromThePickList)
{
    const long fresh = product(QStringLiteral("BOX2"), foodBoxCat);
    const long cans = product(QStringLiteral("CANS"), dryCat);
    const long boxOnReceipt = product(QStringLiteral("BOX3"), foodBoxCat);
    const long withLines = product(QStringLiteral("KIT"), dryCat);
    line(withLines, QStringLiteral("Soup"), 1);
    // Three products go on receipts but only CANS is to be refused for it: BOX3 is excused by its
    // food-box category, and KIT by already having a line of its own.
    for (long p : {cans, boxOnReceipt, withLines})
        onReceipt(p);
    struct Case
    {
        const char *what;
        long chosen;
        const char *message;
    };
    const Case cases[] = {
        {"a component", beans, "This product is a component in another Bill of Materials!"},
        {"a make-from product", bulk,
         "This product is a make from component in another Bill of Materials!"},
        {"a product on receipts", cans,
         "This product is a has receipts and cannot be used as a Bill of Materials!\n\nMake "
         "the bill of materials of a new box product (Maintenance › Product) before any receipt "
         "holds it; a finished good is put on a receipt once its bill is made. A product of the "
         "product category \"FOOD BOX\" takes a bill whatever its receipts."},
        {"a food box on receipts", boxOnReceipt, nullptr},
        {"a product with lines", withLines, nullptr},
        {"a fresh product", fresh, nullptr},
        {"nothing", 0, nullptr},
    };
    for (const Case &c : cases) {
        dialogs.clear();
        // The choice is set directly, so products the pick list would not offer also reach the
        // checks made after it. 0 stands for a list closed without a choice.
        pickedParent = c.chosen;
        BOMLogic f(bomServices());
        // A case without a message is not always a success: "nothing" has no message either, yet
        // must not open. When the bill does not open, the product stays 0 and no half-opened bill
        // is left behind.
        const bool opens = c.chosen != 0 && !c.message;
        EXPECT_EQ(f.open(Variant(BOMLogic::kNewVerb)), opens) << c.what;
        EXPECT_EQ(f.productID(), opens ? c.chosen : 0) << c.what;
        EXPECT_EQ(dialogs.texts(),
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList())
            << c.what;
    }
    EXPECT_EQ(lines(withLines), 1); // its own bill, opened as it is
    // Offered: active products on no receipt that fill no line.
    EXPECT_TRUE(offered.contains(fresh) && offered.contains(box) && offered.contains(bulk));
    EXPECT_FALSE(offered.contains(beans) || offered.contains(cans) || offered.contains(withLines));

    // Closed without a choice, the command leaves the bill shown.
    auto f = bom(Variant(box));
    pickedParent = 0;
    // The commands go by index: 0 saves and closes, 1 deletes, 2 starts a new bill, 5 prints and 6
    // copies.
    f->cmdAction_Click(2);
    EXPECT_EQ(f->productID(), box);
    EXPECT_EQ(f->grid().topRowCount(), 1);
}

TEST_F(Bom, SaveAndCloseZeroesBlankQuantitiesOfEveryBill)
{
    // Blank quantities are put on two bills that are not open as well as on the one that is, so
    // that zeroing only the shown bill would fail the count below.
    const long other = product(QStringLiteral("BOX2"), foodBoxCat);
    const long third = product(QStringLiteral("BOX3"), foodBoxCat);
    line(other, QStringLiteral("Rice"), Variant());
    line(third, QStringLiteral("Oats"), Variant());
    line(third, QStringLiteral("Salt"), 2);
    line(box, QStringLiteral("Rice"), Variant());
    auto f = bom(Variant(box));
    EXPECT_TRUE(f->cmdAction_Click(0));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblBOMDet WHERE QuantityPer IS NULL")), 0);
    // Each bill's blank line is 0 now; a quantity that was there stays as it was.
    const auto quantities = [&](long parent) {
        QStringList out;
        // The cast to float8 makes the text independent of stored decimals: 2.0000 would read as
        // "2", so the expected strings need no trailing zeros.
        for (Recordset r = db.data_db().query(
                 QStringLiteral("SELECT Description || '=' || (QuantityPer::numeric)::float8 "
                                "FROM tblBOMDet WHERE ParentProductID = $1 ORDER BY BOMDetID"),
                 {parent});
             !r.eof(); r.MoveNext())
            out << r.Fields(0).toString();
        return out;
    };
    EXPECT_EQ(quantities(box), (QStringList{QStringLiteral("Beans=2"), QStringLiteral("Rice=0")}));
    EXPECT_EQ(quantities(other), QStringList{QStringLiteral("Rice=0")});
    EXPECT_EQ(quantities(third), (QStringList{QStringLiteral("Oats=0"), QStringLiteral("Salt=2")}));

    // A row that cannot be written keeps the form open.
    auto g = bom(Variant(box));
    // Only the description is filled in, so the missing quantity refuses the row and the command
    // returns false.
    g->grid().editValue(g->addLine(), QStringLiteral("Description"), Variant(QStringLiteral("x")));
    EXPECT_FALSE(g->cmdAction_Click(0));
}

TEST_F(Bom, SaveAndCloseThatCannotZeroTheBlanksSaysSoAndStaysOpen)
{
    line(box, QStringLiteral("Rice"), Variant());
    // The constraint makes just the zeroing fail. A null quantity passes a CHECK, since NULL <> 0
    // is not false, so the blank line stays legal until it is set to 0. NOT VALID skips the check
    // of rows already there.
    exec(QStringLiteral("ALTER TABLE tblBOMDet ADD CONSTRAINT NoZeroYet CHECK (QuantityPer <> 0) "
                        "NOT VALID"));
    auto f = bom(Variant(box));
    const bool closed = f->cmdAction_Click(0);
    // Dropped before the results are checked, because a failing ASSERT returns at once and would
    // leave the constraint on the table.
    exec(QStringLiteral("ALTER TABLE tblBOMDet DROP CONSTRAINT NoZeroYet"));
    EXPECT_FALSE(closed);
    ASSERT_FALSE(dialogs.shown().isEmpty());
    // Said plainly: the constraint's name is the database's, not the clerk's.
    EXPECT_EQ(dialogs.shown().last().text,
              QStringLiteral("-2147217900, A value is outside what its field allows; nothing was "
                             "saved."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblBOMDet WHERE QuantityPer IS NULL AND "
                                   "ParentProductID = $1"),
                    {box}),
              1);
}

TEST_F(Bom, DeleteIsRefusedWhileAnOrderNamesTheProduct)
{
    // The order is completed, with all 5 boxes shipped, and still blocks the delete. The refusal
    // is the only text shown, so the clerk is not asked to confirm something that cannot be done.
    fbo(QStringLiteral("90000"), box, 5, 5, QStringLiteral("6-Completed"));
    InterruptedDialogs answers;
    BOMLogic::Services s = bomServices();
    s.common.dialogs = &answers;
    BOMLogic f(s);
    ASSERT_TRUE(f.open(Variant(box)));
    EXPECT_FALSE(f.cmdAction_Click(1));
    EXPECT_EQ(answers.texts(),
              QStringList{QStringLiteral("Food Box Orders on file. Cannot Delete!")});

    exec(QStringLiteral("DELETE FROM tblFBO"));
    answers.queueNo();
    EXPECT_FALSE(f.cmdAction_Click(1));
    // An order saved while the question waits is seen by the delete itself.
    answers.clear();
    // There is no order when the command starts, so its first check passes and the question is
    // asked. The order is inserted before the queued Yes is returned; only a second check, made
    // after the answer, can refuse.
    answers.meanwhile = [this] { fbo(QStringLiteral("90001"), box, 1); };
    answers.queueYes();
    EXPECT_FALSE(f.cmdAction_Click(1));
    EXPECT_EQ(answers.texts().last(), QStringLiteral("Food Box Orders on file. Cannot Delete!"));
    EXPECT_EQ(lines(box), 1);

    exec(QStringLiteral("DELETE FROM tblFBO"));
    answers.queueYes();
    EXPECT_TRUE(f.cmdAction_Click(1));
    EXPECT_EQ(lines(box), 0);
    // The whole table is counted instead of this bill's choices, because choices left without a
    // line would not show in the joined count. The product itself must survive its bill.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblBOMDetDet")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProduct WHERE ProductID = $1"), {box}),
              1);
}

TEST_F(Bom, DeleteWaitsForAnOrderBeingSavedOnAnotherConnection)
{
    PgConnection saving;
    saving.open(db.dataConnect());
    Transaction tx(saving);
    // The product is kept first and the order inserted after it, both in one open transaction. The
    // delete on the other connection cannot see the uncommitted order, so it has to wait for this
    // transaction to end before it can decide.
    desk::orders::foodbox::FBOQueries::keepProduct(saving, box);
    saving.execute(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, ParentProductID, WarehouseID, "
                                  "OrderQuantity, ShippedQuantity) VALUES ('90000', $1, $2, 1, 0)"),
                   {box, warehouse});
    // -1 means the delete has not returned, 0 that it was refused and 1 that it went through. It
    // is atomic because the other thread writes it while this one reads it.
    std::atomic<int> deleted{-1};
    std::thread deleting([&] {
        PgConnection c;
        c.open(db.dataConnect());
        deleted = perform(c, [&] { return BQ::deleteBill(c, box); }) ? 1 : 0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(deleted, -1); // it waits for the order's transaction
    // The commit must come before the join: the thread waits for this transaction, so joining
    // first would never end. After the commit the delete sees the order and gives 0.
    tx.commit();
    deleting.join();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(lines(box), 1);
}

TEST_F(Bom, CopyToAnotherProduct)
{
    // Apostrophes in the description and comment show that the copy carries text over unchanged.
    // The second line adds the other cases: a blank quantity and two choices under one line.
    exec(QStringLiteral("UPDATE tblBOMDet SET Description = 'Beans ''n'' rice', "
                        "Comment = 'O''Brien' WHERE BOMDetID = $1"),
         {beansLine});
    const long second = line(box, QStringLiteral("Rice"), Variant());
    choice(second, bulk, 0, Variant(2));
    choice(second, beans);
    const long fresh = product(QStringLiteral("BOX2"), foodBoxCat);
    onReceipt(product(QStringLiteral("CANS"), dryCat));
    line(product(QStringLiteral("BOX3"), foodBoxCat), QStringLiteral("Soup"), 1);
    auto f = bom(Variant(box));
    const QStringList source = billOf(box);

    struct Case
    {
        const char *answer;
        const char *message;
    };
    // Each answer meets a different rule. "box1" in lower case still finds BOX1, the bill being
    // copied, which is refused as a target because it already has lines. An empty answer ends the
    // command without a message.
    const Case refusals[] = {
        {"NOPE", "Invalid product reference!"},
        {"CANS", "Cannot copy. Product is on receipt(s)!"},
        {"BEANS", "Cannot copy. Product is on a BOM!"},
        {"BOX3", "Cannot copy. Product is already a BOM!"},
        {"box1", "Cannot copy. Product is already a BOM!"},
        {"", nullptr},
    };
    for (const Case &c : refusals) {
        dialogs.clear();
        dialogs.queueInput(QLatin1String(c.answer));
        EXPECT_FALSE(f->cmdAction_Click(6));
        // After the input box, the refusal.
        EXPECT_EQ(dialogs.texts().mid(1),
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList())
            << c.answer;
    }

    // A copy that fails part-way leaves the target without lines.
    exec(QStringLiteral("CREATE FUNCTION refuse_copy() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'disk full'; END $$; "
                        "CREATE TRIGGER refuse_copy BEFORE INSERT ON tblBOMDetDet "
                        "FOR EACH ROW EXECUTE FUNCTION refuse_copy()"));
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("BOX2"));
    f->cmdAction_Click(6);
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[1].contains(QLatin1String("disk full")));
    EXPECT_EQ(lines(fresh), 0);
    exec(QStringLiteral("DROP TRIGGER refuse_copy ON tblBOMDetDet"));

    dialogs.clear();
    dialogs.queueInput(QStringLiteral("BOX2"));
    f->cmdAction_Click(6);
    EXPECT_EQ(dialogs.texts().mid(1), QStringList{QStringLiteral("Bill of Materials Copied!")});
    // Only the blank quantity may differ: Rice becomes 0 in the copy and stays blank in the
    // source, which is read again below. The form also stays on the bill it was copied from.
    QStringList expected = source;
    expected.replaceInStrings(QStringLiteral("Rice|~|"), QStringLiteral("Rice|0|"));
    EXPECT_EQ(billOf(fresh), expected);
    EXPECT_EQ(billOf(box), source);
    EXPECT_EQ(f->productID(), box);
}

TEST_F(Bom, PrintSelectsTheBillByTheReferenceShown)
{
    const long kids = product(QStringLiteral("KID'S BOX"), foodBoxCat);
    line(kids, QStringLiteral("Juice"), 4);
    auto f = bom(Variant(kids));
    f->cmdAction_Click(5);
    // The apostrophe in the reference is doubled inside the formula's quotes; left single, it
    // would end the string after KID.
    const QString formula = QStringLiteral("{tblProduct_Parent.ProductRef} = 'KID''S BOX'");
    EXPECT_EQ(printed, QStringList{QStringLiteral("rptBOM.rpt|") + formula});

    QTemporaryDir dir;
    // The same formula is then run through the real report, to show that it is understood and
    // picks one bill: Juice belongs to this box, Beans to BOX1.
    reports::ReportComponent report;
    report.connection = db.dataConnect();
    report.reportsFolder = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
    report.reportFile = QStringLiteral("rptBOM.rpt");
    report.outputMode = QStringLiteral("Export");
    report.exportFile = dir.path() + QStringLiteral("/bom.csv");
    report.selectionFormula = formula;
    report.run();
    QFile csv(report.exportFile);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("Juice")));
    EXPECT_FALSE(text.contains(QLatin1String("Beans")));
}

TEST_F(Bom, ANewRowIsTypedFromItsFirstCell)
{
    const auto shown = shownBill();
    ASSERT_TRUE(shown);
    desk::orders::foodbox::frmBOM &form = *shown;
    // Keys go to whatever widget has the focus, so this works only if adding a row opened an
    // editor and each Tab opened the next one. The assertion leaves just this lambda, not the
    // test.
    const auto type = [](const QString &text) {
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, text);
    };
    // A line typed to its comment, then another line: its first keys are its description.
    form.cmdAddLine->click();
    type(QStringLiteral("Rice"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type(QStringLiteral("3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    type(QStringLiteral("long grain"));
    form.cmdAddLine->click();
    type(QStringLiteral("Oats"));
    // The last cell is still being edited, and its text has to be committed before the model is
    // read. The three rows are then Beans, Rice and Oats.
    form.gridBOM->commitEdit();
    grid::EditableTreeModel &g = form.logic().grid();
    ASSERT_EQ(g.topRowCount(), 3);
    EXPECT_EQ(g.value(g.topRow(2), QStringLiteral("Description")).toString(),
              QStringLiteral("Oats"));
    // The previous row was left in its comment cell. Had the new row opened in that column, "Oats"
    // would be here and the description would be empty.
    EXPECT_TRUE(g.value(g.topRow(2), QStringLiteral("Comment")).toString().isEmpty());
    EXPECT_EQ(g.value(g.topRow(1), QStringLiteral("Comment")).toString(),
              QStringLiteral("long grain"));

    // A choice starts at its product, wherever the last row was left.
    auto f = bom(Variant(box));
    grid::EditableTreeModel &h = f->grid();
    h.setActiveRow(h.topRow(0));
    h.setActiveColumn(QStringLiteral("Comment"));
    ASSERT_TRUE(f->addChoice().isValid());
    EXPECT_EQ(h.activeColumn(), QStringLiteral("Product"));
}

// Escape in a new line that holds what was typed asks before the line goes; a line with nothing
// typed goes at once.
TEST_F(Bom, EscapeAsksBeforeANewLineWithTypingGoes)
{
    const auto shown = shownBill();
    ASSERT_TRUE(shown);
    desk::orders::foodbox::frmBOM &form = *shown;
    grid::EditableTreeModel &g = form.logic().grid();
    const int before = g.topRowCount();
    const qint64 stored = lines(box);
    const auto key = [](auto k) { QTest::keyClick(QApplication::focusWidget(), k); };
    form.cmdAddLine->click();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Rice"));
    key(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    dialogs.clear();
    dialogs.queueNo();
    // After No, the line remains with the description already typed, though it has never been
    // written to the table.
    key(Qt::Key_Escape);
    const QString question =
        QStringLiteral("Discard this new line? What was typed into it is not saved.");
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    ASSERT_EQ(g.topRowCount(), before + 1);
    EXPECT_EQ(g.value(g.topRow(before), QStringLiteral("Description")).toString(),
              QStringLiteral("Rice"));
    // The cell is opened again so that the second Escape goes to an editor in the new line, as the
    // first one did.
    form.gridBOM->editActiveCell();
    dialogs.clear();
    dialogs.queueYes();
    key(Qt::Key_Escape);
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    EXPECT_EQ(g.topRowCount(), before);
    EXPECT_EQ(lines(box), stored);

    dialogs.clear();
    form.cmdAddLine->click();
    key(Qt::Key_Escape);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(g.topRowCount(), before);
}

TEST_F(Bom, SaveAndCloseWarnsWhenTheBoxWeighsOtherThanItsBill)
{
    // The bill: 2 x BEANS at 2 lb (the first choice) and 3 x BULK at 10 lb: 34 lb a box.
    choice(line(box, QStringLiteral("Bulk"), 3), bulk, 0, 1);
    // BULK is added to the Beans line as a later choice and must not count. Were it taken instead
    // of BEANS, the bill would weigh 2 x 10 + 3 x 10 = 50 lb rather than 2 x 2 + 3 x 10 = 34 lb.
    choice(beansLine, bulk, 0, 2);
    const struct
    {
        const char *unitWeight;
        const char *warning; // none: nullptr
    } cases[] = {
        {"34", nullptr},
        {"33.999", nullptr},
        {"14", "The bill of materials of BOX1 adds up to 34.00 lb a box, but the product's unit "
               "weight is 14.00 lb. Agency orders show the boxes at the unit weight and charge "
               "their service fees by the weight of the components. Please correct the unit "
               "weight or the bill of materials."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unitWeight);
        exec(QStringLiteral("UPDATE tblProduct SET UnitWeight = %1 WHERE ProductID = $1")
                 .arg(QLatin1String(c.unitWeight)),
             {box});
        auto f = bom(Variant(box));
        dialogs.clear();
        // The warning only informs: the command succeeds in all three cases, and the form may
        // close.
        EXPECT_TRUE(f->cmdAction_Click(0));
        EXPECT_EQ(dialogs.texts(),
                  c.warning ? QStringList{QString::fromLatin1(c.warning)} : QStringList());
    }
    // A line with units and no product yet: the bill's weight cannot be told.
    line(box, QStringLiteral("Salt"), 1);
    auto f = bom(Variant(box));
    dialogs.clear();
    EXPECT_TRUE(f->cmdAction_Click(0));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace
} // namespace quiv::test
