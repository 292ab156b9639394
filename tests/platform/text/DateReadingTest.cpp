// One reader of dates for the date boxes, the questions for a date and the imports.
#include "platform/text/DateReading.h"

#include <gtest/gtest.h>

using namespace quiv;

namespace {

// Each row goes through one reader with one rule, and the three checks pin the date, the refusal's
// exact words and ok() together. A run of digits is cut by its length: "10152026" as 10, 15, 2026
// and "101526" as 10, 15, 26, while the seven digits of "1015202" fit neither and are refused.
TEST(DateReading, ReadsWhatAClerkTypesOrAFileGives)
{
    text::DateRule rule;
    // Fixed here so that "10/15" and "1015" give 2026 in whatever year the tests run.
    rule.defaultYear = 2026;
    const struct
    {
        const char *text;
        // Left as {} in a refused row, which is an invalid QDate: a refusal must come with no date
        // at all, not a nearby one such as 02/28/2026.
        QDate date;
        const char *refusal;
    } cases[] = {
        {"10/15/2026", {2026, 10, 15}, ""},
        {"10152026", {2026, 10, 15}, ""},
        {"1/5/2026", {2026, 1, 5}, ""},
        {"10-15-26", {2026, 10, 15}, ""},
        {"12-31-99", {1999, 12, 31}, ""}, // two digits: 1980 to 2079
        {"1/1/79", {2079, 1, 1}, ""},
        {"101526", {2026, 10, 15}, ""},
        {"10/15", {2026, 10, 15}, ""}, // no year: the rule's
        {"1015", {2026, 10, 15}, ""},
        {" 2026-10-15 ", {2026, 10, 15}, ""}, // a year first is a year
        {"2024-6-1", {2024, 6, 1}, ""},
        {"2024/06/01", {2024, 6, 1}, ""},
        {"02/29/2028", {2028, 2, 29}, ""},
        {"1/1/1753", {1753, 1, 1}, ""},
        {"12/31/9999", {9999, 12, 31}, ""},
        {"02/31/2026", {}, "\"02/31/2026\" is not a date: February 2026 has 28 days."},
        {"02292027", {}, "\"02292027\" is not a date: February 2027 has 28 days."},
        {"04/31/2026", {}, "\"04/31/2026\" is not a date: April 2026 has 30 days."},
        {"00/10/2026", {}, "\"00/10/2026\" is not a date: there is no month 0."},
        {"13/01/2026", {}, "\"13/01/2026\" is not a date: there is no month 13."},
        {"10/00/2026", {}, "\"10/00/2026\" is not a date: there is no day 0."},
        {"1015202", {},
         "\"1015202\" is not a date. Type it as mm/dd/yyyy, for example 10/15/2026."},
        {"10/15/20266", {},
         "\"10/15/20266\" is not a date. Type it as mm/dd/yyyy, for example 10/15/2026."},
        // A year has no sign, and the database keeps no year before 1753.
        {"-2024-06-10", {},
         "\"-2024-06-10\" is not a date. Type it as mm/dd/yyyy, for example 10/15/2026."},
        {"-0001-01-01", {},
         "\"-0001-01-01\" is not a date. Type it as mm/dd/yyyy, for example 10/15/2026."},
        {"+2024-06-10", {},
         "\"+2024-06-10\" is not a date. Type it as mm/dd/yyyy, for example 10/15/2026."},
        {"10/15/-2024", {},
         "\"10/15/-2024\" is not a date. Type it as mm/dd/yyyy, for example 10/15/2026."},
        {"0001-01-01", {}, "\"0001-01-01\" is not a date: the year must be from 1753 to 9999."},
        {"12/31/1752", {}, "\"12/31/1752\" is not a date: the year must be from 1753 to 9999."},
        {"", {}, "\"\" is not a date. Type it as mm/dd/yyyy, for example 10/15/2026."},
        {"tomorrow", {},
         "\"tomorrow\" is not a date. Type it as mm/dd/yyyy, for example 10/15/2026."},
    };
    for (const auto &c : cases) {
        const text::DateRead r = text::readDate(QString::fromLatin1(c.text), rule);
        EXPECT_EQ(r.date, c.date) << c.text;
        EXPECT_EQ(r.refusal, QString::fromLatin1(c.refusal)) << c.text;
        // A row's own date says which way ok() must go, so the table needs no extra column for it.
        EXPECT_EQ(r.ok(), c.date.isValid()) << c.text;
    }
}

TEST(DateReading, ATimeOfDayAfterTheDate)
{
    const struct
    {
        const char *text;
        // Built as local time. A date alone stands for midnight here, and a refused time leaves no
        // moment at all, though the date before it was good: "10/15/2026 25:00" gives {}.
        QDateTime at;
        const char *refusal;
    } cases[] = {
        {"10/15/2026 3:05 PM", {{2026, 10, 15}, {15, 5}}, ""},
        {"10/15/2026 12:05 am", {{2026, 10, 15}, {0, 5}}, ""},
        {"2026-10-15 14:05:09", {{2026, 10, 15}, {14, 5, 9}}, ""},
        {"2026-10-15T14:05:09", {{2026, 10, 15}, {14, 5, 9}}, ""},
        // A file's stamp: its fraction to the millisecond, its zone left as the wall clock's.
        {"2026-10-15T14:05:09.1234Z", {{2026, 10, 15}, {14, 5, 9, 123}}, ""},
        {"2026-10-15T14:05:09+02:00", {{2026, 10, 15}, {14, 5, 9}}, ""},
        {"10/15/2026", {{2026, 10, 15}, {0, 0}}, ""},
        {"10/15/2026 25:00", {}, "\"25:00\" is not a time of day. Type it as 3:05 PM or 15:05."},
        {"10/15/2026 13:05 PM", {},
         "\"13:05 PM\" is not a time of day. Type it as 3:05 PM or 15:05."},
    };
    for (const auto &c : cases) {
        // No rule is passed, so these rows also show that a time of day is taken by default.
        const text::DateRead r = text::readDate(QString::fromLatin1(c.text));
        EXPECT_EQ(r.dateTime(), c.at) << c.text;
        EXPECT_EQ(r.refusal, QString::fromLatin1(c.refusal)) << c.text;
    }
    // dateTime() gives midnight for a date alone, so the invalid time is what tells a caller that
    // no time was typed.
    EXPECT_FALSE(text::readDate(QStringLiteral("10/15/2026")).time.isValid());
}

TEST(DateReading, WhatARuleTakes)
{
    text::DateRule iso;
    iso.yearFirst = true; // eight digits are year first, and so is the hint
    // Month first, these digits would begin with a month 20; the rule makes them 2026, 10, 15.
    EXPECT_EQ(text::readDate(QStringLiteral("20261015"), iso).date, QDate(2026, 10, 15));
    // With slashes and the year last, the month still comes first, even under yearFirst.
    EXPECT_EQ(text::readDate(QStringLiteral("10/15/2026"), iso).date, QDate(2026, 10, 15));
    EXPECT_EQ(text::readDate(QStringLiteral("x"), iso).refusal,
              QStringLiteral("\"x\" is not a date. Type it as yyyy-mm-dd, for example "
                             "2026-10-15."));

    text::DateRule ranged;
    ranged.minimum = QDate(2000, 1, 1);
    ranged.maximum = QDate(2100, 12, 31);
    // The text reads as a real date, so the refusal names the two limits instead of the way to
    // type it.
    EXPECT_EQ(text::readDate(QStringLiteral("01/01/1990"), ranged).refusal,
              QStringLiteral("\"01/01/1990\" is outside the dates this box takes, 01/01/2000 to "
                             "12/31/2100."));

    // A file's date is a whole date; a question for a day takes no time of day.
    text::DateRule whole;
    // Turns down a missing year and digits without separators, even all eight of them. A two-digit
    // year after separators is no short form in this sense: "10-15-26" is still taken below.
    whole.shortForms = false;
    whole.timeOfDay = false;
    // Replaces the whole hint after "is not a date.", example included.
    whole.howToType = QStringLiteral("Type the cut-off date as mm/dd/yyyy.");
    // With timeOfDay off the refusal quotes the whole text, date and time, where a bad time under
    // the default rule is quoted alone, as "25:00" is.
    for (const char *refused : {"10/15", "101526", "10152026", "10/15/2026 3:05 PM"})
        EXPECT_EQ(text::readDate(QString::fromLatin1(refused), whole).refusal,
                  QLatin1Char('"') + QString::fromLatin1(refused)
                      + QStringLiteral("\" is not a date. Type the cut-off date as mm/dd/yyyy."))
            << refused;
    for (const char *taken : {"10/15/2026", "10-15-26", "2026-10-15"})
        EXPECT_EQ(text::readDate(QString::fromLatin1(taken), whole).date, QDate(2026, 10, 15))
            << taken;
}

} // namespace
