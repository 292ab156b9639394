/*
 * Runs work on a second thread while the calling thread turns an event loop until the work ends.
 * Both sides share one RunProgress behind its mutex: the worker writes steps and label, a timer on
 * the calling thread copies them to the dialog, and Cancel sets a flag for the work to read.
 * Questions of the work travel to the calling thread as blocking calls. An exception is kept and
 * becomes the outcome after the thread has ended.
 */
#include "platform/ui/LongRun.h"

#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <limits>
#include <memory>

namespace quiv::ui {
namespace {

// A run that ends within this shows no dialog at all.
constexpr int kShowAfterMs = 400;
constexpr int kRefreshMs = 100;

} // namespace

void RunProgress::setMaximum(qint64 steps)
{
    const std::lock_guard lock(m_mutex);
    // A negative count becomes 0, the busy bar.
    m_state.maximum = qMax<qint64>(steps, 0);
}

void RunProgress::setValue(qint64 step)
{
    const std::lock_guard lock(m_mutex);
    m_state.value = step;
}

void RunProgress::setLabel(const QString &text)
{
    const std::lock_guard lock(m_mutex);
    m_state.label = text;
}

bool RunProgress::cancelled() const
{
    const std::lock_guard lock(m_mutex);
    return m_state.cancelled;
}

void RunProgress::checkpoint() const
{
    if (cancelled())
        throw RunCancelled();
}

void RunProgress::setCanceller(std::function<void()> canceller)
{
    const std::lock_guard lock(m_mutex);
    m_canceller = std::move(canceller);
}

void RunProgress::cancel()
{
    // The canceller is copied under the lock and called after it is released, so it may use this
    // object without locking the mutex twice. The flag test makes a second cancel return before
    // the call.
    std::function<void()> canceller;
    {
        const std::lock_guard lock(m_mutex);
        if (m_state.cancelled)
            return;
        m_state.cancelled = true;
        canceller = m_canceller;
    }
    if (canceller)
        canceller();
}

RunProgress::State RunProgress::state() const
{
    const std::lock_guard lock(m_mutex);
    return m_state;
}

void RunProgress::onWindowThread(const std::function<void()> &call)
{
    // The lock must not be held during the call: a question can stay open for long, and the
    // dialog's refresh takes the same mutex through state().
    std::function<void(const std::function<void()> &)> windowCall;
    {
        const std::lock_guard lock(m_mutex);
        windowCall = m_windowCall;
    }
    if (windowCall)
        windowCall(call);
    else
        call();
}

RunOutcome runLong(const QString &title, const QString &label,
                   const std::function<void(RunProgress &)> &work)
{
    RunProgress progress;
    progress.setLabel(label);
    // Written by the worker without a lock; it is read only after thread->wait() has returned.
    std::exception_ptr failure;
    const auto body = [&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    };

    // Without an application object the work runs on the caller's thread, and onWindowThread calls
    // straight through because m_windowCall is not set.
    if (!QCoreApplication::instance()) {
        body(); // no event loop to keep alive
    } else {
        std::atomic<bool> finished{false};
        QEventLoop loop;
        std::unique_ptr<QThread> thread(QThread::create(body));
        // Wakes this thread's event loop when the work ends.
        QObject::connect(
            thread.get(), &QThread::finished, &loop, [&finished] { finished = true; },
            Qt::QueuedConnection);

        std::unique_ptr<QProgressDialog> dialog;
        // Calls of the work that wait on this thread (RunProgress::onWindowThread); while one
        // runs the dialog stays out of the way of the question it shows.
        QObject windowThread;
        int paused = 0;
        progress.m_windowCall = [&](const std::function<void()> &call) {
            // A blocking queued call from the window's own thread would wait for itself forever,
            // so it is made directly.
            if (QThread::currentThread() == windowThread.thread()) {
                call();
                return;
            }
            // An exception must not pass through Qt's event delivery. It is caught on the window's
            // thread, carried over and raised again in the worker, which is blocked until then.
            std::exception_ptr raised;
            QMetaObject::invokeMethod(
                &windowThread,
                [&] {
                    // The refresh shows the dialog again once the call is answered.
                    ++paused;
                    if (dialog)
                        dialog->hide();
                    try {
                        call();
                    } catch (...) {
                        raised = std::current_exception();
                    }
                    --paused;
                },
                Qt::BlockingQueuedConnection);
            if (raised)
                std::rethrow_exception(raised);
        };
        // Widgets need a QApplication. Under a plain QCoreApplication the loop runs the same way
        // without a dialog.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            dialog = std::make_unique<QProgressDialog>(label, QStringLiteral("Cancel"), 0, 0,
                                                       QApplication::activeWindow());
            dialog->setObjectName(QStringLiteral("frmProgress"));
            dialog->setWindowTitle(title);
            dialog->setWindowModality(Qt::ApplicationModal);
            // Otherwise the dialog would reset and hide itself on reaching its maximum, though the
            // work may still be running.
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            // It shows when this function says so, not by its own estimate.
            dialog->setMinimumDuration(std::numeric_limits<int>::max());
            QObject::connect(dialog.get(), &QProgressDialog::canceled, &loop, [&progress] {
                showHourglass(); // until the work has rolled back
                progress.cancel();
            });
        }

