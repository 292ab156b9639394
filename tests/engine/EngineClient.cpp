#include "tests/engine/EngineClient.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QtEndian>

#include <cstring>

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
    arg << c.kind << c.kinds << c.values << c.lengths << c.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, BusColumn &c)
{
    arg.beginStructure();
    arg >> c.kind >> c.kinds >> c.values >> c.lengths >> c.text;
    arg.endStructure();
    return arg;
}

// Each row of a column takes its 8 bytes of value and 4 of text length, as the interface's XML
// says; the arrays are sent whole.
QDBusArgument &operator<<(QDBusArgument &arg, const BusTable &t)
{
    QList<BusColumn> columns(t.columns.size());
    QList<bool> typed(t.columns.size());
    for (const QList<BusValue> &row : t.rows)
        for (qsizetype c = 0; c < row.size() && c < columns.size(); ++c) {
            BusColumn &column = columns[c];
            const BusValue &v = row[c];
            if (!typed[c] && v.kind != BusValue::Empty && v.kind != BusValue::Null) {
                column.kind = v.kind;
                typed[c] = true;
            }
            column.kinds += char(v.kind);
            qint64 number = 0;
            QByteArray text;
            switch (v.kind) {
            case BusValue::Boolean:
            case BusValue::Long:
            case BusValue::Currency:
                number = v.plain().toLongLong();
                break;
            case BusValue::Double: {
                const double d = v.plain().toDouble();
                std::memcpy(&number, &d, sizeof number);
                break;
            }
            case BusValue::String:
            case BusValue::Date:
                text = v.plain().toString().toUtf8();
                break;
            default:
                break;
            }
            char bytes[8];
            qToLittleEndian(number, bytes);
            column.values.append(bytes, 8);
            qToLittleEndian(quint32(text.size()), bytes);
            column.lengths.append(bytes, 4);
            column.text += text;
        }
    arg.beginStructure();
    arg << t.columns << qint32(t.rows.size()) << columns;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, BusTable &t)
{
    QList<BusColumn> columns;
    qint32 rows = 0;
    arg.beginStructure();
    arg >> t.columns >> rows >> columns;
    arg.endStructure();
    t.rows.clear();
    t.rows.resize(columns.isEmpty() ? 0 : rows);
    t.kinds.clear();
    for (const BusColumn &column : columns) {
        t.kinds.append(column.kind);
        qsizetype at = 0;
        for (qsizetype r = 0; r < column.kinds.size() && r < t.rows.size(); ++r) {
            const auto kind = BusValue::Kind(uchar(column.kinds[r]));
            const qint64 number = column.values.size() >= (r + 1) * 8
                                      ? qFromLittleEndian<qint64>(column.values.constData() + r * 8)
                                      : 0;
            const quint32 length =
                column.lengths.size() >= (r + 1) * 4
                    ? qFromLittleEndian<quint32>(column.lengths.constData() + r * 4)
                    : 0;
            const QString text = QString::fromUtf8(column.text.mid(at, length));
            at += length;
            switch (kind) {
            case BusValue::Boolean:
                t.rows[r].append(BusValue::of(kind, number != 0));
                break;
            case BusValue::Long:
            case BusValue::Currency:
                t.rows[r].append(BusValue::of(kind, qlonglong(number)));
                break;
            case BusValue::Double: {
                double d;
                std::memcpy(&d, &number, sizeof d);
                t.rows[r].append(BusValue::of(kind, d));
                break;
            }
            case BusValue::String:
            case BusValue::Date:
                t.rows[r].append(BusValue::of(kind, text));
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
