/*
 * Plays a scale on one end of a socat pseudo-terminal pair while the tested code opens the other.
 * The constructor brings up the pair and starts a thread in serve(); answer() queues replies and
 * requests() copies what has arrived, both sharing the mutex with that thread.
 */
#include "tests/platform/serial/SimulatedScale.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace quiv::test {

SimulatedScale::SimulatedScale()
{
    const QString scale = m_dir.path() + QStringLiteral("/scale");
    QProcess::startDetached(QStringLiteral("socat"),
                            {QStringLiteral("pty,raw,echo=0,link=") + scale,
                             QStringLiteral("pty,raw,echo=0,link=") + device()},
                            {}, &m_socat);
    // socat makes the two links in its own time, so wait for both, about 100 x 20 ms = 2 s at
    // most. Without them the open below fails and m_ready stays false.
    for (int i = 0; i < 100 && !(QFileInfo::exists(scale) && QFileInfo::exists(device())); ++i)
        QThread::msleep(20);
    m_fd = ::open(scale.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (m_fd < 0)
        return;
    termios t{};
    if (tcgetattr(m_fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(m_fd, TCSANOW, &t);
    }
    m_ready = true;
    m_thread = std::thread([this] { serve(); });
}

SimulatedScale::~SimulatedScale()
{
    // The thread is joined before m_fd is closed, as it polls, reads and writes it. When idle it
    // sees the flag within about 20 ms, the poll timeout.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_socat > 0)
        ::kill(pid_t(m_socat), SIGTERM);
}

void SimulatedScale::answer(QList<Part> parts)
{
    const std::lock_guard lock(m_mutex);
    m_answers.append(std::move(parts));
}

QByteArray SimulatedScale::requests()
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void SimulatedScale::serve()
{
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buffer[64];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        QList<Part> parts;
        {
            const std::lock_guard lock(m_mutex);
            m_requests.append(buffer, n);
            // A request ends with CR; its answer follows once.
            if (!QByteArray(buffer, n).contains('\r') || m_answers.isEmpty())
                continue;
            // Taken under the lock but sent outside it, so the pauses do not hold up answer() or
            // requests().
            parts = m_answers.takeFirst();
        }
        for (const Part &part : parts) {
            QThread::msleep(ulong(part.pauseBeforeMs));
            if (::write(m_fd, part.bytes.constData(), size_t(part.bytes.size())) < 0)
                break;
        }
    }
}

} // namespace quiv::test
