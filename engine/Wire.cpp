/*
 * Turns the data server's Variants, recordsets and field lists into their D-Bus forms and back.
 * Single values pass through toWire and fromWire. A recordset travels by column: wireRecordset
 * packs the columns, on several threads when the result is large, wireSize estimates the bytes and
 * the stream operator writes them. On the way in, readRecordset streams the arrays into storage
 * columns and fromWireColumn checks and unpacks them before a Recordset is built. Date text is
 * tried at fixed positions before Qt's parser is asked. registerWireTypes must run before these
 * types are streamed, and refused input is reported by throwing BadArgument.
 */
#include "engine/Wire.h"

#include <QDBusMetaType>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quiv::engine {
namespace {

// The numbers go on the bus and are cast straight to and from Variant::Type for columns, so both
// enums must keep the same order. kindName's table follows it too.
enum Kind : uchar { Empty, Null, Boolean, Long, Double, Currency, String, Date };

const char *kindName(uchar kind)
{
    static const char *names[] = {"Empty",  "Null",     "Boolean", "Long",
                                  "Double", "Currency", "String",  "Date"};
    // The kind may be any byte that came from the bus, so it is compared with the last enumerator
    // before it indexes the table.
    return kind <= Date ? names[kind] : "unknown";
}

bool isInteger(const QVariant &v)
{
    // Bool is left out, so a Boolean is not taken for a number. ULongLong is left out as well: its
    // upper half would not fit the qlonglong that fromWire reads.
    switch (v.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void wrongValue(uchar kind, const QVariant &value)
{
    throw BadArgument(
        QStringLiteral("A Variant of the kind %1 (%2) cannot hold a value of the "
                       "type %3.")
            .arg(kind)
            .arg(QLatin1String(kindName(kind)), QLatin1String(value.metaType().name())));
}

} // namespace

void registerWireTypes()
{
    // The types used as array elements need their own registration: Qt asks for an element's
    // signature by its meta type when an array is begun, even for an empty one.
    qDBusRegisterMetaType<WireValue>();
    qDBusRegisterMetaType<QList<WireValue>>();
    qDBusRegisterMetaType<WireColumn>();
    qDBusRegisterMetaType<WireRecordset>();
}

namespace {

// Digits at p, all of them digits, or -1.
template<typename Char>
int number(const Char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const auto c = p[i];
        if (c < Char('0') || c > Char('9'))
            return -1;
        // Builds the number from the left: "2024" gives 2, 20, 202, 2024. The callers ask for at
        // most four digits, so an int cannot overflow.
        v = v * 10 + int(c - Char('0'));
    }
    return v;
}

template<typename Char>
void put(Char *&p, int v, int n)
{
    // Fills from the last digit back, which gives leading zeros: 7 in two digits is written "07".
    // Digits of v beyond n are dropped, so callers must pass values that fit. p is a reference and
    // ends up behind the digits.
    for (int i = n - 1; i >= 0; --i, v /= 10)
        p[i] = Char('0' + v % 10);
    p += n;
}

// The written forms without asking the date parser: yyyy-MM-dd, then THH:mm:ss, .zzz or
// " HH:mm:ss"; false for anything else or a date that is none.
template<typename Char>
bool quickDate(const Char *p, qsizetype n, QDate &date, QTime &time)
{
    // The length is settled first, because the fixed positions read below lie inside the text only
    // for these three lengths.
    if (n != 10 && n != 19 && n != 23)
        return false;
    if (p[4] != Char('-') || p[7] != Char('-'))
        return false;
    date = QDate(number(p, 4), number(p + 5, 2), number(p + 8, 2));
    if (!date.isValid())
        return false;
    if (n == 10) {
        time = QTime(0, 0);
        return true;
    }
    // A space between date and time is taken only without milliseconds, the same forms that
    // parseDateText lists for Qt's parser.
    if (!(p[10] == Char('T') || (p[10] == Char(' ') && n == 19)) || p[13] != Char(':')
        || p[16] != Char(':') || (n == 23 && p[19] != Char('.')))
        return false;
    const int ms = n == 23 ? number(p + 20, 3) : 0;
    const int h = number(p + 11, 2), mi = number(p + 14, 2), sec = number(p + 17, 2);
    if (ms < 0 || h < 0 || mi < 0 || sec < 0 || !QTime::isValid(h, mi, sec, ms))
        return false;
    time = QTime(h, mi, sec, ms);
    return true;
}

constexpr qint64 kDayMs = 86400000;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar from year 1 on.
qint64 daysFromCivil(int year, int month, int day)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day becomes the last day of its year.
    const int y = year - (month <= 2 ? 1 : 0);
    // y is 0 or more for years from 1 on, so the division rounds down as the era needs; a negative
    // year would round the wrong way.
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31
    // for April, 61 for May.
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 is the count at 1970-01-01. For that date y is 1969,
    // era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080; 584388 + 135080 - 719468 is 0.
    return qint64(era) * 146097 + dayOfEra - 719468;
}

// quickDate's forms straight to milliseconds since 1970, by arithmetic alone (a column of dates
// is read without a calendar look-up a row); false where quickDate is false.
bool quickMsecs(const char *p, qsizetype n, qint64 &ms)
{
    if ((n != 10 && n != 19 && n != 23) || p[4] != '-' || p[7] != '-')
        return false;
    const int year = number(p, 4), month = number(p + 5, 2), day = number(p + 8, 2);
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // These lower bounds also catch the -1 that number gives for a character that is no digit. The
    // month must be in range before it indexes the table below.
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The table has 28 days for February, and the leap year's 29 is put in here: 2000-02-29
    // passes, 1900-02-29 does not.
    if (day > (month == 2 && leap ? 29 : days[month - 1]))
        return false;
    int clock = 0;
    if (n > 10) {
        if (!(p[10] == 'T' || (p[10] == ' ' && n == 19)) || p[13] != ':' || p[16] != ':'
            || (n == 23 && p[19] != '.'))
            return false;
        const int h = number(p + 11, 2), mi = number(p + 14, 2), sec = number(p + 17, 2);
        const int milli = n == 23 ? number(p + 20, 3) : 0;
        if (h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59 || milli < 0)
            return false;
        // At most 86399999, which fits an int.
        clock = ((h * 60 + mi) * 60 + sec) * 1000 + milli;
    }
    // The days are qint64, so the product is computed in 64 bits. "1970-01-02 00:00:01" gives 1 *
    // 86400000 + 1000 = 86401000; dates before 1970 come out negative.
    ms = daysFromCivil(year, month, day) * kDayMs + clock;
    return true;
}

// THH:mm:ss, with .zzz when there are milliseconds: the length written (9 or 13).
template<typename Char>
qsizetype writeClock(int msecOfDay, Char *p)
{
    // put moves p along, so the start is kept to work out the length at the end.
    Char *start = p;
    *p++ = Char('T');
    put(p, msecOfDay / 3600000, 2);
    *p++ = Char(':');
    put(p, msecOfDay / 60000 % 60, 2);
    *p++ = Char(':');
    put(p, msecOfDay / 1000 % 60, 2);
    // A whole second is written without a fraction: 3723004 becomes T01:02:03.004, but 3723000
    // becomes T01:02:03.
    if (msecOfDay % 1000) {
        *p++ = Char('.');
        put(p, msecOfDay % 1000, 3);
    }
    return p - start;
}

// yyyy-MM-ddTHH:mm:ss, with .zzz when there are milliseconds: the length written (19 or 23).
// The year is 1 to 9999.
template<typename Char>
qsizetype writeDate(int year, int month, int day, int msecOfDay, Char *p)
{
    put(p, year, 4);
    *p++ = Char('-');
    put(p, month, 2);
    *p++ = Char('-');
    put(p, day, 2);
    // The date part is 10 characters, and p now points behind it, where the clock is to go.
    return 10 + writeClock(msecOfDay, p);
}

template<typename Char>
qsizetype writeDate(const QDate &date, const QTime &time, Char *p)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    return writeDate(year, month, day, time.msecsSinceStartOfDay(), p);
}

} // namespace

