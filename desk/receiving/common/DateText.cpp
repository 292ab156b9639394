/*
 * Reads a date by trying fixed patterns in order, those with a time first, then those with a date
 * only, then general ISO; the first valid match wins.
 */
#include "desk/receiving/common/DateText.h"

#include <QLocale>
#include <QStringList>

namespace quiv::desk::receiving {

QDateTime parseDateText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const QStringList withTime = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm"),
        QStringLiteral("M/d/yyyy h:mm:ss AP"), QStringLiteral("M/d/yyyy h:mm AP"),
        QStringLiteral("M/d/yyyy H:mm:ss"),    QStringLiteral("M/d/yyyy H:mm")};
    const QLocale c = QLocale::c();
    for (const QString &f : withTime) {
        const QDateTime d = c.toDateTime(t, f);
        if (d.isValid())
            return d;
    }
    static const QStringList dateOnly = {QStringLiteral("yyyy-MM-dd"), QStringLiteral("M/d/yyyy"),
                                         QStringLiteral("M/d/yy")};
    for (const QString &f : dateOnly) {
        QDate d = c.toDate(t, f);
        if (d.isValid()) {
            // A two-digit year is read as 19yy, so years below 50 move on a century: "6/30/24" is
            // read as 1924 and becomes 2024, while "6/30/75" stays 1975.
            if (f == QLatin1String("M/d/yy") && d.year() < 1950)
                d = d.addYears(100);
            return QDateTime(d, QTime(0, 0));
        }
    }
    // An ISO date with seconds' fractions or a zone, as some files write it.
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    // Rebuilding from date and time alone drops a zone without converting: "2024-06-30T14:05:00Z"
    // gives 14:05 as local time.
    return iso.isValid() ? QDateTime(iso.date(), iso.time()) : QDateTime();
}

} // namespace quiv::desk::receiving
