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

TEST(LongRun, TheWorkAsksOnTheWindowThreadWithTheProgressDialogOutOfTheWay)
{
    // Records where and over what each question was asked.
    struct Watching : ScriptedDialogs
    {
        bool askYesNo(const QString &text, const QString &title) override
        {
            onWindowThread = QThread::currentThread() == qApp->thread();
            progressInFront = progressDialog() != nullptr;
            return ScriptedDialogs::askYesNo(text, title);
        }
        bool onWindowThread = false;
        bool progressInFront = true;
    } dialogs;
    dialogs.queueYes();
    bool shownBefore = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] { shownBefore = shownBefore || progressDialog(); });
    watch.start();
    bool answer = false;
    QString raised;
    const ui::RunOutcome outcome =
        ui::runLong(QStringLiteral("Confirm"), QStringLiteral("Confirming ..."),
                    [&](ui::RunProgress &p) {
                        QThread::msleep(600); // long enough for the dialog to show
                        ui::RunDialogs ask(p, dialogs);
                        answer = ask.askYesNo(QStringLiteral("Go on?"));
                        try {
                            p.onWindowThread([] { throw std::runtime_error("refused"); });
                        } catch (const std::runtime_error &e) {
                            raised = QString::fromLatin1(e.what());
                        }
                    });
    EXPECT_TRUE(outcome.done());
    EXPECT_TRUE(shownBefore);
    EXPECT_TRUE(answer);
    EXPECT_TRUE(dialogs.onWindowThread);
    EXPECT_FALSE(dialogs.progressInFront);
    EXPECT_EQ(raised, QStringLiteral("refused"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Go on?")});
}
