// Finished food boxes: the first boxes of an order into stock (one free row, or new pallets with
// their tags), counts that resize the order with its component stock, and failures that change
// nothing.
#include "tests/dataserver/stock/FoodBoxFixture.h"
#include "tests/fixtures/FakePrintCommand.h"

#include <atomic>
#include <thread>

using namespace quiv;
using quiv::test::FoodBox;

namespace {

// The title expected on the message when an adjustment is refused for too few boxes or fails in
// the database.
const QString kTitle = QStringLiteral("Adjust Food Box Inventory");
const QString kUser = QStringLiteral("ann");

// An order of 10 boxes of two lines (2 rice and 1 beans a box) with its components committed,
// completed, and its 10 boxes in stock.
class FinishedBox : public FoodBox
{
protected:
    void SetUp() override
    {
        FoodBox::SetUp();
        rice = rows.product(QStringLiteral("RICE"), cat, 1);
        beans = rows.product(QStringLiteral("BEANS"), cat, 1);
        // Each line has a single product to choose from, so the component figures in the tests
        // follow directly from the box count: 10 boxes need 20 rice and 10 beans.
        riceLine = bomLine(QStringLiteral("Rice"), 2);
        choice(riceLine, rice);
        beansLine = bomLine(QStringLiteral("Beans"), 1);
        choice(beansLine, beans);
        exec(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, WarehouseID, PrinterLingo, "
                            "PalletLabels, PalletLabel2D) VALUES ('dock-zpl', %1, 2, 1, 0)")
                 .arg(wh));
        // Fixed counters make new numbers predictable: the first new pallet is 100001 and the
        // first order split off is FBA42.
        exec(QStringLiteral("UPDATE tblFoodBank SET PalletID = 100000, RORef = 41"));
    }

    // Stocks exactly the components the boxes need and commits them, so no free units are left for
    // a later count unless the test adds some. With inStock false the order is completed but has
    // no finished boxes yet.
    long completedOrder(int boxes, bool inStock = true)
    {
        stock(rice, 2 * boxes);
        stock(beans, boxes);
        const long fbo = builtOrder(boxes);
        EXPECT_TRUE(ds.CommitFBO(fbo, boxes));
        exec(QStringLiteral("UPDATE tblFBO SET Status = '6-Completed' WHERE FBOID = %1").arg(fbo));
        // The first count for an order without boxes only puts them into stock and leaves
        // OrderQuantity alone; later counts resize the order.
        if (inStock) {
            EXPECT_TRUE(ds.Master_FBInv_Adj(fbo, 0, boxes, kUser))
                << shown.texts().join(QLatin1Char('|')).toStdString();
        }
        return fbo;
    }
    // The last argument is a difference and not a new total, so -3 takes three boxes away. Pallet
    // 0 names no particular pallet.
    bool adjust(long fbo, long pallet, long boxes)
    {
        return ds.Master_FBInv_Adj(fbo, pallet, boxes, kUser);
    }
    // "pallet:boxes:line" of the order's finished-box rows, by key.
    QString boxes(long fbo)
    {
        // string_agg gives NULL over no rows, hence the COALESCE. Sorting by key keeps the text
        // comparable, as in 100001:40:0,100002:40:0.
        return text(QStringLiteral("SELECT COALESCE(string_agg(concat_ws(':', PalletID, Quantity, "
                                   "OrderDetID), ',' ORDER BY FoodBoxInvID), '') FROM "
                                   "tblFoodBoxInv WHERE FBOID = %1")
                        .arg(fbo));
    }
    long ordered(long fbo)
    {
        return number(QStringLiteral("SELECT OrderQuantity FROM tblFBO WHERE FBOID = %1").arg(fbo));
    }
    long required(long fbo, long bomDet)
    {
        return number(QStringLiteral("SELECT RequiredQuantity FROM tblFBODet WHERE FBODetID = %1")
                          .arg(lineOf(fbo, bomDet)));
    }
    // "required/tied" of the rice and the beans line.
    QString lines(long fbo)
    {
        // A fully supplied order of 10 boxes reads 20/20 10/10. Two different numbers in a pair
        // mean that the tied stock no longer matches the requirement.
        return QStringLiteral("%1/%2 %3/%4")
            .arg(required(fbo, riceLine))
            .arg(tiedTo(lineOf(fbo, riceLine)))
            .arg(required(fbo, beansLine))
            .arg(tiedTo(lineOf(fbo, beansLine)));
    }
    // Everything an adjustment may write.
    QString everything()
    {
        // One string, sorted by key, that can be compared before and after a call. It includes the
        // two number counters, so a refused call that used up a pallet or order number would show
        // as well.
        return stockState() + QLatin1Char('|')
               + text(QStringLiteral(
                   "SELECT (SELECT COALESCE(string_agg(concat_ws(':', FoodBoxInvID, FBOID, "
                   "PalletID, Quantity, LocationID, OrderDetID), ',' ORDER BY FoodBoxInvID), '') "
                   "FROM tblFoodBoxInv) || '|' || (SELECT string_agg(concat_ws(':', FBOID, "
                   "FBOrderRef, OrderQuantity, Status), ',' ORDER BY FBOID) FROM tblFBO) || '|' "
                   "|| (SELECT string_agg(concat_ws(':', FBODetID, RequiredQuantity, "
                   "AllocatedQuantity), ',' ORDER BY FBODetID) FROM tblFBODet) || '|' || "
                   "(SELECT concat_ws(':', PalletID, RORef) FROM tblFoodBank)"));
    }

