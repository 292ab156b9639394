/*
 * Tests building, clearing, printing and viewing the physical inventory file. Most of the work
 * goes through the form logic: stock is placed, the selection and a button are chosen, and the
 * rows of tblLogPhyInv, their PrintedEntered state, the dialog texts and the requested reports are
 * compared. Some report formulas are also run against the shipped definitions, so that formula and
 * report are proved to fit together. The last two tests open the real window for its menu entry,
 * its controls and the ownership of report previews.
 */
#include "dataserver/PgConnection.h"
#include "desk/products/phyinv/PhyInvLogic.h"
#include "desk/products/phyinv/Registration.h"
#include "desk/products/phyinv/frmPhyInv.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "reports/ReportComponent.h"
#include "reports/ReportDefinition.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/products/phyinv/PhyInvFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <thread>

namespace quiv::test {
namespace {

// The bar code setting decides what a group is. Without it the two bean receipts stay apart as two
// rows; with it they merge into one row with LogID 0. In both modes a second run must add nothing.
TEST_F(PhyInvDb, AddingTwiceAddsEachGroupOnceWithOnHandCommittedAndCount)
{
    // Beans on pallet 7 from two receipts; rice all committed to an order line.
    stock(beans, 4, bulk, 7);
    stock(beans, 6, bulk, 7);
    stock(rice, 5, pick, 0, 99);
    stock(rice, 3, bulk, 0, 0, QStringLiteral("R"), other);
    const struct
    {
        bool barcode;
        long beansRows;
    } cases[] = {{false, 2}, {true, 1}};
    for (const auto &c : cases) {
        db.data_db().execute(QStringLiteral("DELETE FROM tblLogPhyInv"));
        // Has to be stored before the form is opened below, so that the form works in the mode of
        // this case.
        rows.settings(false, c.barcode);
        dialogs.clear();
        auto f = opened();
        add(*f, pi::kByName, pi::kHowAll);
        add(*f, pi::kByName, pi::kHowAll);
        // The rows of the beans and one for the rice: 3 without bar codes and 2 with them, then 0
        // for the repeated run.
        EXPECT_EQ(dialogs.texts(), (QStringList{added(int(c.beansRows) + 1), kAdded0}))
            << c.barcode;
        EXPECT_EQ(f->draft().caption, QStringLiteral("Physical Inventory - Add items to file."));
        EXPECT_EQ(fileRows(QStringLiteral("ProductID = %1").arg(beans)), c.beansRows);
        EXPECT_EQ(fileRows(QStringLiteral("WarehouseID = %1").arg(other)), 0) << "other warehouse";
        EXPECT_EQ(fileRows(QStringLiteral("PrintedEntered = 0")), c.beansRows + 1);
        const Recordset b = db.data_db().query(
            QStringLiteral("SELECT LogID, SUM(QuantityOnHand), SUM(PhysicalCount), "
                           "SUM(WeightOnHand), SUM(PhysicalDV) FROM tblLogPhyInv WHERE "
                           "ProductID = $1 GROUP BY LogID ORDER BY 1"),
            {qint64(beans)});
        EXPECT_EQ(b.Fields(0).toLong() == 0, c.barcode);
        if (c.barcode) {
            // 4 and 6 from the two receipts, merged. At 2 pounds and a value of 3 each, that gives
            // 20 and 30.
            EXPECT_EQ(b.Fields(1).toLong(), 10);
            EXPECT_EQ(b.Fields(2).toLong(), 10);
            EXPECT_DOUBLE_EQ(b.Fields(3).toDouble(), 20.0);
            EXPECT_DOUBLE_EQ(b.Fields(4).toDouble(), 30.0);
        }
        const Recordset r = db.data_db().query(
            QStringLiteral("SELECT QuantityOnHand, QuantityCommitted, PhysicalCount, "
                           "WeightCommitted, PhysicalWeight FROM tblLogPhyInv WHERE "
                           "ProductID = $1"),
            {qint64(rice)});
        ASSERT_EQ(r.RecordCount(), 1);
        EXPECT_EQ(r.Fields(0).toLong(), 5);
        EXPECT_EQ(r.Fields(1).toLong(), 5);
        // The count starts at what is on hand less what is committed, 5 - 5 = 0, and the weight
        // follows: 5 committed, 0 to count.
        EXPECT_EQ(r.Fields(2).toLong(), 0);
        EXPECT_DOUBLE_EQ(r.Fields(3).toDouble(), 5.0);
        EXPECT_DOUBLE_EQ(r.Fields(4).toDouble(), 0.0);
    }
}

// One table drives the kinds of selection. Each product has stock in one place of the main
// warehouse, so an added product means one added row, and the number in the message equals the
// length of the expected list.
TEST_F(PhyInvDb, SelectionsByNameRangeAndThreshold)
{
    const long cans = rows.product(QStringLiteral("BEANS CANNED"), dry, 1);
    const long pick2 = rows.location(wh, QStringLiteral("P2"), QStringLiteral("PICK"));
    stock(beans, 5, bulk);
    stock(rice, 15, pick);
    stock(cans, 10, pick2);
    // Only 2 of the rice are here, which would meet the limit of 10 if the other warehouse were
    // looked at. In the main one there are 15, so rice must stay out.
    stock(rice, 2, pick, 0, 0, QStringLiteral("R"), other);
    const struct
    {
        int by;
        int how;
        const char *from;
        const char *to;
        const char *threshold;
        QList<long> products; // added, in product order
        const char *why;
    } cases[] = {
        {pi::kByName, pi::kHowSelected, "BEANS", "", "", {beans}, "exact name only"},
        {pi::kByName, pi::kHowSelected, "", "", "", {}, "empty From selects nothing"},
        {pi::kByRef,
         pi::kHowRange,
         "BEANS",
         "BEANS",
         "",
         {beans, cans},
         "TO + ZZZ admits more words"},
        {pi::kByCategory, pi::kHowSelected, "dry", "", "", {beans, rice, cans}, "letter case"},
        {pi::kByStorage, pi::kHowAll, "", "", "", {}, "no storage code, never selected"},
        {pi::kByPickLess, pi::kHowAll, "", "", "10", {beans, cans}, "1 to 10 at any location"},
    };
    for (const auto &c : cases) {
        db.data_db().execute(QStringLiteral("DELETE FROM tblLogPhyInv"));
        dialogs.clear();
        // A new form and an empty file for each case, so that no bound or row from the case before
        // plays a part.
        auto f = opened();
        f->Option1_Click(c.by);
        f->Option2_Click(c.how);
        f->setFromText(QLatin1String(c.from));
        f->setToText(QLatin1String(c.to));
        if (c.by == pi::kByPickLess) {
            // Choosing this selection fills in 10 by itself; that is checked before the case sets
            // its own value. With 10 as the limit, beans at 5 and the canned beans at exactly 10
            // are in.
            EXPECT_EQ(f->draft().threshold, QStringLiteral("10")) << c.why;
            f->setThreshold(QLatin1String(c.threshold));
        }
        f->cmdAction_Click(pi::kAddItems);
        QList<long> got;
        for (Recordset r = db.data_db().query(
                 QStringLiteral("SELECT ProductID FROM tblLogPhyInv ORDER BY ProductID"));
             !r.eof(); r.MoveNext())
            got << long(r.Fields(0).toLong());
        // Sorted by ProductID, which follows the order of creation: beans, rice, then the canned
        // beans made in this test.
        EXPECT_EQ(got, c.products) << c.why;
        EXPECT_EQ(dialogs.texts(), QStringList{added(int(c.products.size()))}) << c.why;
    }

    dialogs.clear();
    db.data_db().execute(QStringLiteral("DELETE FROM tblLogPhyInv"));
    auto f = opened();
    f->Option1_Click(pi::kByPickLess);
    // A limit that is no number stops the step before it adds anything, and the focus is asked
    // back to the field.
    f->setThreshold(QStringLiteral("x"));
    f->cmdAction_Click(pi::kAddItems);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Quantity must be numeric!")});
    EXPECT_EQ(f->focusRequest(), QStringLiteral("txtFields(0)"));
    EXPECT_EQ(fileRows(), 0);
}

// Food boxes come from their own orders and stock, not from receipts. They enter the file only
// when their category is selected by name, and only from completed orders of the chosen warehouse.
TEST_F(PhyInvDb, FoodBoxesOnlyForTheSelectedFoodBoxCategory)
{
    const long boxCat = rows.category(QStringLiteral("Food Box"));
    const long box = rows.product(QStringLiteral("BOX"), boxCat, 10);
    const long empty = rows.product(QStringLiteral("BOX0"), boxCat, 10);
    // An order's total weight is 40 and its total value 100, whatever its quantity; the share of
    // one box is the total divided by the quantity.
    const auto fbo = [&](long product, const char *status, int qty, long warehouse) {
        return long(
            insert(QStringLiteral("INSERT INTO tblFBO (ParentProductID, WarehouseID, "
                                  "Status, OrderQuantity, ShippedQuantity, SumWeight, "
                                  "SumDV) VALUES ($1, $2, $3, $4, 0, 40, 100) "
                                  "RETURNING FBOID"),
                   {qint64(product), qint64(warehouse), QString::fromLatin1(status), qint64(qty)}));
    };
    const auto boxes = [&](long fboID, int qty, long orderDet = 0) {
        db.data_db().execute(QStringLiteral("INSERT INTO tblFoodBoxInv (FBOID, PalletID, "
                                            "Quantity, LocationID, OrderDetID) VALUES "
                                            "($1, 0, $2, $3, $4)"),
                             {qint64(fboID), qint64(qty), qint64(bulk), qint64(orderDet)});
    };
    // Of the four orders below, two qualify: this one and the completed one for 0 boxes. The
    // committed one and the one in the other warehouse must stay out.
    const long done = fbo(box, "6-Completed", 4, wh);
    boxes(done, 3);
    boxes(fbo(box, "2-Committed", 4, wh), 2);
    boxes(fbo(box, "6-Completed", 4, other), 2);
    const long zero = fbo(empty, "6-Completed", 0, wh);
    boxes(zero, 1);

    auto f = opened();
    // Neither all categories nor a range that begins and ends at "Food" may bring in boxes. The
    // category is nevertheless offered in the list, as checked below.
    add(*f, pi::kByCategory, pi::kHowAll);
    add(*f, pi::kByCategory, pi::kHowRange, QStringLiteral("Food"), QStringLiteral("Food"));
    EXPECT_EQ(fileRows(), 0) << "food boxes only when selected";
    EXPECT_TRUE(f->draft().pickRows.contains(QStringLiteral("Food Box")));

    add(*f, pi::kByCategory, pi::kHowSelected, QStringLiteral("Food Box"));
    EXPECT_EQ(dialogs.texts().last(), added(2));
    const Recordset r = db.data_db().query(
        QStringLiteral("SELECT FBOID, ProductCatID, QuantityOnHand, PhysicalCount, "
                       "PhysicalWeight, PhysicalDV, LogID FROM tblLogPhyInv ORDER BY FBOID"));
    ASSERT_EQ(r.RecordCount(), 2);
    EXPECT_EQ(r.Fields(0).toLong(), done);
    EXPECT_EQ(r.Fields(1).toLong(), boxCat);
    EXPECT_EQ(r.Fields(3).toLong(), 3);
    EXPECT_DOUBLE_EQ(r.Fields(4).toDouble(), 30.0); // 3 boxes of 40 / 4
    // 3 x 100 / 4. LogID is 0 because no receipt stands behind a box.
    EXPECT_DOUBLE_EQ(r.Fields(5).toDouble(), 75.0);
    EXPECT_EQ(r.Fields(6).toLong(), 0);
    // r is const, so a copy is moved on to the second row.
    Recordset z = r;
    z.MoveNext();
    EXPECT_EQ(z.Fields(0).toLong(), zero);
    EXPECT_DOUBLE_EQ(z.Fields(4).toDouble(), 0.0) << "an order of no boxes weighs nothing";
    EXPECT_DOUBLE_EQ(z.Fields(5).toDouble(), 0.0);
}

// Two locations named B1 exist, one in each warehouse, so a lookup by name alone could pick the
// wrong one. Empty locations are written as rows with product 0 and must not double when the step
// is repeated.
TEST_F(PhyInvDb, LocationsAndEmptyLocationsAreAddedOnce)
{
    const long empty = rows.location(wh, QStringLiteral("E1"));
    rows.location(other, QStringLiteral("E2"));
    const long northB1 = rows.location(other, QStringLiteral("B1"));
    stock(beans, 5, bulk);
    stock(rice, 2, northB1, 0, 0, QStringLiteral("N"), other);

    auto f = opened();
    // The name is looked up in the chosen warehouse.
    dialogs.queueNo();
    add(*f, pi::kByLocation, pi::kHowSelected, QStringLiteral("B1"));
    EXPECT_EQ(fileRows(QStringLiteral("WarehouseID = %1").arg(wh)), 1);
    EXPECT_EQ(fileRows(QStringLiteral("WarehouseID = %1").arg(other)), 0);

    // An unknown name gives a single message that quotes it. The question about empty locations is
    // not asked, and the file keeps its one row.
    dialogs.clear();
    add(*f, pi::kByLocation, pi::kHowSelected, QStringLiteral("Nowhere"));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("Nowhere")));
    EXPECT_EQ(fileRows(), 1);

