/*
 * Turns typed or imported text into a date and an optional time, or into a refusal that can be
 * shown as it stands. The text is first split into a date part and a time part, then patterns pull
 * year, month and day out of the first without judging them. The range checks follow from year to
 * month to day, each relying on the one before, then the rule's own limits and last the time. The
 * first check that fails decides the message.
 */
#include "platform/text/DateReading.h"

#include "platform/text/TextFormats.h"

#include <QLocale>
#include <QRegularExpression>

namespace quiv::text {
namespace {

// Two digits are a year from 1980 to 2079: "26" is 2026, "85" 1985.
int fullYear(const QString &digits)
{
    const int y = digits.toInt();
    // Only two-digit years get a century: "0026" stays 26 and is refused later as too early.
    if (digits.size() != 2)
        return y;
    return y < 80 ? 2000 + y : 1900 + y;
}

// The year, month and day of the date part; false when the text has no such shape.
bool dateParts(const QString &text, const DateRule &rule, int &year, int &month, int &day)
{
    // The two separators need not be the same, so "2026-10/15" is read as well.
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})[/.-](\\d{1,2})[/.-](\\d{1,2})$"));
    // A two-digit year cannot lead here, whatever rule.yearFirst says: "26-10-15" gives month 26,
    // which readDate refuses.
    static const QRegularExpression monthFirst(
        QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})(?:[/.-](\\d{2}|\\d{4}))?$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    const int thisYear = rule.defaultYear > 0 ? rule.defaultYear : QDate::currentDate().year();
    if (const QRegularExpressionMatch m = yearFirst.match(text); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
        return true;
    }
    if (const QRegularExpressionMatch m = monthFirst.match(text); m.hasMatch()) {
        if (m.captured(3).isEmpty() && !rule.shortForms)
            return false;
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = m.captured(3).isEmpty() ? thisYear : fullYear(m.captured(3));
        return true;
    }
    if (!rule.shortForms || !digitsOnly.match(text).hasMatch())
        return false;
    switch (text.size()) {
    case 4: // MMdd of the rule's year
        month = text.left(2).toInt();
        day = text.mid(2, 2).toInt();
        year = thisYear;
        return true;
    case 6:
    case 8: {
        // Month and day take four digits and the year takes the rest, two or four. Month first,
        // "101526" splits into "1015" and "26"; year first, the same day is "261015".
        const int yearDigits = int(text.size()) - 4;
        const QString y = rule.yearFirst ? text.left(yearDigits) : text.right(yearDigits);
        const QString md = rule.yearFirst ? text.right(4) : text.left(4);
        year = fullYear(y);
        month = md.left(2).toInt();
        day = md.mid(2, 2).toInt();
        return true;
    }
    default:
        return false;
    }
}

// "3:05 PM", "15:05", "14:05:09", "14:05:09.5" and an ISO time's zone ("Z", "+02:00"), which
// is left out: the time is the wall clock's.
bool timeOfDay(const QString &text, QTime &time)
{
    // The groups are hour, minute, second, fraction and the A or P of the half day. The zone is
    // matched but not captured, so it cannot shift the time.
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?"
                       "(?:\\s*([AaPp])\\.?(?:[Mm]\\.?)?)?(?:\\s*(?:Z|[+-]\\d{2}(?::?\\d{2})?))?$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return false;
    int hour = m.captured(1).toInt();
    const QString half = m.captured(5).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return false;
        // The remainder turns 12 into 0 before the afternoon's 12 hours are added: 12:05 AM is
        // hour 0, 12:05 PM is hour 12 and 3:05 PM is hour 15.
        hour = hour % 12 + (half == QLatin1String("P") ? 12 : 0);
    }
    // Fractions of a second beyond milliseconds are cut off.
    const int ms = m.captured(4).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    // Seconds that were not given are an empty capture, which converts to 0. The pattern limits
    // only the number of digits, so isValid() is what refuses "25:00" or "14:60".
    time = QTime(hour, m.captured(2).toInt(), m.captured(3).toInt(), ms);
    return time.isValid();
}

} // namespace

