#include "tests/engine/EngineClient.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>

namespace quiv::test {
namespace {

const QString kService = QStringLiteral("org.quiv.Engine");
const QString kRoot = QStringLiteral("/org/quiv/Engine");
const QString kFactory = QStringLiteral("org.quiv.Engine.Factory");

void registerTypes()
{
    static const bool once = [] {
        qDBusRegisterMetaType<BusValue>();
        qDBusRegisterMetaType<QList<BusValue>>();
        qDBusRegisterMetaType<BusField>();
        qDBusRegisterMetaType<QList<BusField>>();
        qDBusRegisterMetaType<BusColumn>();
        qDBusRegisterMetaType<BusTable>();
        return true;
    }();
    Q_UNUSED(once);
}

// Long enough for the engine to start and for the slow statements of the tests.
constexpr int kTimeoutMs = 60000;

} // namespace

BusValue BusValue::of(Kind kind, const QVariant &value)
{
    BusValue v;
    v.kind = kind;
    v.value.setVariant(value);
    return v;
}

QDBusArgument &operator<<(QDBusArgument &arg, const BusValue &v)
{
    arg.beginStructure();
    arg << v.kind << v.value;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, BusValue &v)
{
    arg.beginStructure();
    arg >> v.kind >> v.value;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const BusField &f)
{
    arg.beginStructure();
    arg << f.name << f.value;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, BusField &f)
{
    arg.beginStructure();
    arg >> f.name >> f.value;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const BusColumn &c)
{
    arg.beginStructure();
    arg << c.kinds << c.numbers << c.fractions << c.texts;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, BusColumn &c)
{
    arg.beginStructure();
    arg >> c.kinds >> c.numbers >> c.fractions >> c.texts;
    arg.endStructure();
    return arg;
}

// Each value goes into the array of its kind, as the interface's XML says.
QDBusArgument &operator<<(QDBusArgument &arg, const BusTable &t)
{
    QList<BusColumn> columns(t.columns.size());
    for (const QList<BusValue> &row : t.rows)
        for (qsizetype c = 0; c < row.size() && c < columns.size(); ++c) {
            BusColumn &column = columns[c];
            const BusValue &v = row[c];
            column.kinds += char(v.kind);
            switch (v.kind) {
            case BusValue::Boolean:
            case BusValue::Long:
            case BusValue::Currency:
                column.numbers.append(v.plain().toLongLong());
                break;
            case BusValue::Double:
                column.fractions.append(v.plain().toDouble());
                break;
            case BusValue::String:
            case BusValue::Date:
                column.texts.append(v.plain().toString());
                break;
            default:
                break;
            }
        }
    arg.beginStructure();
    arg << t.columns << columns;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, BusTable &t)
{
    QList<BusColumn> columns;
    arg.beginStructure();
    arg >> t.columns >> columns;
    arg.endStructure();
    t.rows.clear();
    if (columns.isEmpty())
        return arg;
    t.rows.resize(columns.first().kinds.size());
    for (BusColumn &column : columns) {
        qsizetype n = 0, f = 0, s = 0;
        for (qsizetype r = 0; r < column.kinds.size() && r < t.rows.size(); ++r) {
            const auto kind = BusValue::Kind(uchar(column.kinds[r]));
            switch (kind) {
            case BusValue::Boolean:
                t.rows[r].append(BusValue::of(kind, column.numbers.value(n++) != 0));
                break;
            case BusValue::Long:
            case BusValue::Currency:
                t.rows[r].append(BusValue::of(kind, column.numbers.value(n++)));
                break;
            case BusValue::Double:
                t.rows[r].append(BusValue::of(kind, column.fractions.value(f++)));
                break;
            case BusValue::String:
            case BusValue::Date:
                t.rows[r].append(BusValue::of(kind, column.texts.value(s++)));
                break;
            default:
                t.rows[r].append(BusValue::of(kind));
                break;
            }
        }
    }
    return arg;
}

BusValue busValue(const QVariant &arg) { return qdbus_cast<BusValue>(arg); }

BusTable busTable(const QVariant &arg) { return qdbus_cast<BusTable>(arg); }

QVariant arg(const BusValue &v)
{
    registerTypes();
    return QVariant::fromValue(v);
}

QVariant arg(const BusTable &t)
{
    registerTypes();
    return QVariant::fromValue(t);
}

QString interfaceOf(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    return QStringLiteral("org.quiv.Engine._") + parts.value(parts.size() - 2);
}

EngineClient::EngineClient(const QString &name)
    : m_bus(name.isEmpty() ? QDBusConnection::sessionBus()
                           : QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)),
      m_name(name)
{
    registerTypes();
}

EngineClient::~EngineClient()
{
    if (!m_name.isEmpty())
        QDBusConnection::disconnectFromBus(m_name);
}

QString EngineClient::create(const QString &className)
{
    QDBusMessage m =
        QDBusMessage::createMethodCall(kService, kRoot, kFactory, QStringLiteral("Create"));
    m << className;
    m_last = m_bus.call(m, QDBus::Block, kTimeoutMs);
    if (m_last.type() != QDBusMessage::ReplyMessage)
        return {};
    return m_last.arguments().value(0).value<QDBusObjectPath>().path();
}

QDBusMessage EngineClient::release(const QString &path)
{
    QDBusMessage m =
        QDBusMessage::createMethodCall(kService, kRoot, kFactory, QStringLiteral("Release"));
    m << QVariant::fromValue(QDBusObjectPath(path));
    return m_last = m_bus.call(m, QDBus::Block, kTimeoutMs);
}

QDBusMessage EngineClient::call(const QString &path, const QString &member,
                                const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, interfaceOf(path), member);
    m.setArguments(args);
    return m_last = m_bus.call(m, QDBus::Block, kTimeoutMs);
}

} // namespace quiv::test