    // Records print jobs and their text, so that tags can be counted without a printer.
    quiv::test::FakePrintCommand printer;
    long rice = 0, beans = 0, riceLine = 0, beansLine = 0;
};

TEST_F(FinishedBox, CompletedBoxesGoIntoOneFreeRowThroughTheRecompute)
{
    const long fbo = completedOrder(100, false);
    // Sends the recompute's request back to Master_FBInv_Adj on the server that asked, so the
    // boxes reach stock through Update_Sum_FBO and not through a direct call from the test.
    clsDataServer::setFoodBoxStockRoutine(
        [](DataServerCore &caller, long &order, long &pallet, long &quantity) {
            dynamic_cast<clsDataServer &>(caller).Master_FBInv_Adj(order, pallet, quantity, kUser);
        });
    shown.clear();
    long key = fbo;
    ds.Update_Sum_FBO(key);
    // The routine is set for the class and not for one server, so it would stay in force for later
    // tests in the same process if it were not cleared.
    clsDataServer::setFoodBoxStockRoutine({});

    EXPECT_EQ(boxes(fbo), QStringLiteral("0:100:0"));
    EXPECT_EQ(
        number(QStringLiteral("SELECT LocationID FROM tblFoodBoxInv WHERE FBOID = %1").arg(fbo)),
        bulk);
    EXPECT_EQ(ordered(fbo), 100);
    EXPECT_EQ(shown.shown().size(), 0);
    // A count difference of 0 changes nothing.
    const QString before = everything();
    EXPECT_TRUE(adjust(fbo, 0, 0));
    EXPECT_EQ(everything(), before);
}

