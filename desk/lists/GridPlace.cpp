/*
 * Keeps the user's place in a grid across a re-read by noting rows as key texts before the bind
 * and looking those texts up again afterwards. A rebind takes the place, binds, restores the
 * columns and then the rows; if rows are still arriving, the row part runs a second time at the
 * end of the load. A counter stored as a property on the grid lets a newer rebind retire the wait
 * of an older one. Where several rows share the active key, the last of them becomes active.
 */
#include "desk/lists/GridPlace.h"

#include "grid/GridView.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QScrollBar>
#include <QSortFilterProxyModel>

namespace quiv::desk::lists {
namespace {

QString keyText(const grid::GridView &grid, int row, int column)
{
    return grid.cellValue(row, column).toString();
}

// Null and empty are tested before toBool(), so a check cell that was never set counts as
// unticked.
bool ticked(const Variant &v) { return !v.isNull() && !v.isEmpty() && v.toBool(); }

// Each rebind of a grid counts here, so the wait of an earlier one ends when a later one starts.
const char *const kRebinds = "quivGridPlaceRebinds";

} // namespace

GridPlace GridPlace::take(const grid::GridView &grid, const QString &keyColumn,
                          const QString &checkColumn)
{
    GridPlace p;
    p.m_keyColumn = keyColumn;
    p.m_checkColumn = checkColumn;
    p.m_layout = grid.captureLayout();
    const grid::RecordsetModel *model = grid.recordsetModel();
    // Column keys are stored in lower case and looked up that way in restoreColumns(), so a column
    // whose key comes back in other letter case still finds its traits.
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString key = grid.columnKey(c);
        p.m_traits.insert(key.toLower(), {model->displayFormat(c), model->isColumnEditable(c)});
        const QString filter = grid.columnFilter(c);
        if (!filter.isEmpty())
            p.m_filters.insert(key.toLower(), filter);
    }
    // The row number is kept beside the key because it is the fallback when the key no longer
    // occurs.
    p.m_activeRow = grid.activeRow();
    if (grid.currentIndex().isValid())
        p.m_currentColumn = grid.columnKey(grid.currentIndex().column());
    p.m_vertical = grid.verticalScrollBar()->value();
    p.m_horizontal = grid.horizontalScrollBar()->value();
    const int key = grid.columnIndex(keyColumn);
    // Without the key column no keys can be noted; restoreRows() then has only the row number and
    // the scroll position to go by.
    if (key < 0)
        return p;
    if (p.m_activeRow >= 0)
        p.m_activeKey = keyText(grid, p.m_activeRow, key);
    for (int row : grid.selectedRows())
        p.m_selected.insert(keyText(grid, row, key));
    const int check = checkColumn.isEmpty() ? -1 : grid.columnIndex(checkColumn);
    if (check >= 0)
        for (int row = 0; row < grid.rowCount(); ++row)
            if (ticked(grid.cellValue(row, check)))
                p.m_ticked.insert(keyText(grid, row, key));
    return p;
}

void GridPlace::restoreColumns(grid::GridView &grid) const
{
    grid::RecordsetModel *model = grid.recordsetModel();
    for (int c = 0; c < grid.columnCount(); ++c) {
        const auto t = m_traits.constFind(grid.columnKey(c).toLower());
        // A column the earlier rows did not have keeps the format and editability the bind gave
        // it.
        if (t == m_traits.cend())
            continue;
        model->setDisplayFormat(c, t->format);
        model->setColumnEditable(c, t->editable);
    }
    grid.applyLayout(m_layout);
    for (auto f = m_filters.cbegin(); f != m_filters.cend(); ++f)
        grid.setColumnFilter(grid.columnIndex(f.key()), f.value());
}

