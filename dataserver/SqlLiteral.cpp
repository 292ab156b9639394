/*
 * Turns values into SQL literals and puts statement text together from fixed pieces. The literal
 * functions quote or format one value each; compose fills numbered places in a pattern, while
 * assignments and changes turn the same list into the SET part of an UPDATE and the condition that
 * it alters something.
 */
#include "dataserver/SqlLiteral.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/KeyArray.h"

#include <QStringList>

#include <cmath>

namespace quiv::sql {

QString text(const QString &value)
{
    QString s = value;
    // The text it's becomes 'it''s', so the apostrophe does not end the literal.
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString date(const QDate &value)
{
    return QLatin1Char('\'') + value.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString dateTime(const QDateTime &value)
{
    return QLatin1Char('\'') + value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
           + QLatin1Char('\'');
}

QString number(double value)
{
    // Never a silent 0 in place of a figure that is none: whatever would use it fails.
    if (!std::isfinite(value))
        throw DataServerError(err::InvalidProcedureCall, kProviderSource,
                              QStringLiteral("A figure of the statement is %1, not a number: "
                                             "nothing was written.")
                                  .arg(notANumber(value)));
    // Below 1e15 a whole double converts to qint64 exactly: 3.0 gives 3, and -0.0 gives 0 without
    // a sign.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen significant digits drop the noise of binary fractions: 0.1 + 0.2 gives 0.3.
    return QString::number(value, 'g', 15);
}

QString number(qint64 value) { return QString::number(value); }

QString keyArray(const QList<qint64> &keys)
{
    QStringList parts;
    parts.reserve(keys.size());
    for (const qint64 key : keys)
        parts.append(QString::number(key));
    // Keys 4 and 7 give {4,7}; an empty list gives {}, PostgreSQL's empty array.
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString boolean(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

int flagValue(const Variant &value)
{
    // Text reads as True/False or as the number it begins with.
    return !value.isNull() && value.toBool() ? 1 : 0;
}

QString flag(const Variant &value)
{
    // Null is tested first because flagValue would turn it into 0.
    return value.isNull() ? QStringLiteral("NULL") : boolean(flagValue(value) != 0);
}

QString identifier(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString compose(const QString &pattern, const QStringList &pieces)
{
    QString out;
    out.reserve(pattern.size() + 16 * pieces.size());
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        // %0, or a % with no digit after it, is ordinary text and is copied as it stands.
        if (c == QLatin1Char('%') && i + 1 < n && pattern.at(i + 1).isDigit()
            && pattern.at(i + 1) != QLatin1Char('0')) {
            qsizetype j = i + 1;
            int number = 0;
            // Takes two digits at most, so %123 is piece 12 followed by the character 3.
            while (j < n && j < i + 3 && pattern.at(j).isDigit())
                number = number * 10 + pattern.at(j++).digitValue();
            // A number beyond the pieces leaves its text unchanged: with two pieces, %12 stays %12
            // and is not read as piece 1 followed by a 2.
            if (number <= pieces.size()) {
                out += pieces.at(number - 1);
                // Stops on the last digit, as the loop's own step moves past it. The inserted
                // piece is never scanned.
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString placeholder(qsizetype n) { return QLatin1Char('$') + QString::number(n); }

QString assignments(const QList<Assignment> &set)
{
    QStringList parts;
    for (const Assignment &a : set)
        parts.append(a.column + QLatin1String(" = ") + a.value);
    return parts.join(QLatin1String(", "));
}

// The list must not be empty, since an empty pair of parentheses is no SQL expression. IS DISTINCT
// FROM gives true or false even where a side is Null, whereas <> would give Null and the row would
// be skipped.
QString changes(const QString &alias, const QList<Assignment> &set)
{
    QStringList columns;
    QStringList values;
    for (const Assignment &a : set) {
        columns.append(alias + QLatin1Char('.') + a.column);
        // The cast rounds as storing would: 1.234 as numeric(10,2) becomes 1.23 and equals a
        // stored 1.23, so that row does not count as changed.
        values.append(QLatin1String("CAST(") + a.value + QLatin1String(" AS ") + a.type
                      + QLatin1Char(')'));
    }
    return QLatin1Char('(') + columns.join(QLatin1String(", "))
           + QLatin1String(") IS DISTINCT FROM (") + values.join(QLatin1String(", "))
           + QLatin1Char(')');
}

} // namespace quiv::sql
