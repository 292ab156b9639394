#include "dataserver/grants/GrantApplication.h"
#include "dataserver/GrantReversal.h"
#include "tests/dataserver/grants/GrantFixture.h"
#include "tests/fixtures/GrantTotals.h"
#include "tests/fixtures/SqlState.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace quiv;
using namespace quiv::grants;

namespace {

class GrantApplication : public test::GrantFixture
{
protected:
    void allocate(long orderID, long lineID = 0)
    {
        allocateOrderGrants(ds, orderID, agency, lineID, writer());
    }
    // Runs `work` on the fixture's connection while another connection moves the order to the
    // agency `to`, committing the move once the work waits for the order; the failure that
    // stopped the work, else empty.
    std::string whileMoved(long orderID, long to, const std::function<void()> &work)
    {
        std::string failure;
        Transaction mover(db.data_db());
        exec(QStringLiteral("UPDATE tblOrder SET AgencyID = %1 WHERE OrderID = %2")
                 .arg(to)
                 .arg(orderID));
        std::thread station([&] {
            try {
                work();
            } catch (const DataServerError &e) {
                failure = e.description().toStdString();
            }
        });
        db.awaitLockWaiters();
        mover.commit();
        station.join();
        return failure;
    }
};

TEST_F(GrantApplication, LinesTakeGrantsByPriorityAndOnlyWhatIsOpen)
{
    grant(QStringLiteral("TEN"), 10, false, 1);
    grant(QStringLiteral("NEXT"), 50, true, 2);
    const long o = order();
    const long l = line(o, 8, 5);
    allocate(o, l);
    EXPECT_EQ(rows(l), (QStringList{"TEN:Purchase Cost:8.00", "TEN:Service Fee:2.00",
                                    "NEXT:Service Fee:3.00"}));
    // A second run finds nothing open; the whole-order form recomputes the order's sums.
    allocate(o);
    EXPECT_EQ(rows(l).size(), 3);
    EXPECT_EQ(number(QStringLiteral("SELECT SumPCostGrant + SumSFeeGrant FROM tblOrder WHERE "
                                    "OrderID = %1")
                         .arg(o)),
              13);
    EXPECT_EQ(number("SELECT x.Balance FROM tblGrantXAgency x JOIN tblGrant g USING (GrantID) "
                     "WHERE GrantRef = 'TEN'"),
              0);
    EXPECT_EQ(number("SELECT Balance FROM tblGrant WHERE GrantRef = 'NEXT'"), 47);
}

TEST_F(GrantApplication, RoundingBoundsAndExclusions)
{
    // Exactly the cost left: the fee the grant covers gets its row, of 0, by the line and by
    // the whole order alike; a second run adds nothing. Amounts go to whole cents, half to even.
    grant(QStringLiteral("EIGHT"), 8, false, 1);
    const long o = order();
    const long l = line(o, 8, 5);
    const long odd = line(o, 0.125, 0);
    allocate(o, l);
    EXPECT_EQ(rows(l), (QStringList{"EIGHT:Purchase Cost:8.00", "EIGHT:Service Fee:0.00"}));
    exec(QStringLiteral("DELETE FROM tblOrderDetGrant; UPDATE tblGrant SET SumApplied = 0; "
                        "UPDATE tblGrantXAgency SET SumApplied = 0"));
    allocate(o);
    EXPECT_EQ(rows(l), (QStringList{"EIGHT:Purchase Cost:8.00", "EIGHT:Service Fee:0.00"}));
    allocate(o);
    EXPECT_EQ(rows(l).size(), 2);
    exec("UPDATE tblGrantXAgency SET InitialGrant = 20");
    allocate(o, odd);
    EXPECT_EQ(rows(odd), QStringList{"EIGHT:Purchase Cost:0.12"});

    // A per-agency grant whose own allotment has money but whose whole grant is spent gives
    // nothing; an excluded product gets nothing.
    const long spent = grant(QStringLiteral("SPENT"), 100, false, 1, 0);
    const long l2 = line(order(), 4, 0);
    allocate(key(QStringLiteral("SELECT OrderID FROM tblOrderDet WHERE OrderDetID = %1").arg(l2)),
             l2);
    EXPECT_EQ(rows(l2), QStringList{"EIGHT:Purchase Cost:4.00"});
    EXPECT_EQ(GetGrantApplied(db.data_db(), {}, spent, 0), Money());
    exec(QStringLiteral("INSERT INTO tblGrantExclude (GrantID, CodeTypeID, CodeID) VALUES (%1, "
                        "'prcls', 'can')")
             .arg(spent));
    EXPECT_TRUE(IsProductExcluded(db.data_db(), spent, product));
}

TEST_F(GrantApplication, MiscChargesPooledFirstThenPerAgency)
{
    grant(QStringLiteral("POOL"), 30, true, 5);
    grant(QStringLiteral("OWN"), 40, false, 1);
    const long o = order();
    const long m = misc(o, 50);
    allocate(o);
    Recordset r = db.data_db().query(QStringLiteral(
        "SELECT string_agg(g.GrantRef || '=' || to_char(a.Applied, 'FM990.00'), ',' ORDER BY "
        "a.OrderMiscGrantID) FROM tblOrderMiscGrant a JOIN tblGrant g USING (GrantID)"));
    EXPECT_EQ(r.Fields(0).toString(), QStringLiteral("POOL=30.00,OWN=20.00"));
    EXPECT_EQ(
        number(QStringLiteral("SELECT SumMiscCostGrant FROM tblOrder WHERE OrderID = %1").arg(o)),
        50);
    allocate(o);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrderMiscGrant WHERE OrderMiscID = "
                                    "%1")
                         .arg(m)),
              2);
}

