/*
 * Tests putting stock on a numbered pallet, from the clerk's input to the tag row, the stock rows
 * and the printed tag. A number is either typed or chosen by the form, which takes the lowest free
 * tag first and then the counter in tblFoodBank. Refusals are proved by comparing a snapshot of
 * the tables an assignment can write, taken before and after. The last tests add what happens
 * between connections: row locks on the tags, an advisory lock on a product's stock, and the
 * rollback of everything an assignment did when it fails late.
 */
#include "tests/desk/products/invsetup/InvSetupFixture.h"

#include <QElapsedTimer>
#include <QThread>

#include <thread>

namespace quiv::test {
namespace {

const QString kAssigned = QStringLiteral("Pallet ID has been assigned!");

// Adds the snapshot to the shared fixture. A test takes it before acting and expects the same
// string after a refusal.
class PalletAssign : public InvSetupDb
{
protected:
    // Everything an assignment may write, to prove a refusal wrote nothing.
    QString state()
    {
        // Three parts joined by bars: the tags, the stock rows and the pallet counter. Sorting by
        // ID makes two snapshots comparable. Joining a NULL gives NULL in SQL, so an unset
        // OriginalQty becomes -1, or its tag would drop out of the list, and an empty tag table
        // becomes an empty string, or the whole snapshot would be NULL.
        return dataValue(QStringLiteral(
                             "SELECT (SELECT COALESCE(string_agg(PalletID || ':' || LogID || ':' "
                             "|| ProductID || ':' || COALESCE(OriginalQty, -1), ',' ORDER BY "
                             "PalletID), '') FROM tblPallet) || '|' || (SELECT "
                             "string_agg(LogDetDetID || ':' || PalletID || ':' || Quantity || "
                             "':' || LocationID, ',' ORDER BY LogDetDetID) FROM tblLogDetDet) || "
                             "'|' || (SELECT PalletID FROM tblFoodBank)"))
            .toString();
    }
};

// A tag is free when it names no receipt or product and no stock carries its number. The rows are
// inserted out of order, so taking the lowest number cannot be confused with taking the first one
// stored.
TEST_F(PalletAssign, AChosenNumberIsTheLowestFreeTagElseTheCounters)
{
    pallet(100007);
    pallet(100005);
    pallet(100003, r1, beans); // a receipt's tag, not free
    pallet(100001);
    stock(r1, beans, dock, 1, 100001); // carried by stock, not free
    auto f = opened();
    // 100007 and 100005 remain; the other two fail one condition each.
    EXPECT_EQ(f->draft().palletsAvailable, QStringLiteral("2"));

    // No pallet number is given, so the form has to choose one, and choseNumber reports that it
    // did.
    assign(*f, QStringLiteral("BEANS"), QStringLiteral("4"));
    EXPECT_TRUE(f->choseNumber());
    EXPECT_EQ(dialogs.texts(), QStringList{kAssigned});
    // The tag row now reads receipt, product, quantity and printed: the blank tag has been filled
    // with R1, BEANS and 4, and marked printed.
    EXPECT_EQ(tagRow(100005), QStringLiteral("%1:%2:4:1").arg(r1).arg(beans));
    EXPECT_EQ(onPallet(100005), 4);
    EXPECT_EQ(fakePrinter.queues(), QStringList{QStringLiteral("dock")});
    EXPECT_TRUE(fakePrinter.printout().contains(QStringLiteral("100005")));
    EXPECT_EQ(f->draft().palletsAvailable, QStringLiteral("1"));
    // A successful assignment empties the input fields and returns the focus to the location,
    // ready for the next pallet.
    EXPECT_TRUE(f->draft().cmbFields[kPallet].text.isEmpty());
    EXPECT_TRUE(f->draft().txtFields[kQuantity].text.isEmpty());
    EXPECT_TRUE(f->draft().cmbFields[kProduct].text.isEmpty());
    EXPECT_EQ(f->focus(), QStringLiteral("cmbFields(1)"));

    // The last free tag, then the counter: its number has no tag row to fill.
    assign(*f, QStringLiteral("BEANS"), QStringLiteral("2"));
    EXPECT_EQ(onPallet(100007), 2);
    dialogs.clear();
    fakePrinter.clear();
    // Taken once both free tags are used, to show that a counter number adds no row to the tag
    // table and changes none.
    const QString tagsBefore =
        dataValue(QStringLiteral("SELECT string_agg(PalletID || ':' || ProductID, ',' ORDER BY "
                                 "PalletID) FROM tblPallet"))
            .toString();
    assign(*f, QStringLiteral("BEANS"), QStringLiteral("3"));
    EXPECT_EQ(dialogs.texts(), QStringList{kAssigned});
    // No free tag is left, so the number comes from the counter, which starts at 200001 here. The
    // stock carries it and the label is still printed.
    EXPECT_EQ(onPallet(200001), 3);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(PalletID || ':' || ProductID, ',' "
                                       "ORDER BY PalletID) FROM tblPallet"))
                  .toString(),
              tagsBefore);
    EXPECT_TRUE(fakePrinter.printout().contains(QStringLiteral("200001")));
    // Stock is put on pallets, never made or lost.
    EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 11);
}

