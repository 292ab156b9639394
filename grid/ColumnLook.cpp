#include "grid/ColumnLook.h"

#include "grid/ColumnCaptions.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quiv::grid {

QString moneyText(const Variant &amount, int decimals)
{
    decimals = std::clamp(decimals, 0, 4);
    qint64 unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    // Money read from the server is exact in ten-thousandths: round that, not a double near it.
    qint64 units = 0;
    if (amount.type() == Variant::Type::Currency) {
        const qint64 scaled = amount.currencyScaled();
        const qint64 step = 10000 / unit;
        const qint64 magnitude = (scaled < 0 ? -scaled : scaled);
        units = (magnitude + step / 2) / step * (scaled < 0 ? -1 : 1);
    } else {
        units = std::llround(amount.toDouble() * double(unit));
    }
    const bool negative = units < 0;
    const quint64 a = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    static const QLocale dollars(QLocale::English, QLocale::UnitedStates);
    QString text = dollars.toString(qulonglong(a / quint64(unit)));
    if (decimals > 0)
        text += QLatin1Char('.')
                + QString::number(a % quint64(unit)).rightJustified(decimals, QLatin1Char('0'));
    return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + text;
}

QString flagText(const Variant &value)
{
    switch (value.type()) {
    case Variant::Type::Boolean:
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case Variant::Type::Long:
    case Variant::Type::Double:
    case Variant::Type::Currency: {
        const double d = value.toDouble();
        if (d == 1.0)
            return QStringLiteral("Yes");
        if (d == 0.0)
            return QStringLiteral("No");
        return {};
    }
    default:
        return {};
    }
}

QString formatValue(const Variant &value, DisplayFormat format)
{
    if (value.isNull() || value.isEmpty())
        return {};
    switch (format) {
    case DisplayFormat::Plain:
        break;
    case DisplayFormat::Currency:
        if (value.isNumeric() && value.type() != Variant::Type::Boolean)
            return moneyText(value);
        break;
    case DisplayFormat::Flag:
        if (const QString text = flagText(value); !text.isEmpty())
            return text;
        break;
    case DisplayFormat::Date:
    case DisplayFormat::DateOnly:
    case DisplayFormat::DateTime:
        if (value.type() == Variant::Type::Date || value.type() == Variant::Type::String) {
            const QDateTime d = value.toDate();
            // A value that holds a time of day shows it, unless the column shows dates only.
            if (!d.isValid())
                break;
            if (d.time() == QTime(0, 0) || format == DisplayFormat::DateOnly)
                return d.toString(QStringLiteral("MM/dd/yyyy"));
            return d.toString(format == DisplayFormat::DateTime
                                  ? QStringLiteral("MM/dd/yyyy h:mm:ss AP")
                                  : QStringLiteral("MM/dd/yyyy h:mm AP"));
        }
        break;
    case DisplayFormat::Phone: {
        QString digits;
        for (const QChar c : value.toString())
            if (c.isDigit())
                digits += c;
        if (digits.isEmpty())
            break;
        QString out;
        qsizetype d = 0;
        for (const QChar m : QStringLiteral("(###) ###-####"))
            out += m != QLatin1Char('#') ? m
                   : d < digits.size()   ? digits[d++]
                                         : QLatin1Char('_');
        return out;
    }
    }
    return value.toString();
}

DisplayFormat defaultFormat(Recordset::FieldKind kind, const QString &fieldName)
{
    switch (kind) {
    case Recordset::FieldKind::Currency:
        return DisplayFormat::Currency;
    case Recordset::FieldKind::Boolean:
        return DisplayFormat::Flag;
    case Recordset::FieldKind::Date:
        return DisplayFormat::Date;
    case Recordset::FieldKind::Long:
        return declaredKind(fieldName) == DeclaredKind::Flag ? DisplayFormat::Flag
                                                             : DisplayFormat::Plain;
    case Recordset::FieldKind::Double:
        return declaredKind(fieldName) == DeclaredKind::Money ? DisplayFormat::Currency
                                                              : DisplayFormat::Plain;
    default:
        return DisplayFormat::Plain;
    }
}

Qt::Alignment alignmentOf(Recordset::FieldKind kind, DisplayFormat format)
{
    if (format == DisplayFormat::Flag)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    if (format == DisplayFormat::Currency || kind == Recordset::FieldKind::Long
        || kind == Recordset::FieldKind::Double || kind == Recordset::FieldKind::Currency)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace quiv::grid
