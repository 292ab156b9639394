#include "dataserver/gl/CashPosting.h"
#include "tests/dataserver/gl/LedgerFixture.h"

using namespace quiv;
using namespace quiv::gl;

namespace {

class CashPosting : public test::LedgerFixture
{
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        const long o = orderWithMisc(QStringLiteral("R1"), 30);
        exec(QStringLiteral("INSERT INTO tblOrderPayments (PayDate, DepositRef, CheckNo, "
                            "OrderID, Amount, Discount, GLAcctID, GLARAcct, Comment) VALUES "
                            "('2026-03-20', 'D''1', '101', %1, 28, 2, '1000', '1100', 'ok'), "
                            "('2026-03-20', 'D''1', '102', 0, 10, 0, '1000', '4000', ''), "
                            "('2026-03-20', 'OTHER', '103', 0, 7, 0, '1000', '4000', '')")
                 .arg(o));
        exec("UPDATE tblWarehouse SET GLDiscAcct = '4100'");
    }
    Poster poster() const
    {
        return {QStringLiteral("ann"), QStringLiteral("ws-1"),
                QDateTime(QDate(2026, 3, 20), QTime(9, 0))};
    }
    bool post(bool slip)
    {
        return Post_CashReceiptsToGL(ds, shown, poster(),
                                     {QDate(2026, 3, 20), QStringLiteral("D'1"),
                                      QStringLiteral("1000")},
                                     slip);
    }
    int count(const char *sql) { return int(value(sql).toLong()); }
};

TEST_F(CashPosting, TheSlipStagesTheDepositAndThePostingMarksExactlyIt)
{
    ASSERT_TRUE(post(true));
    EXPECT_EQ(count("SELECT ARToGLInProcess FROM tblFoodBank"), 1);
    // Amount pair and discount pair of the check, the misc-cash pair; the other deposit waits.
    EXPECT_EQ(value("SELECT string_agg(AcctNo || ':' || Debit::numeric(19,2) || ':' || "
                    "Credit::numeric(19,2), ' ' ORDER BY TransactionID) FROM tblGLInterface")
                  .toString(),
              QStringLiteral("1100:0.00:28.00 1000:28.00:0.00 1100:0.00:2.00 4100:2.00:0.00 "
                             "4000:0.00:10.00 1000:10.00:0.00"));
    EXPECT_EQ(value("SELECT Remark FROM tblGLInterface ORDER BY TransactionID LIMIT 1").toString(),
              QStringLiteral("ann:Agy: A1 Ck: 101 Rem: ok"));
    EXPECT_EQ(count("SELECT count(*) FROM tblGLInterfaceDet"), 3);

    // Changed after the slip: the posting still marks what the slip showed.
    exec("UPDATE tblOrderPayments SET Amount = 29 WHERE CheckNo = '101'");
    ASSERT_TRUE(post(false));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Post AR To GL Completed Successfully!")));
    EXPECT_EQ(ledgerSum("Debit"), 40);
    EXPECT_EQ(ledgerSum("Credit"), 40);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrderPayments WHERE PostedAmount = 28 AND "
                    "PostedDiscount = 2"),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrderPayments WHERE CheckNo = '103' AND "
                    "PostedAmount = 0"),
              1);
    EXPECT_EQ(count("SELECT ARToGLInProcess + (SELECT count(*) FROM tblGLInterface) FROM "
                    "tblFoodBank"),
              0);
}

TEST_F(CashPosting, ARefusedPostingMarksNothingAndASecondSlipWaitsForTheFlag)
{
    exec("UPDATE tblWarehouse SET GLDiscAcct = '9999'");
    ASSERT_TRUE(post(true));
    EXPECT_FALSE(post(true));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Someone is already running Post To GL!")));
    EXPECT_FALSE(post(false));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Post AR to GL Failed because Account not found "
                                              "9999\r\nNO RECORDS WERE PROCESSED!")));
    EXPECT_EQ(ledgerSum("Debit"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrderPayments WHERE PostedAmount <> 0"), 0);
    EXPECT_EQ(count("SELECT ARToGLInProcess FROM tblFoodBank"), 0);
}

} // namespace
