#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The reading of a number typed into a box, one per kind of box: money, a rate, a quantity, a
// weight. A text is a number only when the whole of it is one: blanks around it, a sign, digits
// with a decimal point and, where digits are grouped, commas between groups of three (the
// C locale's forms, whatever the workstation's region). Never the leading digits of "12abc",
// never an exponent ("1e1"), never "nan" or "inf", never a silent 0 for an empty box: nothing
// comes back, and the caller refuses the box with its message or decides what an empty box
// means. A caller checks and stores the one value it got.
namespace quiv::numbers {

// Whether the box takes a number below 0.
enum class Sign { NotNegative, Any };

// An amount of money: at most four decimals (what the database keeps) and fourteen whole digits;
// a "$" in front allowed, and parentheses around a negative amount where the box takes one.
std::optional<double> money(const QString &text, Sign sign);
// The same amount exactly, in ten-thousandths.
std::optional<qint64> moneyUnits(const QString &text, Sign sign);
// A rate or a percent: any number of decimals, at most fourteen whole digits.
std::optional<double> rate(const QString &text, Sign sign);
// A count of units: decimals allowed (the caller rounds them), no more than a 32-bit whole
// number holds once rounded.
std::optional<double> quantity(const QString &text, Sign sign);
// A count of units as a whole number, halves to the even neighbour.
std::optional<long> wholeQuantity(const QString &text, Sign sign);
// A count that takes no decimals at all ("2.5" is none): pallets, labels, a choice by number.
std::optional<long> wholeNumber(const QString &text, Sign sign);
// A weight: any number of decimals, at most nine whole digits.
std::optional<double> weight(const QString &text, Sign sign);

} // namespace quiv::numbers