// May run twice on one place: ticks are only set here, never cleared, so ticks on other rows
// survive the second pass.
bool GridPlace::restoreRows(grid::GridView &grid) const
{
    const int key = grid.columnIndex(m_keyColumn);
    const int check = m_checkColumn.isEmpty() ? -1 : grid.columnIndex(m_checkColumn);
    int active = -1;
    QList<int> selected;
    if (key >= 0) {
        for (int row = 0; row < grid.rowCount(); ++row) {
            const QString k = keyText(grid, row, key);
            if (check >= 0 && m_ticked.contains(k))
                grid.setCellValue(row, check, Variant(true));
            // An empty active key is never matched, so a row with a blank key cell cannot become
            // active through it.
            if (!m_activeKey.isEmpty() && k == m_activeKey)
                active = row;
            else if (m_selected.contains(k))
                selected.append(row);
        }
    }
    // Fixed before the fallback, so the result reports a match by key alone. With old row 7 and 5
    // rows left, the fallback picks min(7, 4) = 4 and the result is still false.
    const bool found = active >= 0;
    // A row that went leaves the user on the row that took its place.
    if (!found && m_activeRow >= 0 && grid.rowCount() > 0)
        active = qMin(m_activeRow, grid.rowCount() - 1);
    if (active < 0)
        return false;
    grid.setActiveRow(active);
    const int column = grid.columnIndex(m_currentColumn);
    // Current carries neither Select nor Clear, so this moves the current cell to the remembered
    // column without dropping the row selection.
    if (column >= 0 && !grid.isColumnHidden(column))
        grid.selectionModel()->setCurrentIndex(grid.proxyModel()->index(active, column),
                                               QItemSelectionModel::Current);
    // Select without Clear adds each row to the selection, so the active row set above stays as it
    // is.
    for (int row : std::as_const(selected))
        grid.selectionModel()->select(grid.proxyModel()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The same rows in view as before, unless the active row would be out of it.
    grid.verticalScrollBar()->setValue(m_vertical);
    grid.horizontalScrollBar()->setValue(m_horizontal);
    grid.scrollTo(grid.currentIndex());
    return found;
}

QString GridPlace::activeKeyIn(const grid::GridView &grid, const QString &keyColumn)
{
    const int key = grid.columnIndex(keyColumn);
    const int row = grid.activeRow();
    return key < 0 || row < 0 ? QString() : keyText(grid, row, key);
}

void GridPlace::rebind(grid::GridView &grid, const QString &keyColumn, const QString &checkColumn,
                       const std::function<void()> &bind, QObject *context,
                       const std::function<void()> &settled)
{
    const GridPlace place = take(grid, keyColumn, checkColumn);
    // Raised before the bind, so an earlier wait that wakes from here on finds itself outdated. An
    // unset property reads as 0, which makes the first generation 1.
    const int generation = grid.property(kRebinds).toInt() + 1;
    grid.setProperty(kRebinds, generation);
    bind();
    place.restoreColumns(grid);
    place.restoreRows(grid);
    if (!grid.isLoading()) {
        if (settled)
            settled();
        return;
    }
    // The key active after the first pass is the test for user movement: if it is "12" here and
    // "40" at the end of the load, the rows are left alone.
    const QString interim = activeKeyIn(grid, keyColumn);
    QPointer<grid::GridView> view(&grid);
    // Shared because each connection gets its own copy of the lambda before the list is filled;
    // through the pointer both copies see both connections.
    auto waits = std::make_shared<QList<QMetaObject::Connection>>();
    const auto finish = [view, place, interim, keyColumn, generation, waits, settled] {
        // Either signal may come while the other part of the work still runs, so the wait goes on
        // until a signal finds the grid no longer loading.
        if (!view || view->isLoading())
            return;
        for (const QMetaObject::Connection &c : std::as_const(*waits))
            QObject::disconnect(c);
        // A newer rebind has its own place and its own wait; the older one ends here without
        // calling its settled.
        if (view->property(kRebinds).toInt() != generation)
            return;
        if (activeKeyIn(*view, keyColumn) == interim)
            place.restoreRows(*view);
        if (settled)
            settled();
    };
    waits->append(QObject::connect(&grid, &grid::GridView::loadFinished, context, finish));
    waits->append(QObject::connect(&grid, &grid::GridView::sortSettled, context, finish));
}

} // namespace quiv::desk::lists
