/*
 * Turns the tests' values into the engine's D-Bus structures and back, and makes the blocking
 * calls that carry them. In arguments are wrapped by arg() and out arguments unwrapped by
 * busValue() and busTable(); in between Qt runs the stream operators below, which it finds for
 * sending once registerTypes() has run. A client holds a table by rows but the bus carries it by
 * columns, so the two BusTable operators transpose it. create(), release() and call() store their
 * reply in the same member, so last() tells of the latest of them.
 */
#include "tests/engine/EngineClient.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QtEndian>

#include <cstring>

namespace quiv::test {
namespace {

const QString kService = QStringLiteral("org.quiv.Engine");
const QString kRoot = QStringLiteral("/org/quiv/Engine");
const QString kFactory = QStringLiteral("org.quiv.Engine.Factory");

// The static's initializer runs once even when several threads build their clients at the same
// moment, as one of the tests does.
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

// The bus cannot carry an invalid QVariant, so a kind without a value takes the header's default,
// a string. Kind and value are not checked against each other: Kind(9) goes out as 9.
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

// Four of the members have the same bus type, so their order alone tells them apart. Swapping two
// here would keep the signature and still give wrong rows; the reader below must use the same
// order.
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

// Each row of a column takes its 8 bytes of value and 4 of text length, the widest forms the
// interface's XML allows, and a date goes as its text; the arrays are sent whole.
QDBusArgument &operator<<(QDBusArgument &arg, const BusTable &t)
{
    // One column per name, whatever the rows hold. A column with nothing but Empty and Null keeps
    // the default kind, String. Rows must be as long as the name list, since a cell's place in the
    // arrays is its row number.
    QList<BusColumn> columns(t.columns.size());
    // Needed beside the kind, because a default String looks the same as a String taken from a
    // value.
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
            // Kinds without a number or a text still append 8 zero bytes and a length of 0, which
            // keeps the later rows in step.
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
                // The bits are copied, not converted, so NaN and the sign of zero survive: 1.0
                // goes as 0x3FF0000000000000.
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
            // The length counts UTF-8 bytes, not characters: "Zü" is 3. The texts follow one
            // another without separators, so the lengths are what splits them again.
            qToLittleEndian(quint32(text.size()), bytes);
            column.lengths.append(bytes, 4);
            column.text += text;
        }
    arg.beginStructure();
    arg << t.columns << qint32(t.rows.size()) << columns;
    arg.endStructure();
    return arg;
}

namespace {

// The width of a row of an array sent for `rows` rows: its size over them (0 for none).
qsizetype widthOf(const QByteArray &array, qsizetype rows)
{
    return rows > 0 ? array.size() / rows : 0;
}

// The row's number of `width` bytes, little-endian, unsigned.
quint64 unsignedAt(const QByteArray &array, qsizetype width, qsizetype row)
{
    const char *p = array.constData() + row * width;
    quint64 bits = 0;
    for (qsizetype i = width - 1; i >= 0; --i)
        bits = (bits << 8) | uchar(p[i]);
    return bits;
}

// The same, signed.
qint64 numberAt(const QByteArray &array, qsizetype width, qsizetype row)
{
    quint64 bits = unsignedAt(array, width, row);
    // One byte 0xFF has bit 7 set, so the bits above it are filled and the result is -1. Widths 0
    // and 8 are left out because their shifts, by -1 and by 64, are undefined.
    if (width > 0 && width < 8 && (bits >> (8 * width - 1)) & 1)
        bits |= ~quint64(0) << (8 * width); // the sign, carried up
    return qint64(bits);
}

} // namespace

// Each column's kinds, when left out, are its own kind; its numbers and lengths are as wide as
// their arrays over the rows; a date without text is its milliseconds, read as its ISO text.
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
        const QByteArray kinds =
            column.kinds.isEmpty() ? QByteArray(rows, char(column.kind)) : column.kinds;
        const qsizetype valueWidth = widthOf(column.values, rows);
        const qsizetype lengthWidth = widthOf(column.lengths, rows);
        // Runs through the joined texts in bytes. The cut is made before decoding, so lengths of 1
        // and 3 take bytes 0 and then 1 to 3.
        qsizetype at = 0;
        for (qsizetype r = 0; r < kinds.size() && r < t.rows.size(); ++r) {
            const auto kind = BusValue::Kind(uchar(kinds[r]));
            const qint64 number = numberAt(column.values, valueWidth, r);
            const auto length = quint32(unsignedAt(column.lengths, lengthWidth, r));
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
                std::memcpy(&d, &number, sizeof number);
                t.rows[r].append(BusValue::of(kind, d));
                break;
            }
            case BusValue::Date: {
                // A text wins over the number. Without one, -86400000 reads as
                // 1969-12-31T00:00:00, and 0 is a real date, the first moment of 1970.
                if (length != 0) {
                    t.rows[r].append(BusValue::of(kind, text));
                    break;
                }
                const QDateTime d = QDateTime::fromMSecsSinceEpoch(number, Qt::UTC);
                t.rows[r].append(BusValue::of(
                    kind, d.toString(d.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                     : QStringLiteral("yyyy-MM-ddTHH:mm:ss"))));
                break;
            }
            case BusValue::String:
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

// An argument that is missing or of another plain type gives a default BusValue, of kind Empty,
// and not an error.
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

// Takes the last part but one: "/org/quiv/Engine/clsDataServer/7" gives
// "org.quiv.Engine._clsDataServer". A path without that many parts gives no class after the
// underscore.
QString interfaceOf(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    return QStringLiteral("org.quiv.Engine._") + parts.value(parts.size() - 2);
}

// Qt hands out the same connection again for a name already in use, so clients that are to count
// as different ones need different names.
EngineClient::EngineClient(const QString &name)
    : m_bus(name.isEmpty() ? QDBusConnection::sessionBus()
                           : QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)),
      m_name(name)
{
    registerTypes();
}

// The unnamed connection is shared by the whole process and stays open for its other users.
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

// The bus converts nothing: each argument must already have the type the interface declares. An
// error comes back as the returned message, not as an exception.
QDBusMessage EngineClient::call(const QString &path, const QString &member,
                                const QVariantList &args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, interfaceOf(path), member);
    m.setArguments(args);
    return m_last = m_bus.call(m, QDBus::Block, kTimeoutMs);
}

} // namespace quiv::test
