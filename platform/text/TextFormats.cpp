/*
 * Writes dates, times and numbers in fixed forms, mostly through Qt format strings. The forms that
 * leave out midnight test for it and hand other times to the forms that always write the time.
 * Grouped numbers and dollars share one US locale, while localShortDate alone follows the default
 * locale.
 */
#include "platform/text/TextFormats.h"

#include <QLocale>

namespace quiv::text {

QString usDate(const QDate &d) { return d.toString(QStringLiteral("M/d/yyyy")); }

QString usDateTime(const QDateTime &d)
{
    if (!d.isValid())
        return {};
    // The format-string overloads use the C locale, so AM/PM read the same everywhere.
    if (d.time() == QTime(0, 0))
        return usDate(d.date());
    return usDateAndTime(d);
}

QString usDateAndTime(const QDateTime &d)
{
    return d.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

QString paddedDate(const QDate &d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

QString paddedDateAndMinute(const QDateTime &d)
{
    return d.toString(QStringLiteral("MM/dd/yyyy HH:mm"));
}

QString isoDate(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString isoDateTime(const QDateTime &d)
{
    if (!d.isValid())
        return {};
    return d.time() == QTime(0, 0) ? d.date().toString(Qt::ISODate) : isoDateAndTime(d);
}

QString isoDateAndTime(const QDateTime &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The order of day and month depends on the region, so this text is for display: readDate expects
// the month before the day.
QString localShortDate(const QDate &d)
{
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
}

QString clockTime(const QTime &t) { return t.toString(QStringLiteral("hh:mm AP")); }

QString fileStamp(const QDateTime &d) { return d.toString(QStringLiteral("yyyyMMdd-HHmmss")); }

namespace {

// Built once, at the first use, and then shared by the calls that follow.
const QLocale &usLocale()
{
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us;
}

} // namespace

QString groupedNumber(double v, int decimals) { return usLocale().toString(v, 'f', decimals); }

// QString::number ignores the default locale, so the decimal sign is a point in every region.
QString fixedNumber(double v, int decimals) { return QString::number(v, 'f', decimals); }

// Fifteen digits hide the rounding noise of binary fractions: 0.1 + 0.2 gives "0.3".
QString plainNumber(double v) { return plainNumber(v, 15); }

QString plainNumber(double v, int digits) { return QString::number(v, 'g', digits); }

QString dollars(double v) { return usLocale().toCurrencyString(v, QStringLiteral("$"), 2); }

} // namespace quiv::text