TEST_F(FinishedBox, WithBarCodesTheBoxesGoOnNewPalletsTaggedOnce)
{
    rows.settings(false, true);
    // 8 x 5 makes 40 boxes to a pallet, so 100 boxes need pallets of 40, 40 and 20. This must be
    // set before the order's boxes are stocked.
    exec(QStringLiteral("UPDATE tblProduct SET QtyPerPallet = 8, HIValue = 5 WHERE ProductID = %1")
             .arg(boxProduct));
    const long fbo = completedOrder(100);

    EXPECT_EQ(boxes(fbo), QStringLiteral("100001:40:0,100002:40:0,100003:20:0"));
    EXPECT_EQ(ordered(fbo), 100);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(concat_ws(':', PalletID, LogID, ProductID, "
                                  "Printed, UserName), ',' ORDER BY PalletID) FROM tblPallet")),
              QStringLiteral("100001:%1:%2:1:ann,100002:%1:%2:1:ann,100003:%1:%2:1:ann")
                  .arg(fbo)
                  .arg(boxProduct));
    // One job after the commit with the three tags; none printed again.
    EXPECT_EQ(printer.jobs(), 1);
    // ^XZ closes a label in ZPL, so three of them mean three tags within the one job.
    EXPECT_EQ(printer.printout().count(QLatin1String("^XZ")), 3);
    for (const char *pallet : {"100001", "100002", "100003"})
        EXPECT_TRUE(printer.printout().contains(QLatin1String(pallet))) << pallet;
    // False because nothing is left to print: the pallets are already marked as printed.
    EXPECT_FALSE(ds.PrintFoodBoxTags(fbo, kUser));
    EXPECT_EQ(printer.jobs(), 1);

    // No TI-HI: refused before anything is written.
    struct Case
    {
        const char *ti, *hi;
    };
    // Zero and NULL are tried in both factors, because either one leaves no pallet size to divide
    // the boxes by.
    for (const Case &k : {Case{"0", "5"}, Case{"8", "0"}, Case{"NULL", "5"}, Case{"8", "NULL"}}) {
        SCOPED_TRACE(std::string(k.ti) + " x " + k.hi);
        exec(QStringLiteral("UPDATE tblProduct SET QtyPerPallet = %1, HIValue = %2 "
                            "WHERE ProductID = %3")
                 .arg(QLatin1String(k.ti), QLatin1String(k.hi))
                 .arg(boxProduct));
        shown.clear();
        const QString before = everything();
        EXPECT_FALSE(adjust(fbo, 0, 10));
        EXPECT_EQ(shown.texts(),
                  QStringList{QStringLiteral("The TI/HI for this product cannot be zero")});
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(FinishedBox, MoreBoxesCountedCommitTheirComponents)
{
    const long fbo = completedOrder(10);
    const long other = completedOrder(4);
    // Exactly what 5 more boxes need. The first count uses it up, so the second finds no
    // components.
    stock(rice, 10);
    stock(beans, 5);

    shown.clear();
    EXPECT_TRUE(adjust(fbo, 0, 5));
    EXPECT_EQ(shown.shown().size(), 0);
    EXPECT_EQ(lines(fbo), QStringLiteral("30/30 15/15"));
    EXPECT_EQ(boxes(fbo), QStringLiteral("0:15:0"));
    EXPECT_EQ(ordered(fbo), 15);
    EXPECT_EQ(boxes(other), QStringLiteral("0:4:0"));
    EXPECT_EQ(lines(other), QStringLiteral("8/8 4/4"));
    EXPECT_TRUE(balanced());

    // Without the components: the extra boxes become an order of their own.
    EXPECT_TRUE(adjust(fbo, 0, 5));
    // The components stay at the level of 15 boxes although the box row and OrderQuantity go up to
    // 20; the order split off below accounts for the other 5.
    EXPECT_EQ(lines(fbo), QStringLiteral("30/30 15/15"));
    EXPECT_EQ(boxes(fbo), QStringLiteral("0:20:0"));
    EXPECT_EQ(ordered(fbo), 20);
    const Recordset split = c().query(
        QStringLiteral("SELECT FBOrderRef, ParentProductID, WarehouseID, OrderQuantity, Status, "
                       "(SELECT count(*) FROM tblFBODet d WHERE d.FBOID = f.FBOID) AS Lines "
                       "FROM tblFBO f WHERE FBOrderRef LIKE 'FBA%'"));
    ASSERT_EQ(split.RecordCount(), 1);
    EXPECT_EQ(split.Fields(QStringLiteral("FBOrderRef")).toString(), QStringLiteral("FBA42"));
    EXPECT_EQ(split.Fields(QStringLiteral("ParentProductID")).toLong(), boxProduct);
    EXPECT_EQ(split.Fields(QStringLiteral("WarehouseID")).toLong(), wh);
    EXPECT_EQ(split.Fields(QStringLiteral("OrderQuantity")).toLong(), 5);
    EXPECT_EQ(split.Fields(QStringLiteral("Status")).toString(), QStringLiteral("1-Entered"));
    EXPECT_EQ(split.Fields(QStringLiteral("Lines")).toLong(), 0);

    // An order that holds no component stock at all splits the same way, with the product and
    // warehouse of the order itself.
    const long bare = builtOrder(3);
    exec(QStringLiteral("UPDATE tblFBO SET Status = '6-Completed' WHERE FBOID = %1").arg(bare));
    // The first 3 boxes only go into stock. The 2 counted after them split off an order, which
    // together with the one above makes 2.
    EXPECT_TRUE(adjust(bare, 0, 3));
    EXPECT_TRUE(adjust(bare, 0, 2));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblFBO WHERE FBOrderRef LIKE 'FBA%' "
                                    "AND ParentProductID = %1 AND WarehouseID = %2")
                         .arg(boxProduct)
                         .arg(wh)),
              2);
    EXPECT_EQ(boxes(bare), QStringLiteral("0:5:0"));
    EXPECT_EQ(ordered(bare), 5);
}

