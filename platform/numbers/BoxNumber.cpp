/*
 * Reads the numbers users type into boxes and gives nothing for text that doesn't fit. split takes
 * the text apart into sign, whole digits and decimals; within adds the limits on length and sign;
 * the public functions then convert the digits and differ in those limits, in allowing money signs
 * and in how they treat decimals. Checking the digits as text comes first, so a number that is too
 * long is refused, not rounded or overflowed.
 */
#include "platform/numbers/BoxNumber.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quiv::numbers {
namespace {

// The digits of a typed number, as typed: nothing is converted before the whole text passed.
struct Typed
{
    bool negative = false;
    QString whole;    // without grouping and leading zeros; empty for 0
    QString fraction; // the decimals as typed, trailing zeros included
};

std::optional<Typed> split(const QString &text, bool currency)
{
    QString t = text.trimmed();
    Typed n;
    bool signed_ = false;
    if (currency && t.size() >= 2 && t.startsWith(QLatin1Char('('))
        && t.endsWith(QLatin1Char(')'))) {
        // Parentheses count as the sign, so a further sign inside them is refused.
        n.negative = signed_ = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    // Takes a sign off the front if there is one. False means a second sign; no sign at all is
    // fine.
    const auto takeSign = [&] {
        if (t.isEmpty() || (t[0] != QLatin1Char('-') && t[0] != QLatin1Char('+')))
            return true;
        if (signed_)
            return false; // one sign at most: "(-5)" and "--5" are no amounts
        signed_ = true;
        n.negative = t[0] == QLatin1Char('-');
        t = t.mid(1).trimmed();
        return true;
    };
    if (!takeSign())
        return std::nullopt;
    // A sign may stand on either side of the "$", so "-$5" and "$-5" both pass, but "-$-5" does
    // not.
    if (currency && t.startsWith(QLatin1Char('$'))) {
        t = t.mid(1).trimmed();
        if (!takeSign())
            return std::nullopt;
    }
    // Only ASCII digits: a "nan", an "inf", an exponent or any other letter is no number.
    static const QRegularExpression form(
        QStringLiteral("^(?:([0-9]{1,3}(?:,[0-9]{3})+)|([0-9]*))(?:\\.([0-9]*))?$"));
    // Commas must group properly: "1,234" matches and "1,23" does not. Without `currency` a "$" or
    // a parenthesis is still in the text here and fails the match.
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    whole.remove(QLatin1Char(','));
    n.fraction = m.captured(3);
    if (whole.isEmpty() && n.fraction.isEmpty())
        return std::nullopt; // "", ".", "-" and "$" hold no digit
    // Dropping leading zeros lets "007" count as one digit against the limits; "0" leaves nothing,
    // which the callers read as zero.
    qsizetype zeros = 0;
    while (zeros < whole.size() && whole[zeros] == QLatin1Char('0'))
        ++zeros;
    n.whole = whole.mid(zeros);
    return n;
}

bool onlyZeros(const QString &digits)
{
    return std::all_of(digits.cbegin(), digits.cend(),
                       [](QChar c) { return c == QLatin1Char('0'); });
}

bool isZero(const Typed &n) { return n.whole.isEmpty() && onlyZeros(n.fraction); }

// The typed number as a double; -0 is 0.
double valueOf(const Typed &n)
{
    if (isZero(n))
        return 0.0;
    // Both sides of the point get a digit, so ".5" is converted as "0.5" and "5." as "5.0".
    const QString digits = (n.whole.isEmpty() ? QStringLiteral("0") : n.whole) + QLatin1Char('.')
                           + (n.fraction.isEmpty() ? QStringLiteral("0") : n.fraction);
    const double v = digits.toLatin1().toDouble();
    return n.negative ? -v : v;
}

// `wholeDigits` counts without leading zeros. A negative `decimals` means no limit; otherwise
// trailing zeros count too, so money refuses "1.00000".
std::optional<Typed> within(const QString &text, Sign sign, bool currency, int wholeDigits,
                            int decimals)
{
    const std::optional<Typed> n = split(text, currency);
    if (!n || n->whole.size() > wholeDigits || (decimals >= 0 && n->fraction.size() > decimals))
        return std::nullopt;
    // "-0.00" passes even where negative numbers are barred, because its value is zero.
    if (sign == Sign::NotNegative && n->negative && !isZero(*n))
        return std::nullopt;
    return n;
}

// Whole results stay within 32 bits, so they fit a long also where that type has 32.
constexpr double kLongest = double(std::numeric_limits<qint32>::max());

} // namespace

std::optional<double> money(const QString &text, Sign sign)
{
    const std::optional<Typed> n = within(text, sign, true, 14, 4);
    return n ? std::optional<double>(valueOf(*n)) : std::nullopt;
}

std::optional<qint64> moneyUnits(const QString &text, Sign sign)
{
    const std::optional<Typed> n = within(text, sign, true, 14, 4);
    if (!n)
        return std::nullopt;
    // Built from the digits without a double, so all 18 possible digits stay exact. "12.5" gives
    // 120000 + 5000 = 125000 units.
    const qint64 units = (n->whole.isEmpty() ? 0 : n->whole.toLongLong()) * 10000
                         + n->fraction.leftJustified(4, QLatin1Char('0')).toLongLong();
    return n->negative ? -units : units;
}

std::optional<double> rate(const QString &text, Sign sign)
{
    const std::optional<Typed> n = within(text, sign, false, 14, -1);
    return n ? std::optional<double>(valueOf(*n)) : std::nullopt;
}

std::optional<double> quantity(const QString &text, Sign sign)
{
    const std::optional<Typed> n = within(text, sign, false, 10, -1);
    if (!n)
        return std::nullopt;
    const double v = valueOf(*n);
    // The limit applies to the rounded value, so wholeQuantity can convert what passes:
    // 2147483647.4 is accepted, while 2147483647.5 rounds to 2147483648 and is refused.
    if (std::fabs(std::nearbyint(v)) > kLongest)
        return std::nullopt;
    return v;
}

std::optional<long> wholeQuantity(const QString &text, Sign sign)
{
    // "2.5" gives 2 and "3.5" gives 4.
    const std::optional<double> v = quantity(text, sign);
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return v ? std::optional<long>(long(std::nearbyint(*v))) : std::nullopt;
}

std::optional<long> wholeNumber(const QString &text, Sign sign)
{
    const std::optional<Typed> n = within(text, sign, false, 10, -1);
    // Decimals may be typed if they are all zeros: "5.00" is 5, but "5.5" is refused where
    // wholeQuantity would round it.
    if (!n || !onlyZeros(n->fraction))
        return std::nullopt;
    const double v = valueOf(*n);
    // Ten digits can still exceed the limit, as 9999999999 does, so the value is checked before
    // the conversion to long.
    if (std::fabs(v) > kLongest)
        return std::nullopt;
    return long(v);
}

std::optional<double> weight(const QString &text, Sign sign)
{
    // At most nine digits before the point, with as many decimals as typed.
    const std::optional<Typed> n = within(text, sign, false, 9, -1);
    return n ? std::optional<double>(valueOf(*n)) : std::nullopt;
}

} // namespace quiv::numbers
