#include "engine/Call.h"

#include "engine/Wire.h"

#include <QDBusArgument>

#include <cmath>

namespace quiv::engine {
namespace {

QDBusArgument argumentOf(const QVariant &v) { return v.value<QDBusArgument>(); }

// The bytes a text takes in an answer: its length, its UTF-8 and its end.
qint64 textBytes(const QString &v) { return 8 + v.toUtf8().size(); }

qint64 variantBytes(const Variant &v)
{
    return 16 + (v.type() == Variant::Type::String ? v.toString().toUtf8().size() : 0);
}

// A weight, quantity or amount that is no number would reach the database as 0, or poison
// every sum it joins: it is refused before the member runs.
double finite(double v, int i)
{
    if (!std::isfinite(v))
        throw BadArgument(
            QStringLiteral("Argument %1 is %2, not a number a member can use.")
                .arg(i + 1)
                .arg(std::isnan(v) ? QStringLiteral("NaN") : QStringLiteral("infinite")));
    return v;
}

Variant finiteVariant(const Variant &v, int i)
{
    if (v.type() == Variant::Type::Double)
        finite(v.toDouble(), i);
    return v;
}

} // namespace

QString Call::text(int i) const { return m_args.value(i).toString(); }

long Call::lng(int i) const { return long(m_args.value(i).toInt()); }

short Call::integer(int i) const { return m_args.value(i).value<short>(); }

double Call::dbl(int i) const { return finite(m_args.value(i).toDouble(), i); }

bool Call::boolean(int i) const { return m_args.value(i).toBool(); }

QDateTime Call::date(int i) const { return parseDateText(text(i)); }

Variant Call::variant(int i) const
{
    WireValue w;
    argumentOf(m_args.value(i)) >> w;
    return finiteVariant(fromWire(w), i);
}

Recordset Call::recordset(int i) const { return readRecordset(argumentOf(m_args.value(i))); }

QStringList Call::texts(int i) const { return m_args.value(i).toStringList(); }

FieldList Call::fields(int i) const
{
    const FieldList fields = readFieldList(argumentOf(m_args.value(i)));
    for (int f = 1; f <= fields.count(); ++f)
        finiteVariant(fields.value(f), i);
    return fields;
}

QList<Variant> Call::variants(int i) const
{
    const QList<Variant> values = readVariants(argumentOf(m_args.value(i)));
    for (const Variant &v : values)
        finiteVariant(v, i);
    return values;
}

Call &Call::add(const QVariant &value, const char *signature, qint64 bytes)
{
    m_outs << value;
    m_outSignature += QLatin1String(signature);
    m_outBytes += bytes;
    return *this;
}

Call &Call::outText(const QString &v) { return add(v, "s", textBytes(v)); }

Call &Call::outLong(long v) { return add(qint32(v), "i", 8); }

Call &Call::outInteger(short v) { return add(QVariant::fromValue(qint16(v)), "n", 8); }

Call &Call::outDouble(double v) { return add(v, "d", 8); }

Call &Call::outBool(bool v) { return add(v, "b", 8); }

Call &Call::outDate(const QDateTime &v)
{
    const QString text = dateText(v);
    return add(text, "s", textBytes(text));
}

Call &Call::outVariant(const Variant &v)
{
    return add(QVariant::fromValue(toWire(v)), "(yv)", variantBytes(v));
}

Call &Call::outRecordset(const Recordset &v)
{
    const WireRecordset w = wireRecordset(v);
    return add(QVariant::fromValue(w), kRecordsetSignature, wireSize(w));
}

Call &Call::outVariants(const QList<Variant> &v)
{
    QDBusArgument arg;
    writeVariants(arg, v);
    qint64 bytes = 8;
    for (const Variant &value : v)
        bytes += variantBytes(value);
    return add(QVariant::fromValue(arg), "a(yv)", bytes);
}

Call &Call::outTexts(const QStringList &v)
{
    qint64 bytes = 8;
    for (const QString &text : v)
        bytes += textBytes(text);
    return add(v, "as", bytes);
}

} // namespace quiv::engine
