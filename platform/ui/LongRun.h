#pragma once

#include "platform/dialogs/Dialogs.h"

#include <QString>

#include <exception>
#include <functional>
#include <mutex>

namespace quiv::ui {

// Raised by RunProgress::checkpoint once the user has cancelled: the work's transaction rolls
// back as it unwinds.
class RunCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

struct RunOutcome;

// The worker's side of a long run: how far it has come and whether the user cancelled. Every
// member may be called from any thread.
class RunProgress
{
public:
    // Steps of the whole run; 0 (the start) shows a busy bar without steps.
    void setMaximum(qint64 steps);
    void setValue(qint64 step);
    void setLabel(const QString &text);

    bool cancelled() const;
    // Raises RunCancelled once the user has cancelled.
    void checkpoint() const;
    // How to stop what the work is doing right now (a running statement): called once, on the
    // window's thread, when the user cancels. Set it again when that changes.
    void setCanceller(std::function<void()> canceller);
    // Cancels the run (as the dialog's Cancel button does).
    void cancel();
    // Runs `call` on the window's thread and waits for it: a question or notice of the work.
    // The progress dialog steps aside meanwhile. Outside a run's worker it runs here. An
    // exception of `call` comes back to the caller.
    void onWindowThread(const std::function<void()> &call);

    struct State
    {
        qint64 maximum = 0;
        qint64 value = 0;
        QString label;
        bool cancelled = false;
    };
    State state() const;

private:
    friend RunOutcome runLong(const QString &, const QString &,
                              const std::function<void(RunProgress &)> &);

    mutable std::mutex m_mutex;
    State m_state;
    std::function<void()> m_canceller;
    // Set by runLong: how a call reaches the window's thread.
    std::function<void(const std::function<void()> &)> m_windowCall;
};

struct RunOutcome
{
    enum class Status { Done, Cancelled, Failed };
    Status status = Status::Done;
    std::exception_ptr failure; // Failed: what the work raised

    bool done() const { return status == Status::Done; }
};

// A run over many rows (a recompute, a purge, a batch action, an import): `work` runs on a
// thread of its own, with its own database connection, while the window stays alive. A progress
// dialog with a Cancel button shows once the run takes longer than a moment; Cancel stops the
// running statement (see RunProgress::setCanceller) and the work's transaction rolls back. The
// call returns when the work has ended; nothing is reported yet. An exception the work raises
// after a cancel counts as the cancel.
RunOutcome runLong(const QString &title, const QString &label,
                   const std::function<void(RunProgress &)> &work);

// The result of a run reported once, through Dialogs: `doneText` after success (nothing when
// empty), "<title> was cancelled. Nothing was changed." after a cancel, the failure (as
// `describe` words it) after a failure.
struct RunReport
{
    QString doneText;
    Dialogs::Icon doneIcon = Dialogs::Icon::None;
    std::function<QString(std::exception_ptr)> describe; // default: describeFailure
    Dialogs::Icon failureIcon = Dialogs::Icon::Warning;
};
RunOutcome runLongAndReport(Dialogs &dialogs, const QString &title, const QString &label,
                            const std::function<void(RunProgress &)> &work,
                            const RunReport &report);

// The questions and notices of a run's work, asked on the window's thread through `target` while
// the worker waits for the answer (RunProgress::onWindowThread). The work asks only outside its
// transactions: the user may take a while.
class RunDialogs final : public Dialogs
{
public:
    RunDialogs(RunProgress &progress, Dialogs &target) : m_progress(progress), m_target(target) {}

    bool askYesNo(const QString &text, const QString &title = {}) override;
    bool askYesNoDefaultNo(const QString &text, const QString &title = {}) override;
    Answer askYesNoCancel(const QString &text, const QString &title = {}) override;
    void inform(const QString &text, const QString &title = {}, Icon icon = Icon::Warning) override;
    QString input(const QString &prompt, const QString &title = {},
                  const QString &defaultValue = {}) override;
    QString saveFileName(const QString &proposed, const QString &title = {},
                         const QString &filter = {}, QString *chosenFilter = nullptr) override;

private:
    RunProgress &m_progress;
    Dialogs &m_target;
};

} // namespace quiv::ui
