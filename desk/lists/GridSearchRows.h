/*
 * Presents one grid to the list logic through the SearchRows interface, passing row and column
 * numbers on unchanged. All state stays in the grid, so the logic and the window see the same
 * active row, selection and values.
 */
#pragma once

#include "desk/lists/SearchLogic.h"
#include "grid/GridView.h"

namespace quiv::desk::lists {

// A one-band grid's rows as the list logic reads them (the list window and the pick lists).
class GridSearchRows : public SearchRows
{
public:
    // Only a reference is held, so the grid must outlive this object.
    explicit GridSearchRows(grid::GridView &grid) : m_grid(grid) {}

    int allRows() override
    {
        // Waiting and fetching come before the count; otherwise the number could cover only the
        // rows that have arrived so far.
        m_grid.waitForLoad();
        m_grid.fetchAll();
        return m_grid.rowCount();
    }
    int columnCount() const override { return m_grid.columnCount(); }
    int columnOf(const QString &key, int band) const override
    {
        // Band 0 is the only one here, so a key asked for in another band is reported as absent
        // with -1.
        return band == 0 ? m_grid.columnIndex(key) : -1;
    }
    Variant value(int row, int column) const override { return m_grid.cellValue(row, column); }
    QString text(int row, int column) const override { return m_grid.cellText(row, column); }
    Recordset::FieldKind kind(int column) const override
    {
        return m_grid.recordsetModel()->columnKind(column);
    }
    int band(int) const override { return 0; }
    int activeRow() const override { return m_grid.activeRow(); }
    void activateAndMark(int row) override
    {
        m_grid.setActiveRow(row);
        m_grid.markRow(row);
    }
    void focus() override { m_grid.setFocus(); }
    void setValue(int row, int column, const Variant &value) override
    {
        m_grid.setCellValue(row, column, value);
    }
    QList<int> selectedRows() const override { return m_grid.selectedRows(); }

private:
    grid::GridView &m_grid;
};

} // namespace quiv::desk::lists
