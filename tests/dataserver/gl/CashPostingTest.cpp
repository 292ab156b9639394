#include "dataserver/gl/CashPosting.h"
#include "dataserver/PgConnection.h"
#include "tests/dataserver/gl/LedgerFixture.h"
#include "tests/fixtures/SqlState.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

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
    bool post(bool slip, const std::function<bool(const QString &)> &printUnposted = {})
    {
        return Post_CashReceiptsToGL(ds, shown, poster(),
                                     {QDate(2026, 3, 20), QStringLiteral("D'1"),
                                      QStringLiteral("1000")},
                                     slip, printUnposted);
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

    // Changed after the slip (by a writer that does not ask for the slip's lock): the posting
    // posts what the check holds when it posts, never what was staged.
    exec("UPDATE tblOrderPayments SET Amount = 29 WHERE CheckNo = '101'");
    ASSERT_TRUE(post(false));
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Post AR To GL Completed Successfully!")));
    EXPECT_EQ(ledgerSum("Debit"), 41);
    EXPECT_EQ(ledgerSum("Credit"), 41);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrderPayments WHERE PostedAmount = 29 AND "
                    "Amount = 29 AND PostedDiscount = 2"),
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
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Do you want to print a report of GL "
                                              "transactions that should have posted?")));
    EXPECT_EQ(ledgerSum("Debit"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrderPayments WHERE PostedAmount <> 0"), 0);
    EXPECT_EQ(count("SELECT ARToGLInProcess FROM tblFoodBank"), 0);

    // Asked for, the report of the refused lines prints while they are still staged; then the
    // staging is emptied and the flag given back all the same.
    ASSERT_TRUE(post(true));
    QStringList printed;
    int stagedWhenPrinted = -1;
    shown.queueYes();
    EXPECT_FALSE(post(false, [&](const QString &file) {
        printed << file;
        stagedWhenPrinted = count("SELECT count(*) FROM tblGLInterface");
        return true;
    }));
    EXPECT_EQ(printed, QStringList{QStringLiteral("rptARToGL.rpt")});
    EXPECT_EQ(stagedWhenPrinted, 6);
    EXPECT_EQ(count("SELECT ARToGLInProcess + (SELECT count(*) FROM tblGLInterface) FROM "
                    "tblFoodBank"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrderPayments WHERE PostedAmount <> 0"), 0);
}

// A workstation that died holding the flag keeps no deposit waiting: the slip clears its run,
// says whose it was, and stages under a flag of its own.
TEST_F(CashPosting, ASlipClearsTheFlagOfAWorkstationThatIsNoLongerConnected)
{
    {
        clsDataServer killed;
        ASSERT_TRUE(killed.OpenCon_Data());
        ASSERT_TRUE(takePostingFlag(killed.connection(), QStringLiteral("bob on ws-2")));
        const qint64 pid = killed.connection()
                               .query(QStringLiteral("SELECT pg_backend_pid()"))
                               .Fields(0)
                               .toLong();
        exec(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid));
    }
    ASSERT_TRUE(post(true)) << shown.texts().join('\n').toStdString();
    const QString said = shown.texts().value(0);
    EXPECT_TRUE(said.startsWith(QStringLiteral("The AR to GL run of bob on ws-2 since ")))
        << said.toStdString();
    EXPECT_EQ(postingFlagHolder(db.data_db()).left(15), QStringLiteral("ann on ws-1 sin"));
    EXPECT_EQ(count("SELECT count(*) FROM tblGLInterfaceDet"), 3);
    ASSERT_TRUE(post(false));
    EXPECT_EQ(ledgerSum("Debit"), 40);
}

// A blank account would send money nowhere: the slip stages nothing and names each setting.
TEST_F(CashPosting, ABlankAccountStagesNothingAndNamesTheSettingToFill)
{
    exec("UPDATE tblWarehouse SET GLDiscAcct = NULL");
    exec("UPDATE tblOrderPayments SET GLARAcct = ' ' WHERE CheckNo = '102'");
    EXPECT_FALSE(post(true));
    const QString said = shown.texts().join(QLatin1Char('\n'));
    EXPECT_TRUE(said.contains(QStringLiteral("the GLDiscAcct account of warehouse")));
    EXPECT_TRUE(said.contains(QStringLiteral("needed by check 101")));
    EXPECT_TRUE(said.contains(QStringLiteral("the receivables account of the check (Cash Receipts), "
                                             "needed by check 102")));
    EXPECT_FALSE(said.contains(QStringLiteral("GLDiscAcct Acct")));
    EXPECT_EQ(count("SELECT (SELECT count(*) FROM tblGLInterface) + (SELECT count(*) FROM "
                    "tblGLInterfaceSrc) + ARToGLInProcess FROM tblFoodBank"),
              0);
    EXPECT_EQ(ledgerSum("Debit"), 0);
}

// Two connections at once: a check lowered and a check deleted by a writer that holds their rows
// while the deposit posts. The posting waits for their locks and posts what the checks then
// hold: the ledger's cash is the payment rows' amounts, and nothing is posted above its row.
TEST_F(CashPosting, ThePostingPostsWhatTheChecksHoldUnderTheirLocks)
{
    ASSERT_TRUE(post(true));
    PgConnection &writer = db.data_db();
    bool posted = false;
    {
        Transaction tx(writer);
        writer.execute(QStringLiteral("UPDATE tblOrderPayments SET Amount = 5 WHERE CheckNo = "
                                      "'101'; DELETE FROM tblOrderPayments WHERE CheckNo = '102'"));
        std::thread poster([&] { posted = post(false); });
        QElapsedTimer waited;
        waited.start();
        while (db.admin_db()
                       .query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                             "wait_event_type = 'Lock' AND datname = $1"),
                              {db.database()})
                       .Fields(0)
                       .toLong()
                   < 1
               && waited.elapsed() < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        tx.commit();
        poster.join();
    }
    ASSERT_TRUE(posted);
    // The check's 5 and its discount of 2; nothing of the deleted misc cash.
    EXPECT_EQ(ledgerSum("Debit"), 7);
    EXPECT_EQ(ledgerSum("Credit"), 7);
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(d.Debit) - SUM(d.Credit) FROM %1.tblGLDailyDet d "
                                    "JOIN %1.tblGLAcct a ON a.AcctID = d.AcctID WHERE a.AcctNo = "
                                    "'1000'")
                         .arg(g)),
              5)
        << "the ledger's cash is the check's";
    EXPECT_EQ(count("SELECT count(*) FROM tblOrderPayments WHERE DepositRef = 'D''1' AND "
                    "(PostedAmount <> Amount OR PostedDiscount <> Discount)"),
              0);
}

