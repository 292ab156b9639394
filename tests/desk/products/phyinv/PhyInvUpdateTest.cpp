/*
 * Exercises the step that turns a finished physical count into inventory adjustments, against a
 * real database. The tests put stock on file, let the form's logic copy it to the count file,
 * write counts with SQL and then post, either through the form's update action with scripted
 * dialog answers or by handing rows from readSelection to postRow and postSlice. They then compare
 * the count file, its history, the audit, the adjustment journal and the stock sums. The later
 * tests run other connections beside the posting, in threads or in a fixed order, to pin down what
 * happens when stock or the close date changes between count and posting. The count file has to be
 * filled after the stock is placed, and PrintedEntered has to be settled before the form's update
 * is run.
 */
#include "dataserver/SettingsLock.h"
#include "desk/common/SaveSettings.h"
#include "desk/products/phyinv/PhyInvPosting.h"
#include "tests/desk/common/PublishedTables.h"
#include "tests/desk/products/phyinv/PhyInvFixture.h"

#include <QDate>

#include <atomic>
#include <thread>

namespace quiv::test {
namespace {

namespace P = pi::PhyInvPosting;

// These two texts are compared whole with what the dialogs recorded, so a change of wording in the
// form has to be made here as well. An update that goes through without a question of its own
// shows exactly these two, in this order.
const QString kPrompt = QStringLiteral("Enter the date to post these transactions to:");
const QString kUpdated = QStringLiteral("Physical Inventory Updated");

// Serves both as the typed answer to the date prompt and as the date expected inside the close
// date message, so the format has to be the one the form prints: no leading zeros, as in 3/7/2024.
QString today() { return QDate::currentDate().toString(QStringLiteral("M/d/yyyy")); }

// Shared helpers of the update tests. GoogleTest builds a new fixture object for each test, so the
// members at the end start fresh every time; the helpers write through the fixture's own
// connection, past the form, to set up states a user would need many steps to reach.
class PhyInvUpdate : public PhyInvDb
{
protected:
    // Gives a loaded form. With boxStandIn the food-box service is replaced by a recorder, so a
    // test can check what the posting asks of it; without it the service from piServices() stays
    // and the food-box tables really change. The recorder captures this, so the form must not
    // outlive the fixture.
    std::unique_ptr<PhyInvLogic> opened(bool override = false, bool boxStandIn = true)
    {
        PhyInvLogic::Services s = piServices();
        s.transDatesOverride = override;
        if (boxStandIn)
            s.foodBoxAdjust = [this](clsDataServer &, long fbo, long pallet, long quantity,
                                     QString &error) {
                // Recorded as order/pallet/quantity, the quantity being the signed difference: 3
                // counted where 5 are free gives "id/0/-2".
                boxCalls << QStringLiteral("%1/%2/%3").arg(fbo).arg(pallet).arg(quantity);
                // The text is set even when the call succeeds. The posting has to go by the
                // returned value alone, and a run that took the text for a failure would not end
                // with the updated message.
                error = QStringLiteral("no boxes");
                return boxesOk;
            };
        auto f = std::make_unique<PhyInvLogic>(s);
        f->Form_Load();
        return f;
    }
    // Sets the count on all rows of the product in the file and leaves PhysicalWeight as it was.
    // PrintedEntered becomes 2, the state in which the update goes straight to the date prompt;
    // with 3 it first asks whether to print the variance register again.
    void count(long product, int counted)
    {
        db.data_db().execute(QStringLiteral("UPDATE tblLogPhyInv SET PhysicalCount = $2, "
                                            "PrintedEntered = 2 WHERE ProductID = $1"),
                             {qint64(product), qint64(counted)});
    }
    // Copies the keys from the file's rows, one audit row for each of them, so it has to run after
    // the product is in the file. Run earlier it would insert nothing and the checks on leftover
    // audits would prove nothing.
    void audit(long product)
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblLogPhyInvAudit (LogID, ProductID, "
                                            "ProductCatID, WarehouseID, PalletID, LocationID, "
                                            "UserName) SELECT LogID, ProductID, ProductCatID, "
                                            "WarehouseID, PalletID, LocationID, 'bob' FROM "
                                            "tblLogPhyInv WHERE ProductID = $1"),
                             {qint64(product)});
    }
    // The condition is pasted into the SQL as it stands; the default counts the whole table.
    long history(const QString &where = QStringLiteral("TRUE"))
    {
        return long(
            dataValue(QStringLiteral("SELECT count(*) FROM tblLogPhyInvHist WHERE ") + where)
                .toLong());
    }
    // The adjustments in the order they were made: "ProductRef AdjQty Reason Comment".
    QStringList adjustments()
    {
        QStringList out;
        for (Recordset r = db.data_db().query(QStringLiteral(
                 "SELECT p.ProductRef || ' ' || a.AdjQty || ' ' || a.AdjReasonID || ' ' || "
                 "a.Comments FROM tblLogAdjust a JOIN tblProduct p ON p.ProductID = a.ProductID "
                 "ORDER BY a.LogAdjustID"));
             !r.eof(); r.MoveNext())
            out << r.Fields(0).toString();
        return out;
    }
    // An invalid date, as in closeDate({}), stores null and so opens the period again. The form
    // reads the date when it posts, so calling this after opened() still takes effect.
    void closeDate(const QDate &d)
    {
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = $1"),
                             {d.isValid() ? Variant(d.startOfDay()) : Variant::null()});
    }

    // A posting of plain adjustments by ann, today.
    static P::Posting posting()
    {
        // The same comment as the form gives when no close date was overridden; an override puts
        // "OR - " before it. The tests that use this leave the close date null, so posting to the
        // present moment is allowed.
        P::Posting how;
        how.user = QStringLiteral("ann");
        how.comment = QStringLiteral("Physical Inventory Adjustment");
        how.postDate = QDateTime::currentDateTime();
        return how;
    }

    // One receipt line of beans on pallets 100, 101, ... given as (on hand, counted), in the
    // count file and counted: on hand -1 is a pallet of `ghost`, a product without a line here,
    // 0 a pallet the line does not hold yet, and -2 two more units of the pallet before at the
    // pick location, a second count row of that pallet counted as the first. Gives the
    // selection as the posting reads it.
    QList<P::CountRow> countedPallets(const QString &ref, const QList<QPair<int, int>> &pallets,
                                      long ghost)
    {
        // The order of steps matters: receipt, line and placements first, since the count file is
        // filled from the placements, then the rows that have no placement, and the counts last.
        const long log = rows.receipt(wh, ref);
        // The line has to hold what its placements add up to. For {5,6}, {-2,0}, {5,4}, {3,1} that
        // is 5 + 2 + 5 + 3 = 15; an entry of -1 or 0 adds nothing, because no placement is made
        // for it.
        int onHand = 0;
        for (const auto &[quantity, counted] : pallets)
            onHand += quantity == -2 ? 2 : std::max(quantity, 0);
        rows.line({log, beans, dry, onHand, onHand});
        for (int i = 0; i < pallets.size(); ++i)
            if (pallets[i].first > 0)
                rows.placement({log, beans, dry, wh, bulk, 100 + i, pallets[i].first, 2.0});
            else if (pallets[i].first == -2)
                rows.placement({log, beans, dry, wh, pick, 100 + i - 1, 2, 2.0});
        sums(log, beans);
        auto f = opened();
        // Makes one count row for each placement, so a pallet at two locations gets two. A pallet
        // of the ghost product or one new to the line has no placement to be found by, and its row
        // is inserted by hand below.
        add(*f, pi::kByName, pi::kHowAll);
        for (int i = 0; i < pallets.size(); ++i) {
            const auto [quantity, counted] = pallets[i];
            // Pallet numbers follow the index, and this entry shares the number of the one before.
            // The update by PalletID has already set both rows: after {5,6}, {-2,0} pallet 100 is
            // counted 6 at bulk and 6 at pick, against 5 and 2 on hand. The file still has one row
            // per entry, which the callers assert.
            if (quantity == -2)
                continue; // counted with the pallet before
            // QuantityOnHand is 0, so the whole count is a surplus. The weight is twice the count,
            // in keeping with the 2.0 a unit weighs on the placements, and the casts give the
            // parameter one type in both places where it is used.
            if (quantity <= 0)
                db.data_db().execute(
                    QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, "
                                   "WarehouseID, LocationID, PalletID, QuantityOnHand, "
                                   "PhysicalCount, QuantityCommitted, PhysicalWeight, "
                                   "PrintedEntered) VALUES ($1, $2, $3, $4, $5, $6, 0, "
                                   "$7::integer, 0, $7::integer * 2, 2)"),
                    {qint64(log), qint64(quantity < 0 ? ghost : beans), qint64(dry), qint64(wh),
                     qint64(bulk), qint64(100 + i), qint64(counted)});
            else
                db.data_db().execute(QStringLiteral("UPDATE tblLogPhyInv SET PhysicalCount = $2, "
                                                    "PhysicalWeight = $2 * 2, PrintedEntered = 2 "
                                                    "WHERE PalletID = $1"),
                                     {qint64(100 + i), qint64(counted)});
        }
        return P::readSelection(db.data_db(), wh, 0);
    }

    // A completed food-box order of the box product with `free` boxes at a location, off any
    // pallet, each weighing 10 and worth 20.
    long boxOrder(long box, const char *ref, int free, long location)
    {
        // A food-box order is a header and its box rows, and the posting has to keep the two in
        // step, so both are written here with the same number. Five boxes give a weight of 50 and
        // a value of 100, from which the value of a count is later derived at 20 a box.
        const long fbo = long(insert(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, "
                                                    "ParentProductID, WarehouseID, Status, "
                                                    "OrderQuantity, ShippedQuantity, SumWeight, "
                                                    "SumDV) VALUES ($3, $1, $2, '6-Completed', "
                                                    "$4, 0, $4 * 10, $4 * 20) RETURNING FBOID"),
                                     {qint64(box), qint64(wh), QString::fromLatin1(ref),
                                      qint64(free)}));
        // OrderDetID 0 marks boxes that are free; boxes on an agency's order line carry the id of
        // that line.
        db.data_db().execute(QStringLiteral("INSERT INTO tblFoodBoxInv (FBOID, PalletID, "
                                            "Quantity, LocationID, OrderDetID) VALUES "
                                            "($1, 0, $2, $3, 0)"),
                             {qint64(fbo), qint64(free), qint64(location)});
        return fbo;
    }
    // Another workstation commits `units` of a product in the warehouse to a new order line
    // (of the row `placement` when it is not 0) and, when `pickedUp`, ships the order.
    void ship(clsDataServer &server, long product, int units, bool pickedUp, long placement = 0)
    {
        // One agency is enough for all orders of a test, so it is made on first use and kept. The
        // tests that clear the orders between cases leave the agency in place.
        if (!agencyID)
            agencyID = rows.agency();
        const long order = rows.order(agencyID, wh);
        const long line = rows.orderLine(order, product, dry, units, units * 2.0);
        // With a placement given, the units are taken from exactly that row; with 0 the server
        // chooses the stock. A failing ASSERT leaves only this helper, so the calling test goes on
        // and its own checks have to show the consequences.
        ASSERT_TRUE(server.Allocate(line, 0, 0, false, false, placement, placement ? units : 0));
        // Stopping here leaves the units on the order line: still on hand, as PickedUp is null,
        // but no longer available, as OrderDetID is not 0.
        if (!pickedUp)
            return;
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedUp = 1, PickUpDate = "
                                            "CURRENT_DATE WHERE OrderID = $1"),
                             {qint64(order)});
        server.Update_LogDetDet_PickedUp(QStringLiteral("Order"), order);
        ASSERT_TRUE(server.Confirm_Order_LogDets(order));
    }
    // Gives a server with a connection of its own, so its locks and transactions really compete
    // with those of the other servers. The dialogs are handed over by address and have to outlive
    // the server.
    std::unique_ptr<clsDataServer> workstation(ScriptedDialogs &says)
    {
        auto s = std::make_unique<clsDataServer>();
        s->setDialogs(&says);
        s->Set_SysID(1);
        // ASSERT cannot be used in a function that returns a value, hence EXPECT.
        EXPECT_TRUE(s->OpenCon_Data());
        return s;
    }
    // The count's adjustments: "AdjQty" or, with a weight of its own, "AdjQty/AdjWeight".
    QString journal()
    {
        // Aggregating no rows gives null, which COALESCE turns into an empty string, so "no
        // adjustment" can be compared like any other result. Entries follow the order in which
        // they were journalled; "0/3" is a mixed product whose units agree and whose weight rose
        // by 3.
        return dataValue(QStringLiteral("SELECT COALESCE(string_agg(CASE WHEN p.MixedProduct = 0 "
                                        "THEN a.AdjQty::text ELSE a.AdjQty || '/' || "
                                        "a.AdjWeight END, ',' ORDER BY a.LogAdjustID), '') FROM "
                                        "tblLogAdjust a JOIN tblProduct p ON p.ProductID = "
                                        "a.ProductID WHERE a.AdjReasonID = '00'"))
            .toString();
    }

    QStringList boxCalls;
    // Read when the recorder is called, not when the form is opened, so a change after opened()
    // still counts.
    bool boxesOk = true;
    long agencyID = 0;
};

