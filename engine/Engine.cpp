/*
 * Routes incoming D-Bus calls through a table that maps an object path to its owner, class name
 * and worker thread. handleMessage sends calls on the root path to the factory and queues the
 * others on the thread of the object they name, so a slow statement does not hold up the main
 * thread. create adds an entry; end takes it out, reached either from a release or from the owner
 * leaving the bus. The table has no lock, so what reads or changes it must stay on the engine's
 * own thread.
 */
#include "engine/Engine.h"

#include "engine/Interfaces.h"
#include "engine/ServedObject.h"
#include "engine/ServerObjects.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QSet>

namespace quiv::engine {
namespace {

// Pairs the class name a client sends, without the leading underscore of the interface name, with
// the function that builds its server. ServedObject calls that function later, on its own thread.
struct ServedClass
{
    const char *name;
    std::unique_ptr<Server> (*make)();
};

// The classes an outside program may create; clsRIVariServer is not one of them.
const ServedClass kClasses[] = {
    {"clsDataServer", &makeDataServer},
    {"clsReportServer", &makeReportServer},
    {"clsSYSServer", &makeSysServer},
};

// The match is case-sensitive. The result points into the static table, so it stays valid; null
// means the class is not served.
const ServedClass *servedClass(const QString &name)
{
    for (const ServedClass &c : kClasses)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Interface names carry an underscore before the class: "clsSYSServer" becomes the suffix
// "_clsSYSServer", which loads "org.quiv.Engine._clsSYSServer".
const Interface &interfaceOf(const QString &className)
{
    return servedInterface(QLatin1Char('_') + className);
}

// Interfaces that QtDBus answers itself.
bool isStandard(const QString &interface)
{
    return interface == QLatin1String("org.freedesktop.DBus.Introspectable")
           || interface == QLatin1String("org.freedesktop.DBus.Peer")
           || interface == QLatin1String("org.freedesktop.DBus.Properties");
}

} // namespace

Engine::Engine(QDBusConnection bus) : m_bus(std::move(bus))
{
    // The watcher starts out with no names; create adds a client with its first object. It is also
    // the context of the connection below, so the lambda that holds `this` is disconnected when
    // the engine's members go.
    m_clients.setConnection(m_bus);
    m_clients.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&m_clients, &QDBusServiceWatcher::serviceUnregistered, &m_clients,
                     [this](const QString &client) { clientLeft(client); });
}

Engine::~Engine()
{
    // Every object ends with the engine, its running statement stopped.
    for (const Entry &e : std::as_const(m_objects)) {
        // Every object is told to stop before any is waited for, so they wind down side by side
        // and not one after another. Calls already queued behind the cancelled one still run
        // first.
        e.object->cancelRunning();
        e.object->finish();
    }
    for (const Entry &e : std::as_const(m_objects)) {
        // The thread must have ended before the delete, as run() uses the object's members until
        // its last line.
        e.object->wait();
        delete e.object;
    }
}

bool Engine::start(QString &error)
{
    // SubPath lets this one object answer for the root and every path below it, so served objects
    // need no registration of their own. The tree goes up before the name is taken, so a call that
    // arrives as soon as the name appears finds it.
    if (!m_bus.registerVirtualObject(kRootPath, this, QDBusConnection::SubPath)) {
        error =
            QStringLiteral("The path %1 is taken: %2").arg(kRootPath, m_bus.lastError().message());
        return false;
    }
    if (!m_bus.registerService(kServiceName)) {
        error = QStringLiteral("The name %1 is taken (another quivengine runs): %2")
                    .arg(kServiceName, m_bus.lastError().message());
        return false;
    }
    return true;
}

// Answers three kinds of path: the root gives the factory and one folder per class in use, an
// object gives its interface, and the rest are treated as folders. A path with nothing below it
// gives an empty string.
QString Engine::introspect(const QString &path) const
{
    if (path == kRootPath) {
        QString xml = servedInterface(QStringLiteral("Factory")).xml;
        // A set, because many objects may share a class: two of clsDataServer must give one node.
        QSet<QString> classes;
        for (const Entry &e : m_objects)
            classes.insert(e.className);
        for (const QString &c : std::as_const(classes))
            xml += QStringLiteral("<node name=\"%1\"/>").arg(c);
        return xml;
    }
    if (const auto it = m_objects.constFind(path); it != m_objects.constEnd())
        return interfaceOf(it->className).xml;
    // A class's folder lists its objects.
    QString xml;
    // The slash keeps a name that merely begins the same from matching. For the folder
    // /org/quiv/Engine/clsSYSServer, the key /org/quiv/Engine/clsSYSServer/3 is listed as "3".
    const QString prefix = path + QLatin1Char('/');
    for (auto it = m_objects.constBegin(); it != m_objects.constEnd(); ++it)
        if (it.key().startsWith(prefix))
            xml += QStringLiteral("<node name=\"%1\"/>").arg(it.key().mid(prefix.size()));
    return xml;
}

bool Engine::handleMessage(const QDBusMessage &message, const QDBusConnection &)
{
    // False hands the message back to QtDBus, which answers the standard interfaces and calls
    // introspect() for its own reply. From here on the result is true even for errors, since a
    // reply is sent or will come from the object's thread.
    if (message.type() != QDBusMessage::MethodCallMessage || isStandard(message.interface()))
        return false;
    if (message.path() == kRootPath) {
        factoryCall(message);
        return true;
    }
    const auto it = m_objects.constFind(message.path());
    if (it == m_objects.constEnd()) {
        reply(message.createErrorReply(
            QDBusError::UnknownObject,
            QStringLiteral("There is no object %1 (released, or never created).")
                .arg(message.path())));
        return true;
    }
    // On an incoming message service() is the sender's unique bus name, the same value that create
    // stored as owner.
    if (message.service() != it->owner) {
        reply(message.createErrorReply(
            QDBusError::AccessDenied,
            QStringLiteral("%1 belongs to the program that created it.").arg(message.path())));
        return true;
    }
    it->object->post(message);
    return true;
}

void Engine::factoryCall(const QDBusMessage &message)
{
    const Interface &factory = servedInterface(QStringLiteral("Factory"));
    const auto method = factory.methods.constFind(message.member());
    // D-Bus lets a caller leave the interface out, so an empty one is accepted and the member name
    // alone decides.
    if ((!message.interface().isEmpty() && message.interface() != factory.name)
        || method == factory.methods.constEnd()) {
        reply(message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("%1 has no member %2.").arg(factory.name, message.member())));
        return;
    }
    // Past this check the arguments have the types the factory's XML declares, so create and
    // release read argument 0 without testing it.
    if (message.signature() != method->in) {
        reply(invalidArgs(message, QStringLiteral("%1 takes the arguments (%2), not (%3).")
                                       .arg(message.member(), method->in, message.signature())));
        return;
    }
    // Any member of the factory's XML other than Create ends up in release, so a new one needs its
    // own branch here.
    if (message.member() == QLatin1String("Create"))
        create(message);
    else
        release(message);
}