// A deposit whose orders come back to a lower agency after a higher one's order (in the orders'
// key order B's comes first, then A's), and a writer on another connection that holds A and
// then asks for B, as every writer of two agencies takes them. The posting takes the deposit's
// agencies first, in key order, so it waits on the writer before it holds anything the writer
// asks for: neither meets a deadlock, and the sums are those of a posting alone.
TEST_F(CashPosting, ThePostingTakesTheDepositsAgenciesFirstSoAWriterOfTwoOfThemNeverDeadlocks)
{
    const long a = agency;
    const long b = key("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('B1', 'Shelter') "
                       "RETURNING AgencyID");
    const long first = key("SELECT OrderID FROM tblOrder WHERE OrderRef = 'R1'");
    exec(QStringLiteral("UPDATE tblOrder SET AgencyID = %1 WHERE OrderID = %2").arg(b).arg(first));
    const long second = orderWithMisc(QStringLiteral("R2"), 50);
    exec(QStringLiteral("INSERT INTO tblOrderPayments (PayDate, DepositRef, CheckNo, OrderID, "
                        "Amount, Discount, GLAcctID, GLARAcct, Comment) VALUES ('2026-03-20', "
                        "'D''1', '104', %1, 20, 0, '1000', '1100', '')")
             .arg(second));
    ASSERT_TRUE(ds.Update_Sum_OrderMisc(first) && ds.Update_Sum_OrderMisc(second));
    ASSERT_TRUE(post(true));
    const qint64 writerPid = value("SELECT pg_backend_pid()").toLong();
    const qint64 posterPid =
        ds.connection().query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong();
    // A deadlock, should there be one, fails the writer rather than the posting.
    ds.connection().execute(QStringLiteral("SET deadlock_timeout = '10min'"));

    PgConnection &writer = db.data_db();
    QString writerFailure;
    bool posted = false;
    {
        Transaction tx(writer);
        writer.execute(QStringLiteral("SET LOCAL lock_timeout = '20s'"));
        writer.query(QStringLiteral("SELECT 1 FROM tblAgency WHERE AgencyID = $1 FOR NO KEY "
                                    "UPDATE"),
                     {qint64(a)});
        std::thread t([&] { posted = post(false); });
        db.awaitBlockedBy(posterPid, writerPid);
        writerFailure = test::commitOrState(tx, [&] {
            writer.query(QStringLiteral("SELECT 1 FROM tblAgency WHERE AgencyID = $1 FOR NO "
                                        "KEY UPDATE"),
                         {qint64(b)});
        });
        t.join();
    }
    EXPECT_EQ(writerFailure, QString());
    ASSERT_TRUE(posted) << shown.texts().join('\n').toStdString();
    EXPECT_EQ(ledgerSum("Debit"), 60);
    EXPECT_EQ(ledgerSum("Credit"), 60);
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(concat_ws('|', OrderRef, "
                                   "SumPayments::float8, Balance::float8), ' ' ORDER BY OrderRef) "
                                   "FROM tblOrder"))
                  .toString(),
              QStringLiteral("R1|30|0 R2|20|30"));
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(concat_ws('|', AgencyRef, "
                                   "Balance::float8), ' ' ORDER BY AgencyRef) FROM tblAgency"))
                  .toString(),
              QStringLiteral("A1|30 B1|0"));
}

} // namespace
