#include "dataserver/gl/GLStaging.h"
#include "tests/dataserver/gl/LedgerFixture.h"

#include <atomic>
#include <thread>

using namespace quiv;

namespace {

class ARToGL : public test::LedgerFixture
{
protected:
    int staged() { return int(value("SELECT count(*) FROM tblGLInterface").toLong()); }
};

TEST_F(ARToGL, AChangedMiscChargePostsOnlyItsDifference)
{
    const long o = orderWithMisc(QStringLiteral("R100"), 10);
    ASSERT_TRUE(run());
    EXPECT_EQ(ledgerLines(QStringLiteral("R100")),
              (QStringList{"4100:0.00:10.00", "1100:10.00:0.00"}));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Post AR To GL Completed Successfully!")));
    EXPECT_EQ(number(QStringLiteral("SELECT PostedARTrans FROM tblOrder WHERE OrderID = %1")
                         .arg(o)),
              1);

    // Raised to 12.50: the next run stages 2.50 on both sides, and a run after it nothing.
    exec(QStringLiteral("UPDATE tblOrderMisc SET MiscCost = 12.5 WHERE OrderID = %1").arg(o));
    ASSERT_TRUE(run());
    EXPECT_EQ(ledgerLines(QStringLiteral("R100")),
              (QStringList{"4100:0.00:10.00", "1100:10.00:0.00", "4100:0.00:2.50",
                           "1100:2.50:0.00"}));
    shown.clear();
    ASSERT_TRUE(run());
    EXPECT_TRUE(shown.wasShown(QStringLiteral("No records to transfer to GL")));
    EXPECT_EQ(ledgerLines(QStringLiteral("R100")).size(), 4);
    EXPECT_EQ(number("SELECT ARToGLInProcess FROM tblFoodBank"), 0);
    EXPECT_EQ(staged(), 0);
}

TEST_F(ARToGL, AFailedEntryLeavesTheEarlierOnesPostedAndARerunPostsTheRestOnce)
{
    const QStringList refs{"R1", "R2", "R3", "R4", "R5"};
    for (const QString &ref : refs)
        orderWithMisc(ref, 10, ref == QLatin1String("R3") ? QStringLiteral("4999")
                                                          : QStringLiteral("4100"));
    EXPECT_FALSE(run());
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Post AR to GL Failed because Account not found "
                                              "4999\r\nNO RECORDS WERE PROCESSED!")));
    EXPECT_EQ(ledgerLines(QStringLiteral("R1")).size(), 2);
    EXPECT_EQ(ledgerLines(QStringLiteral("R2")).size(), 2);
    EXPECT_EQ(ledgerLines(QStringLiteral("R3")).size(), 0);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrderMisc WHERE PostedMiscCost = MiscCost"), 2);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE PostedARTrans <> 0"), 0);
    EXPECT_EQ(number("SELECT ARToGLInProcess FROM tblFoodBank"), 0);
    EXPECT_EQ(staged(), 0);

    account(QStringLiteral("4999"));
    ASSERT_TRUE(run());
    for (const QString &ref : refs)
        EXPECT_EQ(ledgerLines(ref).size(), 2) << ref.toStdString();
    EXPECT_EQ(ledgerSum("Debit"), 50);
    EXPECT_EQ(ledgerSum("Credit"), 50);
    EXPECT_EQ(number("SELECT count(*) FROM tblOrder WHERE PostedARTrans <> 0"), 5);
}

TEST_F(ARToGL, ASecondWorkstationIsRefusedWhileARunHoldsTheFlag)
{
    orderWithMisc(QStringLiteral("R1"), 10);
    clsDataServer other;
    ASSERT_TRUE(other.OpenCon_Data());
    ASSERT_TRUE(gl::takePostingFlag(other.connection(), QStringLiteral("bob on ws-2")));

    shown.queueYes();
    EXPECT_FALSE(run());
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Someone is already running Post AR To GL!")));
    EXPECT_EQ(ledgerSum("Debit"), 0);
    EXPECT_EQ(gl::postingFlagHolder(db.data_db()).left(16), QStringLiteral("bob on ws-2 sinc"));

    // A flag whose run is still going cannot be taken even when the row was reset under it.
    exec("UPDATE tblFoodBank SET ARToGLInProcess = 0");
    EXPECT_FALSE(gl::takePostingFlag(db.data_db(), QStringLiteral("ann on ws-1")));
    gl::Clear_GLInterface(other.connection());
    EXPECT_TRUE(gl::takePostingFlag(db.data_db(), QStringLiteral("ann on ws-1")));
    gl::Clear_GLInterface(db.data_db());
}

