/*
 * Recovers from a statement's text the names that a result's columns no longer show. Both
 * functions scan with a regular expression instead of parsing SQL, and key their results in lower
 * case, so callers must look names up in lower case.
 */
#include "grid/Spelling.h"

#include <QRegularExpression>

namespace quiv::grid {

QHash<QString, QString> spellingOf(const QString &statement)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QHash<QString, QString> spelling;
    for (auto it = word.globalMatch(statement); it.hasNext();) {
        const QString w = it.next().captured();
        const QString lower = w.toLower();
        // All-lower-case names are left out, and the first mixed spelling wins: "CustNo, CUSTNO"
        // gives custno -> CustNo.
        if (w != lower && !spelling.contains(lower))
            spelling.insert(lower, w);
    }
    return spelling;
}

QHash<QString, QString> aliasSources(const QString &statement)
{
    // A column, perhaps qualified, then AS and the name shown: quoted, bracketed or plain.
    static const QRegularExpression alias(
        QStringLiteral(R"re((?:^|[\s,(])(?:[A-Za-z_][A-Za-z0-9_]*\.)?([A-Za-z_][A-Za-z0-9_]*))re"
                       R"re(\s+AS\s+(?:"([^"]+)"|\[([^\]]+)\]|([A-Za-z_][A-Za-z0-9_]*)))re"),
        QRegularExpression::CaseInsensitiveOption);
    // Words that can stand before AS without being a column, as in "CASE ... END AS Total".
    static const QStringList notColumns = {QStringLiteral("end"), QStringLiteral("null"),
                                           QStringLiteral("true"), QStringLiteral("false")};
    QHash<QString, QString> sources;
    for (auto it = alias.globalMatch(statement); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString column = m.captured(1);
        if (notColumns.contains(column.toLower()))
            continue;
        // Only one of the three alternatives takes part in a match; the others capture empty text.
        QString shown = m.captured(2);
        if (shown.isEmpty())
            shown = m.captured(3);
        if (shown.isEmpty())
            shown = m.captured(4);
        // A name shown twice keeps its last column.
        sources.insert(shown.toLower(), column);
    }
    return sources;
}

} // namespace quiv::grid