DateRead readDate(const QString &text, const DateRule &rule)
{
    DateRead r;
    // Runs of blanks shrink to one and the ends are trimmed, so the first blank found below is the
    // break between date and time; "3:05 PM" keeps its own blank.
    const QString typed = text.simplified();
    const QString quoted = QLatin1Char('"') + typed + QLatin1Char('"');
    QString datePart = typed;
    QString timePart;
    static const QRegularExpression isoStamp(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}T"));
    if (const qsizetype blank = typed.indexOf(QLatin1Char(' ')); blank > 0) {
        datePart = typed.left(blank);
        timePart = typed.mid(blank + 1);
    } else if (const QRegularExpressionMatch m = isoStamp.match(typed); m.hasMatch()) {
        // The match includes the T: for "2026-10-15T14:05" it is 11 characters long, so the date
        // is the first 10 and the time starts after the T.
        datePart = typed.left(m.capturedLength() - 1);
        timePart = typed.mid(m.capturedLength());
    }
    const QString howTo =
        !rule.howToType.isEmpty() ? rule.howToType
        : rule.yearFirst          ? QStringLiteral("Type it as yyyy-mm-dd, for example 2026-10-15.")
                                  : QStringLiteral("Type it as mm/dd/yyyy, for example 10/15/2026.");
    const QString noDate = quoted + QStringLiteral(" is not a date. ") + howTo;
    int year = 0, month = 0, day = 0;
    // A time that the rule does not allow is refused with the same words as a text that is no
    // date.
    if (!dateParts(datePart, rule, year, month, day) || (!timePart.isEmpty() && !rule.timeOfDay)) {
        r.refusal = noDate;
        return r;
    }
    if (year < kFirstYear || year > kLastYear) {
        // arg() applies to the literal alone, before the joining, so a "%1" in the typed text is
        // left as it is.
        r.refusal = quoted + QStringLiteral(" is not a date: the year must be from %1 to %2.")
                                 .arg(kFirstYear)
                                 .arg(kLastYear);
        return r;
    }
    if (month < 1 || month > 12) {
        r.refusal = quoted + QStringLiteral(" is not a date: there is no month %1.").arg(month);
        return r;
    }
    // Year and month are known to be in range by now, so this date is valid and daysInMonth() can
    // be relied on, leap years included: 29 for February 2028.
    const QDate first(year, month, 1);
    if (day < 1) {
        r.refusal = quoted + QStringLiteral(" is not a date: there is no day %1.").arg(day);
        return r;
    }
    if (day > first.daysInMonth()) {
        r.refusal = quoted
                    + QStringLiteral(" is not a date: %1 %2 has %3 days.")
                          .arg(QLocale::c().monthName(month), QString::number(year),
                               QString::number(first.daysInMonth()));
        return r;
    }
    const QDate date(year, month, day);
    // A limit left unset is an invalid date and does not restrict; the limits themselves are
    // accepted.
    if ((rule.minimum.isValid() && date < rule.minimum)
        || (rule.maximum.isValid() && date > rule.maximum)) {
        r.refusal = quoted
                    + QStringLiteral(" is outside the dates this box takes, %1 to %2.")
                          .arg(paddedDate(rule.minimum.isValid() ? rule.minimum : date),
                               paddedDate(rule.maximum.isValid() ? rule.maximum : date));
        return r;
    }
    if (!timePart.isEmpty() && !timeOfDay(timePart, r.time)) {
        r.refusal = QLatin1Char('"') + timePart
                    + QStringLiteral("\" is not a time of day. Type it as 3:05 PM or 15:05.");
        return r;
    }
    // Set last because ok() looks only at the date: each refusal above returns with it still
    // invalid.
    r.date = date;
    return r;
}

} // namespace quiv::text
