// Component stock of food-box orders: rows tied in pick order, choices and make-from products,
// refusals that leave the stock as it was, and two orders after the same last units.
#include "tests/dataserver/stock/FoodBoxFixture.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace quiv;
using quiv::test::FoodBox;
using quiv::test::StockRows;

namespace {

const QString kShort = QStringLiteral("There is not enough product to complete this Food Box "
                                      "order. Run the Analyze report and make corrections!");

TEST_F(FoodBox, TiesWholeRowsThenSplitsTheLast)
{
    const long p = rows.product(QStringLiteral("RICE"), cat, 1);
    const long otherCat = rows.category(QStringLiteral("Other"));
    const long twenty = stock(p, 20, QStringLiteral("2025-01-01"));
    const long twentyFive = stock(p, 25, QStringLiteral("2025-02-01"));
    const long line = bomLine(QStringLiteral("Rice"), 1);
    choice(line, p);
    const long fbo = builtOrder(1);
    const long det = lineOf(fbo, line);

    long quantity = 30;
    ds.AllocateFBOStock(QStringLiteral("FoodBox"), det, p, cat, wh, quantity);
    EXPECT_EQ(quantity, 0);
    EXPECT_EQ(number(row(twenty, "FBODetID")), det);
    EXPECT_EQ(number(row(twenty, "Quantity")), 20);
    EXPECT_EQ(number(row(twentyFive, "FBODetID")), det);
    EXPECT_EQ(number(row(twentyFive, "Quantity")), 10);
    // The rest: untied, on the same receipt line, pallet and location.
    const Recordset rest = c().query(
        QStringLiteral("SELECT Quantity, FBODetID, LogID, PalletID, LocationID, ProductCatID "
                       "FROM tblLogDetDet WHERE LogDetDetID > %1")
            .arg(twentyFive));
    ASSERT_EQ(rest.RecordCount(), 1);
    EXPECT_EQ(rest.Fields(QStringLiteral("Quantity")).toLong(), 15);
    EXPECT_EQ(rest.Fields(QStringLiteral("FBODetID")).toLong(), 0);
    EXPECT_EQ(rest.Fields(QStringLiteral("LogID")).toLong(), number(row(twentyFive, "LogID")));
    EXPECT_EQ(rest.Fields(QStringLiteral("PalletID")).toLong(),
              number(row(twentyFive, "PalletID")));
    EXPECT_EQ(rest.Fields(QStringLiteral("LocationID")).toLong(), bulk);
    // The receipt lines' sums follow.
    EXPECT_EQ(number(QStringLiteral("SELECT SumCommitted FROM tblLogDet WHERE LogID = %1")
                         .arg(number(row(twentyFive, "LogID")))),
              10);
    EXPECT_TRUE(balanced());

    // Exactly a row's quantity: tied whole, no row added. A row of another category counts.
    const long other = stock(p, 15, QStringLiteral("2024-01-01"), 0, otherCat);
    const long before = number(QStringLiteral("SELECT count(*) FROM tblLogDetDet"));
    quantity = 15;
    ds.AllocateFBOStock(QStringLiteral("FoodBox"), det, p, cat, wh, quantity);
    EXPECT_EQ(quantity, 0);
    EXPECT_EQ(number(row(other, "FBODetID")), det);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogDetDet")), before);

    // Asking 50 when 15 (the rest above) and 20 more are free: 35 tied, 15 back.
    stock(p, 20);
    quantity = 50;
    ds.AllocateFBOStock(QStringLiteral("FoodBox"), det, p, cat, wh, quantity);
    EXPECT_EQ(quantity, 15);
    EXPECT_EQ(tiedTo(det), 30 + 15 + 35);
    EXPECT_EQ(rows.units(QStringLiteral("FBODetID = 0")), 0);
    EXPECT_TRUE(balanced());
}

TEST_F(FoodBox, OnlyFreeStockOfTheWarehouseIsTied)
{
    const long p = rows.product(QStringLiteral("RICE"), cat, 1);
    const long line = bomLine(QStringLiteral("Rice"), 1);
    choice(line, p);
    const long fbo = builtOrder(1);
    const long det = lineOf(fbo, line);
    const long order = rows.order(agency, wh);
    const long orderLine = rows.orderLine(order, p, cat, 1);
    const long held = rows.location(wh, QStringLiteral("HOLD"), QStringLiteral("BULK"), true);
    const long otherWh = rows.warehouse(QStringLiteral("Other"));

    struct Case
    {
        const char *what;
        QString change; // makes the row %1 not free
    };
    const Case cases[] = {
        {"on an agency order",
         QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = %2 WHERE LogDetDetID = %1")},
        {"tied to another line",
         QStringLiteral("UPDATE tblLogDetDet SET FBODetID = 999 WHERE LogDetDetID = %1")},
        {"placement on hold",
         QStringLiteral("UPDATE tblLogDetDet SET OnHold = 1 WHERE LogDetDetID = %1")},
        {"receipt line on hold",
         QStringLiteral("UPDATE tblLogDet SET OnHold = 1 WHERE LogID = (SELECT LogID FROM "
                        "tblLogDetDet WHERE LogDetDetID = %1)")},
        {"location on hold",
         QStringLiteral("UPDATE tblLogDetDet SET LocationID = %3 WHERE LogDetDetID = %1")},
        {"a pre-receipt",
         QStringLiteral("UPDATE tblLog SET LogType = 'PreReceipt' WHERE LogID = (SELECT LogID "
                        "FROM tblLogDetDet WHERE LogDetDetID = %1)")},
        {"another warehouse",
         QStringLiteral("UPDATE tblLogDetDet SET WarehouseID = %4 WHERE LogDetDetID = %1")},
        {"no units", QStringLiteral("UPDATE tblLogDetDet SET Quantity = 0 WHERE LogDetDetID = %1")},
    };
    for (const Case &k : cases) {
        const long id = stock(p, 5);
        QString change = k.change;
        change.replace(QStringLiteral("%1"), QString::number(id))
            .replace(QStringLiteral("%2"), QString::number(orderLine))
            .replace(QStringLiteral("%3"), QString::number(held))
            .replace(QStringLiteral("%4"), QString::number(otherWh));
        exec(change);
        long quantity = 5;
        ds.AllocateFBOStock(QStringLiteral("FoodBox"), det, p, cat, wh, quantity);
        EXPECT_EQ(quantity, 5) << k.what;
        EXPECT_EQ(tiedTo(det), 0) << k.what;
        exec(QStringLiteral("DELETE FROM tblLogDetDet WHERE LogDetDetID = %1").arg(id));
    }

    // Narrowed to one receipt when one is named.
    const long first = stock(p, 5);
    const long second = stock(p, 5);
    long quantity = 10;
    ds.AllocateFBOStock(QStringLiteral("FoodBox"), det, p, cat, wh, quantity,
                        number(row(second, "LogID")));
    EXPECT_EQ(quantity, 5);
    EXPECT_EQ(number(row(second, "FBODetID")), det);
    EXPECT_EQ(number(row(first, "FBODetID")), 0);
}

TEST_F(FoodBox, PickOrderFollowsTheSetting)
{
    const long p = rows.product(QStringLiteral("RICE"), cat, 1);
    const long pick = rows.location(wh, QStringLiteral("P1"), QStringLiteral("Pick"));
    const long line = bomLine(QStringLiteral("Rice"), 1);
    choice(line, p);
    // Undated stock goes after every dated row, however late its date.
    struct Case
    {
        bool usePickLocations;
        QStringList order;
    };
    const Case cases[] = {
        {true, {"pick 2026", "31 Dec 2023", "2 Jan 2024", "bulk 2025", "1 Jan 2100", "undated"}},
        {false, {"31 Dec 2023", "2 Jan 2024", "bulk 2025", "pick 2026", "1 Jan 2100", "undated"}},
    };
    for (const Case &k : cases) {
        exec(QStringLiteral("DELETE FROM tblLogDetDet"));
        rows.settings(k.usePickLocations);
        QMap<long, QString> names;
        names[stock(p, 10, QStringLiteral("2100-01-01"), 0, 0, QStringLiteral("2023-09-01"))] =
            QStringLiteral("1 Jan 2100");
        names[stock(p, 10, {}, 0, 0, QStringLiteral("2023-06-01"))] = QStringLiteral("undated");
        names[stock(p, 10, QStringLiteral("2026-06-01"), pick)] = QStringLiteral("pick 2026");
        names[stock(p, 10, QStringLiteral("2025-06-01"))] = QStringLiteral("bulk 2025");
        names[stock(p, 10, QStringLiteral("2024-01-02"))] = QStringLiteral("2 Jan 2024");
        names[stock(p, 10, QStringLiteral("2023-12-31"))] = QStringLiteral("31 Dec 2023");
        const long det = lineOf(builtOrder(1), line);
        QStringList taken;
        for (qsizetype i = 0; i < k.order.size(); ++i) {
            long quantity = 10;
            ds.AllocateFBOStock(QStringLiteral("FoodBox"), det, p, cat, wh, quantity);
            // Rows of 10 go whole: the one just tied is the one not yet named.
            for (Recordset r = c().query(QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet "
                                                        "WHERE FBODetID = %1")
                                             .arg(det));
                 !r.eof(); r.MoveNext()) {
                const QString name = names.value(long(r.Fields(0).toLong()));
                if (!taken.contains(name))
                    taken << name;
            }
        }
        EXPECT_EQ(taken, k.order) << "UsePickLocations " << k.usePickLocations;
    }
}

TEST_F(FoodBox, ChoicesByPriorityThenMakeFromProducts)
{
    // Priorities NULL, 1 and 2, five units each, a need of 12: 5, 5 and 2 in that order.
    const long p1 = rows.product(QStringLiteral("P1"), cat, 1);
    const long p2 = rows.product(QStringLiteral("P2"), cat, 1);
    const long pNone = rows.product(QStringLiteral("PNONE"), cat, 1);
    const long byPriority = bomLine(QStringLiteral("Any"), 12);
    choice(byPriority, p2, QStringLiteral("2"));
    choice(byPriority, p1, QStringLiteral("1"));
    choice(byPriority, pNone);
    for (long p : {p1, p2, pNone})
        stock(p, 5);

    // Component 2 lb from a 10 lb bulk product (ratio 5), need 12: 3 bulk units asked, 2 found,
    // the need falls to 2; the next choice's bulk product (ratio 5) gives 1 unit for it.
    const long beans = rows.product(QStringLiteral("BEANS"), cat, 2);
    const long bulkBeans = rows.product(QStringLiteral("BULKBEANS"), cat, 10);
    const long peas = rows.product(QStringLiteral("PEAS"), cat, 2);
    const long bulkPeas = rows.product(QStringLiteral("BULKPEAS"), cat, 10);
    const long made = bomLine(QStringLiteral("Legumes"), 12);
    choice(made, beans, QStringLiteral("1"), bulkBeans);
    choice(made, peas, QStringLiteral("2"), bulkPeas);
    stock(bulkBeans, 2);
    stock(bulkPeas, 4);

    const long fbo = builtOrder(1);
    EXPECT_TRUE(ds.CommitFBO(fbo, 1)) << shown.texts().join(QLatin1Char('|')).toStdString();
    const long any = lineOf(fbo, byPriority);
    EXPECT_EQ(tiedTo(any, pNone), 5);
    EXPECT_EQ(tiedTo(any, p1), 5);
    EXPECT_EQ(tiedTo(any, p2), 2);
    const long legumes = lineOf(fbo, made);
    EXPECT_EQ(tiedTo(legumes, bulkBeans), 2);
    EXPECT_EQ(tiedTo(legumes, bulkPeas), 1);
    EXPECT_TRUE(shown.shown().isEmpty());
    // The order's sums are recomputed.
    EXPECT_EQ(
        number(
            QStringLiteral("SELECT AllocatedQuantity FROM tblFBODet WHERE FBODetID = %1").arg(any)),
        12);
    EXPECT_TRUE(balanced());
}

TEST_F(FoodBox, RoundUp)
{
    const std::pair<double, long> cases[] = {{2.5, 3}, {2.00004, 2}, {2.99996, 3}, {3, 3},
                                             {0, 0},   {0.00004, 0}, {0.0001, 1},  {2.4, 3}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(clsDataServer::RoundUp(in), out) << in;
}

TEST_F(FoodBox, RefusalsLeaveWhatTheOrderHeldBefore)
{
    const long rice = rows.product(QStringLiteral("RICE"), cat, 2);
    const long beans = rows.product(QStringLiteral("BEANS"), cat, 2);
    const long peas = rows.product(QStringLiteral("PEAS"), cat, 2);
    const long bulkBeans = rows.product(QStringLiteral("BULKBEANS"), cat, 10);
    const long riceLine = bomLine(QStringLiteral("Rice"), 4);
    choice(riceLine, rice);
    const long beansLine = bomLine(QStringLiteral("Beans"), 3);
    choice(beansLine, beans, QStringLiteral("1"), bulkBeans);
    stock(rice, 100);
    stock(beans, 5);
    stock(bulkBeans, 1);

    // The order already holds 4 units of rice from an earlier commit.
    const long fbo = builtOrder(10);
    long held = 4;
    ds.AllocateFBOStock(QStringLiteral("FoodBox"), lineOf(fbo, riceLine), rice, cat, wh, held);

    const QString weightOf = QStringLiteral("The unit weight of %1 is 0: BEANS cannot be made "
                                            "from BULKBEANS. Correct the unit weight and commit "
                                            "again.");
    struct Case
    {
        const char *what;
        std::function<void()> setUp;
        QString message;
    };
    const Case cases[] = {
        // 30 beans: 5, then 5 from the one bulk unit found.
        {"short", [] {}, kShort},
        // A choice without make-from comes first: the bulk choice is never reached.
        {"a first choice without make-from",
         [&] {
             choice(beansLine, peas);
             stock(bulkBeans, 10);
         },
         kShort},
        {"a make-from weight of 0",
         [&] {
             exec(QStringLiteral("DELETE FROM tblBOMDetDet WHERE ProductID = %1").arg(peas));
             exec(QStringLiteral("UPDATE tblProduct SET UnitWeight = 0 WHERE ProductID = %1")
                      .arg(bulkBeans));
         },
         weightOf.arg(QStringLiteral("BULKBEANS"))},
        {"a component weight of 0",
         [&] {
             exec(QStringLiteral("UPDATE tblProduct SET UnitWeight = 10 WHERE ProductID = %1")
                      .arg(bulkBeans));
             exec(QStringLiteral("UPDATE tblProduct SET UnitWeight = NULL WHERE ProductID = %1")
                      .arg(beans));
         },
         weightOf.arg(QStringLiteral("BEANS"))},
        {"no choices",
         [&] {
             exec(QStringLiteral("DELETE FROM tblBOMDetDet WHERE BOMDetID = %1").arg(beansLine));
         },
         QStringLiteral("There are no products assigned to Beans.")},
    };
    for (const Case &k : cases) {
        k.setUp();
        const QString state = stockState();
        shown.clear();
        EXPECT_FALSE(ds.CommitFBO(fbo, 10)) << k.what;
        EXPECT_EQ(shown.texts(), QStringList{k.message}) << k.what;
        EXPECT_EQ(shown.shown().value(0).icon, Dialogs::Icon::Critical) << k.what;
        EXPECT_EQ(stockState(), state) << k.what;
        EXPECT_EQ(tiedToOrder(fbo), 4) << k.what;
        EXPECT_EQ(ds.connection().transactionDepth(), 0);
    }

    // Inside a running operation the refusal is raised, and the caller decides.
    shown.clear();
    Transaction tx(ds.connection());
    try {
        ds.CommitFBO(fbo, 10);
        ADD_FAILURE() << "no refusal";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.number(), clsDataServer::kFoodBoxRefusal);
        EXPECT_EQ(e.description(), QStringLiteral("There are no products assigned to Beans."));
    }
    EXPECT_TRUE(shown.shown().isEmpty());
    EXPECT_EQ(tiedToOrder(fbo), 4);
    tx.rollback();
}

TEST_F(FoodBox, AFailureWhileCommittingChangesNothing)
{
    const long rice = rows.product(QStringLiteral("RICE"), cat, 2);
    const long riceLine = bomLine(QStringLiteral("Rice"), 4);
    choice(riceLine, rice);
    stock(rice, 20);
    stock(rice, 30);
    const long fbo = builtOrder(10);
    const QString before = stockState();
    failOn(QStringLiteral("tblFBODet"), QStringLiteral("UPDATE"));
    EXPECT_THROW(ds.CommitFBO(fbo, 10), DataServerError);
    stopFailing(QStringLiteral("tblFBODet"));
    EXPECT_EQ(stockState(), before);
    EXPECT_TRUE(ds.CommitFBO(fbo, 10));
    EXPECT_EQ(tiedToOrder(fbo), 40);
}

TEST_F(FoodBox, CheckAdvisesAndReleaseUnties)
{
    const long rice = rows.product(QStringLiteral("RICE"), cat, 2);
    const long beans = rows.product(QStringLiteral("BEANS"), cat, 2);
    const long riceLine = bomLine(QStringLiteral("Rice"), 2);
    choice(riceLine, rice);
    const long none = bomLine(QStringLiteral("Nothing"), 0);
    choice(none, beans);
    const long fbo = builtOrder(5);
    EXPECT_FALSE(ds.CheckFBOStock(fbo, 5)); // no free rice at all
    stock(rice, 10);
    EXPECT_TRUE(ds.CheckFBOStock(fbo, 5)); // the line of 0 per box is not asked
    EXPECT_FALSE(ds.CheckFBOStock(fbo, 6));
    EXPECT_TRUE(ds.CommitFBO(fbo, 5));
    EXPECT_EQ(tiedToOrder(fbo), 10);

    // A tied row that has gone onto an agency order stays tied.
    const long order = rows.order(agency, wh);
    const long orderLine = rows.orderLine(order, boxProduct, cat, 1);
    exec(QStringLiteral("UPDATE tblLogDetDet SET Quantity = 7 WHERE FBODetID <> 0"));
    StockRows::Placement shipped;
    shipped.logID = number(QStringLiteral("SELECT LogID FROM tblLogDetDet WHERE FBODetID <> 0"));
    shipped.productID = rice;
    shipped.categoryID = cat;
    shipped.warehouseID = wh;
    shipped.locationID = bulk;
    shipped.quantity = 3;
    shipped.weight = 1;
    shipped.orderDetID = orderLine;
    shipped.fboDetID = lineOf(fbo, riceLine);
    rows.placement(shipped);

    ds.ReleaseFBOStock(fbo);
    EXPECT_EQ(rows.units(QStringLiteral("FBODetID <> 0")), 3);
    EXPECT_EQ(rows.units(QStringLiteral("FBODetID <> 0 AND OrderDetID = %1").arg(orderLine)), 3);
    EXPECT_TRUE(balanced());
}

// The statements of a commit grow with the lines and choices, never with the rows they take.
TEST_F(FoodBox, StatementsDoNotGrowWithTheRows)
{
    const long rice = rows.product(QStringLiteral("RICE"), cat, 2);
    const long beans = rows.product(QStringLiteral("BEANS"), cat, 2);
    const long riceLine = bomLine(QStringLiteral("Rice"), 3);
    choice(riceLine, rice);
    const long beansLine = bomLine(QStringLiteral("Beans"), 3);
    choice(beansLine, beans);
    QList<qint64> sent;
    for (int perRow : {10, 1}) {
        exec(QStringLiteral("DELETE FROM tblLogDetDet"));
        for (int i = 0; i < 30 / perRow; ++i) {
            stock(rice, perRow);
            stock(beans, perRow);
        }
        const long fbo = builtOrder(10);
        const qint64 before = ds.connection().statementCount();
        ASSERT_TRUE(ds.CommitFBO(fbo, 10));
        sent << ds.connection().statementCount() - before;
        EXPECT_EQ(tiedToOrder(fbo), 60);
    }
    EXPECT_EQ(sent.value(0), sent.value(1));
}

// Two workstations commit orders that each need the same last 30 units.
TEST_F(FoodBox, TwoOrdersAfterTheSameLastUnits)
{
    const long rice = rows.product(QStringLiteral("RICE"), cat, 2);
    const long riceLine = bomLine(QStringLiteral("Rice"), 3);
    choice(riceLine, rice);
    for (int q : {12, 7, 11})
        stock(rice, q);
    const long fbos[] = {builtOrder(10), builtOrder(10)};

    constexpr int kStations = 2;
    std::vector<std::unique_ptr<clsDataServer>> servers;
    std::vector<std::unique_ptr<ScriptedDialogs>> dialogs;
    for (int i = 0; i < kStations; ++i) {
        servers.push_back(std::make_unique<clsDataServer>());
        dialogs.push_back(std::make_unique<ScriptedDialogs>());
        ASSERT_TRUE(servers.back()->OpenCon_Data());
        servers.back()->setDialogs(dialogs.back().get());
    }
    for (int round = 0; round < 5; ++round) {
        for (long fbo : fbos)
            servers[0]->ReleaseFBOStock(fbo);
        std::atomic<int> ready{0};
        bool committed[kStations] = {};
        std::string failures[kStations];
        std::vector<std::thread> threads;
        for (int i = 0; i < kStations; ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready < kStations)
                    std::this_thread::yield();
                try {
                    committed[i] = servers[size_t(i)]->CommitFBO(fbos[i], 10);
                } catch (const std::exception &e) {
                    failures[i] = e.what();
                }
            });
        for (auto &t : threads)
            t.join();
        for (int i = 0; i < kStations; ++i)
            EXPECT_EQ(failures[i], std::string()) << "station " << i;
        EXPECT_NE(committed[0], committed[1]) << "round " << round;
        const int loser = committed[0] ? 1 : 0;
        EXPECT_EQ(dialogs[size_t(loser)]->texts().value(0), kShort);
        dialogs[size_t(loser)]->clear();
        EXPECT_EQ(tiedToOrder(fbos[1 - loser]), 30);
        EXPECT_EQ(tiedToOrder(fbos[loser]), 0);
        EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 30);
    }
    EXPECT_TRUE(balanced());
}

} // namespace
