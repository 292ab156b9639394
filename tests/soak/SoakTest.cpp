#include "console/maintenance/sums/UpdateDataLogic.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/soak/SoakSite.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

using namespace quiv;
using namespace quiv::test;

namespace {

constexpr int kClerks = 16;

// The clerks' pace: operations per 30 s through the run, and the last stretch's against the
// first (the first minute, or the first half of a shorter run). A figure to read, not a test:
// how the site holds up under load is measured by the long run (QUIV_SOAK_SECONDS=300).
void reportPace(const QList<int> &pace, int seconds)
{
    const int perStep = soak::kPaceMs / 1000;
    const int steps = qMax(1, seconds / perStep);
    QStringList per30;
    for (int b = 0; b < steps; b += 30 / perStep) {
        int n = 0;
        for (int k = b; k < b + 30 / perStep && k < steps; ++k)
            n += pace.value(k);
        per30 << QString::number(n);
    }
    const int window = qMax(1, qMin(60, seconds / 2) / perStep);
    int first = 0, last = 0;
    for (int k = 0; k < window; ++k) {
        first += pace.value(k);
        last += pace.value(steps - window + k);
    }
    std::printf("soak: pace per 30 s: %s; the last %d s at %.0f %% of the first %d s "
                "(%d against %d operations)\n",
                per30.join(QLatin1Char(' ')).toUtf8().constData(), window * perStep,
                first > 0 ? 100.0 * last / first : 0.0, window * perStep, last, first);
}

int soakSeconds()
{
    const int s = qEnvironmentVariableIntValue("QUIV_SOAK_SECONDS");
    return s > 0 ? s : 60;
}

// The site every soak test works on.
class Soak : public soak::Site
{
};

// Sixteen clerk processes line-save, delete, confirm, void and combine orders, save receipt lines,
// move stock between locations, transfer it between warehouses and adjust it, on three products;
// every session is cut a third of the way in (as a server restart cuts them) and one clerk is
// killed half-way. Afterwards every stored sum equals its detail rows, and fewer than 1 % of the
// operations failed, each with a plain message.
TEST_F(Soak, ClerksOnFewProductsKeepEverySum)
{
    const int seconds = soakSeconds();
    const qint64 deadlocksBefore = deadlockCount();
    Clerks clerks = startClerks(kClerks, seconds);
    QThread::msleep(ulong(seconds) * 1000 / 3);
    // What a server restart does to the clerks: every session of the site is gone at once.
    db.admin_db().query(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                       "WHERE datname = $1 AND pid <> pg_backend_pid()"),
                        {db.database()});
    QThread::msleep(ulong(seconds) * 1000 / 6);
    clerks.processes[0]->kill();
    ASSERT_TRUE(clerks.collect(seconds, 0));
    const int ops = clerks.ops, failed = clerks.failed, refused = clerks.refused;
    const QStringList &failures = clerks.failures;
    const qint64 deadlocks = deadlockCount() - deadlocksBefore;
    std::printf("soak: %d s, %d operations, %d refused, %d failed, %lld deadlocks (retried)\n",
                seconds, ops, refused, failed, static_cast<long long>(deadlocks));
    for (const QString &f : failures)
        std::printf("  %s\n", f.toUtf8().constData());
    reportPace(clerks.pace, seconds);