// Each kind of exclusion against the product (class CAN, FA type 03, user code HALAL, nutrition
// 7), its kind in any case; a nutrition code is compared as the whole number it writes.
TEST_F(GrantApplication, ExclusionsMatchTheProductsCodeOfTheirKind)
{
    const long g = grant(QStringLiteral("G"), 100, true);
    exec(QStringLiteral("UPDATE tblProduct SET SecHarvType = '03', NutritionID = 7 WHERE "
                        "ProductID = %1; INSERT INTO tblProductXUser (ProductID, CodeID) "
                        "VALUES (%1, 'HALAL')")
             .arg(product));
    struct Case
    {
        const char *codeType, *code;
        bool excluded;
    } cases[] = {
        {"PrCls", "CAN", true},
        {"prcls", "can", true},
        {"PrCls", "BOX", false},
        {"PrSecHar", "03", true},
        {"PrSecHar", "3", false}, // a code, not a number
        {"UserDefProduct", "HALAL", true},
        {"USERDEFPRODUCT", "KOSHER", false},
        {"Product Nutrition Value", "7", true},
        {"product nutrition value", "07", true},
        {"Product Nutrition Value", " 007 ", true},
        {"Product Nutrition Value", "70", false},
        {"Product Nutrition Value", "7a", false},
        {"Product Nutrition Value", "", false},
        {"Something Else", "CAN", false},
    };
    for (const Case &c : cases) {
        exec("DELETE FROM tblGrantExclude");
        exec(QStringLiteral("INSERT INTO tblGrantExclude (GrantID, CodeTypeID, CodeID) VALUES "
                            "(%1, '%2', '%3')")
                 .arg(g)
                 .arg(QLatin1String(c.codeType), QLatin1String(c.code)));
        EXPECT_EQ(IsProductExcluded(db.data_db(), g, product), c.excluded)
            << c.codeType << " " << c.code;
    }
    // An excluded product takes nothing of the grant on its line.
    const long o = order();
    const long l = line(o, 8, 5);
    exec("UPDATE tblGrantExclude SET CodeTypeID = 'Product Nutrition Value', CodeID = '07'");
    allocate(o, l);
    EXPECT_TRUE(rows(l).isEmpty());
}