TEST_F(ARToGL, OfManyWorkstationsTakingTheFlagAtOnceExactlyOneWins)
{
    constexpr int kClerks = 6;
    std::atomic<int> winners{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> clerks;
    std::vector<std::unique_ptr<PgConnection>> conns;
    for (int i = 0; i < kClerks; ++i) {
        conns.push_back(std::make_unique<PgConnection>());
        conns.back()->open(db.dataConnect());
    }
    for (int i = 0; i < kClerks; ++i)
        clerks.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            if (gl::takePostingFlag(*conns[i], QStringLiteral("clerk %1").arg(i)))
                ++winners;
        });
    go = true;
    for (std::thread &t : clerks)
        t.join();
    EXPECT_EQ(winners.load(), 1);
}

TEST_F(ARToGL, GrantsAndCreditsTakeTheirOwnAccountsAndTheWholeCutOffDayCounts)
{
    const long o = orderWithMisc(QStringLiteral("R7"), 20);
    exec(QStringLiteral("INSERT INTO tblGrant (GrantRef, GLAcctID) VALUES ('G', '4000');"
                        "INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied, "
                        "PostedApplied, GLDate) SELECT OrderMiscID, currval(pg_get_serial_sequence("
                        "'tblGrant', 'grantid')), 4, 0, '2026-03-15' FROM tblOrderMisc;"
                        "UPDATE tblWarehouse SET GLDiscAcct = '4000';"
                        "INSERT INTO tblOrderPayments (OrderID, PayDate, Amount, Discount, "
                        "GLAcctID, GLARAcct, CreditRecord) VALUES (%1, '2026-03-31 18:00', 5, 1, "
                        "'1000', '1100', 1), (%1, '2026-04-01', 3, 0, '1000', '1100', 1)")
             .arg(o));
    ASSERT_TRUE(run());
    // The credit of the cut-off day counts, the one of the day after waits. The misc charge
    // and the grant are entries of their own (dates and comments differ), yet one reference.
    EXPECT_EQ(ledgerLines(QStringLiteral("R7")),
              (QStringList{"4100:0.00:20.00", "1100:20.00:0.00", "1100:0.00:4.00",
                           "4000:4.00:0.00", "1100:0.00:5.00",
                           "1000:5.00:0.00", "1100:0.00:1.00", "4000:1.00:0.00"}));
    EXPECT_EQ(number("SELECT count(*) FROM tblOrderPayments WHERE PostedAmount = Amount AND "
                     "PostedDiscount = Discount"),
              1);
}

TEST_F(ARToGL, ACreditAccountUnknownToTheLedgerStopsTheRunOnItsOrder)
{
    const long o = orderWithMisc(QStringLiteral("R9"), 20);
    exec(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, PayDate, Amount, GLAcctID, "
                        "GLARAcct, CreditRecord) VALUES (%1, '2026-03-05', 5, '8888', '1100', 1)")
             .arg(o));
    long opened = 0;
    shown.queueYes();
    shown.queueInput(QStringLiteral("03/31/2026"));
    gl::ARToGLContext ctx = context();
    ctx.openCreditTab = [&](long id) { opened = id; };
    EXPECT_FALSE(gl::PostARToGL(ctx));
    EXPECT_EQ(opened, o);
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Please enter valid account numbers on the Credit "
                                              "tab of Order R9 and then restart the AR to GL "
                                              "Process.")));
    EXPECT_EQ(ledgerSum("Debit"), 0);
    EXPECT_EQ(number("SELECT ARToGLInProcess FROM tblFoodBank"), 0);
}

TEST(ARToGLDates, TheProposedCutOffIsTheLastDayOfTheMonth)
{
    EXPECT_EQ(gl::proposedCutOff(QDate(2026, 12, 5)), QDate(2026, 12, 31));
    EXPECT_EQ(gl::proposedCutOff(QDate(2028, 2, 1)), QDate(2028, 2, 29));
    EXPECT_EQ(gl::proposedCutOff(QDate(2027, 2, 28)), QDate(2027, 2, 28));
}

} // namespace
