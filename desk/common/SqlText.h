#pragma once

#include <QDateTime>
#include <QString>

// Pieces of statement text that forms assemble. None of them quotes user text: values typed by
// users go in as parameters or through the literal helpers (dataserver/SqlLiteral.h).
namespace quiv::desk::common {

// '2024-03-05', or with the time '2024-03-05 14:05:09' (24-hour, whatever the workstation's
// regional format).
QString SQLDate(const QDateTime &value, bool includeTime = false);
QString SQLDate(const QDate &value, bool includeTime = false);

// "Money": the expression rounded to cents as a money value (numeric(19,4), wide enough for any
// amount); any other format name (letter case counts): empty text.
QString Cast_Money(const QString &expression, const QString &format);

// "HOUR" or "MINUTE" (exactly): that part of a date-time expression as an integer; else empty.
QString Date_Part(const QString &expression, const QString &part);

// "(CASE WHEN c THEN a ELSE b END)", the pieces pasted as given.
QString Case_When(const QString &condition, const QString &whenTrue, const QString &otherwise);

// 1 for the program's own true value (-1), 0 for anything else; a C++ bool true counts as true.
short Is_True(int flag);
inline short Is_True(bool flag) { return flag ? 1 : 0; }

} // namespace quiv::desk::common
