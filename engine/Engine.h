#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QHash>

#include <memory>

namespace quiv::engine {

class ServedObject;

inline const QString kServiceName = QStringLiteral("org.quiv.Engine");
inline const QString kRootPath = QStringLiteral("/org/quiv/Engine");

// The engine on the session bus: the factory at /org/quiv/Engine that creates and releases the
// served objects, and the router that hands each call to the object it names. An object
// answers only the client that created it, and ends when that client releases it or leaves the
// bus. Runs on the program's main thread; the objects run on threads of their own.
class Engine final : public QDBusVirtualObject
{
public:
    explicit Engine(QDBusConnection bus);
    ~Engine() override;

    // Serves the object tree and takes the bus name; false, with the reason in `error`, when
    // either fails (another engine holds the name).
    bool start(QString &error);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    struct Entry
    {
        QString owner; // the client's unique bus name
        QString className;
        ServedObject *object = nullptr;
    };

    void factoryCall(const QDBusMessage &message);
    void create(const QDBusMessage &message);
    void release(const QDBusMessage &message);
    void clientLeft(const QString &client);
    void end(const QString &path, const QDBusMessage &release = {});
    void reply(const QDBusMessage &message);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_clients;
    QHash<QString, Entry> m_objects; // by path
    quint64 m_created = 0;
};

} // namespace quiv::engine
