/*
 * Picks the calendar step from the unit's exact spelling and applies it, a negative count going
 * back.
 */
#include "desk/common/DateInterval.h"

namespace quiv::desk::common {

QDateTime Add_Interval(const QDateTime &date, long count, const QString &unit)
{
    // Tested before the unit, so a count of 0 keeps the time of day even with an unknown unit.
    if (count == 0)
        return date;
    auto is = [&unit](const char *a, const char *b, const char *c) {
        return unit == QLatin1String(a) || unit == QLatin1String(b) || unit == QLatin1String(c);
    };
    if (is("Day", "D", "Day(s)"))
        return date.addDays(count);
    if (is("Week", "W", "Week(s)"))
        return date.addDays(qint64(count) * 7);
    // 31 January plus 1 month gives 28 February, or 29 in a leap year, at the same time of day.
    if (is("Month", "M", "Month(s)"))
        return QDateTime(date.date().addMonths(int(count)), date.time(), date.timeSpec());
    if (is("Year", "Y", "Year(s)"))
        return QDateTime(date.date().addYears(int(count)), date.time(), date.timeSpec());
    return QDateTime(date.date(), QTime(0, 0), date.timeSpec());
}

} // namespace quiv::desk::common
