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

void writeRecordset(QDBusArgument &arg, const Recordset &r)
{
    const int columns = r.FieldCount();
    QStringList names;
    names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        names << r.FieldName(c);
    arg.beginStructure();
    arg << names;
    arg.beginArray(QMetaType::fromType<QList<WireValue>>());
    QList<WireValue> row(columns);
    for (int i = 0; i < r.RecordCount(); ++i) {
        for (int c = 0; c < columns; ++c)
            row[c] = toWire(r.value(i, c));
        arg << row;
    }
    arg.endArray();
    arg.endStructure();
}

Recordset readRecordset(const QDBusArgument &arg)
{
    QStringList names;
    QList<QList<Variant>> rows;
    arg.beginStructure();
    arg >> names;
    arg.beginArray();
    while (!arg.atEnd()) {
        QList<WireValue> wire;
        arg >> wire;
        if (wire.size() != names.size())
            throw BadArgument(QStringLiteral("A recordset row holds %1 values for %2 columns.")
                                  .arg(wire.size())
                                  .arg(names.size()));
        QList<Variant> row;
        row.reserve(wire.size());
        for (const WireValue &w : wire)
            row << fromWire(w);
        rows << row;
    }
    arg.endArray();
    arg.endStructure();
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