// Walks through the points at which an update can stop, in one form and on one counted row:
// register out of date, bad date, closed period, an impossible mixed product and stock that moved.
// After each stop the state must be as before, since the next step builds on it.
TEST_F(PhyInvUpdate, QuestionsComeFirstAndARefusalPostsNothing)
{
    stock(beans, 4, bulk);
    auto f = opened();
    add(*f, pi::kByName, pi::kHowAll);
    count(beans, 2);
    PublishedTables told;
    // Checks that a stopped run left no trace: no table announced as changed, the one row still in
    // the file, no history and no adjustment. It expects exactly one row in the file, so it fits
    // only while beans are alone there.
    const auto nothingPosted = [&](const char *why) {
        EXPECT_TRUE(told.take().isEmpty()) << why;
        EXPECT_EQ(fileRows(), 1) << why;
        EXPECT_EQ(history(), 0) << why;
        EXPECT_TRUE(adjustments().isEmpty()) << why;
    };

    // Counts changed since the variance register: Yes prints it again.
    db.data_db().execute(QStringLiteral("UPDATE tblLogPhyInv SET PrintedEntered = 3"));
    dialogs.clear();
    dialogs.queueYes();
    f->cmdAction_Click(pi::kUpdateInventory);
    // The register question is the only dialog. Yes ends the run with the report, and the date is
    // not asked until the update is started again.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Variance Register quantitiy or weight for products has "
                                         "changed. Do you want to re run Variance Register?")});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].first, QStringLiteral("rptPIVariance.rpt"));
    nothingPosted("variance register again");

    // A word, tomorrow, then Cancel.
    dialogs.clear();
    // A bad entry brings the prompt back instead of ending the run, so two answers lead to three
    // prompts. Nothing is queued for the third, which the scripted dialogs take as Cancel.
    dialogs.queueInput(QStringLiteral("x"));
    dialogs.queueInput(QDate::currentDate().addDays(1).toString(QStringLiteral("M/d/yyyy")));
    f->cmdAction_Click(pi::kUpdateInventory);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{kPrompt, QStringLiteral("Please enter a valid date!"), kPrompt,
                           QStringLiteral("The date cannot be in the future!"), kPrompt}));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Physical Inventory Date"));
    nothingPosted("dates");

    // A closed date, read as it is now, without the right to override it.
    closeDate(QDate::currentDate());
    dialogs.clear();
    // The entry equals the close date and is still refused: the close date itself belongs to the
    // closed period, although the message says "less than".
    dialogs.queueInput(today());
    f->cmdAction_Click(pi::kUpdateInventory);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{kPrompt, QStringLiteral("The date you entered is less than the close "
                                                   "date of ")
                                        + today()}));
    nothingPosted("closed");
    // The period has to be open again, or the steps below would end at the close date and never
    // reach their own check.
    closeDate({});

    // A mixed product counted heavier than it weighs, in any category.
    const long mixed = rows.product(QStringLiteral("MIX"), dry, 1, true);
    // The count equals what is on hand, 5 and 5, so nothing but the weight is out of line. The row
    // is in category 99 while the form is set to dry goods: the check has to look past the chosen
    // category, as the expected refusal shows.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, "
                                        "ProductCatID, WarehouseID, LocationID, PalletID, "
                                        "QuantityOnHand, PhysicalCount, QuantityCommitted, "
                                        "PhysicalWeight, PrintedEntered) VALUES "
                                        "(0, $1, 99, $2, $3, 0, 5, 5, 0, 3, 2)"),
                         {qint64(mixed), qint64(wh), qint64(bulk)});
    f->setAllCategories(false);
    f->setCategory(dry);
    dialogs.clear();
    dialogs.queueInput(today());
    f->cmdAction_Click(pi::kUpdateInventory);
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("The physical count and weight for mixed product MIX will not "
                             "update correctly. Please check the quantity vs. the weight, make "
                             "corrections, re-reun the variance report and then try to update "
                             "inventory again!"));
    // Two rows are in the file at this point, so nothingPosted does not fit and the history alone
    // is checked.
    EXPECT_EQ(history(), 0);
    // Left in the file, this row would stop the next runs before they compare the stock.
    db.data_db().execute(QStringLiteral("DELETE FROM tblLogPhyInv WHERE ProductID = $1"),
                         {qint64(mixed)});
    f->setAllCategories(true);

    // Stock put on the counted place since the file was built, in both bar-code modes.
    db.data_db().execute(QStringLiteral("UPDATE tblLogDetDet SET Quantity = Quantity + 3"));
    // The file says 4 while the placement now holds 7. In bar-code mode a count row stands for the
    // pallet whatever the receipt, so its LogID is 0 and the comparison has to find the stock by
    // the other keys. A new form is opened after each change of the settings.
    for (const bool barcode : {false, true}) {
        rows.settings(false, barcode);
        if (barcode)
            db.data_db().execute(QStringLiteral("UPDATE tblLogPhyInv SET LogID = 0"));
        auto g = opened();
        dialogs.clear();
        dialogs.queueInput(today());
        g->cmdAction_Click(pi::kUpdateInventory);
        // No answer is queued for the question whether to continue, and the run has to end there
        // without posting.
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{kPrompt, QStringLiteral("The committed quantitiy or weight for "
                                                       "product BEANS has changed. Do you want "
                                                       "to continue?")}))
            << barcode;
        nothingPosted("stock moved");
    }
}