// Every case expects exactly one message, an unchanged snapshot and no print. The seeded rows make
// each case fail for its own reason and pass the other checks.
TEST_F(PalletAssign, RefusalsWriteNothing)
{
    // R2 has 5 free units for the assignment at the end and 3 already on pallet 300000, which
    // provides the case of a number that is in use.
    const long r2 = rows.receipt(wh, QStringLiteral("R2"), QStringLiteral("Receipt"), donor);
    stock(r2, beans, dock, 5);
    stock(r2, beans, dock, 3, 300000);
    pallet(100011, r2, beans); // printed for R2, not yet assigned
    pallet(100012);
    // RICE is stocked in North alone, so it has no receipt in the form's warehouse, and R9 is a
    // receipt that does not carry BEANS.
    const long other = rows.warehouse(QStringLiteral("North"));
    const long r9 = rows.receipt(other, QStringLiteral("R9"), QStringLiteral("Receipt"), donor);
    const long rice = rows.product(QStringLiteral("RICE"), cat, 1.0);
    stock(r9, rice, 0, 2, 0, other);

    struct Case
    {
        const char *why;
        QString product, pallet, receipt, location, total;
        QString message;
    };
    // Valid numbers have six digits. 99999 and 1000000 sit just outside both ends of that range.
    const QString validPallet = QStringLiteral("Please enter a valid pallet ID!");
    // Where the pallet is blank but R2 is named, the form picks the lowest free tag, 100012. That
    // tag is not R2's, so the choice is refused with the same message as a typed mismatch.
    const QList<Case> cases{
        {"five digits", QStringLiteral("BEANS"), QStringLiteral("99999"), {}, {}, {}, validPallet},
        {"seven digits", QStringLiteral("BEANS"), QStringLiteral("1000000"), {}, {}, {},
         validPallet},
        {"not a number", QStringLiteral("BEANS"), QStringLiteral("12abc"), {}, {}, {},
         validPallet},
        {"a fraction", QStringLiteral("BEANS"), QStringLiteral("100000.5"), {}, {}, {},
         validPallet},
        {"on stock", QStringLiteral("BEANS"), QStringLiteral("300000"), {}, {}, {},
         QStringLiteral("Pallet ID 300000 is already assigned to receipt R2 product BEANS.")},
        {"not the receipt's tag", QStringLiteral("BEANS"), QStringLiteral("100012"),
         QStringLiteral("R2"), {}, {},
         QStringLiteral("This Pallet ID does not match this Receipt or is already assigned!")},
        {"a chosen tag, not the receipt's", QStringLiteral("BEANS"), {}, QStringLiteral("R2"), {},
         {}, QStringLiteral("This Pallet ID does not match this Receipt or is already assigned!")},
        {"no receipt in the warehouse", QStringLiteral("RICE"), {}, {}, {}, {},
         QStringLiteral("There are no receipts for this product. Either the Product is wrong OR "
                        "a receipt needs to be entered.")},
        {"receipt without the product", QStringLiteral("BEANS"), QStringLiteral("100012"),
         QStringLiteral("R9"), {}, {},
         QStringLiteral("Receipt is not on file or product is not on this receipt! Leave blank "
                        "to have Orvindale select the receipt.")},
        {"no such location", QStringLiteral("BEANS"), QStringLiteral("100012"), {},
         QStringLiteral("NOWHERE"), {}, QStringLiteral("This is not a valid Location!")},
        {"mixed without a weight", QStringLiteral("MIX"), QStringLiteral("100012"), {}, {},
         QStringLiteral("heavy"), QStringLiteral("Please enter a valid weight!")},
    };
    // Gives MIX a receipt with stock, so its case gets past the receipt check and fails on the
    // weight.
    stock(r1, mix, dock, 4);
    // Taken before the form opens, so the comparison would also catch a write made by opening it.
    const QString before = state();
    auto f = opened();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        dialogs.clear();
        f->setText(kTotalWeight, c.total);
        f->Option1_Click(kAssignPallet);
        typeProduct(*f, c.product);
        f->typeCombo(kReceipt, c.receipt);
        f->typeCombo(kPallet, c.pallet);
        f->typeCombo(kLocation, c.location);
        f->setText(kTotalWeight, c.total);
        f->setText(kQuantity, QStringLiteral("2"));
        f->cmdAction_Click(kRun);
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(fakePrinter.printout().isEmpty());
    }

    // The receipt's own tag is taken.
    dialogs.clear();
    // 100011 was printed for R2 and BEANS and no stock carries it yet, so naming that receipt
    // makes it acceptable. All 5 of R2's free units go onto it.
    assign(*f, QStringLiteral("BEANS"), QStringLiteral("5"), QStringLiteral("100011"),
           QStringLiteral("R2"));
    EXPECT_EQ(dialogs.texts(), QStringList{kAssigned});
    EXPECT_EQ(tagRow(100011), QStringLiteral("%1:%2:5:1").arg(r2).arg(beans));
    EXPECT_EQ(rows.units(QStringLiteral("PalletID = 100011 AND LogID = %1").arg(r2)), 5);
    // The number was typed, which is also why no label is expected: a tag is printed when the form
    // chooses the number.
    EXPECT_FALSE(f->choseNumber());
    EXPECT_TRUE(fakePrinter.printout().isEmpty()) << "a typed number prints no tag";
}

