#pragma once

#include "grid/GridLayout.h"
#include "grid/RecordsetModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QObject;

namespace quiv::grid {
class GridView;
}

namespace quiv::desk::lists {

// Where the user stands in a list grid, by the rows' keys rather than their places: the active
// row and column, the selected and ticked rows, the scroll position, the filters, and the columns
// as the user and the list's opener arranged them. A list that reads its rows again takes it
// before and puts it back after, so the user keeps the row they were on (or, when it went, the
// row now in its place) and their ticks.
class GridPlace
{
public:
    // The place in `grid`, whose rows are keyed by `keyColumn`; `checkColumn` names the batch
    // lists' check column (its ticks are kept by key).
    static GridPlace take(const grid::GridView &grid, const QString &keyColumn,
                          const QString &checkColumn);

    // After new rows were bound: the columns, formats and filters at once. The rows are put
    // back once they have arrived in their sorted places; restoreRows() does that part.
    void restoreColumns(grid::GridView &grid) const;
    // The active, selected and ticked rows and the scroll position. True when the active row
    // was found by its key.
    bool restoreRows(grid::GridView &grid) const;

    // The key of the row that was active; empty when none was.
    const QString &activeKey() const { return m_activeKey; }
    // The key of the row now active in `grid`; empty when none is.
    static QString activeKeyIn(const grid::GridView &grid, const QString &keyColumn);

    // Reads the grid's rows again with `bind` (which binds them: a failure it raises reaches
    // the caller) and puts the user back in their place: at once on the rows that came with the
    // first page, and again, unless the user moved meanwhile, once every row has arrived in its
    // sorted place; then `settled` runs. `context` ends the waiting when it goes.
    static void rebind(grid::GridView &grid, const QString &keyColumn, const QString &checkColumn,
                       const std::function<void()> &bind, QObject *context,
                       const std::function<void()> &settled = {});

private:
    struct ColumnTraits
    {
        grid::DisplayFormat format = grid::DisplayFormat::Plain;
        bool editable = false;
    };

    QString m_keyColumn;
    QString m_checkColumn;
    grid::GridLayout m_layout;
    QHash<QString, ColumnTraits> m_traits;
    QHash<QString, QString> m_filters;
    QString m_activeKey;
    int m_activeRow = -1;
    QString m_currentColumn;
    QSet<QString> m_selected;
    QSet<QString> m_ticked;
    int m_vertical = 0;
    int m_horizontal = 0;
};

} // namespace quiv::desk::lists
