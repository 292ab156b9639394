#pragma once

#include <QDateTime>
#include <QString>

namespace quiv::desk::common {

// The date moved by a count of "Day"/"D"/"Day(s)", "Week"/"W"/"Week(s)", "Month"/"M"/"Month(s)"
// or "Year"/"Y"/"Year(s)" (exact spelling); a day the target month lacks becomes its last day.
// A count of 0 gives the date as it is; any other unit the date without its time of day.
QDateTime Add_Interval(const QDateTime &date, long count, const QString &unit);

} // namespace quiv::desk::common
