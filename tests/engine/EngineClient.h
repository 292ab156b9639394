#pragma once

// A client of quivengine as any outside program writes one: Qt DBus and the interfaces' XML,
// nothing of the engine's own code.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantList>

namespace quiv::test {

// A Variant on the bus, (yv).
struct BusValue
{
    enum Kind : uchar { Empty, Null, Boolean, Long, Double, Currency, String, Date };
    uchar kind = Empty;
    QDBusVariant value;

    static BusValue of(Kind kind, const QVariant &value = QString());
    QVariant plain() const { return value.variant(); }
};

// An entry of PutRst's field list, (s(yv)).
struct BusField
{
    QString name;
    BusValue value;
};

// A Recordset on the bus, (asia(yayayayay)): the column names, the number of rows and per
// column its kind and four byte arrays (kinds, values, lengths, text). Read into rows, as a
// client uses it; a column sent takes the kind of its first value.
struct BusTable
{
    QStringList columns;
    QList<QList<BusValue>> rows;
    QList<uchar> kinds; // of the columns, as read
};

// One column of it on the bus, (yayayayay): the column's kind, a kind byte a row, 1 to 8 bytes a
// row of numbers, 1 to 4 bytes a row of text lengths, the texts in UTF-8; numbers little-endian.
struct BusColumn
{
    uchar kind = BusValue::String;
    QByteArray kinds;
    QByteArray values;
    QByteArray lengths;
    QByteArray text;
};

QDBusArgument &operator<<(QDBusArgument &arg, const BusValue &v);
const QDBusArgument &operator>>(const QDBusArgument &arg, BusValue &v);
QDBusArgument &operator<<(QDBusArgument &arg, const BusField &f);
const QDBusArgument &operator>>(const QDBusArgument &arg, BusField &f);
QDBusArgument &operator<<(QDBusArgument &arg, const BusColumn &c);
const QDBusArgument &operator>>(const QDBusArgument &arg, BusColumn &c);
QDBusArgument &operator<<(QDBusArgument &arg, const BusTable &t);
const QDBusArgument &operator>>(const QDBusArgument &arg, BusTable &t);

// Out arguments read back.
BusValue busValue(const QVariant &arg);
BusTable busTable(const QVariant &arg);
// In arguments.
QVariant arg(const BusValue &v);
QVariant arg(const BusTable &t);

class EngineClient
{
public:
    // The session bus, as its own connection when `name` is given (another client).
    explicit EngineClient(const QString &name = {});
    ~EngineClient();

    QDBusConnection &bus() { return m_bus; }

    // Create(class): the object's path; empty after a failure, whose reply is kept in last().
    QString create(const QString &className);
    QDBusMessage release(const QString &path);
    // A member of the object's class interface (the class is read from the path).
    QDBusMessage call(const QString &path, const QString &member, const QVariantList &args = {});
    const QDBusMessage &last() const { return m_last; }

private:
    QDBusConnection m_bus;
    QString m_name;
    QDBusMessage m_last;
};

// The interface of an object path: org.quiv.Engine._<class>.
QString interfaceOf(const QString &path);

} // namespace quiv::test

Q_DECLARE_METATYPE(quiv::test::BusValue)
Q_DECLARE_METATYPE(quiv::test::BusField)
Q_DECLARE_METATYPE(quiv::test::BusColumn)
Q_DECLARE_METATYPE(quiv::test::BusTable)