// An order's lines over two categories, one grant excluding one of the products: each line
// takes the grants that cover its category by priority, the exclusion only on the product it
// matches, and only what is still open on a line part paid before; the whole order at once and
// its twin line by line write the same rows.
TEST_F(GrantApplication, EachLineTakesTheGrantsOfItsCategoryAndProduct)
{
    const long a = grant(QStringLiteral("A"), 100, true, 1);
    const long b = grant(QStringLiteral("B"), 100, false, 2);
    const long cat2 =
        key("INSERT INTO tblProductCat (ProductCatName) VALUES ('Fresh') RETURNING ProductCatID");
    const long box = key(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductCatID, "
                                        "CoveredByGrant, ClassID) VALUES ('BOX', %1, 1, 'BOX') "
                                        "RETURNING ProductID")
                             .arg(cat));
    const long fresh = key(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductCatID, "
                                          "CoveredByGrant) VALUES ('FRESH', %1, 1) RETURNING "
                                          "ProductID")
                               .arg(cat2));
    exec(QStringLiteral("UPDATE tblGrantXProdCat SET CoversServiceFees = 0 WHERE GrantID = %1; "
                        "INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, CoversCosts, "
                        "CoversServiceFees) VALUES (%1, %2, 1, 0); INSERT INTO tblGrantExclude "
                        "(GrantID, CodeTypeID, CodeID) VALUES (%3, 'PrCls', 'CAN')")
             .arg(b)
             .arg(cat2)
             .arg(a));
    const auto lineOf = [&](long o, long productID, long category, double cost, double fee) {
        return key(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductID, ProductCatID, "
                                  "SumPCost, SumSFee) VALUES (%1, %2, %3, %4, %5) RETURNING "
                                  "OrderDetID")
                       .arg(o)
                       .arg(productID)
                       .arg(category)
                       .arg(cost)
                       .arg(fee));
    };
    const QList<QStringList> expected{{"B:Purchase Cost:8.00"},
                                      {"A:Purchase Cost:4.00", "A:Service Fee:1.00"},
                                      {"B:Purchase Cost:6.00"},
                                      {"B:Purchase Cost:1.00", "A:Purchase Cost:2.00",
                                       "A:Service Fee:2.00"}};
    for (const bool wholeOrder : {true, false}) {
        SCOPED_TRACE(wholeOrder ? "whole order" : "line by line");
        const long o = order();
        const QList<long> lines{lineOf(o, product, cat, 8, 5), lineOf(o, box, cat, 4, 1),
                                lineOf(o, fresh, cat2, 6, 2), lineOf(o, box, cat, 3, 2)};
        ApplyGrantToOrderDet(db.data_db(), lines.at(3), b, kPurchaseCost, Money::fromUnits(10000),
                             writer());
        if (wholeOrder) {
            allocate(o);
        } else {
            for (long l : lines)
                allocate(o, l);
            ASSERT_TRUE(ds.Update_Sum_OrderGrant(o));
        }
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_EQ(rows(lines.at(i)), expected.at(i)) << "line " << i;
        EXPECT_EQ(value(QStringLiteral("SELECT SumPCostGrant::text || '/' || "
                                       "SumSFeeGrant::text FROM tblOrder WHERE OrderID = %1")
                            .arg(o))
                      .toString(),
                  QStringLiteral("21.0000/3.0000"));
        EXPECT_EQ(value(test::kGrantTotalsOffRows).toString(), QString());
    }
}

// A misc charge takes each grant's amount with all the decimals the amounts hold, pooled grants
// first: nothing is rounded to the cent, so the rows add up to the charge exactly.
TEST_F(GrantApplication, MiscChargesTakeAmountsWithAllTheirDecimals)
{
    struct Case
    {
        double charge, pooledLeft, ownLeft;
        const char *written;
    } cases[] = {
        {50, 30, 40, "POOL=30.0000,OWN=20.0000"},
        {12.3456, 5.0049, 100, "POOL=5.0049,OWN=7.3407"},
        {0.005, 0.003, 1, "POOL=0.0030,OWN=0.0020"},
        {10.125, 100, 100, "POOL=10.1250"},
    };
    int run = 0;
    for (const Case &c : cases) {
        exec("DELETE FROM tblOrderMiscGrant; DELETE FROM tblGrantXProdCat; "
             "DELETE FROM tblGrantXAgency; DELETE FROM tblGrant");
        grant(QStringLiteral("POOL"), c.pooledLeft, true, 5);
        grant(QStringLiteral("OWN"), c.ownLeft, false, 1);
        const long o = order();
        misc(o, c.charge);
        allocate(o);
        EXPECT_EQ(value(QStringLiteral("SELECT string_agg(g.GrantRef || '=' || "
                                       "to_char(a.Applied, 'FM990.0000'), ',' ORDER BY "
                                       "a.OrderMiscGrantID) FROM tblOrderMiscGrant a JOIN "
                                       "tblGrant g USING (GrantID) WHERE a.OrderID = %1")
                            .arg(o))
                      .toString(),
                  QLatin1String(c.written))
            << "case " << run;
        EXPECT_EQ(value(QStringLiteral("SELECT SumMiscCostGrant::numeric(19,4) = %1 FROM "
                                       "tblOrder WHERE OrderID = %2")
                            .arg(c.charge)
                            .arg(o))
                      .toBool(),
                  true)
            << "case " << run;
        ++run;
    }
}

