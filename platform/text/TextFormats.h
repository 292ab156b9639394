#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// How the programs write a date or a plain number as text where no grid column or money box
// chooses the form: one home for the forms several places share. A form that differs on
// purpose (a label's two-digit year, a wire or SQL form) stays with its place. Each gives an
// empty text for an invalid date.
namespace quiv::text {

// "3/7/2026": month and day without a leading zero, the year in four digits.
QString usDate(const QDate &d);
inline QString usDate(const QDateTime &d) { return usDate(d.date()); }

// "3/7/2026", and "3/7/2026 2:05:09 PM" when it holds a time of day.
QString usDateTime(const QDateTime &d);

// "3/7/2026 2:05:09 PM": the date with its time of day to the second, midnight included
// ("3/7/2026 12:00:00 AM").
QString usDateAndTime(const QDateTime &d);

// "03/07/2026": month and day in two digits, the year in four.
QString paddedDate(const QDate &d);
inline QString paddedDate(const QDateTime &d) { return paddedDate(d.date()); }

// "03/07/2026 14:05": the date as paddedDate writes it with its time of day to the minute on the
// 24-hour clock, midnight included ("03/07/2026 00:00").
QString paddedDateAndMinute(const QDateTime &d);

// "2026-03-07".
QString isoDate(const QDate &d);

// "2026-03-07", and "2026-03-07 14:05:09" when it holds a time of day.
QString isoDateTime(const QDateTime &d);

// "2026-03-07 14:05:09": the date with its time of day to the second, midnight included
// ("2026-03-07 00:00:00").
QString isoDateAndTime(const QDateTime &d);

// The workstation's short date form (QLocale's ShortFormat of the default locale).
QString localShortDate(const QDate &d);
inline QString localShortDate(const QDateTime &d) { return localShortDate(d.date()); }

// "02:05 PM": the time of day to the minute, hours in two digits of twelve.
QString clockTime(const QTime &t);
inline QString clockTime(const QDateTime &d) { return clockTime(d.time()); }

// "20260307-140509": a moment in a file name, sorting as it happened.
QString fileStamp(const QDateTime &d);

// A number with US digit grouping and `decimals` decimals, whatever the workstation's region
// (food banks keep their books in dollars): "1,234.50", "-0.25".
QString groupedNumber(double v, int decimals);

// A number with `decimals` decimals and no digit grouping, as a box or a file takes it back:
// "1234.50", "-0.25".
QString fixedNumber(double v, int decimals);

// A number as it is, to 15 significant digits in its shortest form: "2.5", "1000", "1e+20".
QString plainNumber(double v);
// The same to `digits` significant digits: plainNumber(2.0 / 3.0, 12) is "0.666666666667".
QString plainNumber(double v, int digits);

// An amount in dollars and cents with US digit grouping, whatever the workstation's region:
// "$1,234.50", "($0.25)".
QString dollars(double v);

} // namespace quiv::text
