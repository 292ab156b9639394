#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// Numbers as the user types and sees them. Statement text never takes these: numbers enter SQL
// as parameters or through sql::number, in the C locale.
namespace quiv::desk::common {

// The user's number conventions; the C locale groups nothing, so it reads as US English.
QLocale uiLocale();
// Amounts as the forms show them: digit grouping and a decimal point. Food banks keep their
// books in dollars, so the forms show them so whatever the workstation's region.
const QLocale &amountLocale();

// A number typed in a box, read as the boxes of rates are (numbers::rate, either sign): the whole
// text, blanks around it and commas between groups of three allowed; nothing for an empty box,
// an exponent, a misplaced comma, NaN or infinity. The caller checks the range it takes.
std::optional<double> typedNumber(const QString &text);
// The whole text as a number, blanks around it allowed, no digit grouping ("1,250" is none).
std::optional<double> plainNumber(const QString &text);
// The whole text as a number of the C locale, blanks around it allowed: "1,250" reads 1250,
// "12,34" is none.
std::optional<double> cNumber(const QString &text);
// The number a text starts with (blanks before it skipped), 0 when it starts with none. "1,250"
// reads 1: drop the grouping first where users may type it.
double leadingNumber(const QString &text);
// The text with its digit grouping (every comma) dropped.
QString withoutGrouping(QString text);

// The message for a box that should hold a number and holds something else.
inline const QString kNotANumber =
    QStringLiteral("A box that takes a number holds something else. Please correct it and try "
                   "again.");

} // namespace quiv::desk::common