TEST_F(GrantApplication, LedgerDateNeverInTheClosedPeriod)
{
    const long g = grant(QStringLiteral("G"), 1000, true);
    struct Case
    {
        const char *postDate, *pickup, *closed, *confirmed, *expected, *why;
    } cases[] = {
        {"PickupDate", "2026-02-10 08:00", "2026-02-28", nullptr, "2026-03-01 00:00",
         "a pickup inside the closed period moves to the day after it"},
        {"PickupDate", "2026-03-05 08:15", "2026-02-28", nullptr, "2026-03-05 08:15",
         "a later pickup keeps its date and time"},
        {"ConfirmedDate", "2026-03-05", nullptr, nullptr, "2026-03-01 09:30",
         "an unconfirmed order takes the moment of writing"},
        {"ConfirmedDate", "2026-03-05", nullptr, "2026-03-07 11:00", "2026-03-07 11:00",
         "a confirmed order takes its confirmation"},
        {"", "2026-03-05", "2026-03-01", nullptr, "2026-03-01 09:30",
         "the moment of writing after a close at midnight of the same day"},
    };
    for (const Case &c : cases) {
        exec(QStringLiteral("UPDATE tblFoodbank SET GrantPostDate = '%1', TransCloseDate = %2")
                 .arg(QLatin1String(c.postDate),
                      c.closed ? QStringLiteral("'%1'").arg(QLatin1String(c.closed))
                               : QStringLiteral("NULL")));
        const long o = order(QLatin1String(c.pickup));
        if (c.confirmed)
            exec(QStringLiteral("UPDATE tblOrder SET ConfirmedDate = '%1' WHERE OrderID = %2")
                     .arg(QLatin1String(c.confirmed))
                     .arg(o));
        const long l = line(o, 1, 0);
        ApplyGrantToOrderDet(db.data_db(), l, g, kPurchaseCost, Money::fromUnits(10000), writer());
        EXPECT_EQ(value(QStringLiteral("SELECT to_char(GLDate, 'YYYY-MM-DD HH24:MI') FROM "
                                       "tblOrderDetGrant WHERE OrderDetID = %1")
                            .arg(l))
                      .toString(),
                  QLatin1String(c.expected))
            << c.why;
    }
}

TEST_F(GrantApplication, ReversalNetsEachGroupOnceAndAvoidsTheClosedPeriod)
{
    const long g = grant(QStringLiteral("G"), 100, true);
    const long o = order(QStringLiteral("2026-02-10"));
    const long l = line(o, 10, 10);
    for (auto [type, amount] :
         {std::pair{kPurchaseCost, 50000}, {kPurchaseCost, 30000}, {kServiceFee, 20000}})
        ApplyGrantToOrderDet(db.data_db(), l, g, type, Money::fromUnits(amount), writer());
    exec("UPDATE tblFoodbank SET TransCloseDate = '2026-02-28'");
    for (int run = 0; run < 2; ++run)
        reverseOrderGrants(ds, o, 0, QStringLiteral("ann"), true, writer().now);
    EXPECT_EQ(rows(l),
              (QStringList{"G:Purchase Cost:5.00", "G:Purchase Cost:3.00", "G:Service Fee:2.00",
                           "G:Purchase Cost:-8.00", "G:Service Fee:-2.00"}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblOrderDetGrant WHERE Applied < 0 AND GLDate = "
                     "'2026-03-01' AND UserName = 'ann'"),
              2);
}

