#include "dataserver/review/LimitRules.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/StockRows.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::review::limits;

namespace {

class LimitRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::createBusinessSchema(db);
        wh = rows.warehouse();
        cat = rows.category();
        beans = rows.product(QStringLiteral("BEANS"), cat, 1);
        rice = rows.product(QStringLiteral("RICE"), cat, 1);
        agency = rows.agency();
        order = rows.order(agency, wh, false, QStringLiteral("2026-12-10"));
    }
    PgConnection &c() { return db.data_db(); }
    long limit(const QString &type, long product, double pantry, double onSite,
               const QString &extra = {})
    {
        const long id = long(c().query(QStringLiteral("INSERT INTO tblLimit (LimitType, ProductID, "
                                                      "ProductCatID) VALUES ($1, $2, $3) "
                                                      "RETURNING LimitID"),
                                       {type, qint64(product), qint64(cat)})
                                 .Fields(0)
                                 .toLong());
        c().execute(QStringLiteral("INSERT INTO tblLimitDet (LimitID, CodeTypeID, CodeID, Amount) "
                                   "VALUES ($1, 'AgPsz', 'L', $2), ($1, 'AgSsz', 'S', $3), "
                                   "($1, 'AgPsz', 'M', 99)"),
                    {qint64(id), pantry, onSite});
        if (!extra.isEmpty())
            c().execute(QStringLiteral("UPDATE tblLimit SET ") + extra
                            + QStringLiteral(" WHERE LimitID = $1"),
                        {qint64(id)});
        return id;
    }
    const AgencySizes sizes{QStringLiteral("L"), QStringLiteral("S")};
    QDateTime pickUp = QDateTime(QDate(2026, 12, 10), QTime(14, 30));
    test::TestSchemas db;
    test::StockRows rows{db};
    long wh = 0, cat = 0, beans = 0, rice = 0, agency = 0, order = 0;
};

// What counts under each kind of limit, and when a limit is in force.
TEST_F(LimitRules, UsedQuantityAndVerdicts)
{
    const long other = rows.order(agency, wh, true, QStringLiteral("2026-12-01"));
    const long lastMonth = rows.order(agency, wh, true, QStringLiteral("2026-11-30"));
    rows.orderLine(other, beans, cat, 3);
    rows.orderLine(other, rice, cat, 4);
    rows.orderLine(lastMonth, beans, cat, 50);
    const long mine = rows.orderLine(order, beans, cat, 2);
    const long sibling = rows.orderLine(order, beans, cat, 1);

    const long period =
        limit(QStringLiteral("Period"), beans, 6, 4, QStringLiteral("UseCurrentMonth = 1"));
    const long category =
        limit(QStringLiteral("Period"), 0, 8.5, 0, QStringLiteral("UseCurrentMonth = 1"));
    const long perOrder = limit(QStringLiteral("Order"), 0, 5, 0);
    limit(QStringLiteral("Period"), beans, 1, 0,
          QStringLiteral(
              "UseDates = 1, EffectiveDate = '2026-12-11', ExpirationDate = '2026-12-31'"));
    const auto rowsOf = distributionLimits(c(), beans, cat, sizes);
    ASSERT_EQ(rowsOf.size(), 4);
    EXPECT_EQ(rowsOf[1].total(), 8); // 8.5 to the even neighbour
    EXPECT_FALSE(rowsOf[3].inForce(pickUp));
    EXPECT_TRUE(rowsOf[0].inForce(pickUp));

    struct Case
    {
        long limitID;
        UsedScope scope;
        long used;
    } cases[] = {
        // the line being saved is left out; its order's other line of the product counts
        {period, {agency, pickUp, mine, 0}, 3 + 1},
        {category, {agency, pickUp, mine, 0}, 3 + 4 + 1},
        // the review leaves out the whole order under review
        {period, {agency, pickUp, 0, order}, 3},
        {perOrder, {agency, pickUp, mine, 0}, 0},
    };
    for (const Case &k : cases) {
        LimitRow row;
        for (const auto &r : rowsOf)
            if (r.limitID == k.limitID)
                row = r;
        EXPECT_EQ(usedQuantity(c(), row, beans, k.scope), k.used) << k.limitID;
    }
    Q_UNUSED(sibling);

    // 6 more beans: period 4 + 6 = 10 is not over 10; category 8 + 6 over 8; the order limit 6 > 5.
    const auto over = overLimits(c(), beans, cat, 6, sizes, {agency, pickUp, mine, 0});
    ASSERT_EQ(over.size(), 2);
    EXPECT_EQ(over[0].limit.limitID, category);
    EXPECT_EQ(over[0].left(), 0);
    EXPECT_EQ(over[1].limit.limitID, perOrder);
    EXPECT_EQ(over[1].describe(sizes),
              QStringLiteral("For Category: \r\nPantry Size: L =  5\r\nOn Site Size: S =  0\r\n\r\n"
                             "Total = 5\r\nUsed = 0\r\nAvailable = 5\r\n"));
}