    // Both runs show the same dialogs. The stock at B1 is already in the file, so 0 is reported
    // each time, and the count of empty rows after the loop proves that the second run added none.
    for (int run = 0; run < 2; ++run) {
        dialogs.clear();
        dialogs.queueYes();
        add(*f, pi::kByLocation, pi::kHowAll);
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{kAdded0, QStringLiteral("Do you want to add empty locations?"),
                               QStringLiteral("Empty Locations Added")}))
            << run;
        EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("Empty Locations"));
    }
    // P1 and E1 are empty; B1 holds beans.
    EXPECT_EQ(fileRows(QStringLiteral("ProductID = 0")), 2);
    // An empty location is keyed by warehouse and location alone; the remaining key fields are 0
    // and the state is that of a fresh row.
    EXPECT_EQ(fileRows(QStringLiteral("ProductID = 0 AND LocationID = %1 AND LogID = 0 AND "
                                      "PalletID = 0 AND PrintedEntered = 0")
                           .arg(empty)),
              1);
    EXPECT_EQ(fileRows(QStringLiteral("WarehouseID = %1").arg(other)), 0);
    EXPECT_EQ(f->categories().size(), 1) << "empty locations bring no category";
}

// Ann has added the beans but not committed when Bob adds everything. His insert must wait for her
// and then leave out her group, instead of failing or writing it twice.
TEST_F(PhyInvDb, TwoWorkstationsAddingAtOnceAddEachGroupOnce)
{
    stock(beans, 5, bulk);
    stock(rice, 2, pick);
    // Bob needs a connection of his own: on Ann's he would be part of her transaction and would
    // never wait. His dialogs are separate too, so that his messages can be checked alone.
    clsDataServer bobServer;
    bobServer.Set_SysID(1);
    ASSERT_TRUE(bobServer.OpenCon_Data());
    ScriptedDialogs bobSays;
    auto bob = opened(&bobSays, &bobServer);
    bob->Option1_Click(pi::kByName);
    bob->Option2_Click(pi::kHowAll);

    PgConnection &ann = db.data_db();
    ann.execute(QStringLiteral("BEGIN"));
    // The same key a normal run would write for the beans: receipt, product, warehouse, location
    // and pallet are copied from the placement.
    ann.execute(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, "
                               "WarehouseID, LocationID, PalletID, QuantityOnHand, "
                               "PhysicalCount, QuantityCommitted) SELECT LogID, ProductID, "
                               "ProductCatID, WarehouseID, LocationID, PalletID, Quantity, "
                               "Quantity, 0 FROM tblLogDetDet WHERE ProductID = $1"),
                {qint64(beans)});
    // Runs in a thread because the call blocks until Ann commits; made here, it would never
    // return.
    std::thread t([&] { bob->cmdAction_Click(pi::kAddItems); });
    bool waiting = false;
    // Up to 200 looks, 25 ms apart, so about 5 seconds at most. The commit waits until Bob is seen
    // blocked on a lock, otherwise he might start after it and the test would not show the
    // overlap.
    for (int i = 0; i < 200 && !waiting; ++i) {
        QTest::qWait(25);
        waiting = data->connection()
                      .query(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE "
                                            "wait_event_type = 'Lock' AND query LIKE "
                                            "'INSERT INTO tblLogPhyInv%'"))
                      .RecordCount()
                  > 0;
    }
    // Must come before join(): Bob ends only after Ann's lock is gone. It also runs when no wait
    // was seen, so the thread can still finish.
    ann.execute(QStringLiteral("COMMIT"));
    t.join();
    EXPECT_TRUE(waiting);
    // The rice alone is his. With Ann's beans the file holds 2 rows.
    EXPECT_EQ(bobSays.texts(), QStringList{added(1)});
    EXPECT_EQ(fileRows(), 2);
}

