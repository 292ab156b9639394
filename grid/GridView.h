#pragma once

#include "grid/GridLayout.h"
#include "grid/GridRows.h"
#include "grid/ListPrint.h"
#include "grid/RecordsetModel.h"

#include <QColor>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>

class QLineEdit;
class QTimer;

namespace quiv {
class PgConnection;
}

namespace quiv::grid {

class GridView;

// The filter row of a grid: one box per visible column, kept over the column's header section
// as columns are moved, resized, hidden or scrolled. The owner places it directly above the
// grid, as wide as the grid. Typing in a box filters the grid's rows; Esc clears the box.
class GridFilterRow : public QWidget
{
    Q_OBJECT

public:
    explicit GridFilterRow(GridView *grid, QWidget *parent = nullptr);

    // The box of a column (model index); nullptr for a hidden or unknown column.
    QLineEdit *box(int column) const;
    // Places the boxes over the header sections now.
    void relayout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void scheduleRelayout();

    QPointer<GridView> m_grid; // the grid may go first when their window closes
    QWidget *m_viewport;       // compared only
    QWidget *m_strip;          // spans the grid's viewport: boxes outside it are cut off
    QList<QLineEdit *> m_boxes;
    bool m_pending = false;
};

// The grid of the list windows: a read-only table over a RecordsetModel, sorted and filtered
// through GridRows. Rows are given in view order (as sorted); columns by the model's column
// index. The owner reacts to keys through an event filter.
class GridView : public QTableView
{
    Q_OBJECT

public:
    static inline const QColor kMarkColour = QColor(0xFF, 0xFF, 0x00); // &HFFFF

    explicit GridView(QWidget *parent = nullptr);

    RecordsetModel *recordsetModel() const { return m_model; }
    GridRows *proxyModel() const { return m_proxy; }

    // Binds new rows: the sort and the column arrangement start afresh, then
    // layoutInitialising lets the owner hide columns and choose formats.
    void setRecordset(const Recordset &rs);
    // The same for the rows of a query: the first screen before this returns, the rest in the
    // background (see RecordsetModel::load, also for `frame`). A failing statement is raised,
    // the grid left empty.
    void setQuery(std::shared_ptr<PgConnection> connection, const QString &sql,
                  const QStringList &frame = {});

    // Rows are still arriving, or the sort they wait for is still being worked out.
    bool isLoading() const
    {
        return m_model->isLoading() || m_loadEndPending || m_proxy->isSortPending();
    }
    // Stops a running load; the connection is the caller's again when this returns.
    void cancelLoad();
    // Lets events run until every row has arrived and is in its sorted place; false when the
    // load stopped early.
    bool waitForLoad();

    int rowCount() const;      // rows in the view so far
    int totalRowCount() const; // rows that have arrived
    // Into the view: every row that has arrived.
    void fetchAll();
    int columnCount() const;

    // The active row (the current one), -1 when none.
    int activeRow() const;
    // Makes a row the active and selected row and scrolls to it; -1 clears.
    void setActiveRow(int row);
    int sourceRow(int viewRow) const;

    int columnIndex(const QString &key) const { return m_model->columnOf(key); }
    QString columnKey(int column) const { return m_model->columnKey(column); }
    QString caption(int column) const { return m_model->caption(column); }
    Variant cellValue(int row, int column) const;
    QString cellText(int row, int column) const;
    // Sets a cell (a check column's tick, an editable column's value) of a row in view order.
    void setCellValue(int row, int column, const Variant &value);
    // A check-box column of the program's own after the query's columns; -1 when the key is
    // taken. The user ticks it with a click when it is editable.
    int addCheckColumn(const QString &key, const QString &caption, bool editable = true);
    // Shows the column right after the first one a reader sees (key columns "...ID" left
    // aside), so that a wide list opens with it in view; not a change of the user's layout.
    // Nothing when the grid has no such column.
    void placeColumnSecond(const QString &key);
    // An empty column of the program's own after the others on screen, read-only; -1 when the
    // key is taken.
    int addBlankColumn(const QString &key, const QString &caption);