// Credit and monthly limits of the governing agency: a limit of 0 is no limit, a month total
// equal to its limit is over, a credit left of exactly 0 is not.
TEST_F(LimitRules, AgencyLimits)
{
    const QDate today(2026, 12, 17);
    c().execute(QStringLiteral("UPDATE tblOrder SET SumPCost = 60, SumSFee = 10, SumMiscCost = 5, "
                               "SumPCostGrant = 15, SumWeight = 300 WHERE OrderID = $1"),
                {qint64(order)});
    struct Case
    {
        const char *credit, *balance, *monthly, *weight;
        bool overMonthly, overWeight, overCredit;
    } cases[] = {
        {"0", "0", "0", "0", false, false, false},
        {"100", "40", "60", "300", true, true, false},       // credit left exactly 0
        {"99.99", "40", "60.01", "301", false, false, true}, // credit left -0.01
        {"NULL", "40", "NULL", "NULL", false, false, false},
    };
    for (const Case &k : cases) {
        c().execute(QStringLiteral("UPDATE tblAgency SET CreditLimit = %1, Balance = %2, "
                                   "MonthlyCreditLimit = %3, MonthlyWeightLimit = %4")
                        .arg(QString::fromLatin1(k.credit), QString::fromLatin1(k.balance),
                             QString::fromLatin1(k.monthly), QString::fromLatin1(k.weight)));
        const auto st = agencyLimits(c(), order, today);
        EXPECT_EQ(st.month.credit.toDouble(), 60.0);
        EXPECT_EQ(st.overMonthlyCredit, k.overMonthly) << k.credit;
        EXPECT_EQ(st.overMonthlyWeight, k.overWeight) << k.credit;
        EXPECT_EQ(st.overCredit, k.overCredit) << k.credit;
    }
    // Another month's pickup is not in this month's totals.
    EXPECT_TRUE(monthTotals(c(), agency, QDate(2027, 1, 5)).credit.isNull());
}

// An empty sum on an order counts nothing of its own part: the rest of the order still counts
// toward the credit left and the month's total, so an order with no grant sums yet cannot pass
// the limits by counting 0.
TEST_F(LimitRules, AnEmptySumOnAnOrderCountsNothingOfItsPartOnly)
{
    const QDate today(2026, 12, 17);
    c().execute(QStringLiteral("UPDATE tblAgency SET CreditLimit = 100, Balance = 40, "
                               "MonthlyCreditLimit = 80"));
    // Another order of the month, without any grant sums: 40 of cost.
    const long other = rows.order(agency, wh, false, QStringLiteral("2026-12-03"));
    c().execute(QStringLiteral("UPDATE tblOrder SET SumPCost = 40, SumSFee = 0, SumMiscCost = 0, "
                               "SumPCostGrant = NULL, SumSFeeGrant = NULL WHERE OrderID = $1"),
                {qint64(other)});
    struct Case
    {
        const char *assignments;
        double net;
        bool overMonthly, overCredit;
    } cases[] = {
        {"SumPCost = 60, SumSFee = 10, SumMiscCost = 5, SumPCostGrant = 15, SumSFeeGrant = 0", 60,
         true, false},
        {"SumPCost = 60, SumSFee = 10, SumMiscCost = 5, SumPCostGrant = NULL, "
         "SumSFeeGrant = NULL",
         75, true, true},
        {"SumPCost = 60, SumSFee = 10, SumMiscCost = NULL, SumPCostGrant = 15, "
         "SumSFeeGrant = NULL",
         55, true, false},
        {"SumPCost = 30, SumSFee = NULL, SumMiscCost = NULL, SumPCostGrant = NULL, "
         "SumSFeeGrant = NULL",
         30, false, false},
        {"SumPCost = NULL, SumSFee = NULL, SumMiscCost = NULL, SumPCostGrant = NULL, "
         "SumSFeeGrant = NULL",
         0, false, false},
    };
    for (const Case &k : cases) {
        c().execute(QStringLiteral("UPDATE tblOrder SET %1 WHERE OrderID = $1")
                        .arg(QString::fromLatin1(k.assignments)),
                    {qint64(order)});
        const auto st = agencyLimits(c(), order, today);
        EXPECT_DOUBLE_EQ(orderNet(c(), order), k.net) << k.assignments;
        EXPECT_DOUBLE_EQ(st.creditLeft, 60 - k.net) << k.assignments;
        EXPECT_DOUBLE_EQ(st.month.credit.toDouble(), 40 + k.net) << k.assignments;
        EXPECT_DOUBLE_EQ(monthTotals(c(), agency, today).credit.toDouble(), 40 + k.net)
            << k.assignments;
        EXPECT_EQ(st.overMonthlyCredit, k.overMonthly) << k.assignments;
        EXPECT_EQ(st.overCredit, k.overCredit) << k.assignments;
    }
}