// Clearing removes the count rows, their audit and the scans of the count, for one warehouse.
// Scans made for another purpose stay.
TEST_F(PhyInvDb, ClearingTheFileTouchesOnlyTheWarehouse)
{
    const auto fill = [&](long warehouse) {
        // PostgreSQL takes one command per statement when parameters are bound. These are three,
        // so the warehouse is put into the text instead.
        db.data_db().execute(
            QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, "
                           "WarehouseID, LocationID, PalletID, PhysicalCount, "
                           "PrintedEntered) VALUES (1, 1, 1, $1, 1, 0, 1, 0); "
                           "INSERT INTO tblLogPhyInvAudit (WarehouseID, UserName) "
                           "VALUES ($1, 'ann'); "
                           "INSERT INTO tblMPCase (ScanFrom, WarehouseID) VALUES "
                           "('PhysInv', $1), ('InvSetup', $1)")
                .replace(QStringLiteral("$1"), QString::number(warehouse)));
    };
    fill(wh);
    fill(other);
    const QString question = QStringLiteral(
        "There is a Physical Inventory in progress. Do you still want to clear the file?");
    auto f = opened();
    // The choice of categories has no bearing on clearing: the warehouse's row goes although the
    // all-categories box is off.
    f->setAllCategories(false);
    f->cmdAction_Click(pi::kClearFile); // unanswered: No
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    // One row for each warehouse, both still there after the No.
    EXPECT_EQ(fileRows(), 2);

    dialogs.clear();
    dialogs.queueYes();
    f->cmdAction_Click(pi::kClearFile);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{question, QStringLiteral("Physical Inventory File cleared!")}));
    EXPECT_EQ(f->draft().caption, QStringLiteral("Physical Inventory - File cleared"));
    // Gives rows, audits and kinds of scan in one text, such as 1/1/PhysInv,InvSetup before and
    // 0/0/InvSetup after clearing. arg() replaces all three places at once.
    const QString counts = QStringLiteral(
        "SELECT (SELECT count(*) FROM tblLogPhyInv WHERE WarehouseID = %1) || '/' || "
        "(SELECT count(*) FROM tblLogPhyInvAudit WHERE WarehouseID = %1) || '/' || "
        "(SELECT string_agg(ScanFrom, ',') FROM tblMPCase WHERE WarehouseID = %1)");
    EXPECT_EQ(dataValue(counts.arg(wh)).toString(), QStringLiteral("0/0/InvSetup"));
    EXPECT_EQ(dataValue(counts.arg(other)).toString(), QStringLiteral("1/1/PhysInv,InvSetup"));

    // Nothing left: no question.
    dialogs.clear();
    f->cmdAction_Click(pi::kClearFile);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Physical Inventory File cleared!")});
}

