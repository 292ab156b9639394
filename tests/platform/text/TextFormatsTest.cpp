/*
 * Checks the text forms of dates, times, numbers and money in two ways: against the Qt call or
 * older helper whose text each must match, over a spread of values, and against literal texts.
 * moments() feeds the date tests, and the helpers beside it rebuild the former texts as
 * references. The tests that change the default locale share that process-wide setting, so each
 * keeps a copy first and puts it back after its loop over the regions.
 */
#include "platform/text/TextFormats.h"

#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quiv;

namespace {

// Dates and times where forms part: no date, the first and last years, one-digit months and
// days, midnight, a second past it, an afternoon, the last millisecond of a day.
QList<QDateTime> moments()
{
    // Starts with a null moment, then pairs each of the six dates with each of the five times: 31
    // moments in all. The tests that loop over them therefore cover no date too.
    QList<QDateTime> out{QDateTime()};
    const QDate dates[] = {QDate(1, 1, 1),     QDate(1999, 12, 31), QDate(2026, 3, 7),
                           QDate(2026, 10, 1), QDate(2024, 2, 29),  QDate(9999, 12, 31)};
    const QTime times[] = {QTime(0, 0), QTime(0, 0, 1), QTime(13, 5, 9), QTime(23, 59, 59, 999),
                           QTime(12, 0)};
    for (const QDate &d : dates)
        for (const QTime &t : times)
            out << QDateTime(d, t);
    return out;
}

// A moment and the text a form writes for it.
struct WrittenMoment
{
    QDateTime moment;
    const char *written;
};

// The general date as the confirmation text wrote it before it shared the home.
QString generalDateBuiltUp(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    QString out = value.date().toString(QStringLiteral("M/d/yyyy"));
    // Only exact midnight drops the time: a second past it gives "3/7/2026 12:00:01 AM".
    if (value.time() != QTime(0, 0))
        out += QLatin1Char(' ') + value.time().toString(QStringLiteral("h:mm:ss AP"));
    return out;
}

// ... and as the label texts and the receipt wrote it.
QString generalDateAtOnce(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    if (value.time() == QTime(0, 0))
        return value.date().toString(QStringLiteral("M/d/yyyy"));
    // Formats date and time in one call where generalDateBuiltUp joins two; usDateTime is held to
    // both, so the two must agree for each of the moments.
    return value.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

// The stored form of a date the receipt's order offer and the user-defined fields wrote.
QString storedDateWritten(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    // Midnight counts as no time of day here, so 2026-03-07 00:00:00 is written as "2026-03-07";
    // isoDateAndTime is the form that keeps it.
    if (value.time() == QTime(0, 0))
        return value.date().toString(Qt::ISODate);
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

TEST(TextFormats, EachDateFormWritesWhatTheHelpersItReplacesWrote)
{
    for (const QDateTime &m : moments()) {
        const std::string at = m.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(text::usDate(m), m.date().toString(QStringLiteral("M/d/yyyy"))) << at;
        EXPECT_EQ(text::usDate(m), m.isValid() ? m.toString(QStringLiteral("M/d/yyyy")) : QString())
            << at;
        EXPECT_EQ(text::usDate(m.date()), m.date().toString(QStringLiteral("M/d/yyyy"))) << at;
        EXPECT_EQ(text::paddedDate(m), m.toString(QStringLiteral("MM/dd/yyyy"))) << at;
        EXPECT_EQ(text::paddedDate(m.date()), m.date().toString(QStringLiteral("MM/dd/yyyy")))
            << at;
        EXPECT_EQ(text::isoDate(m.date()), m.date().toString(QStringLiteral("yyyy-MM-dd"))) << at;
        EXPECT_EQ(text::usDateTime(m), generalDateBuiltUp(m)) << at;
        EXPECT_EQ(text::usDateTime(m), generalDateAtOnce(m)) << at;
        // The order status, the appointment question and the schedule's booking texts: the
        // time always written, a zone never.
        EXPECT_EQ(text::usDateAndTime(m), m.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"))) << at;
        // A moment rebuilt from its date and time alone loses its zone, and the text must not
        // change with it.
        EXPECT_EQ(text::usDateAndTime(m),
                  QDateTime(m.date(), m.time()).toString(QStringLiteral("M/d/yyyy h:mm:ss AP")))
            << at;
        EXPECT_EQ(text::isoDateTime(m), storedDateWritten(m)) << at;
        // The pickups' and the user queries' stored moments.
        EXPECT_EQ(text::isoDateAndTime(m), m.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) << at;
        // The order's booking note: hours in two digits read the same without AM/PM.
        EXPECT_EQ(text::isoDateAndTime(m), m.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) << at;
        // The report cells' moments and the printed foot.
        EXPECT_EQ(text::paddedDateAndMinute(m), m.toString(QStringLiteral("MM/dd/yyyy HH:mm")))
            << at;
    }
    // From here the expected texts are literals, so a change that moved both sides of the loop's
    // comparisons would still show.
    EXPECT_EQ(text::isoDateTime(QDateTime(QDate(2026, 3, 7), QTime(0, 0))),
              QStringLiteral("2026-03-07"));
    EXPECT_EQ(text::isoDateTime(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9))),
              QStringLiteral("2026-03-07 14:05:09"));
    EXPECT_EQ(text::isoDateAndTime(QDateTime(QDate(2026, 3, 7), QTime(0, 0))),
              QStringLiteral("2026-03-07 00:00:00"));
    EXPECT_EQ(text::usDate(QDate(2026, 3, 7)), QStringLiteral("3/7/2026"));
    EXPECT_EQ(text::paddedDate(QDate(2026, 3, 7)), QStringLiteral("03/07/2026"));
    EXPECT_EQ(text::usDateTime(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9))),
              QStringLiteral("3/7/2026 2:05:09 PM"));
    EXPECT_EQ(text::usDate(QDate()), QString());
    // The last row is in UTC and keeps its own clock time: 14:05:09 becomes 2:05:09 PM with no
    // shift to local time. Midnight and noon both read 12:00:00, told apart by AM and PM.
    const WrittenMoment withTime[] = {
        {QDateTime(), ""},
        {QDateTime(QDate(2026, 3, 7), QTime(0, 0)), "3/7/2026 12:00:00 AM"},
        {QDateTime(QDate(2026, 3, 7), QTime(12, 0)), "3/7/2026 12:00:00 PM"},
        {QDateTime(QDate(2026, 11, 27), QTime(9, 4, 3)), "11/27/2026 9:04:03 AM"},
        {QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9), Qt::UTC), "3/7/2026 2:05:09 PM"},
    };
    for (const auto &c : withTime)
        EXPECT_EQ(text::usDateAndTime(c.moment), QString::fromLatin1(c.written)) << c.written;
}

