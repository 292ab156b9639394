#include "engine/Wire.h"

#include <QDBusMetaType>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace quiv::engine {
namespace {

enum Kind : uchar { Empty, Null, Boolean, Long, Double, Currency, String, Date };

const char *kindName(uchar kind)
{
    static const char *names[] = {"Empty",  "Null",     "Boolean", "Long",
                                  "Double", "Currency", "String",  "Date"};
    return kind <= Date ? names[kind] : "unknown";
}

bool isInteger(const QVariant &v)
{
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
        v = v * 10 + int(c - Char('0'));
    }
    return v;
}

template<typename Char>
void put(Char *&p, int v, int n)
{
    for (int i = n - 1; i >= 0; --i, v /= 10)
        p[i] = Char('0' + v % 10);
    p += n;
}

// The written forms without asking the date parser: yyyy-MM-dd, then THH:mm:ss, .zzz or
// " HH:mm:ss"; false for anything else or a date that is none.
template<typename Char>
bool quickDate(const Char *p, qsizetype n, QDate &date, QTime &time)
{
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
constexpr qint64 kJulianDayOf1970 = 2440588;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar from year 1 on.
qint64 daysFromCivil(int year, int month, int day)
{
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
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
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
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
        clock = ((h * 60 + mi) * 60 + sec) * 1000 + milli;
    }
    ms = daysFromCivil(year, month, day) * kDayMs + clock;
    return true;
}

// THH:mm:ss, with .zzz when there are milliseconds: the length written (9 or 13).
template<typename Char>
qsizetype writeClock(int msecOfDay, Char *p)
{
    Char *start = p;
    *p++ = Char('T');
    put(p, msecOfDay / 3600000, 2);
    *p++ = Char(':');
    put(p, msecOfDay / 60000 % 60, 2);
    *p++ = Char(':');
    put(p, msecOfDay / 1000 % 60, 2);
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
    return 10 + writeClock(msecOfDay, p);
}

template<typename Char>
qsizetype writeDate(const QDate &date, const QTime &time, Char *p)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    return writeDate(year, month, day, time.msecsSinceStartOfDay(), p);
}

// The date of the proleptic Gregorian calendar `days` days after 1970-01-01, by arithmetic
// alone (a column of dates is written without a calendar look-up a row).
void civilFromDays(qint64 days, int &year, int &month, int &day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shifted = (5 * dayOfYear + 2) / 153; // months from March
    day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

} // namespace

