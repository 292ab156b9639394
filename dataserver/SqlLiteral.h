#pragma once

#include "dataserver/Variant.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Literals for statement text. Every value from outside that is pasted into SQL goes through
// one of these (or a parameter); numbers in the C locale, dates in ISO form.
namespace quiv::sql {

// The domain of flag columns (the original's bit): smallint holding 0 or 1, checked by the
// database. Every business and system schema has it.
inline const QString kFlagDomain = QStringLiteral("flag");

// 'text' with every apostrophe doubled. A NUL character stays in it, so that the statement is
// refused as a whole rather than sent cut short.
QString text(const QString &value);
// 'yyyy-mm-dd' or 'yyyy-mm-dd hh:mm:ss'.
QString date(const QDate &value);
QString dateTime(const QDateTime &value);
// A plain decimal literal with a point; NaN and the infinities raise a DataServerError.
QString number(double value);
QString number(qint64 value);
inline QString number(int value) { return number(qint64(value)); }
inline QString number(long value) { return number(qint64(value)); }
// 1 or 0.
QString boolean(bool value);
// What a flag column stores for a value: 1 for anything that is not zero (1, -1, True, text
// that reads as a non-zero number or as "True"), 0 otherwise; the value must not be Null.
int flagValue(const Variant &value);
// flagValue() as a literal; NULL for Null.
QString flag(const Variant &value);
// "ident", with embedded double quotes doubled.
QString identifier(const QString &name);

// Statement text put together from pieces of SQL: each %1, %2, ... of `pattern` (up to %99)
// takes the piece of its number, in one pass, so that a piece holding a % is left as it is. A
// piece is SQL the code writes (a clause, a subquery, a placeholder, a column or table name of
// a fixed list); values go as parameters beside the text, never as pieces.
QString compose(const QString &pattern, const QStringList &pieces);
// "$n", the placeholder of the n-th parameter.
QString placeholder(qsizetype n);

// A column an UPDATE sets: its name, the expression of its new value and the column's type.
struct Assignment
{
    QString column;
    QString value;
    QString type;
};
// "c1 = v1, c2 = v2, ...", for after SET.
QString assignments(const QList<Assignment> &set);
// The condition that the assignments change the row of `alias`: some value, as the column
// stores it, differs from the column (a Null as a value of its own). An UPDATE that adds it to
// its WHERE leaves a row already right as it is, its indexes untouched.
QString changes(const QString &alias, const QList<Assignment> &set);

} // namespace quiv::sql