// An agency with a parent is held to the parent's limits and balance, and the month's totals are
// those of the orders booked under the parent's own key: neither the agency's own orders nor
// those of the parent's other agencies count.
TEST_F(LimitRules, AParentsLimitsCountItsOwnOrdersOnly)
{
    const QDate today(2026, 12, 17);
    const long parent = rows.agency(QStringLiteral("P1"));
    const long sibling = rows.agency(QStringLiteral("S1"));
    c().execute(QStringLiteral("UPDATE tblAgency SET ParentAgencyID = $1 WHERE AgencyID IN ($2, "
                               "$3)"),
                {qint64(parent), qint64(agency), qint64(sibling)});
    c().execute(QStringLiteral("UPDATE tblAgency SET CreditLimit = 100, Balance = 30, "
                               "MonthlyCreditLimit = 50, MonthlyWeightLimit = 200 "
                               "WHERE AgencyID = $1"),
                {qint64(parent)});
    c().execute(QStringLiteral("UPDATE tblAgency SET CreditLimit = 1000, Balance = 0, "
                               "MonthlyCreditLimit = 1, MonthlyWeightLimit = 1 "
                               "WHERE AgencyID <> $1"),
                {qint64(parent)});
    const auto booked = [&](long agencyID, double cost, double weight) {
        const long o = rows.order(agencyID, wh, false, QStringLiteral("2026-12-03"));
        c().execute(QStringLiteral("UPDATE tblOrder SET SumPCost = $2, SumSFee = 0, "
                                   "SumMiscCost = 0, SumPCostGrant = 0, SumSFeeGrant = 0, "
                                   "SumWeight = $3 WHERE OrderID = $1"),
                    {qint64(o), cost, weight});
    };
    c().execute(QStringLiteral("UPDATE tblOrder SET SumPCost = 60, SumSFee = 0, SumMiscCost = 0, "
                               "SumPCostGrant = 0, SumSFeeGrant = 0, SumWeight = 150 "
                               "WHERE OrderID = $1"),
                {qint64(order)});
    booked(sibling, 500, 900);
    struct Case
    {
        double parentCost, parentWeight;
        bool overMonthly, overWeight;
    } cases[] = {
        {0, 0, false, false}, // none of the parent's own: the month holds nothing
        {49.99, 199, false, false},
        {0.01, 1, true, true}, // with the first: 50 and 200, each its limit exactly
    };
    for (const Case &k : cases) {
        if (k.parentCost != 0)
            booked(parent, k.parentCost, k.parentWeight);
        const auto st = agencyLimits(c(), order, today);
        EXPECT_EQ(st.governing.agencyID, parent);
        EXPECT_EQ(st.overMonthlyCredit, k.overMonthly) << k.parentCost;
        EXPECT_EQ(st.overMonthlyWeight, k.overWeight) << k.parentCost;
        // 100 less the parent's balance of 30 less this order's 60.
        EXPECT_DOUBLE_EQ(st.creditLeft, 10);
        EXPECT_FALSE(st.overCredit);
        const MonthTotals m = monthTotals(c(), parent, today);
        EXPECT_EQ(m.credit.toDouble(), st.month.credit.toDouble()) << k.parentCost;
        EXPECT_EQ(m.weight.toDouble(), st.month.weight.toDouble()) << k.parentCost;
    }
    EXPECT_TRUE(monthTotals(c(), sibling, QDate(2027, 1, 5)).credit.isNull());
}

} // namespace
