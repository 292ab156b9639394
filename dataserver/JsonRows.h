#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace quiv {

// Rows handed to one statement as a single JSON parameter and read there as a table, so that
// the statement takes any number of rows: "json_to_recordset($1::json) AS k(i integer, ...)".
// The columns are declared once, as json_to_recordset takes them ("name type"); each row gives
// its values in their order. A null value reads as NULL, a text as the text, whatever it holds.
class JsonRows
{
public:
    explicit JsonRows(const QStringList &columns);

    // One row: its values in the order of the columns.
    void add(std::initializer_list<QJsonValue> values);

    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // The rows, the text of the parameter.
    QString json() const;
    // The rows as a table of the statement that has them as parameter `parameter`:
    // "json_to_recordset($<parameter>::json) AS <alias>(<columns>)".
    QString table(int parameter, const QString &alias) const;

private:
    QStringList m_names;
    QString m_columns;
    QJsonArray m_rows;
};

} // namespace quiv
