#pragma once

#include <QDate>
#include <QString>
#include <QTime>

class QCoreApplication;

namespace quiv {
class Dialogs;
}

namespace quiv::ui {

// A date as a clerk types it into a date box, read in one go.
struct TypedDate
{
    QDate date;       // invalid when the text is refused
    QTime time;       // the time of day typed after the date; invalid when none was
    QString refusal;  // why the text is refused, in plain words
};

// What a box takes: the order of its day, month and year, and its range.
struct DateRule
{
    bool yearFirst = false; // the box shows yyyy-MM-dd: eight digits are yyyyMMdd
    int defaultYear = 0;    // the year of a date typed without one (10/15); 0: this year
    QDate minimum;
    QDate maximum;
};

// Reads "10/15/2026", "10-15-26", "10152026", "101526", "10/15", "2026-10-15", each with a time
// of day after it where the box holds one ("10/15/2026 3:05 PM"). A day the month does not have,
// a month past 12, a date outside the box's range or text that is no date is refused with why:
// "02/31/2026" is not a date: February 2026 has 28 days.
TypedDate readTypedDate(const QString &text, const DateRule &rule = {});

// Every date box of the program (a QDateTimeEdit that shows a date) takes a date typed in one
// go, with or without separators, wherever its cursor stands: the typed text replaces the date
// and is read when the clerk leaves the box or presses Enter. A date that is refused is told
// through `dialogs` (the program's own when null) and the box keeps its date and the focus.
void installDateTyping(QCoreApplication *application, Dialogs *dialogs = nullptr);

} // namespace quiv::ui
