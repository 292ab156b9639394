#pragma once

#include "platform/money/Money.h"
#include "platform/numbers/BoxNumber.h"

#include <QString>

#include <cmath>

// How the units of the order line write amounts into their boxes and take whole units.
namespace quiv::desk::orders::line::detail {

// Amounts show in the line's boxes with two decimals, the half cent away from zero.
inline QString boxMoney(Money amount) { return amount.boxText(Money::Rounding::HalfAwayFromZero); }

// Halves to the even number.
inline long whole(double value) { return long(std::nearbyint(value)); }

// The boxes as the checks read them and the save stores them: the quantity taken to the nearest
// whole number (halves to even), the weight and the fee per pound as typed, the price as exact
// money; 0 for an empty box or one the checks refuse.
inline long boxQuantity(const QString &text)
{
    return numbers::wholeQuantity(text, numbers::Sign::Any).value_or(0);
}
inline double boxWeight(const QString &text)
{
    return numbers::weight(text, numbers::Sign::Any).value_or(0.0);
}
inline Money boxPrice(const QString &text) { return Money::parse(text).value_or(Money()); }
inline double boxFee(const QString &text)
{
    return numbers::rate(text, numbers::Sign::Any).value_or(0.0);
}

} // namespace quiv::desk::orders::line::detail
