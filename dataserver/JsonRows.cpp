/*
 * Collects rows as JSON objects keyed by column name and supplies the json_to_recordset clause
 * that reads them back by those names.
 */
#include "dataserver/JsonRows.h"

#include "dataserver/SqlLiteral.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quiv {

JsonRows::JsonRows(const QStringList &columns) : m_columns(columns.join(QStringLiteral(", ")))
{
    m_names.reserve(columns.size());
    // Keeps the first word: "i integer" gives i, leading blanks skipped.
    for (const QString &c : columns)
        m_names << c.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

void JsonRows::add(std::initializer_list<QJsonValue> values)
{
    Q_ASSERT(qsizetype(values.size()) == m_names.size());
    QJsonObject row;
    qsizetype i = 0;
    for (const QJsonValue &v : values) {
        // Without assertions, surplus values are dropped here; missing ones leave their keys out
        // and read as NULL.
        if (i == m_names.size())
            break;
        row.insert(m_names[i++], v);
    }
    m_rows.append(row);
}

QString JsonRows::json() const
{
    return QString::fromUtf8(QJsonDocument(m_rows).toJson(QJsonDocument::Compact));
}

QString JsonRows::table(int parameter, const QString &alias) const
{
    return sql::compose(QStringLiteral("json_to_recordset(%1::json) AS %2(%3)"),
                        {sql::placeholder(parameter), alias, m_columns});
}

} // namespace quiv
