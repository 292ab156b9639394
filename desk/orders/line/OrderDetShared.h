#pragma once

#include "platform/numbers/BoxNumber.h"

#include <QString>

#include <cmath>

// How the units of the order line write amounts into their boxes and take whole units.
namespace quiv::desk::orders::line::detail {

// Halves to the even number.
inline long whole(double value) { return long(std::nearbyint(value)); }

// The boxes as the checks read them and the save stores them: the quantity taken to the nearest
// whole number (halves to even), the weight, price and fee as typed; 0 for an empty box or one
// the checks refuse.
inline long boxQuantity(const QString &text)
{
    return numbers::wholeQuantity(text, numbers::Sign::Any).value_or(0);
}
inline double boxWeight(const QString &text)
{
    return numbers::weight(text, numbers::Sign::Any).value_or(0.0);
}
inline double boxPrice(const QString &text)
{
    return numbers::money(text, numbers::Sign::Any).value_or(0.0);
}
inline double boxFee(const QString &text)
{
    return numbers::rate(text, numbers::Sign::Any).value_or(0.0);
}

} // namespace quiv::desk::orders::line::detail
