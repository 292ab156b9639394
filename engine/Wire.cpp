#include "engine/Wire.h"

#include <QDBusMetaType>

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
int number(const QChar *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

void put(QChar *&p, int v, int n)
{
    for (int i = n - 1; i >= 0; --i, v /= 10)
        p[i] = QChar(u'0' + v % 10);
    p += n;
}

// The written forms without asking the date parser: yyyy-MM-dd, then THH:mm:ss, .zzz or
// " HH:mm:ss"; anything else, or a date that is none, gives no date here.
QDateTime quickDate(const QString &text)
{
    const qsizetype n = text.size();
    if (n != 10 && n != 19 && n != 23)
        return {};
    const QChar *p = text.constData();
    if (p[4] != u'-' || p[7] != u'-')
        return {};
    const QDate date(number(p, 4), number(p + 5, 2), number(p + 8, 2));
    if (!date.isValid())
        return {};
    if (n == 10)
        return naiveDateTime(date);
    if (!(p[10] == u'T' || (p[10] == u' ' && n == 19)) || p[13] != u':' || p[16] != u':'
        || (n == 23 && p[19] != u'.'))
        return {};
    const int ms = n == 23 ? number(p + 20, 3) : 0;
    const int h = number(p + 11, 2), mi = number(p + 14, 2), sec = number(p + 17, 2);
    if (ms < 0 || h < 0 || mi < 0 || sec < 0 || !QTime::isValid(h, mi, sec, ms))
        return {};
    return naiveDateTime(date, QTime(h, mi, sec, ms));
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
    QString text(time.msec() ? 23 : 19, Qt::Uninitialized);
    QChar *p = text.data();
    put(p, date.year(), 4);
    *p++ = u'-';
    put(p, date.month(), 2);
    *p++ = u'-';
    put(p, date.day(), 2);
    *p++ = u'T';
    put(p, time.hour(), 2);
    *p++ = u':';
    put(p, time.minute(), 2);
    *p++ = u':';
    put(p, time.second(), 2);
    if (time.msec()) {
        *p++ = u'.';
        put(p, time.msec(), 3);
    }
    return text;
}

QDateTime parseDateText(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (const QDateTime d = quickDate(text); d.isValid())
        return d;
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
        return d.isValid() ? Variant(d) : Variant::null();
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
    arg << c.kinds << c.numbers << c.fractions << c.texts;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, WireColumn &c)
{
    arg.beginStructure();
    arg >> c.kinds >> c.numbers >> c.fractions >> c.texts;
    arg.endStructure();
    return arg;
}

namespace {

void append(WireColumn &c, const Variant &v)
{
    switch (v.type()) {
    case Variant::Type::Empty:
        c.kinds += char(Empty);
        break;
    case Variant::Type::Null:
        c.kinds += char(Null);
        break;
    case Variant::Type::Boolean:
        c.kinds += char(Boolean);
        c.numbers.append(v.toBool() ? 1 : 0);
        break;
    case Variant::Type::Long:
        c.kinds += char(Long);
        c.numbers.append(v.toLong());
        break;
    case Variant::Type::Currency:
        c.kinds += char(Currency);
        c.numbers.append(v.currencyScaled());
        break;
    case Variant::Type::Double:
        c.kinds += char(Double);
        c.fractions.append(v.toDouble());
        break;
    case Variant::Type::String:
        c.kinds += char(String);
        c.texts.append(v.toString());
        break;
    case Variant::Type::Date:
        c.kinds += char(Date);
        c.texts.append(dateText(v.toDate()));
        break;
    }
}

} // namespace

QDBusArgument &operator<<(QDBusArgument &arg, const WireRecordset &w)
{
    const Recordset &r = w.rows;
    const int columns = r.FieldCount();
    const int rows = r.RecordCount();
    QStringList names;
    names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        names << r.FieldName(c);
    arg.beginStructure();
    arg << names;
    arg.beginArray(QMetaType::fromType<WireColumn>());
    for (int c = 0; c < columns; ++c) {
        // A column's values are mostly of its own kind: their array is made once.
        WireColumn column;
        column.kinds.reserve(rows);
        switch (r.fieldKind(c)) {
        case Recordset::FieldKind::Long:
        case Recordset::FieldKind::Currency:
        case Recordset::FieldKind::Boolean:
            column.numbers.reserve(rows);
            break;
        case Recordset::FieldKind::Double:
            column.fractions.reserve(rows);
            break;
        default:
            column.texts.reserve(rows);
            break;
        }
        for (int i = 0; i < rows; ++i)
            append(column, r.value(i, c));
        arg << column;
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
    QList<RecordsetColumn> columns;
    qsizetype rows = 0;
    arg.beginStructure();
    arg >> names;
    columns.reserve(names.size());
    arg.beginArray();
    while (!arg.atEnd()) {
        const qsizetype column = columns.size();
        if (column >= names.size())
            throw BadArgument(QStringLiteral("A recordset holds more columns than its %1 names.")
                                  .arg(names.size()));
        // The arrays go straight into the recordset's column: the kind bytes are its types.
        RecordsetColumn &c = columns.emplace_back();
        arg.beginStructure();
        arg >> c.types >> c.numbers >> c.fractions >> c.texts;
        arg.endStructure();
        if (column == 0)
            rows = c.types.size();
        if (c.types.size() != rows)
            throw BadArgument(QStringLiteral("The recordset's column %1 holds %2 rows, its first "
                                             "column %3.")
                                  .arg(names[column])
                                  .arg(c.types.size())
                                  .arg(rows));
        const auto missing = [&](const char *what) {
            return BadArgument(QStringLiteral("The recordset's column %1 has fewer %2 than its "
                                              "kinds name.")
                                   .arg(names[column], QLatin1String(what)));
        };
        qsizetype n = 0, f = 0, t = 0, dates = 0;
        char *kinds = c.types.data();
        for (qsizetype i = 0; i < rows; ++i) {
            const uchar kind = uchar(kinds[i]);
            switch (kind) {
            case Empty:
            case Null:
                break;
            case Boolean:
                if (n >= c.numbers.size())
                    throw missing("numbers");
                if (c.numbers[n] != 0 && c.numbers[n] != 1)
                    throw BadArgument(QStringLiteral("A Boolean of the recordset is %1, not 0 or 1.")
                                          .arg(c.numbers[n]));
                ++n;
                break;
            case Long:
            case Currency:
                if (n++ >= c.numbers.size())
                    throw missing("numbers");
                break;
            case Double:
                if (f++ >= c.fractions.size())
                    throw missing("fractions");
                break;
            case Date:
                ++dates;
                [[fallthrough]];
            case String:
                if (t++ >= c.texts.size())
                    throw missing("texts");
                break;
            default:
                throw BadArgument(QStringLiteral("%1 is no Variant kind (0 to 7).").arg(int(kind)));
            }
        }
        if (n != c.numbers.size() || f != c.fractions.size() || t != c.texts.size())
            throw BadArgument(
                QStringLiteral("The recordset's column %1 has more values than its kinds name.")
                    .arg(names[column]));
        if (dates == 0)
            continue;
        // Dates travel as text among the column's texts: they are parsed once here, an empty
        // one is no date.
        QStringList texts;
        texts.reserve(t - dates);
        c.dates.reserve(dates);
        t = 0;
        for (qsizetype i = 0; i < rows; ++i) {
            if (kinds[i] == char(String)) {
                texts.append(std::move(c.texts[t++]));
            } else if (kinds[i] == char(Date)) {
                const QDateTime d = parseDateText(c.texts[t++]);
                if (d.isValid())
                    c.dates.append(d);
                else
                    kinds[i] = char(Null);
            }
        }
        c.texts = std::move(texts);
    }
    arg.endArray();
    arg.endStructure();
    if (columns.size() != names.size() && !(columns.isEmpty() && rows == 0))
        throw BadArgument(QStringLiteral("A recordset names %1 columns and holds %2.")
                              .arg(names.size())
                              .arg(columns.size()));
    return Recordset::fromColumns(names, std::move(columns), int(rows));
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