QString dateText(const QDateTime &d)
{
    if (!d.isValid())
        return {};
    const QDate date = d.date();
    const QTime time = d.time();
    // writeDate has exactly four digits for the year and would cut a longer one short, so Qt
    // writes the years outside 1 to 9999.
    if (date.year() < 1 || date.year() > 9999)
        return d.toString(time.msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                      : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Room for the longest form, with milliseconds. No terminator is needed because QString is
    // given the length.
    char16_t text[23];
    return QString(reinterpret_cast<const QChar *>(text), writeDate(date, time, text));
}

QDateTime parseDateText(const QString &text)
{
    if (text.isEmpty())
        return {};
    QDate date;
    QTime time;
    // QString holds UTF-16, so its characters can be read in place as char16_t without a copy.
    if (quickDate(reinterpret_cast<const char16_t *>(text.constData()), text.size(), date, time))
        return naiveDateTime(date, time);
    for (const char *format :
         {"yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(text, QLatin1String(format));
        // fromString gives a local time; just its date and clock are taken over, so both ways
        // through this function end in naiveDateTime.
        if (d.isValid())
            return naiveDateTime(d.date(), d.time());
    }
    throw BadArgument(
        QStringLiteral("'%1' is no date: dates are written yyyy-MM-ddTHH:mm:ss.").arg(text));
}

WireValue toWire(const Variant &v)
{
    WireValue w;
    switch (v.type()) {
    case Variant::Type::Empty:
        w.kind = Empty;
        // A D-Bus variant has to carry some value, so Empty and Null send a string as a
        // placeholder. fromWire decides these two by the kind alone and ignores it.
        w.value.setVariant(QString());
        break;
    case Variant::Type::Null:
        w.kind = Null;
        w.value.setVariant(QString());
        break;
    case Variant::Type::Boolean:
        w.kind = Boolean;
        w.value.setVariant(v.toBool());
        break;
    case Variant::Type::Long:
        w.kind = Long;
        // The cast fixes the bus type at a 64-bit integer, whatever type toLong returns.
        w.value.setVariant(qlonglong(v.toLong()));
        break;
    case Variant::Type::Double:
        w.kind = Double;
        w.value.setVariant(v.toDouble());
        break;
    case Variant::Type::Currency:
        w.kind = Currency;
        // The scaled integer travels rather than a double, so no fraction is rounded: in
        // ten-thousandths, 12.5 is 125000. fromWire undoes it with currencyFromScaled.
        w.value.setVariant(qlonglong(v.currencyScaled()));
        break;
    case Variant::Type::String:
        w.kind = String;
        w.value.setVariant(v.toString());
        break;
    case Variant::Type::Date:
        w.kind = Date;
        w.value.setVariant(dateText(v.toDate()));
        break;
    }
    return w;
}

Variant fromWire(const WireValue &w)
{
    // The type is checked before each conversion below, because QVariant's own conversions are
    // lenient: toLongLong on a text that is no number would quietly give 0.
    const QVariant value = w.value.variant();
    switch (w.kind) {
    case Empty:
        return {};
    case Null:
        return Variant::null();
    case Boolean:
        if (value.metaType().id() != QMetaType::Bool)
            wrongValue(w.kind, value);
        return Variant(value.toBool());
    case Long:
        if (!isInteger(value))
            wrongValue(w.kind, value);
        return Variant(qlonglong(value.toLongLong()));
    case Double:
        // Integers are welcome too, since a sender may write 3 for 3.0. Beyond 2^53 a whole number
        // may be rounded to the nearest double.
        if (value.metaType().id() != QMetaType::Double && !isInteger(value))
            wrongValue(w.kind, value);
        return Variant(value.toDouble());
    case Currency:
        if (!isInteger(value))
            wrongValue(w.kind, value);
        return Variant::currencyFromScaled(value.toLongLong());
    case String:
        if (value.metaType().id() != QMetaType::QString)
            wrongValue(w.kind, value);
        return Variant(value.toString());
    case Date: {
        if (value.metaType().id() != QMetaType::QString)
            wrongValue(w.kind, value);
        // Text that is no date throws in parseDateText; an empty one comes back as an invalid
        // QDateTime, which is handed on to dateOrNull.
        const QDateTime d = parseDateText(value.toString());
        return Variant::dateOrNull(d);
    }
    default:
        throw BadArgument(QStringLiteral("%1 is no Variant kind (0 to 7).").arg(int(w.kind)));
    }
}

QDBusArgument &operator<<(QDBusArgument &arg, const WireValue &w)
{
    arg.beginStructure();
    // The order of the two fields makes the signature (yv), and the reader below must take them in
    // the same order.
    arg << w.kind << w.value;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, WireValue &w)
{
    arg.beginStructure();
    arg >> w.kind >> w.value;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const WireColumn &c)
{
    arg.beginStructure();
    // The field order is the wire format. readRecordset reads the same five fields by hand into a
    // RecordsetColumn, so a change here has to be made there and in the operator below.
    arg << c.kind << c.kinds << c.values << c.lengths << c.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, WireColumn &c)
{
    arg.beginStructure();
    arg >> c.kind >> c.kinds >> c.values >> c.lengths >> c.text;
    arg.endStructure();
    return arg;
}

namespace {

bool isText(char kind) { return kind == char(String) || kind == char(Date); }

// The fewest bytes of 1, 2, 4 and 8 that hold every number from `low` to `high`, signed.
int widthFor(qint64 low, qint64 high)
{
    // Both ends must fit the signed range: -1 to 200 needs 2 bytes, because a signed byte stops at
    // 127.
    if (low >= std::numeric_limits<qint8>::min() && high <= std::numeric_limits<qint8>::max())
        return 1;
    if (low >= std::numeric_limits<qint16>::min() && high <= std::numeric_limits<qint16>::max())
        return 2;
    if (low >= std::numeric_limits<qint32>::min() && high <= std::numeric_limits<qint32>::max())
        return 4;
    return 8;
}

// The numbers of `from`, 8 bytes each, in `width` bytes each (every one fits).
QByteArray narrowed(QByteArray from, qsizetype rows, int width)
{
    // Doubles take this way out as well; their bits must not go through the integer casts below.
    if (width == 8)
        return from;
    // The bytes may start uninitialized because the loop writes all of them, rows times width.
    QByteArray to(rows * width, Qt::Uninitialized);
    const char *in = from.constData();
    char *out = to.data();
    for (qsizetype i = 0; i < rows; ++i) {
        const qint64 v = qFromLittleEndian<qint64>(in + i * 8);
        if (width == 1)
            out[i] = char(qint8(v));
        else if (width == 2)
            qToLittleEndian(qint16(v), out + i * 2);
        else
            qToLittleEndian(qint32(v), out + i * 4);
    }
    return to;
}

// The numbers of `from`, `width` bytes each, in 8 bytes each, their signs kept.
QByteArray widened(const QByteArray &from, qsizetype rows, int width)
{
    QByteArray to(rows * 8, Qt::Uninitialized);
    const char *in = from.constData();
    char *out = to.data();
    for (qsizetype i = 0; i < rows; ++i) {
        qint64 v = 0;
        // Going through a signed type spreads the sign: the byte 0xFF becomes -1, not 255.
        if (width == 1)
            v = qint8(in[i]);
        else if (width == 2)
            v = qFromLittleEndian<qint16>(in + i * 2);
        else
            v = qFromLittleEndian<qint32>(in + i * 4);
        qToLittleEndian(v, out + i * 8);
    }
    return to;
}

// A column of the recordset as it travels: the kinds left out when every row is of the column's
// own kind, the numbers (dates as their milliseconds) and the texts' lengths each in as few bytes
// as the column's largest needs.
WireColumn toWireColumn(RecordsetColumn c)
{
    const qsizetype rows = c.types.size();
    WireColumn w;
    w.kind = uchar(c.type);
    const char *types = c.types.constData();
    const char own = char(c.type);
    bool doubles = false;
    for (qsizetype i = 0; i < rows; ++i) {
        // One row of another kind is enough to send the kinds of all rows; the search can stop
        // there.
        if (types[i] != own) {
            w.kinds = c.types;
            break;
        }
    }
    if (!c.values.isEmpty()) {
        // A single Double among the rows keeps the whole column at 8 bytes, since the width holds
        // for every row and a double's bits cannot be shortened like an integer's.
        doubles = own == char(Double) || (!w.kinds.isEmpty() && c.types.contains(char(Double)));
        int width = 8;
        if (!doubles) {
            // Rows without a number hold 0, which any width holds.
            const char *in = c.values.constData();
            // Starting both at 0 covers the rows without a number, and columns of positive or
            // negative numbers alone.
            qint64 low = 0, high = 0;
            for (qsizetype i = 0; i < rows; ++i) {
                const qint64 v = qFromLittleEndian<qint64>(in + i * 8);
                low = std::min(low, v);
                high = std::max(high, v);
            }
            width = widthFor(low, high);
        }
        w.values = narrowed(std::move(c.values), rows, width);
    }
    if (!c.ends.isEmpty()) {
        quint32 previous = 0, longest = 0;
        const char *ends = c.ends.constData();
        for (qsizetype i = 0; i < rows; ++i) {
            // The storage holds running ends, the bus lengths: ends of 3, 3 and 10 are lengths of
            // 3, 0 and 7.
            const quint32 end = qFromLittleEndian<quint32>(ends + i * 4);
            longest = std::max(longest, end - previous);
            previous = end;
        }
        // The lengths are unsigned, so one byte reaches 255; a single text of 300 bytes gives
        // every row two. The width depends on the longest text, hence a second pass to write them.
        const int width = longest <= 0xFF ? 1 : longest <= 0xFFFF ? 2 : 4;
        w.lengths = QByteArray(rows * width, Qt::Uninitialized);
        char *out = w.lengths.data();
        previous = 0;
        for (qsizetype i = 0; i < rows; ++i) {
            const quint32 end = qFromLittleEndian<quint32>(ends + i * 4);
            const quint32 length = end - previous;
            previous = end;
            if (width == 1)
                out[i] = char(uchar(length));
            else if (width == 2)
                qToLittleEndian(quint16(length), out + i * 2);
            else
                qToLittleEndian(length, out + i * 4);
        }
    }
    w.text = std::move(c.text);
    return w;
}

// A column as it came, checked and made into the recordset's storage: the kinds filled in when
// left out, the numbers 8 bytes each, the lengths become the texts' ends, a date that came as
// text its milliseconds among the values.
void fromWireColumn(RecordsetColumn &c, qsizetype rows, const QString &name)
{
    // On entry c.ends holds the lengths as they came, not ends, and c.values may be narrower than
    // 8 bytes a row. c.type has to be set already, as it fills in kinds that were left out.
    if (c.types.isEmpty() && rows > 0)
        c.types = QByteArray(rows, char(c.type));
    // The loops below index the kinds by row, so their number must be right before anything else
    // is looked at.
    if (c.types.size() != rows)
        throw BadArgument(QStringLiteral("The recordset's column %1 has %2 kinds for %3 rows.")
                              .arg(name)
                              .arg(c.types.size())
                              .arg(rows));
    // Dates are counted apart from numbers and texts, because a Date may come as either and so
    // makes neither array compulsory.
    bool numbers = false, texts = false, doubles = false;
    qsizetype dates = 0;
    for (const char kind : std::as_const(c.types)) {
        switch (uchar(kind)) {
        case Empty:
        case Null:
            break;
        case Double:
            doubles = true;
            [[fallthrough]];
        case Boolean:
        case Long:
        case Currency:
            numbers = true;
            break;
        case Date:
            ++dates;
            break;
        case String:
            texts = true;
            break;
        default:
            throw BadArgument(
                QStringLiteral("%1 is no Variant kind (0 to 7).").arg(int(uchar(kind))));
        }
    }
    // An array holds as many bytes for every row (one of the widths allowed), or none when no
    // row needs it: the width a row is what the array's size gives.
    const auto width = [&](const QByteArray &a, std::initializer_list<int> widths, bool needed,
                           const char *what, const QString &allowed) {
        if (a.isEmpty() && !needed)
            return 0;
        // For a given number of rows each width gives another size, so the match is unambiguous:
        // 24 bytes for 12 rows are 2 a row. Without rows there is no width, and bytes that came
        // anyway are refused.
        for (const int w : widths)
            if (rows > 0 && a.size() == rows * w)
                return w;
        throw BadArgument(QStringLiteral("The recordset's column %1 has %2 bytes of %3 for "
                                         "%4 rows: %5 a row.")
                              .arg(name)
                              .arg(a.size())
                              .arg(QLatin1String(what))
                              .arg(rows)
                              .arg(allowed));
    };
    // With a Double in the column 8 is the one width allowed, matching what toWireColumn writes.
    const int valueWidth =
        doubles ? width(c.values, {8}, true, "values", QStringLiteral("8"))
                : width(c.values, {1, 2, 4, 8}, numbers, "values", QStringLiteral("1, 2, 4 or 8"));
    const int lengthWidth = width(c.ends, {1, 2, 4}, texts, "lengths", QStringLiteral("1, 2 or 4"));
    if (valueWidth && valueWidth != 8)
        c.values = widened(c.values, rows, valueWidth);
    // Noted now, because c.values may be filled with zeros further down for dates that came as
    // text; afterwards its being empty would no longer tell whether values were sent.
    const bool dateValues = valueWidth != 0;
    const char *kinds = c.types.constData();
    // This has to follow the widening, as c.number is asked by row alone and is told no width.
    if (numbers)
        for (qsizetype i = 0; i < rows; ++i)
            if (kinds[i] == char(Boolean) && c.number(i) != 0 && c.number(i) != 1)
                throw BadArgument(QStringLiteral("A Boolean of the recordset is %1, not 0 or 1.")
                                      .arg(c.number(i)));
    if (c.ends.isEmpty()) {
        if (!c.text.isEmpty())
            throw BadArgument(
                QStringLiteral("The recordset's column %1 has text and no String or Date.")
                    .arg(name));
        if (dates && !dateValues)
            for (qsizetype i = 0; i < rows; ++i)
                if (kinds[i] == char(Date))
                    c.types[i] = char(Null); // a date of neither text nor value is none
        return;
    }
    // Each length read becomes the end of its text.
    const qsizetype size = c.text.size();
    const char *text = c.text.constData();
    // The lengths are moved aside because c.ends gets a new array of 4 bytes a row, whatever width
    // came in.
    const QByteArray lengths = std::move(c.ends);
    const char *in = lengths.constData();
    c.ends = QByteArray(rows * 4, Qt::Uninitialized);
    char *ends = c.ends.data();
    // 64 bits, so that adding 32-bit lengths cannot wrap round and slip under the size check.
    quint64 end = 0;
    for (qsizetype i = 0; i < rows; ++i) {
        const quint32 length = lengthWidth == 1   ? uchar(in[i])
                               : lengthWidth == 2 ? qFromLittleEndian<quint16>(in + i * 2)
                                                  : qFromLittleEndian<quint32>(in + i * 4);
        if (length && !isText(kinds[i]))
            throw BadArgument(
                QStringLiteral("Row %1 of the recordset's column %2 has a text length but "
                               "no String or Date.")
                    .arg(i + 1)
                    .arg(name));
        end += length;
        // Comes before the look at text[end] below, which would otherwise read outside the block.
        if (end > quint64(size))
            throw BadArgument(
                QStringLiteral("The texts of the recordset's column %1 run past their %2 bytes.")
                    .arg(name)
                    .arg(size));
        // Whole characters each, so that no text starts inside one.
        if (end < quint64(size) && (uchar(text[end]) & 0xC0) == 0x80)
            throw BadArgument(
                QStringLiteral("A text of the recordset's column %1 ends inside a character.")
                    .arg(name));
        qToLittleEndian(quint32(end), ends + i * 4);
    }
    // Bytes left over after the last text are refused too: the lengths must add up to exactly the
    // block's size.
    if (end != quint64(size))
        throw BadArgument(QStringLiteral("The recordset's column %1 has %2 bytes of text and "
                                         "lengths of %3.")
                              .arg(name)
                              .arg(size)
                              .arg(end));
    // One check of the whole block is enough for each text: the loop above made sure that none of
    // them ends inside a character.
    if (!c.text.isValidUtf8())
        throw BadArgument(
            QStringLiteral("The texts of the recordset's column %1 are no UTF-8.").arg(name));
    if (dates == 0)
        return;
    // Dates that came as text need a place for their milliseconds; the other rows keep 0.
    if (c.values.isEmpty())
        c.values = QByteArray(rows * 8, '\0');
    for (qsizetype i = 0; i < rows; ++i) {
        if (kinds[i] != char(Date))
            continue;
        // start and end work from c.ends, which holds true ends only since the loop above.
        const char *p = text + c.start(i);
        const qsizetype n = c.end(i) - c.start(i);
        qint64 ms = 0;
        if (n == 0) {
            // A date without text is its value; with neither it is none.
            if (!dateValues) {
                c.types[i] = char(Null);
                // Writing through c.types may detach the array and move it, so the pointer is
                // fetched again before the next row is read.
                kinds = c.types.constData();
            }
            continue;
        }
        // The arithmetic handles the usual forms; what it turns down goes to the full parser,
        // which either reads it or throws.
        if (!quickMsecs(p, n, ms))
            ms = parseDateText(QString::fromUtf8(p, n)).toMSecsSinceEpoch();
        // The text wins: a value that was sent for the same row is overwritten.
        qToLittleEndian(ms, c.values.data() + i * 8);
    }
}

} // namespace

namespace {

// A result of this many values or more has its columns made side by side, on up to
// kColumnThreads threads: reading a column from the database's text is most of the engine's own
// part of a large answer, and the columns do not depend on each other.
constexpr qint64 kValuesForThreads = 20000;
constexpr int kColumnThreads = 4;

} // namespace

WireRecordset wireRecordset(const Recordset &r)
{
    const int count = r.FieldCount();
    auto columns = std::make_shared<QList<WireColumn>>(count);
    // The pointer is taken once, before any thread starts, so that the threads write to plain
    // elements and never touch the list itself, which could detach.
    WireColumn *made = columns->data();
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failed;
    // Each pass of the loop takes the next free index from the atomic counter, so no column is
    // made twice and the writes need no lock. The exception is caught here because one that leaves
    // a std::thread ends the program.
    const auto work = [&] {
        try {
            for (int i = next++; i < count; i = next++)
                made[i] = toWireColumn(r.column(i));
        } catch (...) {
            // Sends the other threads home: their next index is past the end, and they finish just
            // the column in hand.
            next = count;
            const std::lock_guard lock(failed);
            if (!failure)
                failure = std::current_exception();
        }
    };
    // The product is taken in 64 bits, as fields times rows may pass an int. 10 fields of 2000
    // rows reach the limit; 10 of 1999 stay on one thread.
    const int threads = qint64(count) * r.RecordCount() >= kValuesForThreads
                            ? std::min({count, kColumnThreads, QThread::idealThreadCount()})
                            : 1;
    std::vector<std::thread> helpers;
    // Room is made up front, so that adding a helper need not reallocate while others are running.
    helpers.reserve(threads - 1);
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error &) {
            break; // no thread to be had: the ones running make the rest
        }
    }
    // The calling thread works as well, so all columns get made even when no helper could be
    // started.
    work();
    // The helpers use this function's locals by reference, so they must be joined before it
    // returns or throws. After that failure can be read without the lock.
    for (std::thread &helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
    return {r, std::move(columns)};
}

qint64 wireSize(const WireRecordset &w)
{
    // A column is its name among the names and a structure of a kind and four byte arrays:
    // alignment and lengths take less than 32 bytes; then its arrays as they are.
    const Recordset &r = w.rows;
    qint64 bytes = 0;
    for (int i = 0; i < r.FieldCount(); ++i) {
        bytes += 8 + r.FieldName(i).toUtf8().size() + 32;
        // Columns already packed are counted by their real arrays. Otherwise the sum assumes the
        // widest form, 13 bytes a row plus the text, which may be well above what is then written.
        if (w.columns && i < w.columns->size()) {
            const WireColumn &c = w.columns->at(i);
            bytes += c.kinds.size() + c.values.size() + c.lengths.size() + c.text.size();
        } else {
            // Its kinds take a byte a row, its values and lengths at most 8 and 4 bytes a row,
            // its texts their UTF-8.
            const RecordsetColumn c = r.column(i);
            const qint64 rows = c.types.size();
            bytes += rows * (1 + 8 + 4) + c.text.size();
        }
    }
    return bytes;
}

QDBusArgument &operator<<(QDBusArgument &arg, const WireRecordset &w)
{
    const Recordset &r = w.rows;
    const int columns = r.FieldCount();
    QStringList names;
    names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        names << r.FieldName(c);
    arg.beginStructure();
    arg << names << qint32(r.RecordCount());
    // The element type is named because an array without columns still needs its signature.
    arg.beginArray(QMetaType::fromType<WireColumn>());
    // The prepared columns are used only when their number matches the fields; if not, each is
    // packed here as it is written, on this thread.
    const bool made = w.columns && w.columns->size() == columns;
    for (int c = 0; c < columns; ++c) {
        if (made)
            arg << w.columns->at(c);
        else
            arg << toWireColumn(r.column(c));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, WireRecordset &w)
{
    // Just the rows are filled in; the packed columns serve writing and are not touched.
    w.rows = readRecordset(arg);
    return arg;
}

Recordset readRecordset(const QDBusArgument &arg)
{
    QStringList names;
    qint32 rows = 0;
    QList<RecordsetColumn> columns;
    arg.beginStructure();
    arg >> names >> rows;
    // Checked before the count is used as an array size in fromWireColumn.
    if (rows < 0)
        throw BadArgument(QStringLiteral("A recordset of %1 rows is none.").arg(rows));
    columns.reserve(names.size());
    arg.beginArray();
    while (!arg.atEnd()) {
        const qsizetype column = columns.size();
        // Comes before names[column] is used for the messages below, which would otherwise index
        // past the names.
        if (column >= names.size())
            throw BadArgument(QStringLiteral("A recordset holds more columns than its %1 names.")
                                  .arg(names.size()));
        // The arrays go straight into the recordset's column.
        RecordsetColumn &c = columns.emplace_back();
        uchar kind = 0;
        arg.beginStructure();
        arg >> kind >> c.types >> c.values >> c.ends >> c.text;
        arg.endStructure();
        // Empty and Null are kinds of single rows, not of a column: a column of Nulls still states
        // what it would hold.
        if (kind < Boolean || kind > Date)
            throw BadArgument(QStringLiteral("The recordset's column %1 is of the kind %2, not "
                                             "2 to 7.")
                                  .arg(names[column])
                                  .arg(int(kind)));
        c.type = Variant::Type(kind);
        // The column's type is set just above because this call falls back on it when the kinds
        // were left out.
        fromWireColumn(c, rows, names[column]);
    }
    arg.endArray();
    arg.endStructure();
    // Too many columns were refused in the loop, so this catches too few.
    if (columns.size() != names.size())
        throw BadArgument(QStringLiteral("A recordset names %1 columns and holds %2.")
                              .arg(names.size())
                              .arg(columns.size()));
    return Recordset::fromColumns(names, std::move(columns), rows);
}

void writeVariants(QDBusArgument &arg, const QList<Variant> &values)
{
    QList<WireValue> wire;
    wire.reserve(values.size());
    for (const Variant &v : values)
        wire << toWire(v);
    // The whole list is streamed at once, as an array of (yv); the order of the values is kept.
    arg << wire;
}

QList<Variant> readVariants(const QDBusArgument &arg)
{
    QList<WireValue> wire;
    arg >> wire;
    QList<Variant> values;
    values.reserve(wire.size());
    for (const WireValue &w : wire)
        values << fromWire(w);
    return values;
}

FieldList readFieldList(const QDBusArgument &arg)
{
    FieldList fields;
    arg.beginArray();
    while (!arg.atEnd()) {
        QString name;
        WireValue value;
        arg.beginStructure();
        // The name and its value are read out of the structure first and converted after it is
        // closed; a value that fromWire refuses ends the whole list.
        arg >> name >> value;
        arg.endStructure();
        fields.add(name, fromWire(value));
    }
    arg.endArray();
    return fields;
}

} // namespace quiv::engine