// One complete update with a row of each kind: beans short by 2, rice over by 3, corn as counted
// and a food box short by 2. Rows of another warehouse lie beside them to show how far the
// clean-up reaches.
TEST_F(PhyInvUpdate, ShortagesFirstFoodBoxesByTheirOrderAndEverythingToHistory)
{
    const long corn = rows.product(QStringLiteral("CORN"), dry, 1);
    stock(beans, 4, bulk);
    stock(rice, 3, bulk);
    stock(corn, 5, pick);
    auto f = opened(true);
    add(*f, pi::kByName, pi::kHowAll);
    // Corn gets no count of its own. Adding a product fills PhysicalCount with the quantity on
    // hand, so corn stands at 5 of 5 and shows no difference.
    count(beans, 2);
    count(rice, 6);
    audit(beans);
    // A food box counted 2 short of the 5 its order has free.
    const long boxCat = rows.category(QStringLiteral("Food Box"));
    const long box = rows.product(QStringLiteral("BOX"), boxCat, 10);
    const long fbo = boxOrder(box, "FB1", 5, bulk);
    // The box is put in by hand with 3 counted of 5, its weight unchanged at 50, and with the
    // order in FBOID, which is what sends the row to the food-box service instead of the placement
    // adjustment.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, "
                                        "ProductCatID, WarehouseID, LocationID, PalletID, "
                                        "QuantityOnHand, PhysicalCount, QuantityCommitted, "
                                        "PhysicalWeight, WeightOnHand, PrintedEntered, FBOID) "
                                        "VALUES (0, $1, $2, $3, $4, 0, 5, 3, 0, 50, 50, 2, $5)"),
                         {qint64(box), qint64(boxCat), qint64(wh), qint64(bulk), qint64(fbo)});
    // Another warehouse's count goes on.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogPhyInvAudit (WarehouseID, ProductID, "
                                        "UserName) VALUES ($1, $2, 'bob')"),
                         {qint64(other), qint64(beans)});
    // One scanned case for each of the two warehouses: the update may remove its own and has to
    // leave the other.
    db.data_db().execute(QStringLiteral("INSERT INTO tblMPCase (ScanFrom, WarehouseID, "
                                        "ProductID) VALUES ('PhysInv', $1, $3), "
                                        "('PhysInv', $2, $3)"),
                         {qint64(wh), qint64(other), qint64(beans)});

    closeDate(QDate::currentDate());
    dialogs.clear();
    dialogs.queueInput(today());
    // Answers the override question, which is asked only because the form was opened with that
    // right. Its default button is No, so posting into a closed period takes a deliberate choice.
    dialogs.queueYes();
    PublishedTables told;
    f->cmdAction_Click(pi::kUpdateInventory);
    // The open lists of stock, of the count and of food-box orders read their rows again.
    EXPECT_EQ(told.take(),
              (QSet<QString>{QStringLiteral("tbllogdetdet"), QStringLiteral("tbllogdet"),
                             QStringLiteral("tbllogadjust"), QStringLiteral("tbllogphyinv"),
                             QStringLiteral("tbllogphyinvhist"), QStringLiteral("tblfbo"),
                             QStringLiteral("tblfoodboxinv")}));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{kPrompt,
                           QStringLiteral("The date you entered is less than the close date of ")
                               + today(),
                           QStringLiteral("Do you want to override the close date and post the "
                                          "Physical Inventory Adjustments to this date?"),
                           kUpdated}));
    EXPECT_EQ(dialogs.shown()[2].kind, ScriptedDialogs::Shown::YesNoDefaultNo);
    // Beans come out as 2 - 4 = -2 and rice as 6 - 3 = 3, the shortage ahead of the surplus. Corn
    // has no difference and the box goes through its order, so neither leaves a journal row. The
    // "OR - " shows that the close date was overridden.
    EXPECT_EQ(adjustments(),
              (QStringList{QStringLiteral("BEANS -2 00 OR - Physical Inventory Adjustment"),
                           QStringLiteral("RICE 3 00 OR - Physical Inventory Adjustment")}));
    EXPECT_EQ(boxCalls, QStringList{QStringLiteral("%1/0/-2").arg(fbo)});
    EXPECT_EQ(rows.units(QStringLiteral("ProductID = %1").arg(beans)), 2);
    EXPECT_EQ(rows.units(QStringLiteral("ProductID = %1").arg(rice)), 6);
    EXPECT_EQ(rows.units(QStringLiteral("ProductID = %1").arg(corn)), 5);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT min(TransDate)::date = CURRENT_DATE FROM "
                                       "tblLogAdjust"))
                  .toBool(),
              true);
    EXPECT_EQ(fileRows(), 0);
    // Beans, rice, corn and the box: a row goes to the history whether or not it led to an
    // adjustment.
    EXPECT_EQ(history(QStringLiteral("PhyInvUpdatedBy = 'ann'")), 4);
    EXPECT_EQ(history(QStringLiteral("ProductID = %1 AND PhysicalCount = 5").arg(corn)), 1)
        << "no difference: history only";
    // The one that remains belongs to the other warehouse; the audit of beans went with the posted
    // row.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT count(*) FROM tblLogPhyInvAudit")).toLong(), 1);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(WarehouseID::text, ',') FROM "
                                       "tblMPCase"))
                  .toString(),
              QString::number(other));
    EXPECT_EQ(f->draft().caption, QStringLiteral("Physical Inventory"));
}

