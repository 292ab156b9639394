/*
 * Converts money between database values, typed text, shown text and an integer count of
 * ten-thousandths, with integer arithmetic throughout. moneyOf sends text through parseMoney, and
 * text that does not parse counts 0. moneyText keeps all four decimals, while moneyShown rounds
 * through roundCents first and lends its digits to moneyInParentheses.
 */
#include "dataserver/grants/GrantMoney.h"

#include "dataserver/Variant.h"

#include <QRegularExpression>

namespace quiv::grants {

Money roundCents(Money amount)
{
    const Money sign = amount < 0 ? -1 : 1;
    const Money a = amount * sign;
    Money cents = a / kCent;
    const Money rest = a % kCent;
    // 250 is 2 cents with 50 left over and stays at 2; 350 goes up to 4. The sign is off by now,
    // so -350 gives -400.
    if (rest > kCent / 2 || (rest == kCent / 2 && cents % 2 != 0))
        ++cents;
    return sign * cents * kCent;
}

Money moneyOf(const Variant &value)
{
    if (value.isNull() || value.isEmpty())
        return 0;
    if (value.type() == Variant::Type::String)
        return parseMoney(value.toString()).value_or(0);
    return value.currencyScaled();
}

QString moneyText(Money amount)
{
    const Money a = amount < 0 ? -amount : amount;
    return QStringLiteral("%1%2.%3")
        .arg(amount < 0 ? QStringLiteral("-") : QString())
        .arg(a / 10000)
        .arg(a % 10000, 4, 10, QLatin1Char('0'));
}

std::optional<Money> parseMoney(const QString &text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.startsWith(QLatin1Char('-'))) {
        negative = !negative;
        t = t.mid(1).trimmed();
    }
    if (t.startsWith(QLatin1Char('$')))
        t = t.mid(1).trimmed();
    if (t.startsWith(QLatin1Char('-')) && !negative) {
        negative = true;
        t = t.mid(1).trimmed();
    }
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,3}(,\\d{3})+|\\d+)?(\\.(\\d{0,4}))?$"));
    const QRegularExpressionMatch m = form.match(t);
    // The pattern's parts are all optional, so a lone "." matches it; a digit on either side is
    // required here.
    if (t.isEmpty() || !m.hasMatch() || (m.captured(1).isEmpty() && m.captured(4).isEmpty()))
        return std::nullopt;
    const QString whole = m.captured(1).remove(QLatin1Char(','));
    // Fourteen digits times 10000 still fits in 64 bits.
    if (whole.size() > 14)
        return std::nullopt;
    const Money units = whole.isEmpty() ? 0 : whole.toLongLong();
    // Padded on the right, so ".5" reads as 5000 and ".05" as 500.
    const Money fraction = m.captured(4).leftJustified(4, QLatin1Char('0')).toLongLong();
    const Money amount = units * 10000 + fraction;
    return negative ? -amount : amount;
}

QString moneyShown(Money amount)
{
    // The sign comes from the rounded cents: -40 shows "0.00", not "-0.00".
    const Money cents = roundCents(amount) / kCent;
    const Money a = cents < 0 ? -cents : cents;
    QString whole = QString::number(a / 100);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString(), whole)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString moneyInParentheses(Money amount, bool dollarSign)
{
    const QString sign = dollarSign ? QStringLiteral("$") : QString();
    return amount < 0 ? QLatin1Char('(') + sign + moneyShown(-amount) + QLatin1Char(')')
                      : sign + moneyShown(amount);
}

} // namespace quiv::grants
