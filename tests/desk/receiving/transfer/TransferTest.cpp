/*
 * Drives stock transfers between warehouses against a test database and checks the rows they leave
 * behind. The fixture builds two warehouses, a product and a receipt; tests then place stock, open
 * a TransferLogic, queue the answers its questions will get, and call addStock, removeLine or
 * cmdAction_Click. Results are read back by SQL from the stock, transfer, adjustment and lock
 * tables, and from the texts the dialogs recorded. Answers must be queued before the call that
 * asks for them. Two tests go through the real window instead, to cover focus, keys and combo
 * boxes.
 */
#include "desk/receiving/transfer/TransferFields.h"
#include "desk/receiving/transfer/TransferLogic.h"
#include "desk/receiving/transfer/frmLogTransfer.h"
#include "grid/GridView.h"
#include "reports/SelectionFormula.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/HeardChanges.h"
#include "tests/fixtures/StockRows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace quiv::test {
namespace {

using desk::receiving::transfer::kFromWarehouse;
using desk::receiving::transfer::kToWarehouse;
using desk::receiving::transfer::kTransferRef;
using desk::receiving::transfer::TransferLogic;

// Answers like ScriptedDialogs, but lets something happen while the input box is open.
class InterruptedDialogs : public ScriptedDialogs
{
public:
    // Runs once, at the next input box, before the queued answer is returned. The caller therefore
    // sees the world change between opening the box and getting its quantity.
    std::function<void()> meanwhile;
    QString input(const QString &prompt, const QString &title, const QString &defaultValue) override
    {
        if (meanwhile) {
            // The action is taken out and the member cleared before it runs, so an input box
            // opened from within it cannot start it again. The explicit nullptr is needed because
            // a moved-from std::function has an unspecified state.
            auto run = std::move(meanwhile);
            meanwhile = nullptr;
            run();
        }
        return ScriptedDialogs::input(prompt, title, defaultValue);
    }
};

// Warehouses "Main" (default location A1) and "North" (default location N1); product P1 of unit
// weight 2, 10 received on receipt R1 in Main and placed on A1.
class TransferDb : public CommonDb
{
protected:
    // Ids are created in the order they are needed: warehouse, location, default location, then
    // the receipt and its line. The line records 10 received but puts nothing in tblLogDetDet, so
    // stockIn gives 0 until a test calls place().
    void SetUp() override
    {
        CommonDb::SetUp();
        main = rows.warehouse(QStringLiteral("Main"));
        a1 = rows.location(main, QStringLiteral("A1"));
        rows.defaultLocation(main, a1);
        north = rows.warehouse(QStringLiteral("North"));
        n1 = rows.location(north, QStringLiteral("N1"));
        rows.defaultLocation(north, n1);
        cat = rows.category();
        product = rows.product(QStringLiteral("P1"), cat, 2);
        log = rows.receipt(main, QStringLiteral("R1"), QStringLiteral("Receipt"), rows.donor());
        StockRows::Line l;
        l.logID = log;
        l.productID = product;
        l.categoryID = cat;
        l.requested = 10;
        l.received = 10;
        rows.line(l);
    }

    // Adds one stock row for receipt R1 on A1 in Main. The quantity is not checked against the 10
    // received, so a test may call it again to bring in more stock.
    long place(int qty, long pallet = 0)
    {
        StockRows::Placement p;
        p.logID = log;
        p.productID = product;
        p.categoryID = cat;
        p.warehouseID = main;
        p.locationID = a1;
        p.palletID = pallet;
        p.quantity = qty;
        p.weight = 2;
        return rows.placement(p);
    }