// Each food-box row goes through its order, against the boxes it has free when it is posted:
// boxes an order line took since the file was built are not taken out again, and an order gone
// since keeps its row in the file with why.
TEST_F(PhyInvUpdate, FoodBoxRowsGoThroughTheFoodBoxOrder)
{
    const long boxCat = rows.category(QStringLiteral("Food Box"));
    const long box = rows.product(QStringLiteral("BOX"), boxCat, 10);
    const long counted = boxOrder(box, "FB1", 5, bulk);
    const long shipped = boxOrder(box, "FB2", 5, pick);
    const long gone = boxOrder(box, "FB3", 5, pick);
    // The recorder is left out here, because the test reads the order tables after the real
    // service has changed them.
    auto f = opened(false, false);
    add(*f, pi::kByCategory, pi::kHowSelected, QStringLiteral("Food Box"));
    ASSERT_EQ(fileRows(QStringLiteral("QuantityOnHand = 5 AND PhysicalCount = 5")), 3);
    db.data_db().execute(QStringLiteral("UPDATE tblLogPhyInv SET PhysicalCount = 3, "
                                        "PrintedEntered = 2"));
    // Since the file: two boxes of FB2 on an agency's order line, FB3 deleted.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBoxInv SET Quantity = 3 WHERE FBOID = $1"),
                         {qint64(shipped)});
    db.data_db().execute(QStringLiteral("INSERT INTO tblFoodBoxInv (FBOID, PalletID, Quantity, "
                                        "LocationID, OrderDetID) VALUES ($1, 0, 2, $2, 9)"),
                         {qint64(shipped), qint64(pick)});
    // The box rows go before the order they refer to. The count row of this order stays in the
    // file and now points to nothing.
    for (const char *table : {"tblFoodBoxInv", "tblFBO"})
        db.data_db().execute(QStringLiteral("DELETE FROM %1 WHERE FBOID = $1")
                                 .arg(QLatin1String(table)),
                             {qint64(gone)});
    dialogs.clear();
    dialogs.queueInput(today());
    f->cmdAction_Click(pi::kUpdateInventory);
    // Just the prompt and the failure: a run that keeps a row back does not report the inventory
    // as updated.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[1],
              QStringLiteral("Food box order %1 is not on file.").arg(gone));
    const QString boxes = QStringLiteral("SELECT (SELECT OrderQuantity FROM tblFBO WHERE FBOID "
                                         "= $1) || '/' || (SELECT SUM(Quantity) FROM "
                                         "tblFoodBoxInv WHERE FBOID = $1 AND OrderDetID = 0)");
    // Counted 3 against 5 free: two boxes leave both the order and its free stock, giving 3/3. For
    // the order shipped from, 3 counted meets 3 free and nothing is taken, so it stays at 5/3;
    // going by the 5 in the file would have given 3/1.
    EXPECT_EQ(dataValue(boxes, {qint64(counted)}).toString(), QStringLiteral("3/3"));
    EXPECT_EQ(dataValue(boxes, {qint64(shipped)}).toString(), QStringLiteral("5/3"));
    EXPECT_TRUE(adjustments().isEmpty()) << "no weight, no journal of placements";
    EXPECT_EQ(fileRows(), 1);
    EXPECT_EQ(fileRows(QStringLiteral("FBOID = %1").arg(gone)), 1);
    EXPECT_EQ(history(QStringLiteral("FBOID = %1").arg(counted)), 1);
    EXPECT_EQ(history(QStringLiteral("FBOID = %1").arg(shipped)), 1);
}

// Two food-box orders of one box at one location and pallet are two groups of the count: each is
// added, counted and posted to its own order.
TEST_F(PhyInvUpdate, TwoFoodBoxOrdersAtOnePlaceAreCountedAndPostedApart)
{
    const long boxCat = rows.category(QStringLiteral("Food Box"));
    const long box = rows.product(QStringLiteral("BOX"), boxCat, 10);
    const long first = boxOrder(box, "FB1", 5, bulk);
    const long second = boxOrder(box, "FB2", 4, bulk);
    auto f = opened(false, false);
    add(*f, pi::kByCategory, pi::kHowSelected, QStringLiteral("Food Box"));
    EXPECT_EQ(dialogs.texts().last(), added(2));
    EXPECT_EQ(fileRows(QStringLiteral("FBOID = %1 AND QuantityOnHand = 5").arg(first)), 1);
    EXPECT_EQ(fileRows(QStringLiteral("FBOID = %1 AND QuantityOnHand = 4").arg(second)), 1);

    // Each row's count is its own, and so is its donor value.
    f->cmdAction_Click(pi::kCountEntry);
    const struct
    {
        long fbo;
        int before;
        const char *count;
    } counts[] = {{first, 5, "3"}, {second, 4, "2"}};
    for (const auto &c : counts) {
        // The two rows agree in product, category, warehouse, location and pallet. The order at
        // the end of the key is all that tells them apart, and without it one entry would change
        // both counts.
        const pi::PhyInvQueries::CountKey key{0, box, boxCat, wh, bulk, 0, 0, c.fbo};
        // The form is told the count the cell holds, 5 or 4, before the new one is stored, as when
        // a user moves into the cell and types.
        f->cellEntered(PhyInvLogic::CountCell::Count, Variant(qint64(c.before)));
        ASSERT_TRUE(f->storeCell(key, PhyInvLogic::CountCell::Count, QString::fromLatin1(c.count)));
    }
    // Boxes are worth 20 each, so 3 make 60 and, for the other order, 2 make 40. A value taken
    // across both orders would not match either row.
    EXPECT_EQ(fileRows(QStringLiteral("FBOID = %1 AND PhysicalCount = 3 AND PhysicalDV = 60")
                           .arg(first)),
              1);
    EXPECT_EQ(fileRows(QStringLiteral("FBOID = %1 AND PhysicalCount = 2 AND PhysicalDV = 40")
                           .arg(second)),
              1);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(FBOID || ':' || ToCount, ',' ORDER BY "
                                       "FBOID) FROM tblLogPhyInvAudit"))
                  .toString(),
              QStringLiteral("%1:3,%2:2").arg(first).arg(second));

    dialogs.clear();
    // Counts entered through the form mark the variance register as out of date, unlike those
    // written by SQL with PrintedEntered 2, so its question comes before the date prompt and needs
    // an answer first.
    dialogs.queueNo(); // no new variance register
    dialogs.queueInput(today());
    f->cmdAction_Click(pi::kUpdateInventory);
    EXPECT_TRUE(dialogs.wasShown(kUpdated)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const QString boxes = QStringLiteral("SELECT (SELECT OrderQuantity FROM tblFBO WHERE FBOID "
                                         "= $1) || '/' || (SELECT SUM(Quantity) FROM "
                                         "tblFoodBoxInv WHERE FBOID = $1)");
    EXPECT_EQ(dataValue(boxes, {qint64(first)}).toString(), QStringLiteral("3/3"));
    EXPECT_EQ(dataValue(boxes, {qint64(second)}).toString(), QStringLiteral("2/2"));
    EXPECT_EQ(fileRows(), 0);
    EXPECT_EQ(history(QStringLiteral("FBOID = %1 AND PhysicalCount = 3").arg(first)), 1);
    EXPECT_EQ(history(QStringLiteral("FBOID = %1 AND PhysicalCount = 2").arg(second)), 1);
}