    // The filter: rows whose cell text in the column contains the text, letter case ignored;
    // the filters of all columns together. An empty text drops the column's filter. Every row
    // that has arrived is looked at, and rows still arriving are filtered as they come.
    void setColumnFilter(int column, const QString &text);
    QString columnFilter(int column) const;
    bool isFiltered() const;
    void clearFilters();
    // Rows the grid shows: those the filter leaves, or every row that has arrived.
    int shownRowCount() const;
    // The filter row of this grid, made at the first call; its owner places it.
    GridFilterRow *filterRow();

    QList<int> visibleColumnsInDisplayOrder() const;
    // The shown columns and rows as the printed list shows them, titled with the caption of
    // the grid's window. Every row is fetched first.
    PrintedList printedList();
    // The column sorted on, -1 when the rows are in their own order.
    int firstSortColumn() const;

    // The column type-ahead searches: the one sorted on, else the first, shown or not; -1 when
    // the grid has none.
    int typeAheadColumn() const;

    // Type-ahead: the first row in view order from `from` on (the top when negative) whose
    // text in the column begins with `text`, letter case as `cs` says; -1 when none does. Rows
    // that have arrived but are not in the view yet count, and come into it up to the one found.
    int findRowBeginning(int column, const QString &text, Qt::CaseSensitivity cs, int from);

    // The database folds unquoted column names and aliases to lower case: captions still equal
    // to such a name take the spelling the statement gives it.
    void spellCaptions(const QString &statement);

    // Hides every column whose caption ends in "ID" (any letter case).
    void hideIdColumns();

    // Marks a row with a back colour that stays visible while it is selected; the mark goes
    // when another row becomes active.
    void markRow(int row, const QColor &colour = kMarkColour);
    void clearMark(int row);
    QColor rowMark(int row) const;

    // Selected rows in view order.
    QList<int> selectedRows() const;
    // Table text of the selected rows: a header line of the visible columns' captions, then
    // one line per row; every entry is followed by a TAB and every line ends in CR LF. Empty
    // when no row is selected.
    QString copyText() const;

    GridLayout captureLayout() const;
    void applyLayout(const GridLayout &layout);
    bool saveLayout(const QString &path) const;
    // Applies the file when it can be read; false otherwise (nothing changes then).
    bool loadLayout(const QString &path);

signals:
    // New rows are bound and the columns are back to their defaults.
    void layoutInitialising();
    // The user moved, resized or re-sorted columns.
    void userLayoutChanged();
    // Another row became active (after the mark of the previous one was cleared).
    void activeRowChanged(int row);
    // A row was double-clicked.
    void rowOpened(int row);
    // More rows arrived in the background; `rows` have arrived in all.
    void rowsLoaded(int rows);
    // The background load ended (complete: every row is there).
    void loadFinished(bool complete);
    // The filter changed; shownRowCount() rows are shown now.
    void filterChanged();
    // The sort waited for at the end of a load is in place, or was given up.
    void sortSettled();

private:
    void checkColumnsFirst();
    void userChange(bool immediate);
    void bind(const std::function<void()> &fill);
    void finishLoad(bool complete);
    void sortSettledAfterLoad();
    // The type-ahead column's keys made ahead, once the change that may have moved it is done.
    void prepareTypeAhead();

    RecordsetModel *m_model;
    GridRows *m_proxy;
    GridFilterRow *m_filterRow = nullptr;
    QTimer *m_resizeTimer;
    int m_applying = 0;
    // The load has ended; loadFinished waits for the rows' sorted places.
    bool m_loadEndPending = false;
    bool m_loadComplete = false;
    bool m_typeAheadPending = false;
};

} // namespace quiv::grid