    // Opens a form whose own warehouse is Main. A null argument keeps the fixture's dialogs or
    // data server; a given one is passed on as a plain pointer and stays owned by the test, so
    // declare it before the form to have it outlive it.
    std::unique_ptr<TransferLogic> form(Dialogs *answers = nullptr, clsDataServer *server = nullptr)
    {
        TransferLogic::Services s;
        s.common = services();
        s.common.warehouseID = main;
        if (answers)
            s.common.dialogs = answers;
        if (server)
            s.common.data = server;
        auto f = std::make_unique<TransferLogic>(s);
        f->Form_Load();
        return f;
    }
    // A new transfer from Main to `to`.
    std::unique_ptr<TransferLogic> started(long to, Dialogs *answers = nullptr,
                                           clsDataServer *server = nullptr)
    {
        auto f = form(answers, server);
        // EXPECT is used because an ASSERT, which returns without a value, does not compile in a
        // function that returns one.
        EXPECT_TRUE(f->Pop_frmForm(Variant(TransferLogic::kNewVerb)));
        f->setToWarehouse(to);
        return f;
    }
    long number(const QString &sql) { return long(dataValue(sql).toLong()); }
    long stockIn(long warehouse)
    {
        // SUM over no rows is NULL, so COALESCE turns an emptied warehouse into a plain 0.
        return number(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblLogDetDet "
                                     "WHERE WarehouseID = %1")
                          .arg(warehouse));
    }

    StockRows rows{db};
    long main = 0, a1 = 0, north = 0, n1 = 0, cat = 0, product = 0, log = 0;
};

TEST_F(TransferDb, RefusalsPostNothing)
{
    // Placed once, outside the loop: each case has to leave the same 10 for the next one.
    place(10);
    struct Case
    {
        bool sameWarehouse;
        const char *quantity;
        const char *message;
    };
    // Main holds 10, so 11 is one too many. Zero shares the message for negative numbers. The text
    // 1e1 would be 10 to a floating-point parser and would fit the stock, yet it is refused like
    // the other malformed entries.
    const Case cases[] = {
        {true, "5", "You cannot transfer within the same Warehouse!"},
        {false, "0", "You cannot transfer using a negative number!"},
        {false, "11", "You cannot transfer more than is available!"},
        {false, "-5", "You cannot transfer using a negative number!"},
        // what is not wholly a number is told, never passed over in silence
        {false, "1e999", "Please enter the quantity to transfer as a number!"},
        {false, "1e1", "Please enter the quantity to transfer as a number!"},
        {false, "nan", "Please enter the quantity to transfer as a number!"},
        {false, "5abc", "Please enter the quantity to transfer as a number!"},
    };
    for (const Case &c : cases) {
        auto f = started(c.sameWarehouse ? main : north);
        ASSERT_EQ(f->gridFrom().RecordCount(), 1);
        dialogs.clear();
        // No quantity is queued for the same-warehouse case, as that refusal should not depend on
        // one.
        if (!c.sameWarehouse)
            dialogs.queueInput(QLatin1String(c.quantity));
        f->addStock(0);
        EXPECT_TRUE(dialogs.wasShown(QLatin1String(c.message)))
            << c.message << " / " << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(stockIn(main), 10);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogTransferDet")), 0);
        f->dropEdits();
        f->Form_Unload();
    }
}