// Two runs over one file: the first posts beans and keeps back a row it cannot post, the second
// posts that row once its cause is gone. Beans must not be adjusted again by the second run.
TEST_F(PhyInvUpdate, AFailedAdjustmentKeepsItsRowForTheNextRun)
{
    const long ghost = rows.product(QStringLiteral("GHOST"), dry, 1);
    // The receipt is kept at hand because the ghost row names it, and a line for the ghost product
    // is added to it before the second run.
    const long log = stock(beans, 4, bulk);
    auto f = opened();
    add(*f, pi::kByName, pi::kHowAll);
    count(beans, 2);
    // Counted where the system knows no such product: nothing to add it to.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, "
                                        "ProductCatID, WarehouseID, LocationID, PalletID, "
                                        "QuantityOnHand, PhysicalCount, QuantityCommitted, "
                                        "PhysicalWeight, PrintedEntered) VALUES "
                                        "($1, $2, $3, $4, $5, 0, 0, 3, 0, 3, 2)"),
                         {qint64(log), qint64(ghost), qint64(dry), qint64(wh), qint64(bulk)});
    audit(ghost);
    audit(beans);

    dialogs.clear();
    dialogs.queueInput(today());
    f->cmdAction_Click(pi::kUpdateInventory);
    // The failure takes the place of the updated message, and its warning icon sets it apart from
    // an ordinary notice.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[1].startsWith(QStringLiteral("Pallet 0 for product GHOST does "
                                                             "not exist!")))
        << dialogs.texts()[1].toStdString();
    EXPECT_EQ(dialogs.shown()[1].icon, Dialogs::Icon::Warning);
    EXPECT_EQ(fileRows(), 1);
    EXPECT_EQ(fileRows(QStringLiteral("ProductID = %1").arg(ghost)), 1);
    EXPECT_EQ(history(QStringLiteral("ProductID = %1").arg(ghost)), 0);
    EXPECT_EQ(history(QStringLiteral("ProductID = %1").arg(beans)), 1);
    // The audit is cleared row by row with the posting: the entry of beans is gone, the one of the
    // row still waiting has to remain so that its changes can be traced until it is posted.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(ProductID::text, ',') FROM "
                                       "tblLogPhyInvAudit"))
                  .toString(),
              QString::number(ghost))
        << "the audit of the row kept back stays";

    // Once it has a receipt line, the next run posts only that row.
    rows.line({log, ghost, dry, 0, 0});
    dialogs.clear();
    dialogs.queueInput(today());
    f->cmdAction_Click(pi::kUpdateInventory);
    EXPECT_EQ(dialogs.texts(), (QStringList{kPrompt, kUpdated}));
    // Beans appear once, from the first run; the ghost product follows with 3 - 0 = 3 from the
    // second. Neither has the "OR - ", as no close date was overridden.
    EXPECT_EQ(adjustments(),
              (QStringList{QStringLiteral("BEANS -2 00 Physical Inventory Adjustment"),
                           QStringLiteral("GHOST 3 00 Physical Inventory Adjustment")}));
    EXPECT_EQ(fileRows(), 0);
    EXPECT_EQ(history(), 2);
}

// Two connections are given the same list and go through it from opposite ends. A row has to be
// claimed by whichever comes first and be reported as gone to the other.
TEST_F(PhyInvUpdate, TwoWorkstationsPostingAtOnceAdjustEachRowOnce)
{
    constexpr int kRows = 12;
    for (int i = 0; i < kRows; ++i)
        stock(i % 2 ? beans : rice, 4, bulk);
    auto f = opened();
    add(*f, pi::kByName, pi::kHowAll);
    // PrintedEntered is left alone, since the rows go straight to postRow and the form's question
    // about the register is never reached.
    db.data_db().execute(QStringLiteral("UPDATE tblLogPhyInv SET PhysicalCount = 3"));
    const QList<P::CountRow> list = P::readSelection(db.data_db(), wh, 0);
    ASSERT_EQ(list.size(), kRows);

    const P::Posting how = posting();
    // Both threads add to these counters, hence atomics.
    std::atomic<int> posted{0}, gone{0};
    // The dialogs and the server live inside the thread's function, so the threads share no
    // connection, only the constant list and posting. The reversed walk makes them meet in the
    // middle, where they compete for the same rows and for the stock of the same two products.
    const auto workstation = [&](bool reversed) {
        ScriptedDialogs says;
        clsDataServer server;
        server.setDialogs(&says);
        server.Set_SysID(1);
        ASSERT_TRUE(server.OpenCon_Data());
        for (int i = 0; i < kRows; ++i) {
            QString error;
            switch (P::postRow(server, how, list[reversed ? kRows - 1 - i : i], error)) {
            case P::RowOutcome::Posted:
                ++posted;
                break;
            case P::RowOutcome::Gone:
                ++gone;
                break;
            default:
                ADD_FAILURE() << error.toStdString();
            }
        }
    };
    std::thread ann(workstation, false);
    std::thread bob(workstation, true);
    ann.join();
    bob.join();
    // Together the threads make 24 calls for 12 rows: each row is posted once and found gone once.
    // A double posting would show as more than 12 adjustments and as less than 3 * 12 = 36 units
    // in stock.
    EXPECT_EQ(posted.load(), kRows);
    EXPECT_EQ(gone.load(), kRows);
    EXPECT_EQ(adjustments().size(), kRows);
    EXPECT_EQ(history(), kRows);
    EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 3 * kRows);

    // A row added after the list was read stays, with its audit.
    stock(beans, 4, pick);
    // This stock is the only one at the pick location, so the condition picks out just the new
    // row. It takes its keys from the placement, as a row added in the normal way would.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, "
                                        "ProductCatID, WarehouseID, LocationID, PalletID, "
                                        "QuantityOnHand, PhysicalCount, QuantityCommitted) "
                                        "SELECT LogID, ProductID, ProductCatID, WarehouseID, "
                                        "LocationID, PalletID, Quantity, Quantity, 0 FROM "
                                        "tblLogDetDet WHERE LocationID = $1"),
                         {qint64(pick)});
    audit(beans);
    // The clean-up is given the list that was posted and may clear only what belongs to it;
    // another user's row that arrived later keeps both its place and its audit.
    P::cleanUp(db.data_db(), wh, 0, list);
    EXPECT_EQ(fileRows(), 1);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT count(*) FROM tblLogPhyInvAudit")).toLong(), 1);
}

// Receipt lines whose sums are not their placements', and product figures that are not the
// placements' of their warehouse: none after any posting.
long unbalanced(PgConnection &c)
{
    // Adds two counts of mismatches, so 0 means that all sums agree. On hand takes in placements
    // not yet picked up, available only those among them with OrderDetID 0: 40 units with 10 on an
    // open order line must read 40 and 30. A line or product without placements is compared with
    // 0.
    return long(c.query(QStringLiteral(
                            "SELECT (SELECT count(*) FROM tblLogDet ld WHERE ld.SumOnHand <> "
                            "COALESCE((SELECT SUM(dd.Quantity) FROM tblLogDetDet dd WHERE "
                            "dd.LogID = ld.LogID AND dd.ProductID = ld.ProductID AND "
                            "dd.ProductCatID = ld.ProductCatID AND dd.PickedUp IS NULL), 0) OR "
                            "ld.SumAvailable <> COALESCE((SELECT SUM(dd.Quantity) FROM "
                            "tblLogDetDet dd WHERE dd.LogID = ld.LogID AND dd.ProductID = "
                            "ld.ProductID AND dd.ProductCatID = ld.ProductCatID AND dd.PickedUp "
                            "IS NULL AND dd.OrderDetID = 0), 0)) + (SELECT count(*) FROM "
                            "tblProductXWH2 x WHERE x.OnHand <> COALESCE((SELECT "
                            "SUM(dd.Quantity) FROM tblLogDetDet dd WHERE dd.ProductID = "
                            "x.ProductID AND dd.WarehouseID = x.WarehouseID AND dd.PickedUp IS "
                            "NULL), 0))"))
                    .Fields(0)
                    .toLong());
}

