/*
 * Runs one server on one thread and turns its queued bus calls into replies. The engine's thread
 * adds calls with post and asks for the end with finish; run takes the calls out singly and hands
 * them to process, which checks, invokes and answers. m_mutex guards the queue, the finishing
 * flag, the release message and the canceller. It is not held while a member runs, so calls can
 * still be queued or cancelled meanwhile.
 */
#include "engine/ServedObject.h"

#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "engine/Call.h"
#include "engine/Interfaces.h"
#include "engine/Wire.h"
#include "platform/diag/Diag.h"

#include <QDBusError>
#include <QDebug>

namespace quiv::engine {
namespace {

// An error text as it may leave the engine: passwords in connection-string form are masked,
// and so is every secret the object knows.
QString scrubbed(QString text, const QStringList &secrets)
{
    text = ConnectionString::masked(text);
    // An empty secret is skipped because replacing an empty string would insert asterisks between
    // all the characters.
    for (const QString &secret : secrets)
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("****"));
    return text;
}

QDBusMessage dataServerError(const QDBusMessage &call, const DataServerError &e,
                             const QStringList &secrets)
{
    const QString description = scrubbed(e.description(), secrets);
    // The arguments are set whole (an empty message would otherwise shift them): the message
    // for readers of the error, then number, source and description.
    QDBusMessage reply = call.createErrorReply(kDataServerError, QString());
    // An error 5 from source "X" without a description reads "Error 5 (X)"; the fourth argument
    // still carries the empty description.
    const QString message =
        description.isEmpty() ? QStringLiteral("Error %1 (%2)").arg(e.number()).arg(e.source())
                              : description;
    reply.setArguments({message, qint32(e.number()), e.source(), description});
    return reply;
}

} // namespace

QDBusMessage invalidArgs(const QDBusMessage &call, const QString &text)
{
    return call.createErrorReply(QDBusError::InvalidArgs, text);
}

ServedObject::ServedObject(const Interface &iface, Factory make, QDBusConnection bus)
    : m_iface(iface), m_make(std::move(make)), m_bus(std::move(bus))
{}

ServedObject::~ServedObject()
{
    // run() uses the members until it returns, so the thread must end before they are destroyed.
    // After an earlier finish() this call changes nothing, and wait() returns at once if the
    // thread has ended.
    finish();
    wait();
}

void ServedObject::post(const QDBusMessage &call)
{
    QMutexLocker lock(&m_mutex);
    m_calls.enqueue(call);
    m_wake.wakeOne();
}

void ServedObject::finish(const QDBusMessage &release)
{
    QMutexLocker lock(&m_mutex);
    // The first finish() decides which release is answered at the end; a later release is answered
    // at once. The default message is not a method call, so it gets no reply.
    if (m_finishing) {
        if (release.type() == QDBusMessage::MethodCallMessage)
            m_bus.send(release.createReply());
        return;
    }
    m_finishing = true;
    m_release = release;
    m_wake.wakeOne();
}

void ServedObject::cancelRunning()
{
    QMutexLocker lock(&m_mutex);
    // Called with the lock held: run() needs the same lock to clear m_cancel, so it cannot go on
    // to the next call while this one is being cancelled.
    if (m_cancel)
        m_cancel();
}

void ServedObject::run()
{
    std::unique_ptr<Server> server = m_make();
    for (;;) {
        QDBusMessage message;
        {
            QMutexLocker lock(&m_mutex);
            // A loop, since a wait may wake without cause. The thread leaves only when the queue
            // is empty, so calls queued before finish() are still run and answered.
            while (m_calls.isEmpty() && !m_finishing)
                m_wake.wait(&m_mutex);
            if (m_calls.isEmpty())
                break;
            message = m_calls.dequeue();
        }
        // Fetched anew for each call, as the one before may have opened or changed the connection.
        // If that fails, the call still runs but cannot be cancelled.
        std::function<void()> cancel;
        try {
            cancel = server->canceller();
        } catch (const std::exception &e) {
            qWarning().noquote() << "canceller:" << QString::fromUtf8(e.what());
        }
        {
            QMutexLocker lock(&m_mutex);
            m_cancel = std::move(cancel);
        }
        process(*server, message);
        QMutexLocker lock(&m_mutex);
        m_cancel = nullptr;
    }
    // Ending an object never raises; its connections close here.
    try {
        // Destroyed before the release is answered, so that a client that has its reply can count
        // on the connections being closed.
        server.reset();
    } catch (const std::exception &e) {
        qWarning().noquote() << "closing:" << QString::fromUtf8(e.what());
    }
    QMutexLocker lock(&m_mutex);
    if (m_release.type() == QDBusMessage::MethodCallMessage)
        m_bus.send(m_release.createReply());
}

void ServedObject::process(Server &server, const QDBusMessage &message)
{
    const QString member = message.member();
    const auto method = m_iface.methods.constFind(member);
    if ((!message.interface().isEmpty() && message.interface() != m_iface.name)
        || method == m_iface.methods.constEnd()) {
        m_bus.send(message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("%1 has no member %2.").arg(m_iface.name, member)));
        return;
    }
    if (message.signature() != method->in) {
        m_bus.send(invalidArgs(message, QStringLiteral("%1 takes the arguments (%2), not (%3).")
                                            .arg(member, method->in, message.signature())));
        return;
    }
    // The general handler must stay last, because handlers are tried in order and it would take
    // the errors that need a more exact reply.
    try {
        Call call(message);
        const bool known = server.invoke(member, call);
        // These two checks hold the member table against the XML. A mismatch is thrown as a
        // logic_error, which the last handler sends to the client as a Failed error.
        QUIV_ASSERT(known, throw std::logic_error("member without an implementation"));
        QUIV_ASSERT(call.outSignature() == method->out,
                    throw std::logic_error(QStringLiteral("%1 answered (%2) for (%3)")
                                               .arg(member, call.outSignature(), method->out)
                                               .toStdString()));
        // Checked before sending, so that an oversized answer becomes an ordinary error reply. The
        // sizes in the text are rounded up: 1048577 bytes are shown as 2 MiB.
        if (call.outBytes() > kMaxAnswerBytes)
            throw std::runtime_error(
                QStringLiteral("The answer of %1 takes about %2 MiB, more than the bus carries "
                               "in one message (%3 MiB): ask for fewer rows or columns.")
                    .arg(member)
                    .arg((call.outBytes() + (1 << 20) - 1) >> 20)
                    .arg((kMaxAnswerBytes + (1 << 20) - 1) >> 20)
                    .toStdString());
        m_bus.send(message.createReply(call.outs()));
    } catch (const BadArgument &e) {
        m_bus.send(invalidArgs(message, e.message()));
    } catch (const DataServerError &e) {
        m_bus.send(dataServerError(message, e, server.secrets()));
    } catch (const std::exception &e) {
        m_bus.send(message.createErrorReply(
            QDBusError::Failed, scrubbed(QString::fromLocal8Bit(e.what()), server.secrets())));
    }
}

} // namespace quiv::engine
