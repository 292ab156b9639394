/*
 * Turns cell values into the text a grid shows, and picks a column's format and alignment from its
 * field kind and name. defaultFormat chooses first by kind, then by what the table definitions
 * declare, then by the words of the header through figureFormat. formatValue applies the choice;
 * the helpers for flags, weights and counts return an empty text when a value does not fit, and it
 * then falls back to the value's plain text. Weights, counts and amounts are rounded to whole
 * units of their last decimal and written by groupedUnits.
 */
#include "grid/ColumnLook.h"

#include "grid/ColumnCaptions.h"
#include "platform/text/TextFormats.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quiv::grid {
namespace {

const QLocale &figureLocale()
{
    // Fixed to US English, so grouping does not change with the user's system settings.
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

// units / 10^decimals with digit grouping, its sign in front.
QString groupedUnits(qint64 units, int decimals)
{
    quint64 unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    const bool negative = units < 0;
    // Negating the smallest qint64 would overflow, so one is added before and after: -5 becomes
    // -4, 4, then 5.
    const quint64 a = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    QString text = figureLocale().toString(qulonglong(a / unit));
    // The remainder is padded to full length: 1005 units with 2 decimals give "10.05", not "10.5".
    if (decimals > 0)
        text += QLatin1Char('.')
                + QString::number(a % unit).rightJustified(decimals, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

bool isFigure(const Variant &value)
{
    // Booleans are kept out even where they count as numeric, and NaN or infinity too, since
    // llround has no defined result for them.
    return value.isNumeric() && value.type() != Variant::Type::Boolean
           && std::isfinite(value.toDouble());
}

// The words of a column's name as its header shows them, in lower case.
QStringList headerWords(const QString &fieldName)
{
    QStringList words;
    QString word;
    // The added blank closes the last word, which would otherwise never be appended. A caption
    // "Qty On-Hand" gives qty, on, hand.
    for (const QChar c : shownCaption(columnCaption(fieldName)) + QLatin1Char(' ')) {
        if (c.isLetterOrNumber()) {
            word += c.toLower();
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    return words;
}

} // namespace

QString weightText(const Variant &weight)
{
    // Empty tells the caller that this is no figure; zero still gets a text.
    if (!isFigure(weight))
        return {};
    qint64 unit = 1;
    for (int i = 0; i < kWeightDecimals; ++i)
        unit *= 10;
    return groupedUnits(std::llround(weight.toDouble() * double(unit)), kWeightDecimals);
}

QString countText(const Variant &count)
{
    if (!isFigure(count))
        return {};
    const double d = count.toDouble();
    const qint64 whole = std::llround(d);
    // Anything nearer a whole number than half a ten-thousandth would show only zeros in four
    // decimals, so it is written whole: 12.00003 gives "12". 2.5 becomes 25000 units, "2.5000",
    // and is trimmed to "2.5".
    if (std::abs(d - double(whole)) < 0.00005)
        return groupedUnits(whole, 0);
    // A fraction of a case: its decimals, up to four, without trailing zeros.
    QString text = groupedUnits(std::llround(d * 10000.0), 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

DisplayFormat figureFormat(const QString &fieldName)
{
    static const QStringList keyWords = {
        QStringLiteral("id"),   QStringLiteral("ref"),  QStringLiteral("no"),
        QStringLiteral("num"),  QStringLiteral("number"), QStringLiteral("code"),
        QStringLiteral("year"), QStringLiteral("zip"),  QStringLiteral("seq"),
        QStringLiteral("type"), QStringLiteral("level"), QStringLiteral("sequence")};
    static const QStringList weightWords = {QStringLiteral("weight"), QStringLiteral("weights"),
                                            QStringLiteral("lbs"), QStringLiteral("pounds"),
                                            QStringLiteral("wt")};
    static const QStringList countWords = {
        QStringLiteral("qty"),       QStringLiteral("quantity"), QStringLiteral("count"),
        QStringLiteral("cases"),     QStringLiteral("pallets"),  QStringLiteral("units"),
        QStringLiteral("boxes"),     QStringLiteral("cans"),     QStringLiteral("bags"),
        QStringLiteral("committed"), QStringLiteral("available")};
    // Whole words are compared, so "Discount" does not match count. The order of the tests decides
    // mixed names: a key word counts only in last place but beats the rest ("Weight Type" is
    // Plain), and a weight word anywhere beats a count word ("Units Weight" is Weight).
    const QStringList words = headerWords(fieldName);
    // A key or a reference numbers something; it counts nothing.
    if (words.isEmpty() || keyWords.contains(words.last()))
        return DisplayFormat::Plain;
    for (qsizetype i = 0; i < words.size(); ++i)
        if (weightWords.contains(words[i]))
            return DisplayFormat::Weight;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (countWords.contains(words[i]))
            return DisplayFormat::Count;
        // On Hand, On Hold
        if (i > 0 && words[i - 1] == QLatin1String("on")
            && (words[i] == QLatin1String("hand") || words[i] == QLatin1String("hold")))
            return DisplayFormat::Count;
    }
    return DisplayFormat::Plain;
}

QString moneyText(const Variant &amount, int decimals)
{
    // Currency values carry four decimals; a fifth would make step below 0 and divide by zero.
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
        // Half a step is added to the magnitude, so halves round away from zero on both sides:
        // 12.345 is 123450, with step 100 it becomes 1235 and shows "$12.35"; -12.345 shows
        // "-$12.35".
        units = (magnitude + step / 2) / step * (scaled < 0 ? -1 : 1);
    } else {
        units = std::llround(amount.toDouble() * double(unit));
    }
    const QString text = groupedUnits(units, decimals);
    // The minus goes before the dollar sign. It follows the rounded units, so -0.004 at two
    // decimals shows "$0.00" without a sign.
    return units < 0 ? QStringLiteral("-$") + text.mid(1) : QStringLiteral("$") + text;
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
        // A number other than 0 or 1 is no flag; formatValue then shows the number itself rather
        // than hiding it behind Yes or No.
        return {};
    }
    default:
        return {};
    }
}

QString formatValue(const Variant &value, DisplayFormat format)
{
    // Null and empty values show as blank in every format, so the cases below need not test for
    // them.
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
    case DisplayFormat::Weight:
        if (const QString text = weightText(value); !text.isEmpty())
            return text;
        break;
    case DisplayFormat::Count:
        if (const QString text = countText(value); !text.isEmpty())
            return text;
        break;
    case DisplayFormat::Date:
    case DisplayFormat::DateOnly:
    case DisplayFormat::DateTime:
        // Strings are tried as dates too; one that does not parse keeps its own text.
        if (value.type() == Variant::Type::Date || value.type() == Variant::Type::String) {
            const QDateTime d = value.toDate();
            // A value that holds a time of day shows it, unless the column shows dates only.
            if (!d.isValid())
                break;
            // Midnight is taken as no time of day, even for DateTime. Otherwise 14:05:09 shows as
            // 2:05 PM, and with seconds only for DateTime.
            if (d.time() == QTime(0, 0) || format == DisplayFormat::DateOnly)
                return text::paddedDate(d);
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
        // Digits fill the # places in order and missing ones show as underscores: 5551234 gives
        // "(555) 123-4___". A value without digits leaves the case above and shows as it is.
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
        // Flags and amounts can arrive as plain numbers, so the declared type is asked before the
        // name is judged. A name no table defines goes by its words alone.
        return declaredKind(fieldName) == DeclaredKind::Flag ? DisplayFormat::Flag
                                                             : figureFormat(fieldName);
    case Recordset::FieldKind::Double:
        return declaredKind(fieldName) == DeclaredKind::Money ? DisplayFormat::Currency
                                                              : figureFormat(fieldName);
    default:
        return DisplayFormat::Plain;
    }
}

Qt::Alignment alignmentOf(Recordset::FieldKind kind, DisplayFormat format)
{
    // Tested before the kind, since a flag may come from a Long column and would otherwise be set
    // to the right. Keys in Plain format still align right through their kind.
    if (format == DisplayFormat::Flag)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    if (format == DisplayFormat::Currency || format == DisplayFormat::Weight
        || format == DisplayFormat::Count || kind == Recordset::FieldKind::Long
        || kind == Recordset::FieldKind::Double || kind == Recordset::FieldKind::Currency)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace quiv::grid
