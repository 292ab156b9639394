#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The reading of a date that a clerk types (a date box, a question for a date) or that a file
// gives (an import): one reader, so that every place takes and refuses the same dates. A date is
// month first ("10/15/2026", "10-15-26") or year first ("2026-10-15", "2026-6-1"), month and day
// with or without a leading zero, the year in two digits (1980 to 2079) or four, never with a
// sign; a time of day may follow ("10/15/2026 3:05 PM", "2026-10-15 14:05:09",
// "2026-10-15T14:05:09.5Z", whose zone is read as the wall clock's). Years before 1753 or after
// 9999 are no dates here: the database keeps none of them as the programs mean them.
namespace quiv::text {

inline constexpr int kFirstYear = 1753;
inline constexpr int kLastYear = 9999;

struct DateRule
{
    // Eight digits without separators are yyyyMMdd (a box that shows the year first), and the
    // hint of a refusal shows that form.
    bool yearFirst = false;
    int defaultYear = 0; // the year of a date typed without one; 0: this year
    QDate minimum;       // the box's own range, within the years above
    QDate maximum;
    bool timeOfDay = true;  // a time of day may follow the date
    bool shortForms = true; // a day without its year ("10/15") and digits alone ("101526")
    // What a refusal of a text that is no date tells the clerk to do; empty: type it as the
    // box shows it, with an example.
    QString howToType;
};

struct DateRead
{
    QDate date;      // invalid when the text is refused
    QTime time;      // the time of day given after the date; invalid when none was
    QString refusal; // why the text is refused, in plain words

    bool ok() const { return date.isValid(); }
    // The date at the time of day given, else at midnight; invalid when refused.
    QDateTime dateTime() const
    {
        return ok() ? QDateTime(date, time.isValid() ? time : QTime(0, 0)) : QDateTime();
    }
};

// Reads "10/15/2026", "10-15-26", "10152026", "101526", "10/15", "2026-10-15", each with a time
// of day after it where the rule lets one follow. A day the month does not have, a month past
// 12, a year out of range, a date outside the rule's range or text that is no date is refused
// with why: "02/31/2026" is not a date: February 2026 has 28 days.
DateRead readDate(const QString &text, const DateRule &rule = {});

} // namespace quiv::text
