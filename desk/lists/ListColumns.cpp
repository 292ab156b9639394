/*
 * Prepares the columns of a bound list grid; both functions only ever hide columns, so one that is
 * already hidden stays hidden.
 */
#include "desk/lists/ListColumns.h"

#include "desk/lists/SearchLogic.h"
#include "grid/GridView.h"

namespace quiv::desk::lists {

void prepareListColumns(grid::GridView &grid, const QString &statement)
{
    // Has to run before the loop, since the caption as spelt here decides below whether a column
    // is hidden.
    grid.spellCaptions(statement);
    grid::RecordsetModel *model = grid.recordsetModel();
    for (int c = 0; c < grid.columnCount(); ++c) {
        // Other kinds are skipped and keep the display format they already have.
        if (model->columnKind(c) == Recordset::FieldKind::Date)
            model->setDisplayFormat(
                c, SearchLogic::formatFor(model->columnKind(c), grid.columnKey(c)));
        if (SearchLogic::isHiddenIdCaption(grid.caption(c)))
            grid.setColumnHidden(c, true);
    }
}

void Set_GridIDColumnsHidden(grid::GridView &grid, const QStringList &keyColumns)
{
    for (int c = 0; c < grid.columnCount(); ++c)
        if (keyColumns.contains(grid.columnKey(c), Qt::CaseInsensitive))
            grid.setColumnHidden(c, true);
}

} // namespace quiv::desk::lists
