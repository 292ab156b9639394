#pragma once

#include "console/maintenance/weborders/ExchangeFolder.h"
#include "console/maintenance/weborders/OrderFileImport.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>

class QThread;

namespace quiv {
class clsDataServer;
class Dialogs;
class UnattendedDialogs;
} // namespace quiv

namespace quiv::console::weborders {

// The timed exchange with the on-line ordering portal behind frmWEBOrderProcess: each cycle
// writes the outbound data file and then imports the order files, on a worker with a connection
// of its own while the window stays alive; between cycles it sleeps OOLCycleTime seconds (20
// without one, read when the window opens) and counts them down. It goes on until the user
// stops it or an order file is refused. One window per exchange folder, on any workstation.
class WebOrderProcessLogic : public QObject
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("Orvindale WEB Order Processing");
    static inline const QString kProcess = QStringLiteral("Process");
    static inline const QString kStop = QStringLiteral("STOP");
    static inline const QString kOpened = QStringLiteral("Processing Order");
    static inline const QString kCreating = QStringLiteral("Creating Outbound File");
    static inline const QString kProcessing = QStringLiteral("Processing Orders");
    static inline const QString kSleeping = QStringLiteral("Sleeping ....zzzz");

    enum class State { Idle, Running, Sleeping, Closed };
    // The window's labels (Label1): the countdown's caption, the countdown, the status.
    enum Label : int { kCountdownCaption = 0, kCountdown = 1, kStatus = 2 };

    struct Services
    {
        clsDataServer *data = nullptr; // the program's; cycles run on a worker of their own
        Dialogs *dialogs = nullptr;
        QString userName;
        std::function<QDateTime()> now; // the countdown's clock; empty: the system's
    };

    explicit WebOrderProcessLogic(Services services, QObject *parent = nullptr);
    ~WebOrderProcessLogic() override;

    // Opening: the cycle length from the settings row and the lock of the exchange folder. False,
    // after its message, when the window must not open.
    bool Form_Load();

    // Seconds as minutes (at least two digits) ":" seconds: 20 "00:20", 6000 "100:00".
    static QString timeText(qint64 seconds);

    State state() const { return m_state; }
    const QString &status() const { return m_status; }       // Label1(kStatus)
    const QString &countdown() const { return m_countdown; } // Label1(kCountdown)
    const QString &buttonCaption() const { return m_caption; }
    bool buttonEnabled() const { return m_buttonEnabled; }
    qint64 cycleLength() const { return m_cycleLength; }
    QTimer &timer() { return Timer1; }
    // What the latest cycle did (imports) and where its outbound file went.
    const OrderRun &lastRun() const { return m_run; }
    const QString &outboundPath() const { return m_outbound; }

    void cmdAction_Click();
    void Timer1_Timer();
    // One cycle, started now; its end comes through cycleEnded().
    void RunCycle();
    void SetLabel(qint64 cycleLength, qint64 elapsed);
    // Closing is refused while a cycle runs, so none is cut off.
    bool canClose() const { return m_state != State::Running; }

signals:
    void changed();
    void closeRequested();
    void cycleEnded();

private:
    void runSteps(); // on the worker
    void cycleFinished();
    void setStatus(const QString &status);
    QDateTime now() const;

    Services m_s;
    QTimer Timer1;
    State m_state = State::Idle;
    QString m_status = kOpened;
    QString m_countdown;
    QString m_caption = kProcess;
    bool m_buttonEnabled = true;
    qint64 m_cycleLength = 20;
    QDateTime m_sleepStart;

    // The worker's side; touched by the UI thread only while no cycle runs.
    std::unique_ptr<UnattendedDialogs> m_unattended;
    std::unique_ptr<clsDataServer> m_worker;
    FolderLock m_lock;
    std::unique_ptr<QThread> m_thread;
    OrderRun m_run;
    QString m_outbound;
    std::exception_ptr m_failure;
};

} // namespace quiv::console::weborders