TEST_F(GrantApplication, ManualApplicationIsBoundedAtSave)
{
    const long g = grant(QStringLiteral("G"), 10, false);
    const long o = order();
    const long l = line(o, 30, 5);
    ManualApplication a{o, agency, l, false, g, kPurchaseCost, Money::fromUnits(100001)};
    EXPECT_EQ(applyManually(ds, a, writer()).text,
              QStringLiteral("You cannot apply more than available!"));
    a.amount = Money::fromUnits(100000);
    EXPECT_EQ(applyManually(ds, a, writer()).text, QString());
    // Another clerk spent the rest meanwhile: the balance is read again at the save.
    exec("UPDATE tblGrantXAgency SET InitialGrant = 40");
    ApplyGrantToOrderDet(db.data_db(), l, g, kPurchaseCost, Money::fromUnits(300000), writer());
    a.amount = Money::fromUnits(100);
    EXPECT_EQ(applyManually(ds, a, writer()).text,
              QStringLiteral("You cannot apply more than available!"));
    // Not more than the line still owes, and no more taken back than the grant gave.
    exec("UPDATE tblGrantXAgency SET InitialGrant = 1000");
    a.amount = Money::fromUnits(50100);
    EXPECT_TRUE(applyManually(ds, a, writer())
                    .text.startsWith(QStringLiteral("You cannot apply more than is still owed")));
    a.amount = Money::fromUnits(-400100);
    EXPECT_TRUE(applyManually(ds, a, writer())
                    .text.startsWith(QStringLiteral("You cannot take back more")));
    a.amount = Money::fromUnits(-50000);
    EXPECT_EQ(applyManually(ds, a, writer()).text, QString());
    EXPECT_EQ(
        number(QStringLiteral("SELECT SumPCostGrant FROM tblOrder WHERE OrderID = %1").arg(o)), 35);

    // Coverage refusals come in order: product, exclusion, category, cost type.
    exec(QStringLiteral("UPDATE tblGrantXProdCat SET CoversCosts = 0"));
    a.amount = Money::fromUnits(10000);
    EXPECT_EQ(applyManually(ds, a, writer()).text,
              QStringLiteral("This Product Category is is not covered by this Grant for "
                             "Purchase Costs!"));
    a.costType = kServiceFee;
    EXPECT_EQ(applyManually(ds, a, writer()).text, QString());
    exec("DELETE FROM tblGrantXProdCat");
    EXPECT_EQ(applyManually(ds, a, writer()).text,
              QStringLiteral("This Product Category is is not covered by this Grant!"));
    exec("UPDATE tblProduct SET CoveredByGrant = 0");
    EXPECT_EQ(applyManually(ds, a, writer()).text,
              QStringLiteral("This product cannot be covered by grants!"));
}

// Eight clerks at once, each applying the one grant with 100 left to an order of their own of
// the same agency, a pooled grant and then an allotment, by Apply Grants of the order, by the
// grants of its one line, and as a line save takes them (under the order's lock, what the line
// holds taken back first): exactly 100 is applied, never more, and the totals kept on the grant
// and the allotment are their rows'.
TEST_F(GrantApplication, EightClerksNeverOverdrawAGrant)
{
    constexpr int kClerks = 8;
    std::vector<std::unique_ptr<clsDataServer>> servers;
    std::vector<std::unique_ptr<ScriptedDialogs>> dialogs;
    for (int i = 0; i < kClerks; ++i) {
        servers.push_back(std::make_unique<clsDataServer>());
        dialogs.push_back(std::make_unique<ScriptedDialogs>());
        ASSERT_TRUE(servers.back()->OpenCon_Data());
        servers.back()->setDialogs(dialogs.back().get());
    }
    enum How { WholeOrder, OneLine, LineSave };
    for (const How how : {WholeOrder, OneLine, LineSave})
        for (const bool pooled : {true, false}) {
            SCOPED_TRACE(testing::Message() << (pooled ? "pooled" : "allotment") << ", way "
                                            << int(how));
            const long g = grant(QStringLiteral("G%1%2").arg(int(how)).arg(pooled), 100, pooled);
            std::vector<long> orders, lines;
            for (int i = 0; i < kClerks; ++i) {
                orders.push_back(order());
                lines.push_back(line(orders.back(), 20, 0));
            }
            std::atomic<int> ready{0};
            std::vector<std::string> failures(kClerks);
            std::vector<std::thread> threads;
            for (int i = 0; i < kClerks; ++i)
                threads.emplace_back([&, i] {
                    clsDataServer &mine = *servers[size_t(i)];
                    const long o = orders[size_t(i)], l = lines[size_t(i)];
                    ++ready;
                    while (ready < kClerks)
                        std::this_thread::yield();
                    try {
                        if (how == WholeOrder)
                            allocateOrderGrants(mine, o, agency, 0, writer());
                        else if (how == OneLine)
                            allocateOrderGrants(mine, o, agency, l, writer());
                        else
                            perform(mine.connection(), [&] {
                                lockOrderForGrants(mine.connection(), o);
                                reapplyLineGrants(mine, o, agency, l, false, writer());
                            });
                    } catch (const std::exception &e) {
                        failures[size_t(i)] = e.what();
                    }
                });
            for (auto &t : threads)
                t.join();
            for (int i = 0; i < kClerks; ++i)
                EXPECT_EQ(failures[size_t(i)], std::string()) << "clerk " << i;
            const QString of = QStringLiteral(" WHERE GrantID = %1").arg(g);
            EXPECT_EQ(number(QStringLiteral("SELECT SUM(Applied) FROM tblOrderDetGrant") + of),
                      100);
            EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrderDetGrant") + of), 5);
            EXPECT_EQ(number(QStringLiteral("SELECT SumApplied FROM tblGrant") + of), 100);
            EXPECT_EQ(number((pooled ? QStringLiteral("SELECT Balance FROM tblGrant")
                                     : QStringLiteral("SELECT Balance FROM tblGrantXAgency"))
                             + of),
                      0);
            EXPECT_EQ(value(test::kGrantTotalsOffRows).toString(), QString());
            EXPECT_EQ(number(QStringLiteral("SELECT SUM(SumPCostGrant) FROM tblOrder WHERE "
                                            "OrderID BETWEEN %1 AND %2")
                                 .arg(orders.front())
                                 .arg(orders.back())),
                      how == OneLine ? 0 : 100);
        }
}

