#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QQueue>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <memory>

namespace quiv::engine {

class Call;
struct Interface;

// One instance of a served class, behind its interface.
class Server
{
public:
    virtual ~Server() = default;
    // Runs a member of the interface; false when the class has none of that name.
    virtual bool invoke(const QString &member, Call &call) = 0;
    // Stops the statement a member is running, from another thread; empty when there is none
    // to stop. Asked for before each call.
    virtual std::function<void()> canceller() { return {}; }
    // Secrets that must not reach an error message (the passwords the object connects with).
    virtual QStringList secrets() const { return {}; }
};

// A served object: its own thread, on which the Server is made, runs one call at a time in
// the order they came, and ends. Nothing is shared with other objects.
class ServedObject : public QThread
{
public:
    using Factory = std::function<std::unique_ptr<Server>()>;

    ServedObject(const Interface &iface, Factory make, QDBusConnection bus);
    ~ServedObject() override;

    // Queues a call; its reply (or error) is sent from the object's thread.
    void post(const QDBusMessage &call);
    // Ends the object once the calls queued before are done; `release`, when given, is
    // answered after the object has closed its connections.
    void finish(const QDBusMessage &release = {});
    // Stops a statement that is running now (its client has gone).
    void cancelRunning();

protected:
    void run() override;

private:
    void process(Server &server, const QDBusMessage &message);

    const Interface &m_iface;
    Factory m_make;
    QDBusConnection m_bus;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QQueue<QDBusMessage> m_calls;
    bool m_finishing = false;
    QDBusMessage m_release;
    std::function<void()> m_cancel;
};

// The errors the engine answers with.
inline const QString kDataServerError = QStringLiteral("org.quiv.Engine.DataServerError");
QDBusMessage invalidArgs(const QDBusMessage &call, const QString &text);

} // namespace quiv::engine
