#include "grid/ColumnCaptions.h"

#include "database/schema/Definitions.h"

#include <QHash>
#include <QRegularExpression>

namespace quiv::grid {
namespace {

// Column names as the table definitions of both databases write them: the first word of each
// line inside a CREATE TABLE, and the column of an ADD COLUMN.
QHash<QString, QString> definedSpellings()
{
    static const QRegularExpression column(
        QStringLiteral(R"(^\s+([A-Za-z_][A-Za-z0-9_]*)\s+[A-Za-z])"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression added(
        QStringLiteral(R"(ADD\s+COLUMN\s+(?:IF\s+NOT\s+EXISTS\s+)?([A-Za-z_][A-Za-z0-9_]*))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList notColumns = {QStringLiteral("constraint"), QStringLiteral("primary"),
                                           QStringLiteral("unique"),     QStringLiteral("foreign"),
                                           QStringLiteral("check"),      QStringLiteral("exclude")};
    QHash<QString, QString> spelling;
    auto add = [&](const QString &name) {
        const QString lower = name.toLower();
        if (name != lower && !notColumns.contains(lower) && !spelling.contains(lower))
            spelling.insert(lower, name);
    };
    for (const char *folder : {"system", "business"}) {
        const QString f = QLatin1String(folder);
        for (const QString &file : schema::definitionFiles(f)) {
            QString text = schema::definitionText(f, file);
            text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
            for (auto it = column.globalMatch(text); it.hasNext();)
                add(it.next().captured(1));
            for (auto it = added.globalMatch(text); it.hasNext();)
                add(it.next().captured(1));
        }
    }
    return spelling;
}

} // namespace

QString columnCaption(const QString &fieldName)
{
    static const QHash<QString, QString> spelling = definedSpellings();
    if (fieldName != fieldName.toLower())
        return fieldName;
    return spelling.value(fieldName, fieldName);
}

} // namespace quiv::grid