// One line's grants, worked out in one statement, are what Apply Grants of an order of that one
// line writes: by priority, a pooled grant before an allotment of the same rank, the cost and
// then the fee to the cent (half to the even cent) up to each remainder, an allotment bounded by
// its whole grant, a spent grant and an excluded product passed over, only what is still open.
TEST_F(GrantApplication, OneLineTakesWhatTheOrderWouldGiveIt)
{
    struct Grant
    {
        const char *ref;
        double left;
        bool pooled;
        int priority;
        double whole = 100000; // an allotment's grant
        bool excludes = false;
    };
    struct Case
    {
        const char *what;
        std::vector<Grant> grants;
        double cost, fee, paidBefore;
        const char *written;
    } cases[] = {
        {"by priority, cost then fee", {{"TEN", 10, false, 1}, {"NEXT", 50, true, 2}}, 8, 5, 0,
         "TEN:Purchase Cost:8.00 TEN:Service Fee:2.00 NEXT:Service Fee:3.00"},
        {"pooled first at the same rank", {{"OWN", 50, false, 1}, {"POOL", 50, true, 1}}, 8, 5,
         0, "POOL:Purchase Cost:8.00 POOL:Service Fee:5.00"},
        {"half a cent to the even cent, down", {{"G", 100, true, 1}}, 0.125, 0, 0,
         "G:Purchase Cost:0.12"},
        {"half a cent to the even cent, up; a fee of half a cent to 0",
         {{"G", 100, true, 1}}, 0.135, 0.005, 0, "G:Purchase Cost:0.14 G:Service Fee:0.00"},
        // The half cent the cost keeps open is written as 0 by the next grant, as a fee the
        // remainder no longer reaches.
        {"the cost takes the remainder, the fee what is left of it unrounded",
         {{"G", 8.13, false, 1}, {"H", 100, true, 2}}, 8.125, 1, 0,
         "G:Purchase Cost:8.12 G:Service Fee:0.00 H:Purchase Cost:0.00 H:Service Fee:1.00"},
        {"an allotment bounded by its whole grant", {{"OWN", 100, false, 1, 3}}, 8, 0, 0,
         "OWN:Purchase Cost:3.00"},
        {"a spent grant and an excluded product passed over",
         {{"SPENT", 0, true, 1}, {"NOT", 100, true, 2, 0, true}, {"LAST", 6, false, 3}}, 4, 4,
         0, "LAST:Purchase Cost:4.00 LAST:Service Fee:2.00"},
        {"only what is still open", {{"G", 100, false, 1}}, 8, 2, 5,
         "G:Purchase Cost:3.00 G:Service Fee:2.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList written[2];
        for (const bool oneLine : {false, true}) {
            exec("DELETE FROM tblOrderDetGrant; DELETE FROM tblGrantExclude; DELETE FROM "
                 "tblGrantXProdCat; DELETE FROM tblGrantXAgency; DELETE FROM tblGrant");
            long first = 0;
            for (const Grant &gr : c.grants) {
                const long id = grant(QLatin1String(gr.ref), gr.left, gr.pooled, gr.priority,
                                      gr.whole);
                first = first ? first : id;
                if (gr.excludes)
                    exec(QStringLiteral("INSERT INTO tblGrantExclude (GrantID, CodeTypeID, "
                                        "CodeID) VALUES (%1, 'PrCls', 'CAN')")
                             .arg(id));
            }
            const long o = order();
            const long l = line(o, c.cost, c.fee);
            if (c.paidBefore != 0)
                exec(QStringLiteral("INSERT INTO tblOrderDetGrant (OrderDetID, OrderID, GrantID, "
                                    "CostType, Applied) VALUES (%1, %2, %3, 'Purchase Cost', "
                                    "%4)")
                         .arg(l)
                         .arg(o)
                         .arg(first)
                         .arg(c.paidBefore));
            ASSERT_TRUE(ds.recomputeGrantTotals(0));
            allocate(o, oneLine ? l : 0);
            const QStringList all = rows(l);
            written[oneLine] = all.mid(c.paidBefore != 0 ? 1 : 0);
            EXPECT_EQ(value(test::kGrantTotalsOffRows).toString(), QString());
        }
        EXPECT_EQ(written[1].join(QLatin1Char(' ')).toStdString(), c.written);
        EXPECT_EQ(written[1], written[0]);
    }
}

// A confirmed order's grants change its agency's figures: the line's application is started
// again after the agency is locked, and what the first start wrote is not kept.
TEST_F(GrantApplication, AConfirmedOrdersLineTakesItsGrantsOnce)
{
    const long g = grant(QStringLiteral("G"), 50, true);
    const long o = order();
    const long l = line(o, 8, 2);
    exec(QStringLiteral("UPDATE tblOrder SET PickedUp = 1 WHERE OrderID = %1").arg(o));
    allocate(o, l);
    EXPECT_EQ(rows(l), (QStringList{"G:Purchase Cost:8.00", "G:Service Fee:2.00"}));
    EXPECT_EQ(number(QStringLiteral("SELECT Balance FROM tblGrant WHERE GrantID = %1").arg(g)),
              40);
    EXPECT_EQ(value(test::kGrantTotalsOffRows).toString(), QString());
}

// A writer of a confirmed order's grants that another workstation moves to another agency while
// the writer waits for the order runs again and then holds the agency the order has now, whose
// allotments its writes move.
TEST_F(GrantApplication, AGrantWriterHoldsTheAgencyAnOrderWasMovedToMeanwhile)
{
    const long b = key("INSERT INTO tblAgency (AgencyRef) VALUES ('B') RETURNING AgencyID");
    const long o = order();
    exec(QStringLiteral("UPDATE tblOrder SET PickedUp = 1 WHERE OrderID = %1").arg(o));
    clsDataServer watcher;
    ASSERT_TRUE(watcher.OpenCon_Data());
    int runs = 0;
    bool held = false;
    EXPECT_EQ(whileMoved(o, b,
                         [&] {
                             perform(ds.connection(), [&] {
                                 ++runs;
                                 lockOrderForGrants(ds.connection(), o);
                                 held = test::agencyTakenElsewhere(watcher.connection(), b);
                             });
                         }),
              "");
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(held);
}

// A line saved again gives back what it held and takes its grants anew, of its new cost; the
// order's grant sums follow in the same step.
TEST_F(GrantApplication, ALineSavedAgainTakesItsGrantsAnew)
{
    const long g = grant(QStringLiteral("G"), 10, false, 1);
    const long o = order();
    const long l = line(o, 8, 0);
    const auto save = [&] {
        perform(ds.connection(), [&] {
            lockOrderForGrants(ds.connection(), o);
            reapplyLineGrants(ds, o, agency, l, false, writer());
        });
    };
    save();
    exec(QStringLiteral("UPDATE tblOrderDet SET SumPCost = 12 WHERE OrderDetID = %1").arg(l));
    save();
    EXPECT_EQ(rows(l), (QStringList{"G:Purchase Cost:8.00", "G:Purchase Cost:-8.00",
                                    "G:Purchase Cost:10.00"}));
    EXPECT_EQ(number(QStringLiteral("SELECT SumPCostGrant FROM tblOrder WHERE OrderID = %1")
                         .arg(o)),
              10);
    EXPECT_EQ(number(QStringLiteral("SELECT Balance FROM tblGrantXAgency WHERE GrantID = %1")
                         .arg(g)),
              0);
    EXPECT_EQ(value(test::kGrantTotalsOffRows).toString(), QString());
}

// Another workstation moves an order to agency B while a writer of its grants, which read the
// order as agency A's, waits for the order: open or confirmed, by Apply Grants of the order, of
// its one line, or as a line save takes them again, the writer spends B's allotments only (a
// grant B shares with A to B's smaller bound), never one of A's, and every total is its rows'.
TEST_F(GrantApplication, AnOrderMovedMeanwhileTakesTheGrantsOfItsNewAgency)
{
    const long b = key("INSERT INTO tblAgency (AgencyRef) VALUES ('B') RETURNING AgencyID");
    enum How { WholeOrder, OneLine, LineSave };
    for (const How how : {WholeOrder, OneLine, LineSave})
        for (const bool confirmed : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "way " << int(how) << (confirmed ? ", confirmed" : ", open"));
            exec("DELETE FROM tblOrderDetGrant; DELETE FROM tblOrderMiscGrant; DELETE FROM "
                 "tblGrantXProdCat; DELETE FROM tblGrantXAgency; DELETE FROM tblGrant");
            grant(QStringLiteral("AONLY"), 100, false, 1);
            const long shared = grant(QStringLiteral("SHARED"), 100, false, 2);
            const long bOnly = grant(QStringLiteral("BONLY"), 100, false, 3);
            exec(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, "
                                "InitialGrant) VALUES (%1, %2, 1, 3); UPDATE tblGrantXAgency "
                                "SET AgencyID = %2 WHERE GrantID = %3")
                     .arg(shared)
                     .arg(b)
                     .arg(bOnly));
            ASSERT_TRUE(ds.recomputeGrantTotals(0));
            const long o = order();
            const long l = line(o, 8, 0);
            misc(o, 4);
            if (confirmed)
                exec(QStringLiteral("UPDATE tblOrder SET PickedUp = 1 WHERE OrderID = %1").arg(o));

            EXPECT_EQ(whileMoved(o, b,
                                 [&] {
                                     if (how == LineSave)
                                         perform(ds.connection(), [&] {
                                             lockOrderForGrants(ds.connection(), o);
                                             reapplyLineGrants(ds, o, agency, l, false, writer());
                                         });
                                     else
                                         allocate(o, how == OneLine ? l : 0);
                                 }),
                      "");
            EXPECT_EQ(rows(l),
                      (QStringList{"SHARED:Purchase Cost:3.00", "BONLY:Purchase Cost:5.00"}));
            EXPECT_EQ(value("SELECT COALESCE(string_agg(g.GrantRef || '=' || "
                            "to_char(a.Applied, 'FM990.00'), ','), '') FROM tblOrderMiscGrant a "
                            "JOIN tblGrant g USING (GrantID)")
                          .toString(),
                      how == WholeOrder ? QStringLiteral("BONLY=4.00") : QString());
            EXPECT_EQ(number(QStringLiteral("SELECT SUM(SumApplied) FROM tblGrantXAgency WHERE "
                                            "AgencyID = %1")
                                 .arg(agency)),
                      0);
            EXPECT_EQ(value(test::kGrantTotalsOffRows).toString(), QString());
        }
}

