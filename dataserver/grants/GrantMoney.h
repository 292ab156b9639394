#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quiv {
class Variant;
}

namespace quiv::grants {

// An amount of money in ten-thousandths, as numeric(19,4) keeps it: exact, never a double.
using Money = qint64;

inline constexpr Money kCent = 100;

// To whole cents, a value exactly halfway going to the even cent.
Money roundCents(Money amount);
// A database value (Currency, Long or the text of a number) as money; Null counts 0.
Money moneyOf(const Variant &value);
// A parameter for a statement: the amount as C-locale decimal text.
QString moneyText(Money amount);
// An amount as a user types it: blanks around it, digit grouping, a leading "$" and a minus sign
// or parentheses allowed; at most four decimals. Nothing for anything else.
std::optional<Money> parseMoney(const QString &text);
// "1,234.50": two decimals with digit grouping.
QString moneyShown(Money amount);
// An amount as a ledger shows a balance: "1,234.50", and "(20.00)" for less than nothing; with
// `dollarSign` "$1,234.50" and "($20.00)".
QString moneyInParentheses(Money amount, bool dollarSign = false);

} // namespace quiv::grants