TEST(TextFormats, ThePaddedDateAndMinuteKeepsMidnightAndCutsTheSeconds)
{
    // Seconds are cut, not rounded: 14:05:59 stays 14:05. Rounding would carry the last
    // millisecond of 12/31/9999 out of that year.
    const WrittenMoment cases[] = {
        {QDateTime(), ""},
        {QDateTime(QDate(2026, 3, 7), QTime(0, 0)), "03/07/2026 00:00"},
        {QDateTime(QDate(2026, 3, 7), QTime(14, 5, 59)), "03/07/2026 14:05"},
        {QDateTime(QDate(2026, 11, 27), QTime(9, 4, 3)), "11/27/2026 09:04"},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), "12/31/9999 23:59"},
        {QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9), Qt::UTC), "03/07/2026 14:05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::paddedDateAndMinute(c.moment), QString::fromLatin1(c.written)) << c.written;
}

// Callers hand a stored value's date as it reads, which is no date for a null: each form then
// writes nothing, as their own checks for a null did.
TEST(TextFormats, EachDateFormWritesNothingForNoDate)
{
    const QDate day;
    const QDateTime moment;
    const QString written[] = {
        text::usDate(day),           text::usDate(moment),         text::usDateTime(moment),
        text::usDateAndTime(moment), text::paddedDate(day),        text::paddedDate(moment),
        text::isoDate(day),          text::localShortDate(day),    text::localShortDate(moment),
        text::clockTime(QTime()),    text::clockTime(moment),      text::fileStamp(moment),
        text::isoDateTime(moment),   text::isoDateAndTime(moment),
        text::paddedDateAndMinute(moment),
    };
    // The index in the message is the call's place in the list above, counted from 0: 7 is
    // localShortDate(day). QString compares null and empty as equal, so either passes.
    for (qsizetype i = 0; i < qsizetype(std::size(written)); ++i)
        EXPECT_EQ(written[i], QString()) << i;
}