TEST_F(TransferDb, AnAddMovesStockOutThenInUnderATwinReceipt)
{
    place(10);
    auto f = started(north);
    dialogs.queueInput(QStringLiteral("4"));
    f->addStock(0);
    // Of the 10 in Main, 4 move: 6 stay and 4 arrive.
    EXPECT_EQ(stockIn(main), 6);
    EXPECT_EQ(stockIn(north), 4);
    EXPECT_EQ(number(QStringLiteral("SELECT Quantity FROM tblLogTransferDet WHERE TransferID = %1")
                         .arg(f->transferID())),
              4);
    // The stock in North needs a receipt of its own there, found under the same reference R1.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLog WHERE LogRef = 'R1' AND "
                                    "WarehouseID = %1")
                         .arg(north)),
              1);
    // Both halves of the move are logged as adjustments, -4 out and +4 in, so together they cancel
    // out.
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(AdjQty) FROM tblLogAdjust WHERE AdjReasonID = "
                                    "'**Out**'")),
              -4);
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(AdjQty) FROM tblLogAdjust WHERE AdjReasonID = "
                                    "'**In**'")),
              4);
    EXPECT_EQ(f->gridList().RecordCount(), 1);
    // The open transfer holds one lock row, which Form_Unload has to take away; the last check of
    // this test counts none.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblRecordLocks WHERE TableName = "
                                    "'tblLogTransfer'")),
              1);

    // Taking the line back returns the stock and removes the line.
    dialogs.queueYes();
    f->removeLine(0);
    // The 4 come back on top of the 6 that stayed.
    EXPECT_EQ(stockIn(main), 10);
    EXPECT_EQ(stockIn(north), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogTransferDet")), 0);
    EXPECT_TRUE(f->Form_Unload());
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
}

// The grids show receipts or pallets by bar coding: the switch changed while the window stands
// open refuses an add and a removal alike, with no stock moved.
TEST_F(TransferDb, BarCodingSwitchedWhileTheWindowIsOpenRefusesItsPostings)
{
    place(10);
    auto f = started(north);
    dialogs.queueInput(QStringLiteral("4"));
    // This add is posted under the old setting, so that there is a line for removeLine to be
    // refused on later.
    f->addStock(0);
    ASSERT_EQ(stockIn(north), 4);
    // Written straight to the table, without telling the form, so the form has to compare the
    // stored setting with its own when it posts.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET UseBarCode = 1"));
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("2"));
    f->addStock(0);
    dialogs.queueYes();
    f->removeLine(0);
    // One message is expected for the add and one for the removal. Had the add of 2 gone through,
    // the stock would be 4 and 8 minus nothing less than the 6 and 4 checked below.
    EXPECT_EQ(dialogs.texts().filter(desk::common::kSettingsChangedSinceOpening).size(), 2)
        << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(stockIn(main), 6);
    EXPECT_EQ(stockIn(north), 4);
    f->dropEdits();
    f->Form_Unload();
}

TEST_F(TransferDb, UnderBarCodesAnAddAndItsRemovalMoveTheRowsWholePallet)
{
    // Set before the form opens, because a switch made afterwards makes the form refuse to post.
    db.data_db().execute(
        QStringLiteral("UPDATE tblFoodBank SET UseBarCode = 1, AllowPartialPalletTransfer = 0"));
    place(10, 7);
    auto f = started(north);
    // With partial pallets off, the add asks a yes or no question about the pallet, so no quantity
    // is queued.
    dialogs.queueYes();
    f->addStock(0);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Do you want to transfer Pallet ID 7?")));
    EXPECT_EQ(stockIn(main), 0);
    EXPECT_EQ(stockIn(north), 10);
    // The pallet number has to travel with the stock, not just the quantity.
    EXPECT_EQ(number(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblLogDetDet WHERE "
                                    "WarehouseID = %1 AND PalletID = 7")
                         .arg(north)),
              10);
    ASSERT_EQ(f->gridList().RecordCount(), 1);

    dialogs.queueYes();
    f->removeLine(0);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Do you want to remove pallet ID 7?")));
    EXPECT_EQ(stockIn(main), 10);
    EXPECT_EQ(stockIn(north), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogTransferDet")), 0);
    EXPECT_TRUE(f->Form_Unload());
}

