#pragma once

#include "grid/GridFwd.h"

#include <QModelIndex>
#include <QString>

#include <functional>

// What the agency and donor detail tabs do alike with the rows of their editable grid.
namespace quiv::desk::common {

// Writes a row's pending changes; false when refused (the tab has told the user).
using RowWrite = std::function<bool(const QModelIndex &row)>;

// The view's open editor (`commitEdit`; empty: none) and the active row's pending change are
// written.
void commitActiveRow(grid::EditableTreeModel &g, const std::function<void()> &commitEdit,
                     const RowWrite &write);

// A new row at the end of band 0, once the active row's changes are written; false, with no row
// added, when they were refused.
bool addRowAfterActive(grid::EditableTreeModel &g, const RowWrite &write);

// Hands the row the grid makes active to `activated`, and keeps the text of a write the grid
// refuses in `error`, for the caller of the write to report once its transaction has ended.
void watchDetailGrid(grid::EditableTreeModel &g,
                     std::function<void(const QModelIndex &row)> activated, QString &error);

// The file of the user's layout of a tab's grid, one per form and tab: "frmAgencyTab3.ugd" in the
// user's folder.
QString tabLayoutFile(const QString &userName, const QString &form, int tab);

} // namespace quiv::desk::common
