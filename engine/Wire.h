#pragma once

// How the data server's values travel on the bus (the interfaces' XML says the same):
// a Variant is (yv), a kind byte and a value; a Recordset is (asa(ayaxadas)), its column names
// and its columns, each a kind byte per row and its values in one array per kind of value
// (numbers, fractions, texts), in row order; a Date is ISO text without a time zone; PutRst's
// field list is a(s(yv)).

#include "dataserver/FieldList.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QDateTime>
#include <QList>
#include <QString>

#include <stdexcept>

namespace quiv::engine {

// A value the bus carried in a form the member cannot take (an unknown kind byte, a value of
// another type, a date that does not parse): the call fails with InvalidArgs.
class BadArgument : public std::runtime_error
{
public:
    explicit BadArgument(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// One Variant as it travels: (yv).
struct WireValue
{
    uchar kind = 0;
    QDBusVariant value;
};

// The D-Bus signature of a Recordset.
inline constexpr char kRecordsetSignature[] = "(asa(ayaxadas))";

// One column of a Recordset as it travels: (ayaxadas).
struct WireColumn
{
    QByteArray kinds;
    QList<qlonglong> numbers; // Long, Currency in ten-thousandths, Boolean 0 or 1
    QList<double> fractions;  // Double
    QStringList texts;        // String, Date as ISO text
};

// A Recordset as it travels (see above): written straight into the message. A value of its own
// variant each made a 10,000-row result cost the bus thirty times its reading.
struct WireRecordset
{
    Recordset rows;
};

// The D-Bus types above, registered once before the bus is used.
void registerWireTypes();

WireValue toWire(const Variant &v);
Variant fromWire(const WireValue &w);

// "yyyy-MM-ddTHH:mm:ss" (with milliseconds when there are any); empty for no date.
QString dateText(const QDateTime &d);
// ISO text, with or without the time and milliseconds; empty gives no date.
QDateTime parseDateText(const QString &text);

// Writers and readers of the composite forms; a reader raises BadArgument.
QDBusArgument &operator<<(QDBusArgument &arg, const WireValue &w);
const QDBusArgument &operator>>(const QDBusArgument &arg, WireValue &w);
QDBusArgument &operator<<(QDBusArgument &arg, const WireColumn &c);
const QDBusArgument &operator>>(const QDBusArgument &arg, WireColumn &c);
QDBusArgument &operator<<(QDBusArgument &arg, const WireRecordset &r);
const QDBusArgument &operator>>(const QDBusArgument &arg, WireRecordset &r);
// The columns' arrays are kept as they came; a value is made when it is read.
Recordset readRecordset(const QDBusArgument &arg);
void writeVariants(QDBusArgument &arg, const QList<Variant> &values);
QList<Variant> readVariants(const QDBusArgument &arg);
FieldList readFieldList(const QDBusArgument &arg);

} // namespace quiv::engine

Q_DECLARE_METATYPE(quiv::engine::WireValue)
Q_DECLARE_METATYPE(quiv::engine::WireColumn)
Q_DECLARE_METATYPE(quiv::engine::WireRecordset)
