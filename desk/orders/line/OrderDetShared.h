#pragma once

#include <QString>

#include <cmath>

// How the units of the order line write amounts into their boxes and take whole units.
namespace quiv::desk::orders::line::detail {

inline QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// Halves to the even number.
inline long whole(double value) { return long(std::nearbyint(value)); }

} // namespace quiv::desk::orders::line::detail