// PrintedEntered moves from 0 to 1 when count sheets have run and to 2 after the variance
// register. A report that did not run must leave it alone, or rows would be missing from the next
// print.
TEST_F(PhyInvDb, CountSheetsAndVarianceRegisterMarkRowsOnlyWhenTheyRan)
{
    stock(beans, 4, bulk, 7);
    stock(rice, 3, bulk);
    auto f = opened();
    add(*f, pi::kByName, pi::kHowAll);
    // The formula ends in a blank, and the comparison is exact.
    const QString sheets =
        QStringLiteral("{tblLogPhyInv.WarehouseID} = %1 And {tblLogPhyInv.PrintedEntered} = 0 ")
            .arg(wh);

    reportRuns = false;
    f->cmdAction_Click(pi::kPrintSheets);
    EXPECT_EQ(fileRows(QStringLiteral("PrintedEntered = 0")), 2) << "report did not run";
    reportRuns = true;
    f->cmdAction_Click(pi::kPrintSheets);
    EXPECT_EQ(fileRows(QStringLiteral("PrintedEntered = 1")), 2);
    EXPECT_EQ(f->draft().caption, QStringLiteral("Physical Inventory - Printed count sheets"));
    // No row is in state 0 any more, yet the report is still requested, with the same formula. The
    // request that failed is recorded as well, which makes three.
    f->cmdAction_Click(pi::kPrintSheets);
    const QList<QPair<QString, QString>> printed{{QStringLiteral("rptPICountSheets.rpt"), sheets},
                                                 {QStringLiteral("rptPICountSheets.rpt"), sheets},
                                                 {QStringLiteral("rptPICountSheets.rpt"), sheets}};
    EXPECT_EQ(reports, printed);
    // The second print shows nothing.
    const auto report = reports::ReportDefinition::load(
        QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions/rptPICountSheets.rpt"));
    // Turns the formula into the statement the shipped report would run, so the empty result is
    // that of the real report.
    EXPECT_EQ(db.data_db().query(report.statement(sheets)).RecordCount(), 0);

    // By location, one category.
    reports.clear();
    // Puts both rows back to unprinted. Printing by location then takes them to 1 again, which the
    // variance register further down depends on.
    db.data_db().execute(QStringLiteral("UPDATE tblLogPhyInv SET PrintedEntered = 0"));
    f->Option1_Click(pi::kByLocation);
    f->setAllCategories(false);
    f->setCategory(dry);
    f->cmdAction_Click(pi::kPrintSheets);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].first, QStringLiteral("rptPICountSheetsByLocation.rpt"));
    EXPECT_TRUE(reports[0].second.endsWith(
        QStringLiteral(" AND {tblLogPhyInv.ProductCatID} = %1").arg(dry)));

    // A mixed row counted 5 and weighing 3 stops the variance register.
    const long mixed = rows.product(QStringLiteral("MIX"), dry, 1, true);
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, "
                                        "ProductCatID, WarehouseID, LocationID, PalletID, "
                                        "QuantityOnHand, PhysicalCount, QuantityCommitted, "
                                        "PhysicalWeight, PrintedEntered) VALUES "
                                        "(0, $1, $2, $3, $4, 0, 5, 5, 0, 3, 3)"),
                         {qint64(mixed), qint64(dry), qint64(wh), qint64(bulk)});
    // The request for the sheets by location is still in the list; cleared, the list can show that
    // no register was asked for.
    reports.clear();
    dialogs.clear();
    f->setAllCategories(true);
    f->cmdAction_Click(pi::kVariance);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The physical count and weight for mixed product MIX "
                                         "will not update correctly. Please check the quantity "
                                         "vs. the weight and make corrections!")});
    EXPECT_TRUE(reports.isEmpty());
    // The step may recompute weights of ordinary products, but here it must leave the 3 as typed,
    // even though it refuses to go on.
    EXPECT_DOUBLE_EQ(dataValue(QStringLiteral("SELECT PhysicalWeight FROM tblLogPhyInv WHERE "
                                              "ProductID = $1"),
                               {qint64(mixed)})
                         .toDouble(),
                     3.0)
        << "a mixed product keeps its typed weight";

    // With 12 pounds for the 5 units the check lets the register through.
    db.data_db().execute(QStringLiteral("UPDATE tblLogPhyInv SET PhysicalWeight = 12 WHERE "
                                        "ProductID = $1"),
                         {qint64(mixed)});
    rows.settings(false, true);
    // A new form, opened after bar codes were switched on, asks for the bar code register. Two
    // rows stand at 1 and the mixed one at 3, so all three are due to become 2.
    auto g = opened();
    g->cmdAction_Click(pi::kVariance);
    EXPECT_EQ(reports, (QList<QPair<QString, QString>>{
                           {QStringLiteral("rptPIVarianceBarCode.rpt"),
                            QStringLiteral("{tblLogPhyInv.WarehouseID} = %1").arg(wh)}}));
    // States 1 and 3 go to 2, with the other rows of their location; state 0 rows stay.
    EXPECT_EQ(fileRows(QStringLiteral("PrintedEntered = 2")), 3);
    EXPECT_EQ(g->draft().caption, QStringLiteral("Physical Inventory - Printed Variance Register"));
}

