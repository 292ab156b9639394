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

QString dateText(const QDateTime &d)
{
    if (!d.isValid())
        return {};
    return d.toString(d.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                      : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QDateTime parseDateText(const QString &text)
{
    if (text.isEmpty())
        return {};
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
        WireColumn column;
        column.kinds.reserve(rows);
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
    QList<QList<Variant>> rows;
    arg.beginStructure();
    arg >> names;
    arg.beginArray();
    int column = 0;
    while (!arg.atEnd()) {
        WireColumn c;
        arg >> c;
        if (column >= names.size())
            throw BadArgument(QStringLiteral("A recordset holds more columns than its %1 names.")
                                  .arg(names.size()));
        if (column == 0)
            rows.resize(c.kinds.size());
        if (c.kinds.size() != rows.size())
            throw BadArgument(QStringLiteral("The recordset's column %1 holds %2 rows, its first "
                                             "column %3.")
                                  .arg(names[column])
                                  .arg(c.kinds.size())
                                  .arg(rows.size()));
        qsizetype n = 0, f = 0, t = 0;
        const auto missing = [&](const char *what) {
            return BadArgument(QStringLiteral("The recordset's column %1 has fewer %2 than its "
                                              "kinds name.")
                                   .arg(names[column], QLatin1String(what)));
        };
        for (qsizetype i = 0; i < c.kinds.size(); ++i) {
            const uchar kind = uchar(c.kinds[i]);
            Variant v;
            switch (kind) {
            case Empty:
                break;
            case Null:
                v = Variant::null();
                break;
            case Boolean:
            case Long:
            case Currency: {
                if (n >= c.numbers.size())
                    throw missing("numbers");
                const qlonglong x = c.numbers[n++];
                if (kind == Boolean && x != 0 && x != 1)
                    throw BadArgument(
                        QStringLiteral("A Boolean of the recordset is %1, not 0 or 1.").arg(x));
                v = kind == Boolean    ? Variant(x == 1)
                    : kind == Currency ? Variant::currencyFromScaled(x)
                                       : Variant(x);
                break;
            }
            case Double:
                if (f >= c.fractions.size())
                    throw missing("fractions");
                v = Variant(c.fractions[f++]);
                break;
            case String:
            case Date:
                if (t >= c.texts.size())
                    throw missing("texts");
                if (kind == String) {
                    v = Variant(c.texts[t++]);
                } else {
                    const QDateTime d = parseDateText(c.texts[t++]);
                    v = d.isValid() ? Variant(d) : Variant::null();
                }
                break;
            default:
                throw BadArgument(QStringLiteral("%1 is no Variant kind (0 to 7).").arg(int(kind)));
            }
            rows[i].append(v);
        }
        if (n != c.numbers.size() || f != c.fractions.size() || t != c.texts.size())
            throw BadArgument(
                QStringLiteral("The recordset's column %1 has more values than its kinds name.")
                    .arg(names[column]));
        ++column;
    }
    arg.endArray();
    arg.endStructure();
    if (column != names.size() && !(column == 0 && rows.isEmpty()))
        throw BadArgument(QStringLiteral("A recordset names %1 columns and holds %2.")
                              .arg(names.size())
                              .arg(column));
    return Recordset::fromRows(names, rows);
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
