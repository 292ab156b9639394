/*
 * Assembles fragments of SQL text from strings and dates, without running anything or keeping
 * state. An unknown format or part name gives empty text instead of an error, so the caller must
 * check for it before pasting the result into a statement.
 */
#include "desk/common/SqlText.h"

#include "dataserver/SqlLiteral.h"

namespace quiv::desk::common {

QString SQLDate(const QDateTime &value, bool includeTime)
{
    if (includeTime)
        return sql::dateTime(value);
    return sql::date(value.date());
}

QString SQLDate(const QDate &value, bool includeTime)
{
    return SQLDate(QDateTime(value, QTime(0, 0)), includeTime);
}

QString Cast_Money(const QString &expression, const QString &format)
{
    if (format != QLatin1String("Money"))
        return {};
    // The inner cast does the rounding and the outer one just widens the scale: 2.346 becomes
    // 2.35, then 2.3500.
    return QStringLiteral("CAST(CAST(") + expression
           + QStringLiteral(" AS numeric(19,2)) AS numeric(19,4))");
}

QString Date_Part(const QString &expression, const QString &part)
{
    if (part == QLatin1String("HOUR"))
        return QStringLiteral("CAST(EXTRACT(HOUR FROM ") + expression
               + QStringLiteral(") AS integer)");
    if (part == QLatin1String("MINUTE"))
        return QStringLiteral("CAST(EXTRACT(MINUTE FROM ") + expression
               + QStringLiteral(") AS integer)");
    return {};
}

QString Case_When(const QString &condition, const QString &whenTrue, const QString &otherwise)
{
    return QStringLiteral("(CASE WHEN ") + condition + QStringLiteral(" THEN ") + whenTrue
           + QStringLiteral(" ELSE ") + otherwise + QStringLiteral(" END)");
}

// A flag of 1 gives 0 here, since just -1 counts as true; a C++ bool goes to the overload in the
// header.
short Is_True(int flag) { return flag == -1 ? 1 : 0; }

} // namespace quiv::desk::common
