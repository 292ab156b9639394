#pragma once

#include "dataserver/Variant.h"

#include <QList>
#include <QPair>
#include <QString>

namespace quiv {

// The field list of PutRst: entry i (from 1) holds a column name and the value to write.
class FieldList
{
public:
    FieldList() = default;

    void set(int i, const QString &name, const Variant &value)
    {
        if (i < 1)
            return;
        if (m_rows.size() <= i)
            m_rows.resize(i + 1);
        m_rows[i] = {name, value};
    }
    // Appends as the next entry.
    FieldList &add(const QString &name, const Variant &value)
    {
        set(count() + 1, name, value);
        return *this;
    }
    int count() const { return m_rows.isEmpty() ? 0 : int(m_rows.size()) - 1; }
    QString name(int i) const { return i >= 1 && i < m_rows.size() ? m_rows[i].first : QString(); }
    Variant value(int i) const
    {
        return i >= 1 && i < m_rows.size() ? m_rows[i].second : Variant();
    }

private:
    QList<QPair<QString, Variant>> m_rows;
};

} // namespace quiv
