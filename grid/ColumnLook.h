#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QString>
#include <Qt>

// How the grids of both programs show a column's values: the one home of the formats of money,
// weights, counts, flags and dates in lists, grids, printed lists, exports and the forms' total
// boxes.
namespace quiv::grid {

// How a column shows its values. The list windows choose per column; the raw value stays
// available under RawRole for sorting and copying.
enum class DisplayFormat {
    Plain,    // the value's own text
    Currency, // money: dollars, digit grouping, two decimals
    Date,     // MM/dd/yyyy, and the time of day when the value holds one
    DateOnly, // MM/dd/yyyy, a time of day left out
    DateTime, // MM/dd/yyyy and the time of day to the second when the value holds one
    Phone,    // "(###) ###-####" with the value's digits, "_" for a digit missing
    Flag,     // a 0/1 or True/False value as Yes or No
    Weight,   // pounds: digit grouping and kWeightDecimals decimals, "1,234.50"
    Count,    // cases, units, pallets: digit grouping, no decimals for a whole number, "5,000"
};

// The decimals every weight is shown with.
constexpr int kWeightDecimals = 2;

// Display text of a value in a format; a value that does not fit the format comes out as it is.
QString formatValue(const Variant &value, DisplayFormat format);

// An amount as the programs show money, whatever the workstation's region (food banks keep
// their books in dollars): "$1,234.50", "-$0.25"; rounded half away from zero to `decimals`.
QString moneyText(const Variant &amount, int decimals = 2);

// A weight as the programs show it, whatever the workstation's region: "1,234.50", "-0.25";
// rounded half away from zero to kWeightDecimals. Empty for a value that is no number.
QString weightText(const Variant &weight);
inline QString weightText(double weight) { return weightText(Variant(weight)); }

// A count as the programs show it, whatever the workstation's region: "5,000", "-12"; a count
// that is not whole (a fraction of a case) keeps its decimals, up to four. Empty for a value that
// is no number.
QString countText(const Variant &count);
inline QString countText(double count) { return countText(Variant(count)); }

// Weight or Count for a number column whose name says it holds one ("UnitWeight", "TotalPounds",
// "Received Qty", "SumOnHand", "Cases"), Plain for any other name, keys and references
// ("QtyID", "CountSheetNo") included.
DisplayFormat figureFormat(const QString &fieldName);

// "Yes" or "No" for a flag's value; empty for a value that is no flag (Null, 2, text).
QString flagText(const Variant &value);

// How a result column shows its values unless its window says otherwise: money (a money
// column, or a number read from one, such as a sum of amounts) as money; a flag (a True/False
// value, or a number read from a flag column) as Yes or No; a date with its time of day when it
// holds one; a number column named for a weight or a count as one (figureFormat); everything
// else as it is, whole numbers without decimals.
DisplayFormat defaultFormat(Recordset::FieldKind kind, const QString &fieldName);

// Where a cell's text stands: numbers and money to the right, Yes and No in the middle, text to
// the left.
Qt::Alignment alignmentOf(Recordset::FieldKind kind, DisplayFormat format);

} // namespace quiv::grid
