#pragma once

#include "desk/orders/line/OrderLineDraft.h"
#include "platform/money/Money.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/TextFormats.h"

#include <QString>

#include <cmath>

// How the units of the order line put values into their boxes and take whole units.
namespace quiv::desk::orders::line::detail {

// Amounts show in the line's boxes with two decimals, the half cent away from zero.
inline QString boxMoney(Money amount) { return amount.boxText(Money::Rounding::HalfAwayFromZero); }

// Halves to the even number.
inline long whole(double value) { return long(std::nearbyint(value)); }

// The values the line puts into its boxes, each shown as the line shows it there; a box's value is
// the one its text stands for, so what the clerk sees is what the checks and the save go by.
inline QuantityBox quantityBox(long quantity) { return {quantity, QString::number(quantity)}; }
// A weight to the box's precision (QString::number's six digits), or with `decimals` decimals.
inline WeightBox weightBox(double weight) { return WeightBox::typed(QString::number(weight)); }
inline WeightBox weightBox(double weight, int decimals)
{
    return WeightBox::typed(text::fixedNumber(weight, decimals));
}
// The service fee per pound with `decimals` decimals.
inline RateBox feeBox(double perPound, int decimals)
{
    return RateBox::typed(text::fixedNumber(perPound, decimals));
}
// A price to the cent, the half cent away from zero.
inline MoneyBox priceBox(Money amount)
{
    return {amount.roundedToCent(Money::Rounding::HalfAwayFromZero), boxMoney(amount)};
}
// An amount a label of the line shows, read back; 0 for a label without one.
inline Money labelMoney(const QString &text) { return Money::parse(text).value_or(Money()); }

} // namespace quiv::desk::orders::line::detail