// The open lists (transfers, receipts, stock) read their rows again after each write of the
// window, and only after one.
TEST_F(TransferDb, EachWriteTellsTheOpenListsWhatItChanged)
{
    rows.settings(false, true);
    place(10, 100001);
    // Starts listening after the fixture's own writes and before the form opens, so the first
    // check covers opening a new transfer.
    HeardChanges heard;
    auto f = started(north);
    EXPECT_TRUE(heard.told().isEmpty());
    // The whole set is compared, so a table announced without need fails the test just as a
    // missing one does. Names are in lower case, as the listener reports them.
    const QSet<QString> stock{QStringLiteral("tbllogtransfer"), QStringLiteral("tbllogtransferdet"),
                              QStringLiteral("tbllogdetdet"), QStringLiteral("tbllogdet"),
                              QStringLiteral("tbllog")};
    dialogs.queueYes(); // the whole pallet
    f->addStock(0);
    EXPECT_EQ(heard.told(), stock);
    dialogs.queueNo(); // not received after all
    EXPECT_FALSE(f->cmdAction_Click(1));
    // told() also forgets what it returned: the add's tables were read just above, and only
    // because of that can this be empty.
    EXPECT_TRUE(heard.told().isEmpty()) << "nothing was written";
    dialogs.queueYes();
    dialogs.queueYes();
    // The command returns false here as it did after the No, so the result does not tell success;
    // the message and the announced tables do.
    EXPECT_FALSE(f->cmdAction_Click(1));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Transfer Complete!")));
    EXPECT_EQ(heard.told(), stock);
    dialogs.queueNo();
    EXPECT_TRUE(f->Form_Unload());
}

TEST_F(TransferDb, ReceivingReleasesTheHoldAndClosesTheTransfer)
{
    rows.settings(false, true);
    place(10, 100001);
    auto f = started(north);
    dialogs.queueYes(); // the whole pallet
    f->addStock(0);
    // Stock added to an open transfer already counts in North but is on hold until the transfer is
    // received.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE WarehouseID = %1 AND "
                                    "PalletID = 100001 AND OnHold = 1")
                         .arg(north)),
              1);
    dialogs.queueYes();
    dialogs.queueYes();
    EXPECT_FALSE(f->cmdAction_Click(1));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Transfer Complete!")));
    // The sum runs over the rows of both warehouses, so no hold may be left anywhere.
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(OnHold) FROM tblLogDetDet")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT Closed FROM tblLogTransfer")), 1);
    const long id = f->transferID();
    dialogs.queueNo();
    EXPECT_TRUE(f->Form_Unload());

    // Opened again, the closed transfer takes no more stock.
    place(3, 100002);
    auto again = form();
    // Pop_frmForm takes the id of an existing transfer in place of the verb for a new one, which
    // is why form() is used here and not started().
    ASSERT_TRUE(again->Pop_frmForm(Variant(qint64(id))));
    dialogs.clear();
    again->addStock(0);
    EXPECT_TRUE(dialogs.wasShown(
        QStringLiteral("This transefer is closed! You will have to start a new one.")));
    EXPECT_EQ(stockIn(main), 3);
}