// A button click also brings the weights of ordinary products in line with their counts. Two equal
// rows with a wrong weight of 99 show that this stops at the warehouse.
TEST_F(PhyInvDb, ButtonsSetOrdinaryWeightsOfTheirWarehouseOnly)
{
    const QString row = QStringLiteral(
        "INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, WarehouseID, LocationID, "
        "PalletID, QuantityOnHand, PhysicalCount, QuantityCommitted, PhysicalWeight, "
        "PrintedEntered) VALUES (1, $1, $2, $3, 1, 0, 4, 4, 0, 99, 0)");
    db.data_db().execute(row, {qint64(beans), qint64(dry), qint64(wh)});
    db.data_db().execute(row, {qint64(beans), qint64(dry), qint64(other)});
    auto f = opened();
    f->cmdAction_Click(pi::kCloseGrid);
    const QString weight =
        QStringLiteral("SELECT PhysicalWeight FROM tblLogPhyInv WHERE WarehouseID = $1");
    // 4 beans at 2 pounds each.
    EXPECT_DOUBLE_EQ(dataValue(weight, {qint64(wh)}).toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(dataValue(weight, {qint64(other)}).toDouble(), 99.0);
}

// Walks through the grid views and then runs the shipped reports on the same two rows. The audit
// row written for the beans makes them the row with an entry and the rice the one without.
TEST_F(PhyInvDb, GridViewsAndShippedReports)
{
    rows.settings(false, true);
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('PrStr', 'PISTORE', 'Dry storage'); "
                                        "UPDATE tblProduct SET StorageID = 'PISTORE'"));
    stock(beans, 4, bulk, 7);
    stock(rice, 3, bulk);
    auto f = opened();
    EXPECT_TRUE(f->draft().whoMadeEntryVisible);
    add(*f, pi::kByName, pi::kHowAll);
    // The audit row carries location 0 while the beans lie at B1. With bar codes it still counts
    // as an entry for them, as the views below show.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogPhyInvAudit (LogID, ProductID, "
                                        "ProductCatID, WarehouseID, PalletID, LocationID, "
                                        "UserName, FromCount, ToCount) SELECT LogID, ProductID, "
                                        "ProductCatID, WarehouseID, PalletID, 0, 'bob', 4, 5 "
                                        "FROM tblLogPhyInv WHERE ProductID = $1"),
                         {qint64(beans)});

    // The first click leaves out the beans and the second brings them back; the caption names what
    // the next click will do.
    f->cmdAction_Click(pi::kNoEntries);
    EXPECT_EQ(f->draft().records, QStringLiteral("Records: 1"));
    EXPECT_EQ(f->draft().noEntriesCaption, QStringLiteral("Show all rows"));
    EXPECT_TRUE(f->draft().gridVisible && f->draft().closeGridEnabled
                && f->draft().refreshGridEnabled);
    f->cmdAction_Click(pi::kNoEntries);
    EXPECT_EQ(f->draft().records, QStringLiteral("Records: 2"));
    EXPECT_EQ(f->draft().caption, QStringLiteral("Physical Inventory - Showing all rows."));
    f->cmdAction_Click(pi::kWhoMadeEntry);
    EXPECT_EQ(f->draft().records, QStringLiteral("Records: 1"));
    EXPECT_EQ(f->draft().caption, QStringLiteral("Physical Inventory - Who made an entry"));
    // Runs the statement the grid is given, to see the name in the data and not just the number of
    // records.
    const Recordset who = db.data_db().query(f->draft().gridSource);
    EXPECT_EQ(who.Fields(QStringLiteral("UserName")).toString(), QStringLiteral("bob"));
    f->cmdAction_Click(pi::kCloseGrid);
    EXPECT_FALSE(f->draft().gridVisible);

    // Not counted: the rows without an entry, of the chosen category.
    f->setAllCategories(false);
    f->setCategory(dry);
    f->cmdAction_Click(pi::kNotCounted);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].first, QStringLiteral("rptPIProductsNotCounted.rpt"));
    const auto notCounted = reports::ReportDefinition::load(
        QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions/rptPIProductsNotCounted.rpt"));
    // The recorded formula is run through the real definition, which has to join the products,
    // since the reference is read from the result.
    const Recordset left = db.data_db().query(notCounted.statement(reports[0].second));
    ASSERT_EQ(left.RecordCount(), 1);
    EXPECT_EQ(left.Fields(QStringLiteral("ProductRef")).toString(), QStringLiteral("RICE"));

    // Every shipped report of the count reads the file with the formulas the steps give it.
    for (const char *name : {"rptPICountSheets", "rptPICountSheetsByLocation", "rptPIVariance",
                             "rptPIVarianceBarCode"}) {
        const auto d =
            reports::ReportDefinition::load(QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions/")
                                            + QLatin1String(name) + QStringLiteral(".rpt"));
        // reports[0] is still the formula of the step for uncounted products, with its warehouse
        // and category. These reports do not filter by entry, so it gives them both rows.
        EXPECT_EQ(db.data_db().query(d.statement(reports[0].second)).RecordCount(), 2) << name;
    }
}