TEST_F(FinishedBox, FewerBoxesReturnEachLinesExactShare)
{
    const long fbo = completedOrder(10);
    EXPECT_TRUE(adjust(fbo, 0, -3));
    // Three of 10 boxes give back 20 x 3 / 10 = 6 rice and 10 x 3 / 10 = 3 beans, and the 6 rice
    // are free stock again.
    EXPECT_EQ(lines(fbo), QStringLiteral("14/14 7/7"));
    EXPECT_EQ(boxes(fbo), QStringLiteral("0:7:0"));
    EXPECT_EQ(ordered(fbo), 7);
    EXPECT_EQ(rows.units(QStringLiteral("ProductID = %1 AND FBODetID = 0").arg(rice)), 6);
    EXPECT_TRUE(balanced());

    // A share that is not whole: 15 beans over 10 boxes, 1 box less gives back 1.5 -> 2 (half
    // to even), and exactly what RequiredQuantity loses.
    const long odd = completedOrder(10);
    exec(QStringLiteral("UPDATE tblFBODet SET RequiredQuantity = 15 WHERE FBODetID = %1")
             .arg(lineOf(odd, beansLine)));
    stock(beans, 5);
    long tie = 5;
    // Ties 5 more beans, so that the line really holds the 15 it now requires before the count
    // goes down.
    ds.AllocateFBOStock(QStringLiteral("FoodBox"), lineOf(odd, beansLine), beans, cat, wh, tie);
    EXPECT_TRUE(adjust(odd, 0, -1));
    EXPECT_EQ(lines(odd), QStringLiteral("18/18 13/13"));

    // More than the pallet's free boxes: refused, nothing changed.
    shown.clear();
    const QString before = everything();
    // The order has 7 free boxes left after the first count, so taking away 8 is one too many.
    EXPECT_FALSE(adjust(fbo, 0, -8));
    ASSERT_EQ(shown.shown().size(), 1);
    EXPECT_EQ(shown.shown().first().title, kTitle);
    EXPECT_EQ(everything(), before);
}

TEST_F(FinishedBox, BoxesCountedOnAPalletOfTheirOwnKeepTheirRow)
{
    rows.settings(false, true);
    // 5 x 2 makes 10 boxes to a pallet, so each order fills exactly one: 100001 for the first and
    // 100002 for the second.
    exec(QStringLiteral("UPDATE tblProduct SET QtyPerPallet = 5, HIValue = 2 WHERE ProductID = %1")
             .arg(boxProduct));
    const long fbo = completedOrder(10);
    const long other = completedOrder(10);
    ASSERT_EQ(boxes(fbo), QStringLiteral("100001:10:0"));
    ASSERT_EQ(boxes(other), QStringLiteral("100002:10:0"));

    // On a pallet where the order has no free row: a free row there, no components.
    EXPECT_TRUE(adjust(fbo, 100002, 4));
    // Pallet 100002 already carries the other order's boxes. The count still gets a row of its own
    // under this order, and the other order's row is not touched.
    EXPECT_EQ(boxes(fbo), QStringLiteral("100001:10:0,100002:4:0"));
    EXPECT_EQ(ordered(fbo), 14);
    EXPECT_EQ(lines(fbo), QStringLiteral("20/20 10/10"));
    EXPECT_EQ(boxes(other), QStringLiteral("100002:10:0"));

    // On its own pallet: that row only, the order resized.
    stock(rice, 2);
    stock(beans, 1);
    // OrderQuantity is 14 by now while the lines still stand at 20 and 10, so one more box adds
    // 20/14 = 1.43, rounded to 1 rice, and 10/14 = 0.71, rounded to 1 beans.
    EXPECT_TRUE(adjust(fbo, 100001, 1));
    EXPECT_EQ(boxes(fbo), QStringLiteral("100001:11:0,100002:4:0"));
    EXPECT_EQ(ordered(fbo), 15);
    // Each line's share of the order as it stood: 20/14 and 10/14 a box, rounded.
    EXPECT_EQ(lines(fbo), QStringLiteral("21/21 11/11"));
    EXPECT_TRUE(adjust(fbo, 100002, -4));
    // The emptied row stays with a quantity of 0; it is not deleted.
    EXPECT_EQ(boxes(fbo), QStringLiteral("100001:11:0,100002:0:0"));
    EXPECT_EQ(boxes(other), QStringLiteral("100002:10:0"));
}