// A manual application of a grant chosen for agency A onto an order another workstation has
// moved to agency B is refused under the order's lock: nothing is written, and B's small
// allotment of the same grant is not drawn on.
TEST_F(GrantApplication, AManualApplicationOntoAnOrderMovedElsewhereIsRefused)
{
    const long b = key("INSERT INTO tblAgency (AgencyRef) VALUES ('B') RETURNING AgencyID");
    const long g = grant(QStringLiteral("G"), 100, false);
    exec(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, InitialGrant) "
                        "VALUES (%1, %2, 1, 1)")
             .arg(g)
             .arg(b));
    ASSERT_TRUE(ds.recomputeGrantTotals(0));
    const long o = order();
    const long l = line(o, 30, 0);
    exec(QStringLiteral("UPDATE tblOrder SET AgencyID = %1 WHERE OrderID = %2").arg(b).arg(o));
    const ManualApplication a{o, agency, l, false, g, kPurchaseCost, Money::fromUnits(50000)};
    EXPECT_EQ(applyManually(ds, a, writer()).text,
              QStringLiteral("This order was moved to another agency on another workstation; the "
                             "grant was not applied. Close the order and open it again."));
    EXPECT_TRUE(rows(l).isEmpty());
    EXPECT_EQ(value(test::kGrantTotalsOffRows).toString(), QString());
}

} // namespace