TEST_F(PhyInvUpdate, RowsOfOneLinePostInOneSliceAndItsSumsAreTheirRows)
{
    // Pallets of one receipt line of beans, each counted: (on hand, counted); -1 counts a pallet
    // of a product that has no line here, so its adjustment fails in the middle of the slice.
    struct Case
    {
        const char *name;
        QList<QPair<int, int>> pallets;
        // How many rows must be refused; the rows around them have to be posted all the same.
        int failed;
    };
    const QList<Case> cases{
        {"over, under, even and emptied", {{5, 6}, {5, 3}, {4, 4}, {3, 0}}, 0},
        {"every pallet over", {{2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}}, 0},
        {"a failed row between posted ones", {{5, 7}, {-1, 3}, {5, 1}}, 1},
    };
    const long ghost = rows.product(QStringLiteral("GHOST"), dry, 1);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts with empty count, journal and stock tables, with rows that refer to a
        // receipt removed before the receipt itself. The products stay, so their ids hold for all
        // cases.
        db.data_db().execute(QStringLiteral(
            "DELETE FROM tblLogPhyInv; DELETE FROM tblLogPhyInvHist; DELETE FROM tblLogAdjust; "
            "DELETE FROM tblLogDetDet; DELETE FROM tblLogDet; DELETE FROM tblLog"));
        // Stock has to end at what was counted, whatever was on hand: the first case gives 6 + 3 +
        // 4 + 0 = 13. The refused pallet is left out, so the last case gives 7 + 1 = 8.
        int expected = 0;
        for (const auto &[quantity, counted] : k.pallets)
            if (quantity >= 0)
                expected += counted;
        const QList<P::CountRow> list =
            countedPallets(QStringLiteral("C") + QString::number(++receipts), k.pallets, ghost);
        // countedPallets keeps the receipt's id to itself; with the table cleared before, the
        // highest id is the receipt it has just made.
        const long log = long(dataValue(QStringLiteral("SELECT max(LogID) FROM tblLog")).toLong());
        ASSERT_EQ(list.size(), k.pallets.size());
        const P::Posting how = posting();
        const QList<P::RowResult> results = P::postSlice(*data, how, list);
        // A slice answers with one result for each row, in the order given, so a failure can be
        // traced to its row.
        ASSERT_EQ(results.size(), list.size());
        int failed = 0;
        for (const P::RowResult &r : results)
            failed += r.outcome == P::RowOutcome::Failed;
        EXPECT_EQ(failed, k.failed);
        EXPECT_EQ(fileRows(), k.failed) << "a failed row stays in the file, no other";
        EXPECT_EQ(rows.units(QStringLiteral("ProductID = %1").arg(beans)), expected);
        EXPECT_EQ(dataValue(QStringLiteral("SELECT SumOnHand FROM tblLogDet WHERE LogID = $1 AND "
                                           "ProductID = $2"),
                            {qint64(log), qint64(beans)})
                      .toLong(),
                  expected);
        EXPECT_EQ(dataValue(QStringLiteral("SELECT OnHand FROM tblProductXWH2 WHERE "
                                           "WarehouseID = $1 AND ProductID = $2"),
                            {qint64(wh), qint64(beans)})
                      .toLong(),
                  expected);
        EXPECT_EQ(unbalanced(db.data_db()), 0);
        // The refusal falls in the middle of a slice whose other rows are kept, so whatever the
        // failed adjustment had begun has to be undone without undoing theirs.
        EXPECT_EQ(rows.units(QStringLiteral("ProductID = %1").arg(ghost)), 0)
            << "nothing of the failed row is left";
    }
}

// A slice posts its plain rows together and walks the others alone: what it stores is what
// posting the rows one by one stores, to the last placement, journal row and sum.
TEST_F(PhyInvUpdate, ASliceStoresWhatPostingItsRowsOneByOneStores)
{
    // Pallets of one receipt line of beans: (on hand, counted). On hand -1: a pallet of a
    // product without a line here, refused; 0: a pallet the line does not hold yet.
    struct Case
    {
        const char *name;
        QList<QPair<int, int>> pallets;
    };
    // The first case holds plain rows only. Each of the others mixes in one that cannot go with
    // the rest: a refused one, a pallet the line has to gain first, or a pallet spread over two
    // locations, where the same count stands on two rows.
    const QList<Case> cases{
        {"over, under, even and emptied", {{5, 6}, {5, 3}, {4, 4}, {3, 0}, {2, 9}}},
        {"a refused row between posted ones", {{5, 7}, {-1, 3}, {5, 1}}},
        {"a new pallet among plain ones", {{5, 6}, {0, 3}, {5, 4}}},
        {"a pallet at two locations among plain ones", {{5, 6}, {-2, 0}, {5, 4}, {3, 1}}},
    };
    const long ghost = rows.product(QStringLiteral("GHOST2"), dry, 1);
    // Builds the same starting point for both ways of posting. The receipt can bear the same
    // reference each time because the earlier one is deleted first.
    auto prepare = [&](const Case &k) {
        db.data_db().execute(QStringLiteral(
            "DELETE FROM tblLogPhyInv; DELETE FROM tblLogPhyInvHist; DELETE FROM tblLogAdjust; "
            "DELETE FROM tblLogDetDet; DELETE FROM tblLogDet; DELETE FROM tblLog"));
        return countedPallets(QStringLiteral("E1"), k.pallets, ghost);
    };
    // Everything the posting stores, without keys and times of day.
    auto stored = [&] {
        // Renders the stored state as one text, so a single comparison covers it. Rows are sorted
        // by pallet and quantity, not by the order in which they were written, as a slice may
        // write in another order than single rows do. Ids and times are taken out because they
        // differ between two runs even when the results agree.
        return dataValue(
                   QStringLiteral(
                       "SELECT concat_ws(' | ', "
                       "(SELECT string_agg(concat_ws(':', PalletID, Quantity, Weight, "
                       "PurchCost, ServiceFee, LocationID), ',' ORDER BY PalletID, "
                       "Quantity) FROM tblLogDetDet), "
                       "(SELECT string_agg((to_jsonb(a) - 'logadjustid' - 'logdetdetid' - "
                       "'transdate' - 'logid')::text, ',' ORDER BY a.PalletID, a.AdjQty) FROM "
                       "tblLogAdjust a), "
                       "(SELECT string_agg((to_jsonb(d) - 'logid' - 'sysreceiveddate')::text, ',') "
                       "FROM tblLogDet d), "
                       "(SELECT string_agg(concat_ws(':', PalletID, PhysicalCount, "
                       "QuantityOnHand, PhyInvUpdatedBy), ',' ORDER BY PalletID) FROM "
                       "tblLogPhyInvHist), "
                       "(SELECT string_agg(PalletID::text, ',' ORDER BY PalletID) FROM "
                       "tblLogPhyInv), "
                       "(SELECT string_agg(concat_ws(':', OnHand, QtyAvailable), ',') FROM "
                       "tblProductXWH2 WHERE ProductID = $1))"),
                   {qint64(beans)})
            .toString();
    };
    const P::Posting how = posting();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QList<P::CountRow> list = prepare(k);
        ASSERT_EQ(list.size(), k.pallets.size());
        QList<P::RowOutcome> oneByOne;
        for (const P::CountRow &row : list) {
            QString error;
            oneByOne << P::postRow(*data, how, row, error);
        }
        // Has to be read now: preparing the second run deletes everything the first one stored.
        const QString expected = stored();
        list = prepare(k);
        const QList<P::RowResult> results = P::postSlice(*data, how, list);
        ASSERT_EQ(results.size(), oneByOne.size());
        // Compared as well as the stored rows, since a refused row must be refused either way.
        for (qsizetype i = 0; i < results.size(); ++i)
            EXPECT_EQ(results[i].outcome, oneByOne[i]) << "row " << i;
        EXPECT_EQ(stored(), expected);
        EXPECT_EQ(unbalanced(db.data_db()), 0);
    }
}

