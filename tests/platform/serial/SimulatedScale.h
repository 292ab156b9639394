#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>

namespace quiv::test {

// A floor scale at the far end of a socat pseudo-terminal pair: each request it receives is
// answered with the next of its answers (each part after its pause), or with silence.
class SimulatedScale
{
public:
    struct Part
    {
        QByteArray bytes;
        int pauseBeforeMs = 0;
    };

    SimulatedScale();
    ~SimulatedScale();
    SimulatedScale(const SimulatedScale &) = delete;
    SimulatedScale &operator=(const SimulatedScale &) = delete;

    bool ready() const { return m_ready; }
    // The device the program opens.
    QString device() const { return m_dir.path() + QStringLiteral("/pc"); }
    // Answers the next request; an empty list is silence.
    void answer(QList<Part> parts);
    void answer(const QByteArray &bytes) { answer(QList<Part>{{bytes, 0}}); }
    // Every request received so far.
    QByteArray requests();

private:
    void serve();

    QTemporaryDir m_dir;
    qint64 m_socat = 0;
    int m_fd = -1;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    QList<QList<Part>> m_answers;
    QByteArray m_requests;
};

} // namespace quiv::test