void Engine::create(const QDBusMessage &message)
{
    const QString className = message.arguments().value(0).toString();
    const ServedClass *served = servedClass(className);
    if (!served) {
        reply(invalidArgs(message,
                          QStringLiteral("The engine serves clsDataServer, clsReportServer and "
                                         "clsSYSServer, not \"%1\".")
                              .arg(className)));
        return;
    }
    const QString client = message.service();
    // One watch serves all objects of a client, so it is added only when no entry has this owner
    // yet.
    bool known = false;
    for (const Entry &e : std::as_const(m_objects))
        known = known || e.owner == client;
    if (!known) {
        m_clients.addWatchedService(client);
        // A client that left before the watch began is never reported: make no object for it.
        if (!m_bus.interface()->isServiceRegistered(client)) {
            m_clients.removeWatchedService(client);
            return;
        }
    }
    // The counter is shared by all classes and never goes back: clsDataServer/1 may be followed by
    // clsSYSServer/2. A released path therefore never comes to name a later object.
    const QString path = QStringLiteral("%1/%2/%3").arg(kRootPath, className).arg(++m_created);
    // The server itself is made in run(), so the client may get the path before it exists; calls
    // sent meanwhile wait in the object's queue.
    auto *object = new ServedObject(interfaceOf(className), served->make, m_bus);
    object->start();
    m_objects.insert(path, {client, className, object});
    reply(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
}

void Engine::release(const QDBusMessage &message)
{
    const QString path = message.arguments().value(0).value<QDBusObjectPath>().path();
    const auto it = m_objects.constFind(path);
    if (it == m_objects.constEnd()) {
        reply(message.createErrorReply(
            QDBusError::UnknownObject,
            QStringLiteral("There is no object %1 (released, or never created).").arg(path)));
        return;
    }
    if (it->owner != message.service()) {
        reply(message.createErrorReply(
            QDBusError::AccessDenied,
            QStringLiteral("%1 belongs to the program that created it.").arg(path)));
        return;
    }
    end(path, message);
}

void Engine::clientLeft(const QString &client)
{
    m_clients.removeWatchedService(client);
    // The paths are collected first because end() removes entries from m_objects, which must not
    // happen while iterating over it.
    QStringList paths;
    for (auto it = m_objects.constBegin(); it != m_objects.constEnd(); ++it)
        if (it->owner == client)
            paths << it.key();
    for (const QString &path : std::as_const(paths)) {
        // Nobody waits for the answer of a running statement any more.
        m_objects.value(path).object->cancelRunning();
        // Without a message the object ends silently, as the client is no longer there to be
        // answered.
        end(path);
    }
}

void Engine::end(const QString &path, const QDBusMessage &release)
{
    // Taken out first, so that later calls on the path get UnknownObject and the search below does
    // not count this object. A client with two objects keeps its watch after the first release and
    // loses it with the second.
    const Entry entry = m_objects.take(path);
    bool others = false;
    for (const Entry &e : std::as_const(m_objects))
        others = others || e.owner == entry.owner;
    if (!others)
        m_clients.removeWatchedService(entry.owner);
    // The object replies to the release itself, once its connections are closed.
    QObject::connect(entry.object, &QThread::finished, entry.object, &QObject::deleteLater);
    // Must follow the connection above: an idle thread can end at once, and a finished signal sent
    // before then would be missed and the object never deleted.
    entry.object->finish(release);
}

void Engine::reply(const QDBusMessage &message) { m_bus.send(message); }

} // namespace quiv::engine
