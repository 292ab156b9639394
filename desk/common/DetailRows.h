#pragma once

#include "dataserver/DataServerError.h"

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <optional>

namespace quiv {
class Dialogs;
class PgConnection;
class Variant;
namespace grid {
class EditableTreeModel;
} // namespace grid
} // namespace quiv

// The rows of a master-record form's detail tabs (contacts, addresses, memos, ...), kept in one
// editable grid: what the agency and donor forms do alike when a row is changed, written and
// deleted. The form keeps what differs: which tab, its audit columns, its messages.
namespace quiv::desk::common {

// Two cells hold the same value: both without one (Null or Empty), or the same text.
bool sameCell(const Variant &a, const Variant &b);

// Some cell of `columns` holds another value than the row has stored.
bool rowChanged(const grid::EditableTreeModel &grid, const QModelIndex &row,
                const QStringList &columns);

// Why a row was not written: refused by the grid (its dataError said why) or by the server.
struct RowNotWritten
{
    std::optional<DataServerError> error; // empty: the grid refused it
};

// Writes the row's pending change in one unit with what the grid's hooks write for it (its
// before-image); a conflict runs the unit again. Empty when written.
std::optional<RowNotWritten> writePendingRow(PgConnection &conn, grid::EditableTreeModel &grid,
                                             const QModelIndex &row);

// The rows a delete takes: the selected ones, else the active one.
QList<QModelIndex> rowsToDelete(const grid::EditableTreeModel &grid);
// "You have selected n row(s) for deletion. ...": true when the user says yes.
bool askDeleteRows(Dialogs &dialogs, qsizetype count);
// Deletes the rows, the last first, so that the others keep their places; true when all went.
bool deleteRows(grid::EditableTreeModel &grid, const QList<QModelIndex> &rows);

} // namespace quiv::desk::common