        QElapsedTimer clock;
        clock.start();
        QTimer refresh;
        refresh.setInterval(kRefreshMs);
        QObject::connect(&refresh, &QTimer::timeout, &loop, [&] {
            // The dialog hides itself when cancelled; without this return the next tick would show
            // it again while the work rolls back.
            if (!dialog || progress.cancelled())
                return;
            const RunProgress::State s = progress.state();
            if (dialog->maximum() != s.maximum)
                dialog->setMaximum(int(qMin<qint64>(s.maximum, std::numeric_limits<int>::max())));
            // The value is capped at the maximum: step 120 of 100 shows as 100. With a maximum of
            // 0 no value is set, which keeps the bar busy.
            if (s.maximum > 0)
                dialog->setValue(int(qMin(s.value, s.maximum)));
            if (dialog->labelText() != s.label)
                dialog->setLabelText(s.label);
            // Tested at each tick, so work that ends after 350 ms shows nothing, while longer work
            // gets its dialog at the first tick from 400 ms on.
            if (!dialog->isVisible() && paused == 0 && clock.elapsed() >= kShowAfterMs)
                dialog->show();
        });
        refresh.start();
        thread->start();
        while (!finished) {
            QEventLoop::ProcessEventsFlags flags = QEventLoop::WaitForMoreEvents;
            // Until the modal dialog stands in front, clicks and keys wait: a second command
            // must not start under this one.
            if (!dialog || !dialog->isVisible())
                flags |= QEventLoop::ExcludeUserInputEvents;
            // Sleeps until something happens; the refresh timer wakes it regularly. Excluded input
            // is held back, not lost, and is held back again once a cancel has hidden the dialog.
            loop.processEvents(flags);
        }
        // The finished signal comes shortly before the thread really ends; the wait makes it safe
        // to read failure and destroy the thread.
        thread->wait();
        refresh.stop();
        // The function refers to locals of this block, so it must not outlive them.
        progress.m_windowCall = nullptr;
        if (dialog) {
            dialog->hide();
            if (progress.cancelled())
                restorePointer();
        }
    }

    RunOutcome outcome;
    // The exception decides, not the flag: work that completes in spite of a late cancel is Done.
    if (failure) {
        outcome.status =
            progress.cancelled() ? RunOutcome::Status::Cancelled : RunOutcome::Status::Failed;
        outcome.failure = failure;
    }
    return outcome;
}

RunOutcome runLongAndReport(Dialogs &dialogs, const QString &title, const QString &label,
                            const std::function<void(RunProgress &)> &work, const RunReport &report)
{
    const RunOutcome outcome = runLong(title, label, work);
    switch (outcome.status) {
    case RunOutcome::Status::Done:
        if (!report.doneText.isEmpty())
            dialogs.inform(report.doneText, {}, report.doneIcon);
        break;
    case RunOutcome::Status::Cancelled:
        // This wording relies on the work undoing its changes as the exception unwinds; nothing
        // here checks that.
        dialogs.inform(QStringLiteral("%1 was cancelled. Nothing was changed.").arg(title), {},
                       Dialogs::Icon::Information);
        break;
    case RunOutcome::Status::Failed:
        dialogs.inform(report.describe ? report.describe(outcome.failure)
                                       : describeFailure(outcome.failure),
                       {}, report.failureIcon);
        break;
    }
    return outcome;
}

bool RunDialogs::askYesNo(const QString &text, const QString &title)
{
    bool answer = false;
    // Capturing the local by reference works because onWindowThread returns only after the call
    // has ended; the other questions below rely on this too.
    m_progress.onWindowThread([&] { answer = m_target.askYesNo(text, title); });
    return answer;
}

bool RunDialogs::askYesNoDefaultNo(const QString &text, const QString &title)
{
    bool answer = false;
    m_progress.onWindowThread([&] { answer = m_target.askYesNoDefaultNo(text, title); });
    return answer;
}

Dialogs::Answer RunDialogs::askYesNoCancel(const QString &text, const QString &title)
{
    Answer answer = Answer::Cancel;
    m_progress.onWindowThread([&] { answer = m_target.askYesNoCancel(text, title); });
    return answer;
}

void RunDialogs::inform(const QString &text, const QString &title, Icon icon)
{
    m_progress.onWindowThread([&] { m_target.inform(text, title, icon); });
}

QString RunDialogs::input(const QString &prompt, const QString &title,
                          const QString &defaultValue)
{
    QString answer;
    m_progress.onWindowThread([&] { answer = m_target.input(prompt, title, defaultValue); });
    return answer;
}

QString RunDialogs::saveFileName(const QString &proposed, const QString &title,
                                 const QString &filter, QString *chosenFilter)
{
    // chosenFilter is written on the window's thread while the worker waits, so it may point to a
    // local of the work.
    QString answer;
    m_progress.onWindowThread(
        [&] { answer = m_target.saveFileName(proposed, title, filter, chosenFilter); });
    return answer;
}

} // namespace quiv::ui
