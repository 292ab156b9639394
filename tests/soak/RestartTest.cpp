#include "tests/soak/SoakSite.h"

#include <QProcess>
#include <QThread>

#include <cstdio>

using namespace quiv;
using namespace quiv::test;

namespace {

// The server of the cluster the test runs on, stopped at once and started again by the script
// that made the cluster (restart.sh, which names itself and the cluster's data folder).
class SoakRestart : public soak::Site
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QUIV_RESTART_SCRIPT"))
            GTEST_SKIP() << "runs through tests/soak/restart.sh, on a durable cluster of its own";
        soak::Site::SetUp();
    }

    // The server stopped as a crash stops it (no checkpoint, every session cut), then started
    // again through its recovery; false when either step failed.
    bool restartAbruptly()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(qEnvironmentVariable("QUIV_RESTART_SCRIPT"),
                {QStringLiteral("--restart"), qEnvironmentVariable("QUIV_RESTART_DATA")});
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit
               && p.exitCode() == 0;
    }

    QString setting(const char *name)
    {
        return dataValue(QStringLiteral("SELECT current_setting($1)"), {QString::fromLatin1(name)})
            .toString();
    }
};

// Eight clerks adjust stock, take checks and work orders while the server is stopped abruptly
// and started again a third of the way in. Every adjustment and check the server confirmed to a
// clerk is on file afterwards, as it was confirmed, and every stored sum equals its rows.
TEST_F(SoakRestart, EveryConfirmedWriteOutlivesAnAbruptRestart)
{
    // What a confirmed commit outlives is the cluster's to say: this one writes it to disk.
    ASSERT_EQ(setting("fsync"), QStringLiteral("on"));
    ASSERT_EQ(setting("synchronous_commit"), QStringLiteral("on"));
    constexpr int kSeconds = 30;
    Clerks clerks = startClerks(8, kSeconds);
    QThread::msleep(kSeconds * 1000 / 3);
    ASSERT_TRUE(restartAbruptly());
    // Rows numbered past these were written once the server was back.
    const qint64 beforeStart =
        dataValue(QStringLiteral("SELECT COALESCE(max(LogAdjustID), 0) FROM tblLogAdjust"))
            .toLong();
    ASSERT_TRUE(clerks.collect(kSeconds, -1));
    std::printf("restart: %d operations, %d failed, %lld confirmed adjustments and checks\n",
                clerks.ops, clerks.failed, static_cast<long long>(clerks.kept.size()));
    // What the clerks were told while the server was away, each text once.
    QStringList told;
    for (const QString &f : clerks.failures)
        if (const QString text = f.section(QLatin1Char(' '), 2); !told.contains(text))
            told << text;
    for (const QString &t : told.mid(0, 10))
        std::printf("  %s\n", t.toUtf8().constData());

    qint64 adjustments = 0, checks = 0;
    for (const QString &kept : clerks.kept) {
        const QStringList part = kept.split(QLatin1Char(' '));
        if (part.value(0) == QLatin1String("adjustment")) {
            ++adjustments;
            const QString comment = kept.section(QLatin1Char(' '), 1);
            EXPECT_GE(dataValue(QStringLiteral("SELECT count(*) FROM tblLogAdjust WHERE "
                                               "Comments = $1"),
                                {comment})
                          .toLong(),
                      1)
                << "a confirmed adjustment is gone: " << comment.toStdString();
        } else if (part.value(0) == QLatin1String("check")) {
            ++checks;
            // Its rows hold what the clerk distributed, in ten-thousandths.
            EXPECT_EQ(dataValue(QStringLiteral("SELECT COALESCE(round(SUM(Amount) * 10000), "
                                               "-1)::bigint FROM tblOrderPayments WHERE CheckNo "
                                               "= $1"),
                                {part.value(1)})
                          .toLong(),
                      part.value(2).toLong())
                << "a confirmed check is gone or changed: " << kept.toStdString();
        } else {
            ADD_FAILURE() << "a confirmation of no known kind: " << kept.toStdString();
        }
    }
    EXPECT_GT(adjustments, 0);
    EXPECT_GT(checks, 0);
    EXPECT_GT(dataValue(QStringLiteral("SELECT count(*) FROM tblLogAdjust WHERE LogAdjustID > $1 "
                                       "AND Comments LIKE 'Soak %'"),
                        {beforeStart})
                  .toLong(),
              0)
        << "the clerks did not work on once the server was back";
    EXPECT_GT(clerks.ops, 8 * kSeconds / 10) << "the clerks hardly worked";
    clerks.expectPlainFailures();
    expectEverySumHolds();
}

} // namespace