TEST_F(FinishedBox, AFailureChangesNothing)
{
    const long fbo = completedOrder(10);
    // Enough free components for 5 more boxes, so the counts of +5 get no other reason to fail
    // than the forced error.
    stock(rice, 10);
    stock(beans, 5);
    struct Case
    {
        const char *table, *ops;
        long count;
    };
    // The forced error hits three different tables, with counts going up and down, so the undo is
    // tested from different points of the adjustment.
    for (const Case &k : {Case{"tblFBO", "UPDATE", 5}, Case{"tblFBO", "UPDATE", -3},
                          Case{"tblFoodBoxInv", "UPDATE", 5}, Case{"tblFBODet", "UPDATE", -3}}) {
        SCOPED_TRACE(std::string(k.table) + " " + std::to_string(k.count));
        failOn(QLatin1String(k.table), QLatin1String(k.ops));
        shown.clear();
        const QString before = everything();
        EXPECT_FALSE(adjust(fbo, 0, k.count));
        ASSERT_EQ(shown.shown().size(), 1);
        EXPECT_EQ(shown.shown().first().title, kTitle);
        EXPECT_TRUE(shown.shown().first().text.contains(QLatin1String("killed")));
        EXPECT_EQ(everything(), before);
        // A transaction left open would carry over into the next case.
        EXPECT_EQ(c().transactionDepth(), 0);
        // Lifted before the next case, so that only one forced error is active at a time.
        stopFailing(QLatin1String(k.table));
    }
}

// Two workstations count the same order down and up at once.
TEST_F(FinishedBox, TwoCountsOfOneOrderAtOnce)
{
    const long fbo = completedOrder(20);
    // The second station adds 12 boxes in all, which need 24 rice and 12 beans. The stock covers
    // that even if its counts all come first, so no count runs short and splits off an order.
    stock(rice, 40);
    stock(beans, 20);
    constexpr int kStations = 2;
    std::vector<std::unique_ptr<clsDataServer>> servers;
    std::vector<std::unique_ptr<ScriptedDialogs>> dialogs;
    for (int i = 0; i < kStations; ++i) {
        servers.push_back(std::make_unique<clsDataServer>());
        dialogs.push_back(std::make_unique<ScriptedDialogs>());
        ASSERT_TRUE(servers.back()->OpenCon_Data());
        servers.back()->setDialogs(dialogs.back().get());
    }
    std::atomic<int> ready{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kStations; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready < kStations)
                std::this_thread::yield();
            // Four counts of -2 and four of +3 give 20 - 8 + 12 = 24 however they interleave. Even
            // with all the reductions first, 12 boxes remain, so none is refused.
            for (int round = 0; round < 4; ++round)
                if (servers[size_t(i)]->Master_FBInv_Adj(fbo, 0, i == 0 ? -2 : 3, kUser))
                    ++done;
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(done, 8);
    for (const auto &d : dialogs)
        EXPECT_EQ(d->shown().size(), 0);
    EXPECT_EQ(boxes(fbo), QStringLiteral("0:24:0"));
    EXPECT_EQ(ordered(fbo), 24);
    // Each count keeps the lines at exactly 2 and 1 units a box, so no rounding comes in and the
    // result doesn't depend on the order of the counts.
    EXPECT_EQ(lines(fbo), QStringLiteral("48/48 24/24"));
    EXPECT_TRUE(balanced());
}

} // namespace