// Unlike the generic tag count, a quantity of 2.5 is refused here and not rounded.
TEST_F(PalletAssign, QuantitiesAreWholeNumbersAboveZero)
{
    auto f = opened();
    const QString before = state();
    for (const char *typed : {"-2", "0", "2.5", "abc", ""}) {
        SCOPED_TRACE(typed);
        dialogs.clear();
        // A valid free number is typed each time, so the quantity is the one thing left to refuse.
        assign(*f, QStringLiteral("BEANS"), QLatin1String(typed), QStringLiteral("100100"));
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please enter a valid quantity!")});
        EXPECT_EQ(f->focus(), QStringLiteral("txtFields(0)"));
    }
    EXPECT_EQ(state(), before);
}

// A pallet is put on the cases that are there: 36 cases without a pallet on two receipts take
// a pallet of 36 and on hand stays 36; asking for more than is free refuses and writes nothing.
TEST_F(PalletAssign, APalletIsPutOnTheStockThereAndNeverMakesAny)
{
    const long r0 = rows.receipt(wh, QStringLiteral("R0"), QStringLiteral("Receipt"), donor);
    stock(r0, beans, bulk, 26); // with R1's 10: 36 cases of BEANS without a pallet
    pallet(100020);
    auto f = opened();
    const QString before = state();
    // Compares two records of the same stock: the sum of the placed rows not yet picked up and the
    // total kept on the receipt lines. They must agree, or a pallet has made or lost units in one
    // of them.
    const auto onHand = [&] {
        return dataValue(QStringLiteral("SELECT (SELECT SUM(Quantity) FROM tblLogDetDet WHERE "
                                        "ProductID = $1 AND PickedUp IS NULL) || '/' || (SELECT "
                                        "SUM(SumOnHand) FROM tblLogDet WHERE ProductID = $1)"),
                         {qint64(beans)})
            .toString();
    };
    // With R1 named, its own 10 units count and R0's 26 do not, so 36 is too many. With no receipt
    // named, both count and the limit is 36, so 37 fails by one.
    const struct
    {
        const char *quantity;
        const char *receipt;
        QString message;
    } refused[] = {
        {"36", "R1",
         QStringLiteral("Only 10 of the 36 units are free to put on a pallet (placed without a "
                        "pallet and not committed) on receipt R1. Nothing was assigned: a pallet "
                        "is put on stock that is there.")},
        {"37", "",
         QStringLiteral("Only 36 of the 37 units are free to put on a pallet (placed without a "
                        "pallet and not committed). Nothing was assigned: a pallet is put on "
                        "stock that is there.")},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.quantity);
        dialogs.clear();
        assign(*f, QStringLiteral("BEANS"), QLatin1String(r.quantity), {}, QLatin1String(r.receipt));
        EXPECT_EQ(dialogs.texts(), QStringList{r.message});
        EXPECT_EQ(f->focus(), QStringLiteral("txtFields(0)"));
        EXPECT_EQ(state(), before);
        // The shortage must not be made up by a stock adjustment either.
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogAdjust")), 0);
    }

    dialogs.clear();
    assign(*f, QStringLiteral("BEANS"), QStringLiteral("36"));
    EXPECT_EQ(dialogs.texts(), QStringList{kAssigned});
    // The 36 cases come from two receipts, 26 from R0 and 10 from R1, and go onto one pallet.
    EXPECT_EQ(onPallet(100020), 36);
    EXPECT_EQ(onHand(), QStringLiteral("36/36"));
    // The product's on-hand figure for the warehouse is a third record of the same stock and must
    // stay at 36 as well.
    EXPECT_EQ(number(QStringLiteral("SELECT OnHand FROM tblProductXWH2 WHERE ProductID = $1 AND "
                                    "WarehouseID = $2"),
                     {qint64(beans), qint64(wh)}),
              36);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogAdjust")), 0);
    // The tag names no receipt: its cases came from two.
    EXPECT_EQ(tagRow(100020), QStringLiteral("0:%1:36:1").arg(beans));
}

