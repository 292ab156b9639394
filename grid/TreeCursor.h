#pragma once

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QModelIndex>

namespace quiv::grid {

// The cursor of a hierarchical grid following its model's active row: on `cell`, its row
// selected and scrolled into view; no cursor when `cell` is not valid.
inline void putCursor(QAbstractItemView &view, const QModelIndex &cell)
{
    if (!cell.isValid()) {
        view.selectionModel()->clearCurrentIndex();
        return;
    }
    view.selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect
                                                     | QItemSelectionModel::Rows);
    view.scrollTo(cell);
}

} // namespace quiv::grid
