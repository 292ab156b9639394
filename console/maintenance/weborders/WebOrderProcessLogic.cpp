#include "console/maintenance/weborders/WebOrderProcessLogic.h"

#include "console/maintenance/weborders/OutboundFile.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/UnattendedDialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QThread>

namespace quiv::console::weborders {
WebOrderProcessLogic::WebOrderProcessLogic(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_unattended(std::make_unique<UnattendedDialogs>())
{
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(250);
    connect(&Timer1, &QTimer::timeout, this, &WebOrderProcessLogic::Timer1_Timer);
}

WebOrderProcessLogic::~WebOrderProcessLogic()
{
    if (m_thread)
        m_thread->wait();
}

QDateTime WebOrderProcessLogic::now() const
{
    return m_s.now ? m_s.now() : QDateTime::currentDateTime();
}

QString WebOrderProcessLogic::timeText(qint64 seconds)
{
    seconds = qMax<qint64>(seconds, 0);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool WebOrderProcessLogic::Form_Load()
{
    Timer1.stop();
    QString refusal;
    try {
        const ExchangeSettings settings = readExchangeSettings(m_s.data->connection());
        m_cycleLength = settings.cycleTime.isNull() ? 20 : settings.cycleTime.toLong();
        if (!m_lock.lock(exchangeFolder(settings.folder.toString()), m_s.userName, refusal)) {
            m_s.dialogs->inform(refusal, {}, Dialogs::Icon::Warning);
            return false;
        }
    } catch (...) {
        m_s.dialogs->inform(failureText(std::current_exception()), {}, Dialogs::Icon::Warning);
        return false;
    }
    m_countdown = timeText(m_cycleLength);
    m_status = kOpened;
    m_caption = kProcess;
    m_buttonEnabled = true;
    m_state = State::Idle;
    emit changed();
    return true;
}

void WebOrderProcessLogic::SetLabel(qint64 cycleLength, qint64 elapsed)
{
    m_countdown = timeText(cycleLength - elapsed);
    emit changed();
}

void WebOrderProcessLogic::setStatus(const QString &status)
{
    m_status = status;
    emit changed();
}

void WebOrderProcessLogic::cmdAction_Click()
{
    if (!m_buttonEnabled || m_state == State::Closed)
        return;
    if (m_caption == kStop) {
        Timer1.stop();
        m_state = State::Closed;
        emit closeRequested();
        return;
    }
    RunCycle();
}

void WebOrderProcessLogic::Timer1_Timer()
{
    if (m_state != State::Sleeping)
        return;
    // Both readings to the second, as the clock shows them.
    const qint64 elapsed = now().toSecsSinceEpoch() - m_sleepStart.toSecsSinceEpoch();
    if (elapsed > m_cycleLength)
        RunCycle();
    else
        SetLabel(m_cycleLength, elapsed);
}

void WebOrderProcessLogic::RunCycle()
{
    if (m_state == State::Running || m_state == State::Closed)
        return;
    Timer1.stop();
    m_buttonEnabled = false;
    m_state = State::Running;
    m_failure = nullptr;
    m_run = {};
    setStatus(kCreating);
    m_thread.reset(QThread::create([this] { runSteps(); }));
    connect(m_thread.get(), &QThread::finished, this, &WebOrderProcessLogic::cycleFinished,
            Qt::QueuedConnection);
    m_thread->start();
}

void WebOrderProcessLogic::runSteps()
{
    try {
        if (!m_worker)
            m_worker = m_s.data->openWorker(*m_unattended);
        // The folder is read afresh by every cycle; a new one must be this window's alone.
        const ExchangeSettings settings = readExchangeSettings(m_worker->connection());
        const QString folder = exchangeFolder(settings.folder.toString());
        QString refusal;
        if (!m_lock.lock(folder, m_s.userName, refusal))
            throw ExchangeError(refusal);
        m_outbound = CreateOutboundFile(*m_worker, settings);
        QMetaObject::invokeMethod(
            this, [this] { setStatus(kProcessing); }, Qt::QueuedConnection);
        m_run = ProcessOrderFiles(*m_worker, folder, now().date());
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void WebOrderProcessLogic::cycleFinished()
{
    m_thread->wait();
    m_thread.reset();
    m_buttonEnabled = true;
    if (m_failure) {
        // The window stays, ready to be started again or closed.
        m_state = State::Idle;
        m_caption = kProcess;
        m_status = kOpened;
        emit changed();
        const QString text = failureText(m_failure);
        ui::journal(QStringLiteral("web order cycle failed: ") + text);
        m_s.dialogs->inform(text, {}, Dialogs::Icon::Warning);
        emit cycleEnded();
        return;
    }
    if (!m_run.done) {
        m_state = State::Idle;
        emit changed();
        m_s.dialogs->inform(m_run.refusal.text, {}, m_run.refusal.icon);
        m_state = State::Closed;
        emit cycleEnded();
        emit closeRequested();
        return;
    }
    m_state = State::Sleeping;
    m_status = kSleeping;
    m_sleepStart = now();
    m_caption = kStop;
    Timer1.start();
    emit changed();
    emit cycleEnded();
}

} // namespace quiv::console::weborders
