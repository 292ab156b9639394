#include "engine/Call.h"

#include "engine/Wire.h"

#include <QDBusArgument>

#include <cmath>

namespace quiv::engine {
namespace {

QDBusArgument argumentOf(const QVariant &v) { return v.value<QDBusArgument>(); }

// A weight, quantity or amount that is no number would reach the database as 0, or poison
// every sum it joins: it is refused before the member runs.
double finite(double v, int i)
{
    if (!std::isfinite(v))
        throw BadArgument(QStringLiteral("Argument %1 is %2, not a number a member can use.")
                              .arg(i + 1)
                              .arg(std::isnan(v) ? QStringLiteral("NaN")
                                                 : QStringLiteral("infinite")));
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
    const Variant v = fromWire(w);
    if (v.type() == Variant::Type::Double)
        finite(v.toDouble(), i);
    return v;
}

Recordset Call::recordset(int i) const { return readRecordset(argumentOf(m_args.value(i))); }

QStringList Call::texts(int i) const { return m_args.value(i).toStringList(); }

FieldList Call::fields(int i) const { return readFieldList(argumentOf(m_args.value(i))); }

QList<Variant> Call::variants(int i) const { return readVariants(argumentOf(m_args.value(i))); }

Call &Call::add(const QVariant &value, const char *signature)
{
    m_outs << value;
    m_outSignature += QLatin1String(signature);
    return *this;
}

Call &Call::outText(const QString &v) { return add(v, "s"); }

Call &Call::outLong(long v) { return add(qint32(v), "i"); }

Call &Call::outInteger(short v) { return add(QVariant::fromValue(qint16(v)), "n"); }

Call &Call::outDouble(double v) { return add(v, "d"); }

Call &Call::outBool(bool v) { return add(v, "b"); }

Call &Call::outDate(const QDateTime &v) { return add(dateText(v), "s"); }

Call &Call::outVariant(const Variant &v) { return add(QVariant::fromValue(toWire(v)), "(yv)"); }

Call &Call::outRecordset(const Recordset &v)
{
    if (const qint64 bytes = wireSize(v); bytes > kMaxRecordsetBytes)
        throw std::runtime_error(
            QStringLiteral("The recordset of %1 rows takes about %2 MiB, more than the bus "
                           "carries in one answer (%3 MiB): ask for fewer rows or columns.")
                .arg(v.RecordCount())
                .arg((bytes + (1 << 20) - 1) >> 20)
                .arg((kMaxRecordsetBytes + (1 << 20) - 1) >> 20)
                .toStdString());
    return add(QVariant::fromValue(WireRecordset{v}), kRecordsetSignature);
}

Call &Call::outVariants(const QList<Variant> &v)
{
    QDBusArgument arg;
    writeVariants(arg, v);
    return add(QVariant::fromValue(arg), "a(yv)");
}

Call &Call::outTexts(const QStringList &v) { return add(v, "as"); }

} // namespace quiv::engine