// A clerk takes single units from a pallet outside the count while the count posts other pallets
// of the same receipt line. The two touch different placements but the same line and product sums,
// which is where one change could overwrite the other.
TEST_F(PhyInvUpdate, AClerkAdjustingTheProductWhileTheCountPostsKeepsBothChanges)
{
    constexpr int kPallets = 30;
    constexpr int kClerkTurns = 20;
    const long log = rows.receipt(wh, QStringLiteral("C1"));
    rows.line({log, beans, dry, 4 * kPallets + 100, 4 * kPallets + 100});
    for (int i = 0; i < kPallets; ++i)
        rows.placement({log, beans, dry, wh, bulk, 100 + i, 4, 2.0});
    // The clerk's own pallet, not in the count.
    rows.placement({log, beans, dry, wh, bulk, 900, 100, 2.0});
    sums(log, beans);
    auto f = opened();
    add(*f, pi::kByName, pi::kHowAll);
    // The clerk's pallet is taken out of the file, so the posting has no business with it. The
    // others are counted 5 against 4, a surplus of one each, with a weight of 5 * 2 = 10.
    db.data_db().execute(QStringLiteral("DELETE FROM tblLogPhyInv WHERE PalletID = 900; "
                                        "UPDATE tblLogPhyInv SET PhysicalCount = 5, "
                                        "PhysicalWeight = 10, PrintedEntered = 2"));
    const QList<P::CountRow> list = P::readSelection(db.data_db(), wh, 0);
    ASSERT_EQ(list.size(), kPallets);

    const P::Posting how = posting();
    // Holds the posting back until the clerk's connection is open; otherwise the count could be
    // finished before the clerk's first turn.
    std::atomic<bool> go{false};
    const auto server = [](ScriptedDialogs &says, clsDataServer &s) {
        s.setDialogs(&says);
        s.Set_SysID(1);
        return s.OpenCon_Data();
    };
    std::thread counter([&] {
        ScriptedDialogs says;
        clsDataServer s;
        ASSERT_TRUE(server(says, s));
        while (!go)
            std::this_thread::yield();
        // Slices of a few rows, so that the clerk's turns fall between and inside them.
        for (qsizetype i = 0; i < list.size(); i += 7) {
            // Thirty rows make slices of 7, 7, 7, 7 and 2; mid() gives what is left when fewer
            // than seven remain.
            const QList<P::RowResult> results = P::postSlice(s, how, list.mid(i, 7));
            for (const P::RowResult &r : results)
                EXPECT_EQ(r.outcome, P::RowOutcome::Posted) << r.error.toStdString();
        }
    });
    std::thread clerk([&] {
        ScriptedDialogs says;
        clsDataServer s;
        ASSERT_TRUE(server(says, s));
        go = true;
        for (int i = 0; i < kClerkTurns; ++i) {
            // Set anew for each turn, so nothing a call may write into them reaches the next. The
            // weight of -2 is that of the one unit taken.
            long logID = log, location = bulk, quantity = -1;
            double weight = -2;
            QString error;
            EXPECT_TRUE(s.Master_Inv_Adj(wh, beans, dry, logID, location, 900, "bob", "00",
                                         "Damaged", quantity, weight, error,
                                         QDateTime::currentDateTime()))
                << error.toStdString();
        }
    });
    counter.join();
    clerk.join();
    // The clerk's pallet ends at 100 - 20 = 80 and the counted ones at 5 * 30 = 150, so the line
    // must sum to 230. A lost update would leave the placements right and the sum wrong.
    EXPECT_EQ(rows.units(QStringLiteral("PalletID = 900")), 100 - kClerkTurns);
    EXPECT_EQ(rows.units(QStringLiteral("PalletID <> 900")), 5 * kPallets);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT SumOnHand FROM tblLogDet WHERE LogID = $1"),
                        {qint64(log)})
                  .toLong(),
              5 * kPallets + 100 - kClerkTurns);
    EXPECT_EQ(unbalanced(db.data_db()), 0);
    // Thirty surpluses from the count and twenty single units from the clerk, 50 in all: no change
    // was dropped or made twice.
    EXPECT_EQ(adjustments().size(), kPallets + kClerkTurns);
    EXPECT_EQ(fileRows(), 0);
    EXPECT_EQ(history(), kPallets);
}

// Stock shipped from a counted pallet by another workstation between the count file and the
// posting: the count is posted against the stock as it stands, so the pallet keeps what the
// counter found and the shipment is not taken off a second time. The history keeps the file as
// it was counted.
TEST_F(PhyInvUpdate, ACountIsPostedAgainstTheStockAsItStandsAfterAShipment)
{
    const long mixed = rows.product(QStringLiteral("MIX"), dry, 2, true);
    struct Case
    {
        const char *name;
        bool barcode;     // the count row sums the pallet's receipts
        long pallet;
        bool alone;       // posted as one row, not in a slice
        bool mixedProduct;
        bool pickedUp;    // the order went out; else its line holds the units
        int counted;
        double weight;    // the mixed product's counted weight
        int left;         // free units on the pallet after the posting
        const char *journal;
    };
    // Each case starts with 40 units, of which 10 go to an order, leaving 30 free. A count of 28
    // is thus short by 28 - 30 = -2, not by the -12 the file would suggest. Units merely held by
    // an order line are set aside in the same way. In the mixed case the 30 units weigh 60 and
    // were weighed at 63, which gives 0 units and 3 in weight.
    const Case cases[] = {
        {"the counter found what the shipment left", false, 100100, false, false, true, 30, 0, 30,
         ""},
        {"two more missing", false, 100100, false, false, true, 28, 0, 28, "-2"},
        {"an order line holds the units", false, 100100, false, false, false, 30, 0, 30, ""},
        {"posted alone", false, 100100, true, false, true, 29, 0, 29, "-1"},
        {"off any pallet", false, 0, false, false, true, 30, 0, 30, ""},
        {"bar codes", true, 100100, false, false, true, 31, 0, 31, "1"},
        {"bar codes, posted alone", true, 100100, true, false, true, 30, 0, 30, ""},
        {"bar codes, off any pallet", true, 0, false, false, true, 29, 0, 29, "-1"},
        {"a mixed product weighed heavier", false, 100100, false, true, true, 30, 63, 30, "0/3"},
    };
    ScriptedDialogs says;
    const std::unique_ptr<clsDataServer> shipper = workstation(says);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        db.data_db().execute(QStringLiteral(
            "DELETE FROM tblLogPhyInv; DELETE FROM tblLogPhyInvHist; DELETE FROM tblLogAdjust; "
            "DELETE FROM tblOrderDet; DELETE FROM tblOrder; DELETE FROM tblLogDetDet; "
            "DELETE FROM tblLogDet; DELETE FROM tblLog; DELETE FROM tblProductXWH2"));
        // Set before the form is opened and the file filled, because the mode decides whether the
        // count row names a receipt or sums those of the pallet.
        rows.settings(false, k.barcode);
        const long product = k.mixedProduct ? mixed : beans;
        const long log = rows.receipt(wh, QStringLiteral("S") + QString::number(++receipts));
        rows.line({log, product, dry, 40, 40});
        rows.placement({log, product, dry, wh, bulk, k.pallet, 40, 2.0});
        sums(log, product);
        auto f = opened();
        add(*f, pi::kByName, pi::kHowAll);
        // Shows that the file was made before the shipment: it says 40, and the posting has to
        // notice that this no longer holds.
        ASSERT_EQ(fileRows(QStringLiteral("QuantityOnHand = 40 AND PhysicalCount = 40")), 1);

        ship(*shipper, product, 10, k.pickedUp);
        db.data_db().execute(QStringLiteral("UPDATE tblLogPhyInv SET PhysicalCount = $1, "
                                            "PhysicalWeight = $2, PrintedEntered = 2"),
                             {qint64(k.counted), k.mixedProduct ? k.weight : 2.0 * k.counted});
        const QList<P::CountRow> list = P::readSelection(db.data_db(), wh, 0);
        ASSERT_EQ(list.size(), 1);
        // The single row and the slice take different ways through the posting, and both have to
        // go by the present stock.
        if (k.alone) {
            QString error;
            EXPECT_EQ(P::postRow(*data, posting(), list[0], error), P::RowOutcome::Posted)
                << error.toStdString();
        } else {
            const QList<P::RowResult> results = P::postSlice(*data, posting(), list);
            ASSERT_EQ(results.size(), 1);
            EXPECT_EQ(results[0].outcome, P::RowOutcome::Posted) << results[0].error.toStdString();
        }
        const QString pallet = QStringLiteral("PalletID = %1").arg(k.pallet);
        EXPECT_EQ(rows.units(pallet + QStringLiteral(" AND PickedUp IS NULL AND OrderDetID = 0")),
                  k.left);
        EXPECT_EQ(rows.units(pallet + QStringLiteral(" AND OrderDetID <> 0")), 10)
            << "the shipment is as it went";
        if (k.mixedProduct) {
            // For a mixed product the weight is counted, not derived from the units, so the free
            // placements together must weigh exactly what was entered.
            EXPECT_DOUBLE_EQ(dataValue(QStringLiteral("SELECT SUM(Quantity * Weight) FROM "
                                                      "tblLogDetDet WHERE OrderDetID = 0"))
                                 .toDouble(),
                             k.weight);
        }
        EXPECT_EQ(journal(), QString::fromLatin1(k.journal));
        EXPECT_EQ(unbalanced(db.data_db()), 0);
        EXPECT_EQ(fileRows(), 0);
        EXPECT_EQ(history(QStringLiteral("QuantityOnHand = 40 AND PhysicalCount = %1")
                              .arg(k.counted)),
                  1);
    }
}