TEST_F(TransferDb, TransferAllPostsWhatIsThereHeldStockIncluded)
{
    const long truck = rows.warehouse(QStringLiteral("Transfer Truck 2"));
    const long t1 = rows.location(truck, QStringLiteral("T1"));
    const long truckLog = rows.receipt(truck, QStringLiteral("R7"), QStringLiteral("Receipt"),
                                       rows.donor(QStringLiteral("D2")));
    StockRows::Line l;
    l.logID = truckLog;
    l.productID = product;
    l.categoryID = cat;
    // Covers the three rows placed on the truck in this test: 10, 3 on hold and 2 that come late.
    l.received = 15;
    rows.line(l);
    const auto onTruck = [&](int qty, bool held) {
        StockRows::Placement p;
        p.logID = truckLog;
        p.productID = product;
        p.categoryID = cat;
        p.warehouseID = truck;
        p.locationID = t1;
        p.quantity = qty;
        p.weight = 2;
        p.onHold = held;
        rows.placement(p);
    };
    onTruck(10, false);
    onTruck(3, true);
    place(10); // Main's stock: no Transfer ALL from there

    auto fromMain = started(north);
    dialogs.clear();
    // Command 1 on a transfer without lines asks to move everything, which Main does not allow.
    EXPECT_FALSE(fromMain->cmdAction_Click(1));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("You cannot Transfer ALL from this warehouse!,")));
    fromMain->dropEdits();
    fromMain->Form_Unload();

    // Built by hand because form() always sets Main as the warehouse.
    TransferLogic::Services s;
    s.common = services();
    s.common.warehouseID = truck;
    TransferLogic f(s);
    f.Form_Load();
    ASSERT_TRUE(f.Pop_frmForm(Variant(TransferLogic::kNewVerb)));
    f.setToWarehouse(north);
    // The grid knows of 10 + 3 = 13. Posting only what it shows would leave 2 on the truck, so the
    // stock has to be read again to reach 15.
    onTruck(2, false); // arrives after the grid was read
    dialogs.queueYes();
    dialogs.queueYes();
    f.cmdAction_Click(1);
    EXPECT_EQ(stockIn(truck), 0) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stockIn(north), 15) << "the held row goes too";
    EXPECT_EQ(stockIn(main), 10);
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Quantity) FROM tblLogTransferDet")), 15);
    f.dropEdits();
    f.Form_Unload();
}

TEST_F(TransferDb, TwoClerksTakingTheLastTenGetOneTransfer)
{
    place(10);
    // Bob gets a connection of his own, so he can learn of Ann's posting only through the
    // database.
    clsDataServer second;
    InterruptedDialogs bobAnswers;
    second.setDialogs(&bobAnswers);
    second.Set_SysID(1);
    ASSERT_TRUE(second.OpenCon_Data());
    auto ann = started(north);
    auto bob = started(north, &bobAnswers, &second);
    // Proves that Bob's grid listed the stock before Ann took it.
    ASSERT_EQ(bob->gridFrom().RecordCount(), 1);
    // Ann posts the last 10 while Bob's quantity box is open on the same stock.
    bobAnswers.meanwhile = [&] {
        dialogs.queueInput(QStringLiteral("10"));
        ann->addStock(0);
    };
    bobAnswers.queueInput(QStringLiteral("10"));
    // Bob's add opens his box, Ann's add of 10 runs inside it, and only then does Bob's own 10
    // come back. The available quantity must be checked after the answer, or both adds would post.
    bob->addStock(0);
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("You cannot transfer more than is available!")));
    EXPECT_TRUE(bobAnswers.wasShown(QStringLiteral("You cannot transfer more than is available!")))
        << bobAnswers.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stockIn(main), 0);
    EXPECT_EQ(stockIn(north), 10);
    // Taking the same 10 twice could also show up as a negative row that a sum hides.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE Quantity < 0")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Quantity) FROM tblLogTransferDet")), 10);
}

TEST_F(TransferDb, TheWindowShowsTheStockAndAddsOnEnter)
{
    place(10);
    desk::receiving::transfer::frmLogTransfer w(TransferLogic::Services{services(), {}, {}, {}});
    desk::OpenRequest r;
    r.selected = Variant(TransferLogic::kNewVerb);
    ASSERT_TRUE(w.Pop_frmForm(r));
    w.show();
    EXPECT_EQ(w.gridFrom->rowCount(), 0) << "the user's warehouse is 0 in the test's services";
    w.cmbFields[0]->setCurrentIndex(w.cmbFields[0]->findText(QStringLiteral("Main")));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it to make the form react.
    emit w.cmbFields[0]->activated(w.cmbFields[0]->currentIndex());
    EXPECT_EQ(w.gridFrom->rowCount(), 1);
    EXPECT_EQ(w.txtFields[2]->text(), QStringLiteral("ann"));
    EXPECT_FALSE(w.cmdAction(5)->isEnabled()) << "no report hook in the test";
    dialogs.clear();
    // With no active row, the typed letter has to be what selects row 0.
    w.gridFrom->setActiveRow(-1);
    QTest::keyClicks(w.gridFrom, QStringLiteral("R"));
    EXPECT_EQ(w.gridFrom->activeRow(), 0) << "typing finds the row";
    QTest::keyClick(w.gridFrom, Qt::Key_Return);
    // No destination was chosen, so this refusal is the proof that Enter reached the add.
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Please select a warehouse!")));
    w.logic().dropEdits();
}