// Checks that the controls follow the logic's draft: what is enabled on opening, what a choice
// fills in, and what closing the grid brings back.
TEST_F(PhyInvDb, WindowFromTheMenuWithEveryStepReady)
{
    pi::registerPhyInv(test::programContext());
    EXPECT_TRUE(test::programContext().menu().has(QStringLiteral("mnuActionsInvPhyInv")));
    rows.settings(false, false);
    stock(beans, 4, bulk);
    pi::frmPhyInv w(piServices());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Physical Inventory"));
    EXPECT_TRUE(w.cmdAction[pi::kCountEntry]->isEnabled());
    EXPECT_TRUE(w.cmdAction[pi::kUpdateInventory]->isEnabled());
    EXPECT_FALSE(w.cmdAction[pi::kCloseGrid]->isEnabled());
    // isHidden() and not isVisible(), because the window has not been shown yet and its children
    // would all count as invisible.
    EXPECT_TRUE(w.cmdAction[pi::kWhoMadeEntry]->isHidden()) << "bar codes are off";
    EXPECT_EQ(w.cmbFields[2]->currentText(), QStringLiteral("Main"));
    EXPECT_TRUE(w.chkFields[0]->isChecked());
    EXPECT_FALSE(w.cmbFields[3]->isEnabled());

    w.show();
    w.Option1[pi::kByRef]->click();
    w.Option2[pi::kHowSelected]->click();
    // BEANS and RICE both exist, but only the beans have stock here, and only they are offered.
    EXPECT_EQ(w.cmbFields[0]->count(), 1);
    w.cmbFields[0]->setCurrentIndex(0);
    // Choosing From fills To with the same value.
    EXPECT_EQ(w.cmbFields[1]->currentText(), QStringLiteral("BEANS"));
    // Enter in a list moves on, as Tab would.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.cmbFields[0]->lineEdit()->setFocus();
    QTest::keyClick(w.cmbFields[0]->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(w.cmbFields[0]->lineEdit()->hasFocus());
    // Enter must neither close the window nor press a button; the single message further down
    // confirms that nothing was added by it.
    EXPECT_TRUE(w.isVisible());
    QTest::mouseClick(w.cmdAction[pi::kAddItems], Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{added(1)});
    // The category list fills from the file, so it gets its one entry once the beans are in.
    EXPECT_EQ(w.cmbFields[3]->count(), 1);

    w.cmdAction[pi::kNoEntries]->click();
    EXPECT_TRUE(w.gridOpen->isVisible());
    EXPECT_EQ(w.cmdAction[pi::kNoEntries]->text(), QStringLiteral("Show all rows"));
    EXPECT_TRUE(w.cmdAction[pi::kCloseGrid]->isEnabled());
    w.cmdAction[pi::kCloseGrid]->click();
    EXPECT_FALSE(w.gridOpen->isVisible());
    // The selection controls give way to the grid and have to return when it is closed.
    EXPECT_TRUE(w.Option1[0]->isVisible());

    w.Option1[pi::kByLocation]->click();
    EXPECT_TRUE(w.Frame2->isVisible());
    EXPECT_TRUE(w.Option3[pi::kBoth]->isChecked());
}

TEST_F(PhyInvDb, ReportPreviewsBelongToTheCountWindow)
{
    // A preview owned by the main window would wait behind the modal count window.
    reports::ReportComponent component;
    QWidget mainWindow;
    component.previewParent = &mainWindow;
    component.dialogs = &dialogs;
    PhyInvLogic::Services s = piServices();
    // Without the recording callback the form goes through the real report component given below,
    // which needs the connection and the path of the definitions.
    s.runReport = nullptr;
    s.common.report = &component;
    s.common.connectData = db.dataConnect();
    s.common.reportsPath = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
    pi::frmPhyInv w(s);
    w.show();
    w.cmdAction[pi::kNotCounted]->click();
    // On a failure the dialog texts are printed, since they hold the reason why no preview came
    // up.
    EXPECT_EQ(component.lastOutput(), QStringLiteral("preview"))
        << dialogs.texts().join(u'|').toStdString();
    // Direct children only: the preview has to be owned by the count window itself, and it must be
    // a window of its own, not an embedded control.
    const QList<QWidget *> previews = w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    EXPECT_TRUE(std::any_of(previews.begin(), previews.end(),
                            [](QWidget *p) { return p->isWindow() && p->isVisible(); }));
    // The component is shared, so its usual parent must be back in place after the preview, or
    // later reports from elsewhere would hang on this window.
    EXPECT_EQ(component.previewParent, &mainWindow);
}

} // namespace
} // namespace quiv::test