// A clerk commits stock of counted pallets to order lines on another workstation while the
// count posts: under the stock locks each pallet is posted either before the clerk's line took
// its units (the count's shortage, then the line's) or after (the line's alone, the count then
// matching), never both; nothing deadlocks and every sum is its rows'.
TEST_F(PhyInvUpdate, AClerkCommittingCountedStockWhileTheCountPostsIsTakenOnce)
{
    constexpr int kPallets = 24;
    const long log = rows.receipt(wh, QStringLiteral("C1"));
    rows.line({log, beans, dry, 40 * kPallets, 40 * kPallets});
    QList<long> placements;
    // The ids are kept so that an order line can take its units from one given pallet instead of
    // wherever the server finds them.
    for (int i = 0; i < kPallets; ++i)
        placements << rows.placement({log, beans, dry, wh, bulk, 100100 + i, 40, 2.0});
    sums(log, beans);
    auto f = opened();
    add(*f, pi::kByName, pi::kHowAll);
    // The counter found 10 of each pallet gone: the clerk's lines take them, half of them before
    // the posting starts and half while it runs.
    db.data_db().execute(QStringLiteral("UPDATE tblLogPhyInv SET PhysicalCount = 30, "
                                        "PhysicalWeight = 60, PrintedEntered = 2"));
    // Declared before the servers that hold their addresses, so they are destroyed after them.
    ScriptedDialogs clerkSays, counterSays;
    const std::unique_ptr<clsDataServer> clerk = workstation(clerkSays);
    const std::unique_ptr<clsDataServer> counter = workstation(counterSays);
    for (int i = 0; i < kPallets; i += 2)
        ship(*clerk, beans, 10, false, placements[i]);
    // Read when the even pallets have been committed and the odd ones have not. The list is the
    // same for both; the difference has to be found when the row is posted.
    const QList<P::CountRow> list = P::readSelection(db.data_db(), wh, 0);
    ASSERT_EQ(list.size(), kPallets);

    std::atomic<bool> go{false};
    // This thread works on its own server alone, while ship() uses the fixture's connection and
    // the clerk's from the main thread, so no connection is used by two threads at once. The 24
    // rows make slices of 5, 5, 5, 5 and 4.
    std::thread counting([&] {
        while (!go)
            std::this_thread::yield();
        // Slices of a few rows, so that the clerk's lines fall between and inside them.
        for (qsizetype i = 0; i < list.size(); i += 5)
            for (const P::RowResult &r : P::postSlice(*counter, posting(), list.mid(i, 5)))
                EXPECT_EQ(r.outcome, P::RowOutcome::Posted) << r.error.toStdString();
    });
    go = true;
    for (int i = 1; i < kPallets; i += 2)
        ship(*clerk, beans, 10, false, placements[i]);
    counting.join();

    for (int i = 0; i < kPallets; ++i) {
        SCOPED_TRACE(i);
        const QString pallet = QStringLiteral("PalletID = %1").arg(100100 + i);
        const long adjusted = long(dataValue(QStringLiteral("SELECT COALESCE(SUM(AdjQty), 0) "
                                                            "FROM tblLogAdjust WHERE ")
                                             + pallet + QStringLiteral(" AND AdjReasonID = '00'"))
                                       .toLong());
        const long free = rows.units(pallet + QStringLiteral(" AND OrderDetID = 0"));
        EXPECT_EQ(rows.units(pallet + QStringLiteral(" AND OrderDetID <> 0")), 10);
        if (i % 2 == 0) {
            EXPECT_EQ(adjusted, 0) << "taken before the posting: the count matches";
            EXPECT_EQ(free, 30);
        } else {
            // Which side comes first is left to chance, so both outcomes are right. If the line
            // took its 10 first, 30 free meets 30 counted and nothing is adjusted. If the count
            // came first, it takes 40 to 30 with -10 and the line then leaves 20. An adjustment of
            // -10 with 30 free, or none with 20, would mean a change was lost or made twice.
            EXPECT_TRUE((adjusted == 0 && free == 30) || (adjusted == -10 && free == 20))
                << adjusted << " adjusted, " << free << " free";
        }
    }
    EXPECT_EQ(unbalanced(db.data_db()), 0);
    EXPECT_EQ(fileRows(), 0);
    EXPECT_EQ(history(), kPallets);
}

// The period closed on another workstation while the count posts: the rows posted before the
// close stay posted, the next row's transaction finds the period it was allowed by gone and the
// run stops there with the refusal, the rest still in the file; unclosed, every row posts.
TEST_F(PhyInvUpdate, APeriodClosedWhileTheCountPostsStopsTheRunAtTheNextRow)
{
    const long boxCat = rows.category(QStringLiteral("Food Box"));
    const long box = rows.product(QStringLiteral("BOX"), boxCat, 10);
    // The pass without a close shows that the same setup posts both rows, so the stop in the
    // second pass can be put down to the close.
    for (const bool closedMeanwhile : {false, true}) {
        SCOPED_TRACE(closedMeanwhile);
        // Opens the period as well as clearing the rows, so that a pass does not depend on what
        // was left before it.
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = NULL; "
                                            "DELETE FROM tblLogPhyInv; DELETE FROM "
                                            "tblLogPhyInvHist; DELETE FROM tblLogPhyInvAudit; "
                                            "DELETE FROM tblFoodBoxInv; DELETE FROM tblFBO"));
        boxOrder(box, "FB1", 5, bulk);
        boxOrder(box, "FB2", 5, bulk);
        PhyInvLogic::Services s = piServices();
        // Each row of boxes posts alone; the first one's transaction is still open when the
        // close comes, which waits for it.
        std::thread closer;
        int calls = 0;
        // The posting calls this in the middle of a row's transaction, which makes it the place to
        // start the close at a known moment. In the second pass the first call starts it; no later
        // call does.
        s.foodBoxAdjust = [&](clsDataServer &, long, long, long, QString &) {
            if (closedMeanwhile && ++calls == 1) {
                closer = std::thread([&] {
                    PgConnection &period = db.data_db();
                    perform(period, [&] {
                        // Taken in the same transaction as the change of the date, so the close
                        // has to wait until the row being posted is done, and no posting can see
                        // the date half changed.
                        lockSettingsAlone(period);
                        period.execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = "
                                                      "CURRENT_DATE"));
                    });
                });
                // Returns to the posting only when the closing thread is waiting for its lock.
                // Without this the row could commit, and the next one start, before the close had
                // even asked, and the outcome would depend on timing.
                db.awaitLockWaiters();
            }
            return true;
        };
        auto f = std::make_unique<PhyInvLogic>(s);
        f->Form_Load();
        add(*f, pi::kByCategory, pi::kHowSelected, QStringLiteral("Food Box"));
        ASSERT_EQ(fileRows(), 2);
        db.data_db().execute(QStringLiteral("UPDATE tblLogPhyInv SET PhysicalCount = 3, "
                                            "PrintedEntered = 2"));
        dialogs.clear();
        dialogs.queueInput(today());
        f->cmdAction_Click(pi::kUpdateInventory);
        // No thread was started in the pass without a close, and joining an empty one would throw.
        // One that was started has to be joined before it goes out of scope, or the program is
        // terminated.
        if (closer.joinable())
            closer.join();
        // The refusal comes first, then how far the run got: one of the two rows was posted before
        // the close. The other is still in the file, so it can be posted later under a date that
        // is allowed.
        const QStringList told =
            closedMeanwhile
                ? QStringList{kPrompt, desk::common::kSettingsChangedWhileSaving,
                              QStringLiteral("1 of 2 rows were posted; the others are still in "
                                             "the file.")}
                : QStringList{kPrompt, kUpdated};
        EXPECT_EQ(dialogs.texts(), told);
        EXPECT_EQ(history(), closedMeanwhile ? 1 : 2);
        EXPECT_EQ(fileRows(), closedMeanwhile ? 1 : 0);
    }
}

} // namespace
} // namespace quiv::test