TEST(TextFormats, TheShortDateFollowsTheWorkstationsRegion)
{
    // A default-built QLocale is a copy of the current default, taken before the loop changes it.
    const QLocale kept;
    for (const char *name : {"en_US", "de_DE", "en_GB", "ja_JP"}) {
        QLocale::setDefault(QLocale(QLatin1String(name)));
        for (const QDateTime &m : moments()) {
            // The expected text is asked for anew in each pass, so a form that held on to the
            // locale of an earlier pass would fail once the regions' formats differ.
            EXPECT_EQ(text::localShortDate(m), QLocale().toString(m.date(), QLocale::ShortFormat))
                << name << ' ' << m.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(text::localShortDate(m.date()),
                      QLocale().toString(m.date(), QLocale::ShortFormat))
                << name;
        }
    }
    // The default is process-wide and would reach later tests. The checks above are EXPECTs, which
    // go on after a failure; an ASSERT would return before this line.
    QLocale::setDefault(kept);
}

TEST(TextFormats, APlainNumberHasFifteenSignificantDigitsInItsShortestForm)
{
    // Both sides of the fifteen-digit limit are here: 123456789012345 stays written out, while the
    // sixteen digits of 1234567890123456 come out as 1.23456789012346e+15.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -2.5,
                             1500.0,
                             125.4,
                             0.1 + 0.2,
                             1.0 / 3.0,
                             123456789012345.0,
                             1234567890123456.0,
                             1e20,
                             -1e-7,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             std::nan("")};
    // Comparing texts lets NaN be checked as well, since as a number it equals nothing, itself
    // included.
    for (double v : values)
        EXPECT_EQ(text::plainNumber(v), QString::number(v, 'g', 15)) << v;
    // The sum is really 0.30000000000000004; fifteen digits round that tail away.
    EXPECT_EQ(text::plainNumber(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(text::plainNumber(1500.0), QStringLiteral("1500"));
    // Fewer digits where a place asks for them (a weight to twelve).
    EXPECT_EQ(text::plainNumber(2.0 / 3.0, 12), QStringLiteral("0.666666666667"));
    EXPECT_EQ(text::plainNumber(12.5, 12), QStringLiteral("12.5"));
    // With twelve digits asked for, a number that needs sixteen before the point goes to the
    // exponent form.
    EXPECT_EQ(text::plainNumber(1e15, 12), QStringLiteral("1e+15"));
}

TEST(TextFormats, AFixedNumberHasItsDecimalsAndNoGroupingWhateverTheRegion)
{
    const QLocale kept;
    // Chosen so that a regional form would show: de_DE would write 1234.5 as 1.234,50. Decimals
    // are filled up with zeros, and with none asked for there is no point either.
    const struct
    {
        double value;
        int decimals;
        const char *written;
    } cases[] = {
        {1234.5, 2, "1234.50"},  {-0.25, 2, "-0.25"},   {0.0, 2, "0.00"},
        {1e6, 0, "1000000"},     {0.125, 3, "0.125"},   {-1234567.891, 3, "-1234567.891"},
        {12.0, 0, "12"},         {0.5, 4, "0.5000"},
    };
    for (const char *name : {"en_US", "de_DE", "fr_CH"}) {
        QLocale::setDefault(QLocale(QLatin1String(name)));
        for (const auto &c : cases)
            EXPECT_EQ(text::fixedNumber(c.value, c.decimals), QString::fromLatin1(c.written))
                << name << ' ' << c.written;
    }
    QLocale::setDefault(kept);
    // The C locale's form, which boxes took their decimals from, is the same text.
    for (double v : {0.0, -0.0, -0.001, 2.675, 1e20, -1e-7, std::numeric_limits<double>::infinity(),
                     std::nan("")})
        for (int decimals : {0, 2, 4})
            EXPECT_EQ(text::fixedNumber(v, decimals), QLocale::c().toString(v, 'f', decimals))
                << v << ' ' << decimals;
}

TEST(TextFormats, AGroupedNumberIsWrittenTheUsWayWhateverTheRegion)
{
    const QLocale kept;
    // Named in full, so the setDefault calls below do not touch it, unlike a default-built
    // QLocale.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Several values sit on or next to a rounding edge at two decimals: 0.125 is an exact half in
    // binary, 2.675 is held a little below one, and the rounding of 999.995 decides whether a
    // comma is needed at all.
    const double values[] = {0.0,
                             -0.0,
                             0.005,
                             0.125,
                             -0.25,
                             2.675,
                             999.995,
                             1234.5,
                             -1234567.891,
                             1e15,
                             std::numeric_limits<double>::infinity(),
                             std::nan("")};
    for (const char *name : {"en_US", "de_DE", "fr_CH"}) {
        QLocale::setDefault(QLocale(QLatin1String(name)));
        for (double v : values)
            for (int decimals : {0, 2, 6})
                EXPECT_EQ(text::groupedNumber(v, decimals), us.toString(v, 'f', decimals))
                    << name << ' ' << v << ' ' << decimals;
    }
    QLocale::setDefault(kept);
    EXPECT_EQ(text::groupedNumber(1234.5, 2), QStringLiteral("1,234.50"));
    EXPECT_EQ(text::groupedNumber(-0.25, 2), QStringLiteral("-0.25"));
}

TEST(TextFormats, DollarsAreWrittenTheUsWayWhateverTheRegion)
{
    const QLocale kept;
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const double values[] = {0.0,   -0.0,    0.005,  0.125,        -0.25,
                             2.675, 999.995, 1234.5, -1234567.891, 1e15};
    for (const char *name : {"en_US", "de_DE", "fr_CH"}) {
        QLocale::setDefault(QLocale(QLatin1String(name)));
        for (double v : values) {
            // As the forms wrote them: the US locale's currency form, its symbol named or not.
            EXPECT_EQ(text::dollars(v), us.toCurrencyString(v, QStringLiteral("$"), 2))
                << name << ' ' << v;
            // An empty symbol makes QLocale use its own, which is $ for the United States, so both
            // calls must give one text.
            EXPECT_EQ(text::dollars(v), us.toCurrencyString(v, {}, 2)) << name << ' ' << v;
        }
    }
    QLocale::setDefault(kept);
    EXPECT_EQ(text::dollars(1234.5), QStringLiteral("$1,234.50"));
    // The US currency form puts a negative amount in parentheses, where groupedNumber writes -0.25
    // with a minus.
    EXPECT_EQ(text::dollars(-0.25), QStringLiteral("($0.25)"));
}

TEST(TextFormats, TheClockTimeAndTheFileStampWriteWhatTheirPlacesWrote)
{
    for (const QDateTime &m : moments()) {
        const std::string at = m.toString(Qt::ISODateWithMs).toStdString();
        // With AP in the pattern hh runs from 01 to 12, so midnight is "12:00 AM".
        EXPECT_EQ(text::clockTime(m), m.time().toString(QStringLiteral("hh:mm AP"))) << at;
        EXPECT_EQ(text::clockTime(m), m.toString(QStringLiteral("hh:mm AP"))) << at;
        EXPECT_EQ(text::fileStamp(m), m.toString(QStringLiteral("yyyyMMdd-HHmmss"))) << at;
    }
    // Minutes of the day on each side of the turns: 719 is 11:59 AM, 720 is 12:00 PM, 721 is 12:01
    // PM, and 1439 is the last, 11:59 PM.
    for (int minutes : {0, 1, 59, 60, 719, 720, 721, 1439})
        EXPECT_EQ(text::clockTime(QTime(0, 0).addSecs(minutes * 60)),
                  QTime(0, 0).addSecs(minutes * 60).toString(QStringLiteral("hh:mm AP")))
            << minutes;
    EXPECT_EQ(text::clockTime(QTime(14, 5)), QStringLiteral("02:05 PM"));
    // Fixed widths, year first and a 24-hour clock make such stamps sort by name in order of time.
    EXPECT_EQ(text::fileStamp(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9))),
              QStringLiteral("20260307-140509"));
}