    EXPECT_GT(ops, kClerks * seconds / 10) << "the clerks hardly worked";
    // Every kind of write got through now and then.
    const qint64 moves = count(QStringLiteral("SELECT count(*) FROM tblLogAdjust WHERE "
                                              "AdjReasonID = '**MOVE**'"));
    const qint64 transfers = count(QStringLiteral("SELECT count(*) FROM tblLogTransferDet"));
    const qint64 receiptLines = count(QStringLiteral("SELECT count(*) FROM tblLogDetAudit"));
    const qint64 combines = count(QStringLiteral("SELECT count(*) FROM tblOrderAudit WHERE "
                                                 "UComments LIKE 'Combined to Order%'"));
    std::printf("soak: %lld orders (%lld confirmed), %lld order lines\n",
                static_cast<long long>(count(QStringLiteral("SELECT count(*) FROM tblOrder"))),
                static_cast<long long>(
                    count(QStringLiteral("SELECT count(*) FROM tblOrder WHERE PickedUp <> 0"))),
                static_cast<long long>(count(QStringLiteral("SELECT count(*) FROM tblOrderDet"))));
    std::printf("soak: %lld moves, %lld transfers, %lld receipt line saves, %lld combines\n",
                static_cast<long long>(moves), static_cast<long long>(transfers),
                static_cast<long long>(receiptLines), static_cast<long long>(combines));
    EXPECT_GT(moves, 0);
    EXPECT_GT(transfers, 0);
    EXPECT_GT(receiptLines, 0);
    EXPECT_GT(combines, 0);
    const qint64 grantRows = count(QStringLiteral("SELECT count(*) FROM tblOrderDetGrant"));
    const qint64 checks = count(QStringLiteral("SELECT count(*) FROM tblOrderPayments"));
    const qint64 deposits = count(QStringLiteral(
        "SELECT count(DISTINCT DepositRef) FROM tblOrderPayments WHERE PostedAmount <> 0"));
    const qint64 entries = count(QStringLiteral("SELECT count(*) FROM %1.tblGLDaily").arg(ledger));
    std::printf("soak: %lld grant applications, %lld checks, %lld deposits posted, %lld ledger "
                "entries\n",
                static_cast<long long>(grantRows), static_cast<long long>(checks),
                static_cast<long long>(deposits), static_cast<long long>(entries));
    EXPECT_GT(grantRows, 0);
    EXPECT_GT(checks, 0);
    EXPECT_GT(deposits, 0);
    EXPECT_GT(entries, 0);
    EXPECT_LT(failed * 100, ops) << failures.join(QLatin1Char('\n')).toStdString();
    clerks.expectPlainFailures();
    expectEverySumHolds();
}

// Update Data, every routine from 1991, run three times over while eight clerks work the site:
// each run finishes ("Update Data Complete!"), no clerk meets a deadlock, and every sum holds
// afterwards.
TEST_F(Soak, UpdateDataFinishesWhileEightClerksWork)
{
    constexpr int kSeconds = 25;
    Clerks clerks = startClerks(8, kSeconds);
    QThread::msleep(3000);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ScriptedDialogs told;
        clsDataServer admin;
        admin.setDialogs(&told);
        admin.Set_SysID(1);
        ASSERT_TRUE(admin.OpenCon_Data());
        console::sums::UpdateDataLogic form({&admin, &told, 0});
        form.Form_Load();
        QElapsedTimer took;
        took.start();
        EXPECT_TRUE(form.cmdAction_Click());
        std::printf("update data: run %d took %.1f s beside eight clerks\n", run + 1,
                    double(took.elapsed()) / 1000.0);
        // Its one message, the routines' counts under it.
        ASSERT_EQ(told.texts().size(), 1) << told.texts().join('|').toStdString();
        EXPECT_TRUE(told.texts().at(0).startsWith(QLatin1String("Update Data Complete!")))
            << told.texts().at(0).toStdString();
        EXPECT_TRUE(clerks.stillWorking()) << "the clerks stopped before Update Data finished";
    }
    ASSERT_TRUE(clerks.collect(kSeconds, -1));
    std::printf("update data: %d clerk operations beside it, %d failed\n", clerks.ops,
                clerks.failed);
    for (const QString &f : clerks.failures)
        std::printf("  %s\n", f.toUtf8().constData());
    EXPECT_GT(clerks.ops, 8 * kSeconds / 10) << "the clerks hardly worked";
    EXPECT_LT(clerks.failed * 100, clerks.ops) << clerks.failures.join('\n').toStdString();
    clerks.expectPlainFailures();
    expectEverySumHolds();
}

} // namespace
