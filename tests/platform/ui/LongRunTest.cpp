#include "platform/ui/LongRun.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quiv;

namespace {

QProgressDialog *progressDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmProgress") && w->isVisible())
            return qobject_cast<QProgressDialog *>(w);
    return nullptr;
}

ui::RunReport doneText(const QString &text)
{
    ui::RunReport report;
    report.doneText = text;
    return report;
}

} // namespace

TEST(LongRun, TheWindowStaysAliveAndShowsHowFarTheRunHasCome)
{
    ScriptedDialogs dialogs;
    int ticks = 0;
    int lastShown = -1;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks; // the window's thread keeps handling its events
        if (QProgressDialog *d = progressDialog())
            lastShown = d->value();
    });
    watch.start();
    Qt::HANDLE worker = nullptr;
    const ui::RunOutcome outcome = ui::runLongAndReport(
        dialogs, QStringLiteral("Recompute"), QStringLiteral("Recomputing ..."),
        [&](ui::RunProgress &p) {
            worker = QThread::currentThreadId();
            p.setMaximum(10);
            for (int i = 1; i <= 10; ++i) {
                QThread::msleep(80);
                p.setValue(i);
                p.checkpoint();
            }
        },
        doneText(QStringLiteral("Recompute complete!")));
    EXPECT_TRUE(outcome.done());
    EXPECT_NE(worker, QThread::currentThreadId());
    EXPECT_GE(ticks, 10);
    EXPECT_GT(lastShown, 0); // the dialog showed, with the steps done
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Recompute complete!")});
}

TEST(LongRun, CancelStopsWhatTheWorkIsWaitingForAndIsReportedOnce)
{
    ScriptedDialogs dialogs;
    QSemaphore statement; // stands in for a long statement
    int stops = 0;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (QProgressDialog *d = progressDialog())
            if (auto *cancel = d->findChild<QPushButton *>())
                cancel->click();
    });
    user.start();
    const ui::RunOutcome outcome = ui::runLongAndReport(
        dialogs, QStringLiteral("Purge"), QStringLiteral("Purging ..."),
        [&](ui::RunProgress &p) {
            p.setCanceller([&] {
                ++stops;
                statement.release();
            });
            statement.acquire();
            p.checkpoint();
            ADD_FAILURE() << "the work went on after the cancel";
        },
        doneText(QStringLiteral("Purge complete!")));
    EXPECT_EQ(outcome.status, ui::RunOutcome::Status::Cancelled);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Purge was cancelled. Nothing was changed.")});
}

TEST(LongRun, AFailureComesBackOnceAndAQuickRunShowsNoDialog)
{
    ScriptedDialogs dialogs;
    bool shown = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] { shown = shown || progressDialog(); });
    watch.start();
    const ui::RunOutcome outcome = ui::runLongAndReport(
        dialogs, QStringLiteral("Import"), QStringLiteral("Importing ..."),
        [](ui::RunProgress &) { throw std::runtime_error("file damaged"); },
        doneText(QStringLiteral("Import complete!")));
    EXPECT_EQ(outcome.status, ui::RunOutcome::Status::Failed);
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("file damaged")});
}