QString dateText(const QDateTime &d)
{
    if (!d.isValid())
        return {};
    const QDate date = d.date();
    const QTime time = d.time();
    if (date.year() < 1 || date.year() > 9999)
        return d.toString(time.msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                      : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    char16_t text[23];
    return QString(reinterpret_cast<const QChar *>(text), writeDate(date, time, text));
}

QDateTime parseDateText(const QString &text)
{
    if (text.isEmpty())
        return {};
    QDate date;
    QTime time;
    if (quickDate(reinterpret_cast<const char16_t *>(text.constData()), text.size(), date, time))
        return naiveDateTime(date, time);
    for (const char *format :
         {"yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(text, QLatin1String(format));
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
        w.value.setVariant(qlonglong(v.toLong()));
        break;
    case Variant::Type::Double:
        w.kind = Double;
        w.value.setVariant(v.toDouble());
        break;
    case Variant::Type::Currency:
        w.kind = Currency;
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

quint32 lengthAt(const QByteArray &a, qsizetype row)
{
    return qFromLittleEndian<quint32>(a.constData() + row * 4);
}

// A column of the recordset as it travels: its arrays as they are, but for dates, which go as
// text among the texts.
WireColumn toWireColumn(RecordsetColumn c)
{
    const qsizetype rows = c.types.size();
    WireColumn w;
    w.kind = uchar(c.type);
    w.kinds = c.types;
    if (!c.types.contains(char(Date))) {
        w.values = std::move(c.values);
        if (!c.ends.isEmpty()) {
            // The ends become lengths where they are.
            w.lengths = std::move(c.ends);
            quint32 previous = 0;
            char *p = w.lengths.data();
            for (qsizetype i = 0; i < rows; ++i) {
                const quint32 end = qFromLittleEndian<quint32>(p + i * 4);
                qToLittleEndian(end - previous, p + i * 4);
                previous = end;
            }
        }
        w.text = std::move(c.text);
        return w;
    }
    bool numbers = false;
    for (const char kind : c.types)
        numbers = numbers || (kind >= char(Boolean) && kind <= char(Currency));
    if (numbers)
        w.values = c.values;
    w.lengths = QByteArray(rows * 4, Qt::Uninitialized);
    // Written through plain pointers into a text sized for the longest forms, cut to what was
    // written at the end; the day's part of a date is made once for a run of rows of one day.
    w.text = QByteArray(c.text.size() + 23 * c.types.count(char(Date)), Qt::Uninitialized);
    char *out = w.text.data();
    char *lengths = w.lengths.data();
    char *values = numbers ? w.values.data() : nullptr;
    const char *types = c.types.constData();
    qint64 lastDay = std::numeric_limits<qint64>::min();
    char dayText[10];
    for (qsizetype i = 0; i < rows; ++i) {
        quint32 length = 0;
        if (types[i] == char(String)) {
            const quint32 from = c.start(i);
            length = c.end(i) - from;
            std::memcpy(out, c.text.constData() + from, length);
        } else if (types[i] == char(Date)) {
            const qint64 ms = c.number(i);
            qint64 day = ms / kDayMs, rest = ms % kDayMs;
            if (rest < 0) {
                rest += kDayMs;
                --day;
            }
            if (day != lastDay) {
                int year = 0, month = 0, dayOfMonth = 0;
                civilFromDays(day, year, month, dayOfMonth);
                if (year >= 1 && year <= 9999) {
                    char text[23];
                    writeDate(year, month, dayOfMonth, 0, text);
                    std::memcpy(dayText, text, sizeof dayText);
                    lastDay = day;
                }
            }
            if (day == lastDay) {
                std::memcpy(out, dayText, sizeof dayText);
                length = quint32(sizeof dayText + writeClock(int(rest), out + sizeof dayText));
            } else {
                const QDate date = QDate::fromJulianDay(kJulianDayOf1970 + day);
                const QTime time = QTime::fromMSecsSinceStartOfDay(int(rest));
                const QByteArray text = dateText(naiveDateTime(date, time)).toUtf8();
                length = quint32(text.size());
                // The longest forms are 23 bytes; a year of more digits makes room.
                const qsizetype at = out - w.text.constData();
                if (at + length > w.text.size()) {
                    w.text.resize(at + length + 23 * (rows - i));
                    out = w.text.data() + at;
                }
                std::memcpy(out, text.constData(), length);
            }
            if (numbers)
                qToLittleEndian(qint64(0), values + i * 8);
        }
        out += length;
        qToLittleEndian(length, lengths + i * 4);
    }
    w.text.truncate(out - w.text.constData());
    return w;
}

// A column as it came, checked and made into the recordset's storage in place: the lengths
// become the texts' ends, the dates' texts their milliseconds among the values.
void fromWireColumn(RecordsetColumn &c, qsizetype rows, const QString &name)
{
    if (c.types.size() != rows)
        throw BadArgument(QStringLiteral("The recordset's column %1 has %2 kinds for %3 rows.")
                              .arg(name)
                              .arg(c.types.size())
                              .arg(rows));
    bool numbers = false, texts = false;
    qsizetype dates = 0;
    for (const char kind : std::as_const(c.types)) {
        switch (uchar(kind)) {
        case Empty:
        case Null:
            break;
        case Boolean:
        case Long:
        case Double:
        case Currency:
            numbers = true;
            break;
        case Date:
            ++dates;
            [[fallthrough]];
        case String:
            texts = true;
            break;
        default:
            throw BadArgument(
                QStringLiteral("%1 is no Variant kind (0 to 7).").arg(int(uchar(kind))));
        }
    }
    // An array holds its bytes for every row, or none when no row needs it.
    const auto sized = [&](const QByteArray &a, int width, bool needed, const char *what) {
        if (a.size() != rows * width && !(a.isEmpty() && !needed))
            throw BadArgument(QStringLiteral("The recordset's column %1 has %2 bytes of %3 for "
                                             "%4 rows: %5 a row.")
                                  .arg(name)
                                  .arg(a.size())
                                  .arg(QLatin1String(what))
                                  .arg(rows)
                                  .arg(width));
    };
    sized(c.values, 8, numbers, "values");
    sized(c.ends, 4, texts, "lengths");
    const char *kinds = c.types.constData();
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
        return;
    }
    // Each length read becomes the end of its text where it stood.
    const qsizetype size = c.text.size();
    const char *text = c.text.constData();
    char *ends = c.ends.data();
    quint64 end = 0;
    for (qsizetype i = 0; i < rows; ++i) {
        const quint32 length = lengthAt(c.ends, i);
        if (length && !isText(kinds[i]))
            throw BadArgument(
                QStringLiteral("Row %1 of the recordset's column %2 has a text length but "
                               "no String or Date.")
                    .arg(i + 1)
                    .arg(name));
        end += length;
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
    if (end != quint64(size))
        throw BadArgument(QStringLiteral("The recordset's column %1 has %2 bytes of text and "
                                         "lengths of %3.")
                              .arg(name)
                              .arg(size)
                              .arg(end));
    if (!c.text.isValidUtf8())
        throw BadArgument(
            QStringLiteral("The texts of the recordset's column %1 are no UTF-8.").arg(name));
    if (dates == 0)
        return;
    if (c.values.isEmpty())
        c.values = QByteArray(rows * 8, '\0');
    for (qsizetype i = 0; i < rows; ++i) {
        if (kinds[i] != char(Date))
            continue;
        const char *p = text + c.start(i);
        const qsizetype n = c.end(i) - c.start(i);
        qint64 ms = 0;
        if (n == 0) {
            c.types[i] = char(Null); // the empty text is no date
            kinds = c.types.constData();
            continue;
        }
        if (!quickMsecs(p, n, ms))
            ms = parseDateText(QString::fromUtf8(p, n)).toMSecsSinceEpoch();
        qToLittleEndian(ms, c.values.data() + i * 8);
    }
}

} // namespace

WireRecordset wireRecordset(const Recordset &r)
{
    auto columns = std::make_shared<QList<WireColumn>>();
    columns->reserve(r.FieldCount());
    for (int i = 0; i < r.FieldCount(); ++i)
        columns->append(toWireColumn(r.column(i)));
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
        if (w.columns && i < w.columns->size()) {
            const WireColumn &c = w.columns->at(i);
            bytes += c.kinds.size() + c.values.size() + c.lengths.size() + c.text.size();
        } else {
            // Its kinds take a byte a row, its values and lengths 8 and 4 bytes a row, its texts
            // their UTF-8 and, for a date, at most the 23 characters of its text.
            const RecordsetColumn c = r.column(i);
            const qint64 rows = c.types.size();
            bytes += rows * (1 + 8 + 4) + c.text.size() + 23 * c.types.count(char(Date));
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
    arg.beginArray(QMetaType::fromType<WireColumn>());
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
    if (rows < 0)
        throw BadArgument(QStringLiteral("A recordset of %1 rows is none.").arg(rows));
    columns.reserve(names.size());
    arg.beginArray();
    while (!arg.atEnd()) {
        const qsizetype column = columns.size();
        if (column >= names.size())
            throw BadArgument(QStringLiteral("A recordset holds more columns than its %1 names.")
                                  .arg(names.size()));
        // The arrays go straight into the recordset's column.
        RecordsetColumn &c = columns.emplace_back();
        uchar kind = 0;
        arg.beginStructure();
        arg >> kind >> c.types >> c.values >> c.ends >> c.text;
        arg.endStructure();
        if (kind < Boolean || kind > Date)
            throw BadArgument(QStringLiteral("The recordset's column %1 is of the kind %2, not "
                                             "2 to 7.")
                                  .arg(names[column])
                                  .arg(int(kind)));
        c.type = Variant::Type(kind);
        fromWireColumn(c, rows, names[column]);
    }
    arg.endArray();
    arg.endStructure();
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
        arg >> name >> value;
        arg.endStructure();
        fields.add(name, fromWire(value));
    }
    arg.endArray();
    return fields;
}

} // namespace quiv::engine