TEST_F(TransferDb, ARefusedSaveLeavesTheCursorInTheBoxItNames)
{
    struct Case
    {
        const char *from; // the warehouses chosen, none where empty
        const char *to;
        const char *message;
        int box; // the combo the cursor is left in
    };
    const Case cases[] = {
        {"", "North", "From Warehouse cannot be blank!", kFromWarehouse},
        {"Main", "", "To Warehouse cannot be blank!", kToWarehouse},
        {"Main", "Main", "You cannot transfer within the same Warehouse!", kToWarehouse},
    };
    for (const Case &c : cases) {
        desk::receiving::transfer::frmLogTransfer w(
            TransferLogic::Services{services(), {}, {}, {}});
        desk::OpenRequest r;
        r.selected = Variant(TransferLogic::kNewVerb);
        ASSERT_TRUE(w.Pop_frmForm(r));
        w.show();
        // The first pair names its type so that the list's element type can be deduced; the second
        // can then be bare braces.
        for (const auto &[box, name] : {std::pair(kFromWarehouse, c.from), {kToWarehouse, c.to}}) {
            if (!*name)
                continue;
            QComboBox *combo = w.cmbFields[size_t(box)];
            combo->setCurrentIndex(combo->findText(QLatin1String(name)));
            emit combo->activated(combo->currentIndex());
        }
        // Takes the focus off the combo boxes, so finding it in one afterwards shows that the
        // refused save put it there.
        w.setFocus();
        dialogs.clear();
        w.cmdAction(0)->click();
        EXPECT_TRUE(dialogs.wasShown(QLatin1String(c.message))) << c.message;
        // When both warehouses are Main, the cursor goes to the destination, not the source.
        EXPECT_EQ(w.focusWidget(), w.cmbFields[size_t(c.box)]) << c.message;
        w.logic().dropEdits();
    }
}

TEST_F(TransferDb, PrintListSelectsTheWholeReference)
{
    struct Row
    {
        const char *reference;
        const char *where;
    };
    // A quote within the reference must come out doubled. The last reference looks like formula
    // text, and must still end up inside one string literal and not as a second condition.
    const Row cases[] = {
        {"TR-7", "tblLogTransfer.TransferRef = 'TR-7'"},
        {"O'NEIL-7", "tblLogTransfer.TransferRef = 'O''NEIL-7'"},
        {"X' OR {tblLogTransfer.TransferID} > '0",
         "tblLogTransfer.TransferRef = 'X'' OR {tblLogTransfer.TransferID} > ''0'"},
    };
    for (const Row &r : cases) {
        TransferLogic::Services s;
        s.common = services();
        s.common.warehouseID = main;
        QString printed;
        // Keeps the formula in place of printing it. The string is declared before the form, so
        // the captured reference stays valid as long as the hook.
        s.printList = [&printed](const QString &formula, int) { printed = formula; };
        TransferLogic f(s);
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(Variant(TransferLogic::kNewVerb)));
        f.setText(kTransferRef,
                  QString::fromUtf8(r.reference)); // a site's reference prefix may hold one
        f.cmdAction_Click(5);
        // The formula is compared after translation to SQL and as a whole, so an extra condition
        // or a looser match fails. If the hook is not called, printed stays empty and the check
        // fails too.
        EXPECT_EQ(reports::formulaToSql(printed), QString::fromUtf8(r.where)) << r.reference;
        f.dropEdits();
        f.Form_Unload();
    }
}

} // namespace
} // namespace quiv::test