// Both workstations want the lowest free tag, 100001, at the same moment. One must end up with
// 100002 and neither may fail.
TEST_F(PalletAssign, TwoWorkstationsChoosingAtOnceGetTwoNumbers)
{
    // The second workstation uses another product because stock is locked per warehouse and
    // product. With the same product the two would queue at that lock and not meet at the tags.
    const long rice = rows.product(QStringLiteral("RICE"), cat, 1.0);
    stock(r1, rice, dock, 10);
    pallet(100001);
    pallet(100002);

    // Each workstation its own connection and answers.
    ScriptedDialogs answers[2];
    std::unique_ptr<clsDataServer> servers[2];
    std::unique_ptr<InvSetupLogic> forms[2];
    const QString products[2] = {QStringLiteral("BEANS"), QStringLiteral("RICE")};
    for (int i = 0; i < 2; ++i) {
        servers[i] = std::make_unique<clsDataServer>();
        servers[i]->setDialogs(&answers[i]);
        servers[i]->Set_SysID(1);
        servers[i]->OpenCon_Data();
        forms[i] = opened(setupServices(servers[i].get(), &answers[i]));
        // All input is done before the threads start; what they run at the same time is the
        // assignment alone.
        forms[i]->Option1_Click(kAssignPallet);
        typeProduct(*forms[i], products[i]);
        forms[i]->setText(kQuantity, QStringLiteral("3"));
    }
    // Both wait on the free tags' rows until the test lets go; then they run together.
    PgConnection &holder = db.data_db();
    {
        Transaction hold(holder);
        // Locks the rows of both tags, so whichever thread reaches them first has to wait as well.
        holder.execute(QStringLiteral("SELECT * FROM tblPallet FOR UPDATE"));
        std::thread a([&] { forms[0]->cmdAction_Click(kRun); });
        std::thread b([&] { forms[1]->cmdAction_Click(kRun); });
        // Gives both threads time to reach the locked rows before the release.
        QThread::msleep(300);
        // The commit must come before the joins. The threads wait for these row locks, and joining
        // first would leave the test waiting for threads that wait for the test.
        hold.commit();
        a.join();
        b.join();
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(answers[i].wasShown(kAssigned)) << answers[i].texts().join(u'|').toStdString();
    // 3 units from each workstation make 6. The sum alone would also hold if both had used one
    // pallet, so the counts below ask for two numbers and two products.
    EXPECT_EQ(onPallet(100001) + onPallet(100002), 6);
    EXPECT_EQ(number(QStringLiteral("SELECT count(DISTINCT PalletID) FROM tblLogDetDet WHERE "
                                    "PalletID IN (100001, 100002)")),
              2);
    EXPECT_EQ(number(QStringLiteral("SELECT count(DISTINCT ProductID) FROM tblLogDetDet WHERE "
                                    "PalletID IN (100001, 100002)")),
              2);
}

// With SetPalletIDs on, the clerk types the number for the product, while boxes held for open food
// box orders get counter numbers in the same run, one pallet per warehouse.
TEST_F(PalletAssign, HandSetNumbersPalletiseEveryWarehousesFoodBoxesAndMoveThePallet)
{
    exec(QStringLiteral("UPDATE tblFoodBank SET SetPalletIDs = 1"));
    const long other = rows.warehouse(QStringLiteral("North"));
    const long box = rows.product(QStringLiteral("BOX"), cat, 5.0);
    // An open order: 5 ordered and none shipped. Its line is tied to box stock in both warehouses
    // below.
    const long fbo = insert(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, OrderQuantity, "
                                           "ShippedQuantity) VALUES ('FB1', 5, 0) RETURNING "
                                           "FBOID"));
    const long line = insert(QStringLiteral("INSERT INTO tblFBODet (FBOID, ShippedQuantity) "
                                            "VALUES ($1, 0) RETURNING FBODetID"),
                             {Variant(qint64(fbo))});
    const long here = stock(r1, box, dock, 4, 0, 0, line);
    const long r9 = rows.receipt(other, QStringLiteral("R9"), QStringLiteral("Receipt"), donor);
    const long there = stock(r9, box, 0, 4, 0, other, line);
    // An order whose boxes have all left keeps its stock as it is, in any warehouse.
    const long shipped = insert(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, OrderQuantity, "
                                               "ShippedQuantity) VALUES ('FB2', 5, 5) RETURNING "
                                               "FBOID"));
    const long shippedLine = insert(QStringLiteral("INSERT INTO tblFBODet (FBOID, "
                                                   "ShippedQuantity) VALUES ($1, 5) RETURNING "
                                                   "FBODetID"),
                                    {Variant(qint64(shipped))});
    // Tied to a fully shipped order, so this stock must keep pallet 0 after the run.
    const long gone = stock(r9, box, 0, 2, 0, other, shippedLine);

    auto f = opened();
    // Without a typed number nothing is chosen for the clerk.
    assign(*f, QStringLiteral("BEANS"), QStringLiteral("4"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please enter a valid pallet ID!")});

    dialogs.clear();
    // The typed number is used for the beans, and the named location decides where the pallet
    // stands: its 4 units must be in BULK afterwards.
    assign(*f, QStringLiteral("BEANS"), QStringLiteral("4"), QStringLiteral("300000"), {},
           QStringLiteral("BULK"));
    EXPECT_EQ(dialogs.texts(), QStringList{kAssigned});
    EXPECT_EQ(rows.units(QStringLiteral("PalletID = 300000 AND LocationID = %1").arg(bulk)), 4);
    const long boxPallet = number(QStringLiteral("SELECT PalletID FROM tblLogDetDet WHERE "
                                                 "LogDetDetID = $1"),
                                  {Variant(qint64(here))});
    EXPECT_EQ(boxPallet, 200001);
    // The box pallet's tag names the product but no receipt, holds quantity 0 and counts as
    // printed, although nothing is sent to the printer.
    EXPECT_EQ(tagRow(boxPallet), QStringLiteral("0:%1:0:1").arg(box));
    // Another warehouse's food boxes get a pallet of their own, registered in that warehouse.
    EXPECT_EQ(number(QStringLiteral("SELECT PalletID FROM tblLogDetDet WHERE LogDetDetID = $1"),
                     {Variant(qint64(there))}),
              200002);
    EXPECT_EQ(tagRow(200002), QStringLiteral("0:%1:0:1").arg(box));
    EXPECT_EQ(number(QStringLiteral("SELECT WarehouseID FROM tblPallet WHERE PalletID = 200002")),
              other);
    // Still 0, so the boxes of the shipped order were passed over.
    EXPECT_EQ(number(QStringLiteral("SELECT PalletID FROM tblLogDetDet WHERE LogDetDetID = $1"),
                     {Variant(qint64(gone))}),
              0);
    // Two box pallets are expected, 200001 here and 200002 in North, so a higher number would mean
    // one too many.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet WHERE PalletID > 200002")), 0);
    EXPECT_TRUE(fakePrinter.printout().isEmpty()) << "a typed number prints no tag";
}

// The food box pallets and the clerk's own pallet stand or fall together. The failure is forced
// late, after the input was accepted, by removing the stock while the assignment waits for its
// lock.
TEST_F(PalletAssign, AFailedAssignmentUndoesTheFoodBoxPalletsToo)
{
    exec(QStringLiteral("UPDATE tblFoodBank SET SetPalletIDs = 1"));
    const long box = rows.product(QStringLiteral("BOX"), cat, 5.0);
    const long fbo = insert(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, OrderQuantity, "
                                           "ShippedQuantity) VALUES ('FB1', 5, 0) RETURNING "
                                           "FBOID"));
    const long line = insert(QStringLiteral("INSERT INTO tblFBODet (FBOID, ShippedQuantity) "
                                            "VALUES ($1, 0) RETURNING FBODetID"),
                             {Variant(qint64(fbo))});
    // Boxes for an open order, so the run has a box pallet to make and then to undo.
    stock(r1, box, dock, 4, 0, 0, line);
    auto f = opened();
    f->Option1_Click(kAssignPallet);
    typeProduct(*f, QStringLiteral("BEANS"));
    f->typeCombo(kPallet, QStringLiteral("300000"));
    f->setText(kQuantity, QStringLiteral("4"));

    // Another workstation removes the product's receipt line while this one waits for its
    // stock: the assignment finds nothing to put on the pallet, and makes none.
    PgConnection &other = db.data_db();
    Transaction hold(other);
    // Takes the lock an assignment needs for this warehouse and product. The key is hashed from
    // the schema name and the stock text, so it has to match the form's key exactly or the click
    // would not wait. The lock lasts until the transaction ends.
    other.execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(current_schema() || "
                               "':' || ('stock:%1:%2'), 0))")
                    .arg(wh)
                    .arg(beans));
    // The click runs in its own thread because it blocks until the test commits.
    std::thread run([&] { f->cmdAction_Click(kRun); });
    QElapsedTimer waited;
    waited.start();
    // Waits until some session is queued for an advisory lock, so the deletes happen while the
    // assignment is really waiting. pg_locks covers the whole server, hence the filter on this
    // database, and the limit of 5 seconds keeps the loop from running forever.
    while (number(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                                 "NOT granted AND database = (SELECT oid FROM pg_database "
                                 "WHERE datname = current_database())"))
               == 0
           && waited.elapsed() < 5000)
        QThread::msleep(20);
    other.execute(QStringLiteral("DELETE FROM tblLogDetDet WHERE ProductID = $1"),
                  {Variant(qint64(beans))});
    other.execute(QStringLiteral("DELETE FROM tblLogDet WHERE ProductID = $1"),
                  {Variant(qint64(beans))});
    // Taken after the deletes, so a difference later can come from the assignment alone.
    const QString before = state();
    // Makes the deletes visible and releases the lock in one step. The assignment then goes on and
    // finds no units left.
    hold.commit();
    run.join();
    // The quantity of 4 was in order when the button was clicked; the count of free units is made
    // after the lock is gained, and so it reports 0.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Only 0 of the 4 units are free to put on a pallet "
                                         "(placed without a pallet and not committed). Nothing "
                                         "was assigned: a pallet is put on stock that is there.")});
    EXPECT_EQ(state(), before) << "no food-box pallet, no counter number used";
    // Neither the box pallet's tag nor one for 300000 may remain.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet")), 0);
}

} // namespace
} // namespace quiv::test
