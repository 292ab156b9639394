/*
 * Checks the SQL text built by ARListSQL and cashReceiptsFilter by running it against the
 * fixture's database and reading back amounts and row counts. Both take the current day as an
 * argument, so the tests pin it to 30 June 2026 and date their rows relative to it. The tests put
 * in their own orders and payments, and the expected figures follow from those rows.
 */
#include "desk/finance/cash/ARQueries.h"
#include "tests/desk/finance/cash/CashFixture.h"

using namespace quiv;
using namespace quiv::desk::finance::cash;

namespace {

class Receivables : public test::CashFixture
{
};

TEST_F(Receivables, BalancesAgeIntoOneBucketEach)
{
    const QDate today(2026, 6, 30);
    const struct
    {
        int age;
        const char *bucket;
    } cases[] = {{30, "Current"}, {31, "Over 30"},  {60, "Over 30"}, {61, "Over 60"},
                 {90, "Over 60"}, {91, "Over 90"},  {120, "Over 90"}, {121, "Over 120"},
                 {-3, "Current"}};
    const QStringList buckets{"Current", "Over 30", "Over 60", "Over 90", "Over 120"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.age);
        // One order at a time, so the single row read back belongs to the age under test.
        exec("DELETE FROM tblOrderMisc; DELETE FROM tblOrder");
        // The time of day must not shorten the age. An order 31 days back is dated 30 May 15:30,
        // which is only 30 days and 8.5 hours before 30 June 0:00; counting elapsed time would put
        // it in Current instead of Over 30.
        order(QStringLiteral("I%1").arg(c.age), 10,
              today.addDays(-c.age).toString(Qt::ISODate) + QStringLiteral(" 15:30"));
        const Recordset r = db.data_db().query(
            ARListSQL(QStringLiteral("AROpenSummaryAgency"), QStringLiteral("tblOrder.PickedUp <> 0"),
                      false, today));
        ASSERT_EQ(r.RecordCount(), 1);
        for (const QString &b : buckets)
            EXPECT_EQ(r.Fields(b).toDouble(), b == QLatin1String(c.bucket) ? 10 : 0)
                << b.toStdString();
        EXPECT_EQ(r.Fields(QStringLiteral("Total Due")).toDouble(), 10);
    }
}

TEST_F(Receivables, ChildrenSumUnderTheirParentAndZeroTotalsAreLeftOut)
{
    const QDate today(2026, 6, 30);
    order(QStringLiteral("P1"), 40, QStringLiteral("2026-06-01"));
    order(QStringLiteral("C1"), 15, QStringLiteral("2026-06-02"), child);
    order(QStringLiteral("K1"), 5, QStringLiteral("2026-06-02"), other);
    // K1 and K2 cancel out, 5 - 5 = 0, so this agency must drop out of both summaries.
    order(QStringLiteral("K2"), -5, QStringLiteral("2026-06-03"), other);
    order(QStringLiteral("U1"), 7, QString::fromLatin1("2026-06-03"), agency, false);
    exec("UPDATE tblOrder SET PickUpDate = NULL WHERE OrderRef = 'U1'");
    const Recordset parents = db.data_db().query(
        ARListSQL(QStringLiteral("AROpenSummary"), QString(), false, today) +
        QStringLiteral(" ORDER BY 1"));
    ASSERT_EQ(parents.RecordCount(), 1);
    // 40 for P1, 15 for the child's C1 and 7 for U1.
    EXPECT_EQ(parents.Fields(QStringLiteral("Total Due")).toDouble(), 62);
    EXPECT_EQ(parents.Fields(QStringLiteral("Current")).toDouble(), 55); // no date: no bucket
    const Recordset agencies = db.data_db().query(
        ARListSQL(QStringLiteral("AROpenSummaryAgency"), QString(), false, today));
    // The agency with 47 and its child with 15 now stand apart.
    EXPECT_EQ(agencies.RecordCount(), 2);
    // Keys are matched by case; one that does not match yields an empty string.
    EXPECT_TRUE(ARListSQL(QStringLiteral("aropensummary"), {}, false, today).isEmpty());
    EXPECT_TRUE(ARListSQL(QStringLiteral("AROpenOrders"), {}, false, today)
                    .contains(QLatin1String("WHERE Balance<>0")));
    // Every key is a statement the database takes.
    for (const char *k : {"ARDeposit", "ARDepositChecks", "ARDepositApply", "AROpenOrders",
                          "ARGrantPayDet", "ARGrantPayMisc", "AROtherPay", "ARLedgerOrder",
                          "ARLedgerGrantOrder", "ARLedgerGrantMisc", "ARLedgerPayment"})
        EXPECT_NO_THROW(db.data_db().query(ARListSQL(QString::fromLatin1(k), {}, true, today)))
            << k;
}

TEST_F(Receivables, TheCashReceiptTabsMeetWithoutOverlap)
{
    const QDate today(2026, 6, 30);
    // A tab of -1 equals none of the tabs tried, so 366 days back must match nowhere. Day 90 is 1
    // April and day 91 is 31 March: neighbouring days, different tabs.
    const struct
    {
        int daysBack;
        int tab;
    } cases[] = {{0, 1}, {90, 1}, {91, 2}, {180, 2}, {181, 3}, {365, 3}, {366, -1}, {-5, 1}};
    for (const auto &c : cases) {
        exec("DELETE FROM tblOrderPayments");
        exec(QStringLiteral("INSERT INTO tblOrderPayments (PayDate, DepositRef, CheckNo, OrderID, "
                            "Amount, PostedAmount) VALUES ('%1', 'D', '1', 0, 5, 5)")
                 .arg(today.addDays(-c.daysBack).toString(Qt::ISODate)));
        for (int tab = 0; tab < 4; ++tab)
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblOrderPayments WHERE ")
                            + cashReceiptsFilter(tab, today))
                          .toLong(),
                      tab == c.tab ? 1 : 0)
                << c.daysBack << " days back, tab " << tab;
    }
}

} // namespace
