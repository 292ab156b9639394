/*
 * Converts amounts between text, doubles and whole ten-thousandths of a dollar, and rounds them to
 * the cent. Text is read with integer arithmetic, so no binary fraction creeps in; only fromDouble
 * and times go through floating point. The display methods build on one another: inParentheses
 * uses shown, shown uses boxText, and boxText rounds with centsOf and writes with fixedText.
 */
#include "platform/money/Money.h"

#include <QRegularExpression>

#include <cmath>

namespace quiv {
namespace {

constexpr qint64 kUnitsPerCent = 100;

// Whole cents of `units`, an exact half going by `rule`.
qint64 centsOf(qint64 units, Money::Rounding rule)
{
    // Rounding works on the size of the amount and puts the sign back last, so -1.2350 mirrors
    // 1.2350.
    const qint64 sign = units < 0 ? -1 : 1;
    const qint64 a = units * sign;
    qint64 cents = a / kUnitsPerCent;
    const qint64 rest = a % kUnitsPerCent;
    // 12350 units are 123 cents and a half: 123 is odd, so both rules give 124. 12450 units give
    // 124 with HalfEven and 125 with HalfAwayFromZero.
    const bool half = rest == kUnitsPerCent / 2;
    if (rest > kUnitsPerCent / 2
        || (half && (rule == Money::Rounding::HalfAwayFromZero || cents % 2 != 0)))
        ++cents;
    return sign * cents;
}

// `value` in units of 10^-decimals as C-locale text with that many decimals: "-12.3400".
QString fixedText(qint64 value, int decimals)
{
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const qint64 a = value < 0 ? -value : value;
    // The sign is written apart from the digits, since the whole part of -13 cents is 0 and would
    // lose it: "-0.13". The fraction is padded with zeros on the left, so 5 cents read "0.05".
    return QStringLiteral("%1%2.%3")
        .arg(value < 0 ? QStringLiteral("-") : QString())
        .arg(a / scale)
        .arg(a % scale, decimals, 10, QLatin1Char('0'));
}

} // namespace

std::optional<Money> Money::fromDecimal(QStringView text)
{
    static const QRegularExpression form(QStringLiteral("^([-+]?)([0-9]*)(?:\\.([0-9]{0,4}))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed().toString());
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    QStringView whole = m.capturedView(2);
    // Leading zeros go first, so that the limit below counts digits that matter.
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole = whole.mid(1);
    // Fourteen digits and four decimals make at most 18 digits, which a qint64 holds.
    if (whole.size() > 14)
        return std::nullopt;
    // The decimals are filled up to four: ".5" gives "5000", thus 5000 units, and "5" gives 50000.
    const qint64 units = (whole.isEmpty() ? 0 : whole.toLongLong()) * 10000
                         + m.captured(3).leftJustified(4, QLatin1Char('0')).toLongLong();
    return Money(m.capturedView(1) == QLatin1String("-") ? -units : units);
}

std::optional<Money> Money::parse(const QString &typed, numbers::Sign sign)
{
    const std::optional<qint64> units = numbers::moneyUnits(typed, sign);
    return units ? std::optional<Money>(Money(*units)) : std::nullopt;
}

Money Money::fromDouble(double amount)
{
    // An infinity or a NaN has no whole number to round to and becomes zero.
    return std::isfinite(amount) ? Money(std::llround(amount * 10000.0)) : Money();
}

Money Money::roundedToCent(Rounding rule) const
{
    return Money(centsOf(m_units, rule) * kUnitsPerCent);
}

Money Money::times(double quantity) const
{
    const long double product = static_cast<long double>(m_units) * quantity;
    return std::isfinite(static_cast<double>(product)) ? Money(std::llround(product)) : Money();
}

QString Money::decimalText() const { return fixedText(m_units, 4); }

QString Money::boxText(Rounding rule) const { return fixedText(centsOf(m_units, rule), 2); }

QString Money::shown(Rounding rule) const
{
    QString text = boxText(rule);
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Starts six places from the end, before the three digits left of the point, and moves left.
    // It stops short of the first digit, so "1234.50" becomes "1,234.50" and "-234.50" gets no
    // comma.
    for (qsizetype i = text.size() - 6; i > start; i -= 3)
        text.insert(i, QLatin1Char(','));
    return text;
}

QString Money::inParentheses(bool dollarSign) const
{
    const QString sign = dollarSign ? QStringLiteral("$") : QString();
    return m_units < 0 ? QLatin1Char('(') + sign + (-*this).shown() + QLatin1Char(')')
                       : sign + shown();
}

} // namespace quiv
