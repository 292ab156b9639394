#pragma once

// How the data server's values travel on the bus (the interfaces' XML says the same):
// a Variant is (yv), a kind byte and a value; a Recordset is (asia(yayayayay)), its column names,
// its number of rows and its columns, each its own kind and four byte arrays: a kind byte a row
// (left out when every row is of the column's kind), the numbers (dates as milliseconds) 1, 2, 4
// or 8 bytes a row, the texts' lengths 1, 2 or 4 bytes a row and the texts in one UTF-8 block
// (numbers little-endian); a Date Variant is ISO text without a time zone; PutRst's field list is
// a(s(yv)).

#include "dataserver/FieldList.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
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
inline constexpr char kRecordsetSignature[] = "(asia(yayayayay))";

// One column of a Recordset as it travels: (yayayayay), each array one value on the bus (libdbus
// takes and gives a byte array whole, where it reads each element of any other array by itself).
// The width of an array's rows is its size over the number of rows: a column is written in as
// few bytes as its largest value and its longest text need, the bus's cost being its bytes.
struct WireColumn
{
    // The column's own kind, 2 to 7, whatever its rows hold (a column of Nulls has one too).
    uchar kind = 6;
    // The kind of each row's value (Variant kinds, 1 for Null): the column's null mask. Empty
    // when every row is of the column's own kind.
    QByteArray kinds;
    // 1, 2, 4 or 8 bytes a row (8 where a row is a Double), little-endian and signed: a number
    // for Boolean (0 or 1), Long, Currency (in ten-thousandths) and Date (milliseconds since
    // 1970 of its clock time, no time zone), an IEEE 754 double for Double, 0 for the other
    // kinds. Empty when no row is of these kinds.
    QByteArray values;
    // 1, 2 or 4 bytes a row, little-endian and unsigned: the length in bytes of the row's text
    // (0 for rows that are no String; a Date may come as its text instead of its value). Empty
    // when no row has text.
    QByteArray lengths;
    // The texts of the String rows in UTF-8, one after another.
    QByteArray text;
};

// A Recordset as it travels (see above): written straight into the message. A value of its own
// variant each made a 10,000-row result cost the bus thirty times its reading, an array element
// each still five times.
struct WireRecordset
{
    Recordset rows;
    // Its columns as they travel, when made before the answer was sized (wireRecordset): then
    // written as they are, each made once; else made from `rows` as they are written.
    std::shared_ptr<const QList<WireColumn>> columns = {};
};
// A recordset with its columns made for the bus, once.
WireRecordset wireRecordset(const Recordset &r);

// The most bytes the out arguments of one answer may take: a bus daemon takes no message over
// 32 MiB unless it is told otherwise, and drops a program that sends one (the D-Bus library
// itself stops a program that builds an array over 64 MiB). The message's header fits in what
// is left.
inline constexpr qint64 kMaxAnswerBytes = (qint64(32) << 20) - (qint64(1) << 16);
// How many bytes the columns of `r` take on the bus, at most.
qint64 wireSize(const WireRecordset &r);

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
// The columns' arrays are kept as they came; a value is made when it is read. A recordset whose
// arrays do not agree with each other raises BadArgument before anything is read past them.
Recordset readRecordset(const QDBusArgument &arg);
void writeVariants(QDBusArgument &arg, const QList<Variant> &values);
QList<Variant> readVariants(const QDBusArgument &arg);
FieldList readFieldList(const QDBusArgument &arg);

} // namespace quiv::engine

Q_DECLARE_METATYPE(quiv::engine::WireValue)
Q_DECLARE_METATYPE(quiv::engine::WireColumn)
Q_DECLARE_METATYPE(quiv::engine::WireRecordset)
