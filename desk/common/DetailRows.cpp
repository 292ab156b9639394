#include "desk/common/DetailRows.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Variant.h"
#include "grid/EditableTreeModel.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::common {

bool sameCell(const Variant &a, const Variant &b)
{
    const bool aNone = a.isNull() || a.isEmpty();
    const bool bNone = b.isNull() || b.isEmpty();
    if (aNone || bNone)
        return aNone == bNone;
    return a.toString() == b.toString();
}

bool rowChanged(const grid::EditableTreeModel &grid, const QModelIndex &row,
                const QStringList &columns)
{
    for (const QString &c : columns) {
        if (!sameCell(grid.value(row, c), grid.storedValue(row, c)))
            return true;
    }
    return false;
}

std::optional<RowNotWritten> writePendingRow(PgConnection &conn, grid::EditableTreeModel &grid,
                                             const QModelIndex &row)
{
    struct Refused
    {};
    try {
        perform(conn, [&] {
            if (!grid.updateRow(row))
                throw Refused{};
        });
        return std::nullopt;
    } catch (const Refused &) {
        return RowNotWritten{};
    } catch (const DataServerError &e) {
        return RowNotWritten{e};
    }
}

QList<QModelIndex> rowsToDelete(const grid::EditableTreeModel &grid)
{
    QList<QModelIndex> rows = grid.selectedRows();
    if (rows.isEmpty())
        rows = {grid.activeRow()};
    return rows;
}

bool askDeleteRows(Dialogs &dialogs, qsizetype count)
{
    return dialogs.askYesNo(QStringLiteral("You have selected %1 row(s) for deletion. Choose Yes "
                                           "to delete the row(s) or No to exit.")
                                .arg(count));
}

bool deleteRows(grid::EditableTreeModel &grid, const QList<QModelIndex> &rows)
{
    bool all = true;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        all = grid.deleteRow(*it) && all;
    return all;
}

} // namespace quiv::desk::common
